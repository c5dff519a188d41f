// The "Tones" window: the tones store in a grid (number, file, delay),
// edited in place, with "Go", the grid height buttons and "Insert last" and
// "Delete last".
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableView;

namespace zelvan {

class qtplatform;
class storemodel;

class toneswin : public QWidget {
  Q_OBJECT
 public:
  explicit toneswin(qtplatform& platform, QWidget* parent = nullptr);
  ~toneswin() override;
  storemodel* model() const { return model_; }
  QTableView* grid() const { return grid_; }

  void gototone();     // "Go"
  void taller();       // "v"
  void shorter();      // "^"
  void insertlast();   // "Insert last"
  void deletelast();   // "Delete last"

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void op(const std::function<void()>& fn);

  qtplatform& platform_;
  storemodel* model_;
  QTableView* grid_;
  QLineEdit* goto_;
};

void installtoneswin(qtplatform& platform);
void removetoneswin();
toneswin* toneswindow();

}  // namespace zelvan
