#pragma once

#include <string>

namespace zelvan {

class calcwin;
class qtplatform;

// The application's names: "zelvan" for settings and the desktop file
// "org.zelvan.Zelvan", and an empty display name, so that Qt adds nothing to
// the captions the calculator gives its windows.
void setupapplication();

// Starts the Qt shell on a working folder and runs until the calculator
// window closes. Returns the exit status.
int runwindow(int argc, char** argv, const std::string& folder);

// The calculator on a working folder inside a running QApplication: start-up,
// the pictures, the window shown, the rest of start-up. The window and the
// tests use the same steps. False with a message when start-up failed.
class calcsession {
 public:
  calcsession();
  ~calcsession();
  calcsession(const calcsession&) = delete;
  calcsession& operator=(const calcsession&) = delete;

  bool open(const std::string& folder, std::string& err);
  // Closes the window (if still open) and shuts the calculator down.
  void close();
  bool isopen() const { return window_ != nullptr; }
  calcwin* window() const { return window_; }
  qtplatform& platform() { return *platform_; }

 private:
  qtplatform* platform_;
  calcwin* window_ = nullptr;
};

}  // namespace zelvan
