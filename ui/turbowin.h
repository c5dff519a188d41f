// The program speed window ("Turbo levels"): the pause after each GTO of a
// running program, in eight steps from the normal speed to no pause.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

class QButtonGroup;

namespace zelvan {

struct speedchoice {
  const char* label;     // "Normal", "X 2", ... "Max"
  std::int64_t delaygto;
  bool turbo;
  const char* caption;   // the calculator window's caption
};
// The eight choices, "Normal" first.
const speedchoice* speedchoices();
constexpr int kspeedchoices = 8;

class turbowin : public QWidget {
  Q_OBJECT
 public:
  // chosen(i) runs when the user picks choice i.
  explicit turbowin(std::function<void(int)> chosen, QWidget* parent = nullptr);
  ~turbowin() override;
  // Picks choice i as a click on it would.
  void choose(int i);
  int selected() const;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  QButtonGroup* group_;
  std::function<void(int)> chosen_;
};

}  // namespace zelvan
