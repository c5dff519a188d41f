/*
 * Shows a local help page in a QTextBrowser with Back, Forward and Contents buttons above it. Once
 * the constructor is done, Qt's signals do the work: the buttons move through the browser's
 * history, and the browser switches Back and Forward on or off as that history changes.
 */
#include "ui/helpwin.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zelvan {

helpwin::helpwin(const QString& path, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("help"));
  setWindowTitle(QStringLiteral("Zelvan Help"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 4, 4, 4);
  auto* bar = new QHBoxLayout;
  auto button = [this, bar](const char* name, const QString& text) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    bar->addWidget(b);
    return b;
  };
  back_ = button("back", QStringLiteral("Back"));
  forward_ = button("forward", QStringLiteral("Forward"));
  home_ = button("home", QStringLiteral("Contents"));
  bar->addStretch(1);
  v->addLayout(bar);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("helpbrowser"));
  // Pages and anchors of the help folder open here; web links go to the
  // system (and simply do nothing where it cannot open them).
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(true);
  // The first page loaded is also the one that Contents returns to, through home().
  browser_->setSource(QUrl::fromLocalFile(path));
  v->addWidget(browser_, 1);
  // The signals that switch these two are connected only after the first page is set, so their
  // starting state is given by hand.
  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  connect(home_, &QToolButton::clicked, browser_, &QTextBrowser::home);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
  QSize want(760, 820);
  // Each side is limited to nine tenths of the free screen area: with 1280 by 800 free, the window
  // becomes 760 by 720.
  if (QScreen* s = QGuiApplication::primaryScreen()) want = want.boundedTo(s->availableGeometry().size() * 9 / 10);
  resize(want);
}

}  // namespace zelvan
