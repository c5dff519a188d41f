// Zelvan's own help window: the help page in a text browser, for a desktop
// where no browser starts. Links inside the page and to other local pages
// work; links to the web go to the system, when it has a way to open them.
#pragma once

#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace zelvan {

class helpwin : public QWidget {
  Q_OBJECT
 public:
  helpwin(const QString& path, QWidget* parent = nullptr);
  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
  QToolButton* back_;
  QToolButton* forward_;
  QToolButton* home_;
};

}  // namespace zelvan
