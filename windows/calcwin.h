// The calculator window.
#pragma once

#include <QLabel>
#include <QWidget>

namespace zelvan {

class calcwin : public QWidget {
  Q_OBJECT
 public:
  explicit calcwin(QWidget* parent = nullptr);
  // Shows the calculator state: display, exponent box, annunciators.
  void refresh();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  QLabel* display_;
  QLabel* expo_;
  QLabel* annun_;
};

}  // namespace zelvan
