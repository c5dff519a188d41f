// The "Virtual Printer" window: the paper, printed lines one under the
// other with the newest at the bottom, in a font and colours the printer
// settings menu changes.
#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

#include <vector>

#include "base/host.h"
#include "ui/dialogs.h"

namespace zelvan {

class qtplatform;

class printerwin : public QWidget {
  Q_OBJECT
 public:
  explicit printerwin(qtplatform& platform, QWidget* parent = nullptr);
  ~printerwin() override;

  // A printed line (Latin-1), and one that holds dot graphics: its pieces
  // are drawn on the paper's 168 dot columns, the text kept for lines().
  void addline(const std::string& line);
  void adddots(const std::string& line, const std::vector<printpiece>& pieces);
  const QStringList& lines() const { return lines_; }
  // Colours as red + 256 green + 65536 blue.
  void setforecolor(int c);
  void setbackcolor(int c);
  int forecolor() const;
  int backcolor() const;
  void setpaperfont(const dialogs::fontchoice& f);
  const QFont& paperfont() const { return font_; }

  // The printer settings menu: each asks the user, and changes nothing when
  // cancelled.
  void choosefore();
  void chooseback();
  void choosefont();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  qtplatform& platform_;
  QStringList lines_;
  // The dot pieces of each line, empty for a line of text (parallel to lines_).
  std::vector<std::vector<printpiece>> dots_;
  QColor fore_, back_;
  QFont font_;
};

// Registers the printer window and its commands (the last print session,
// the printer settings and "Preview 3 columns").
void installprinterwin(qtplatform& platform);
void removeprinterwin();
// The open printer window; nullptr while it is closed.
printerwin* printerwindow();

}  // namespace zelvan
