/*
 * Puts a table view of a store model into a widget with size buttons and choosers for its look. A
 * button's step passes through grow to setgridsize, which fixes the view's size and refits the
 * enclosing window. The choosers return false before changing anything when their dialog gives no
 * choice.
 */
#include "ui/storegrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "state/calcstate.h"
#include "ui/dialogs.h"
#include "ui/storemodel.h"

namespace zelvan {

// Red sits in the lowest byte: 33023 is 255 + 256 × 128, so it gives red 255, green 128 and blue
// 0.
QColor colorof(int rgb) { return QColor(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }
int rgbof(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

storegrid::storegrid(storemodel* model, QWidget* parent, const std::string& buttons)
    : QWidget(parent), model_(model) {
  // The grid takes ownership, so the model is deleted with it and must not be deleted by the
  // caller as well.
  model_->setParent(this);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  view_ = new QTableView(this);
  view_->setObjectName(QStringLiteral("grid"));
  view_->setModel(model_);
  view_->verticalHeader()->setDefaultSectionSize(22);
  view_->horizontalHeader()->setStretchLastSection(true);
  view_->setFixedSize(size_);
  v->addWidget(view_);
  auto* h = new QHBoxLayout;
  struct b {
    char key;
    const char* text;
    int dw, dh;
  } all[] = {{'v', "v", 0, 10}, {'V', "V", 0, 10}, {'^', "^", 0, -10}, {'<', "<", -10, 0}, {'>', ">", 10, 0}};
  for (auto& x : all) {
    if (buttons.find(x.key) == std::string::npos) continue;
    auto* p = new QPushButton(QString::fromLatin1(x.text), this);
    p->setObjectName(QString::fromLatin1(x.text));
    int dw = x.dw, dh = x.dh;
    connect(p, &QPushButton::clicked, this, [this, dw, dh] { grow(dw, dh); });
    h->addWidget(p);
  }
  h->addStretch();
  v->addLayout(h);
}

void storegrid::grow(int dw, int dh) {
  // The test looks at the size before the step: a height of 30 still goes to 20, and 20 stays.
  if (dh < 0 && size_.height() < 30) dh = 0;
  if (dw < 0 && size_.width() < 30) dw = 0;
  setgridsize(size_ + QSize(dw, dh));
}

void storegrid::setgridsize(QSize s) {
  size_ = s;
  view_->setFixedSize(size_);
  if (QWidget* top = window()) top->adjustSize();
}

bool storegrid::choosefont() {
  auto f = dialogs::font(this, {cs.display_font_name, cs.display_font_size, cs.display_font_style});
  if (!f) return false;
  QFont font(QString::fromLatin1(f->name.c_str()), f->size);
  font.setBold(f->style.find('B') != std::string::npos);
  font.setItalic(f->style.find('I') != std::string::npos);
  view_->setFont(font);
  cs.display_font_name = f->name;
  cs.display_font_size = f->size;
  cs.display_font_style = f->style;
  return true;
}

bool storegrid::choosegridlines() {
  int c = dialogs::color(this, lines_.isValid() ? rgbof(lines_) : 0);
  if (c < 0) return false;
  lines_ = colorof(c);
  restyle();
  return true;
}

bool storegrid::choosecolumn(int column, bool fore) {
  int c = dialogs::color(this, 0);
  if (c < 0) return false;
  // Only one of the two colours is valid; setcolumncolors skips the invalid one, so the column
  // keeps its other colour.
  model_->setcolumncolors(column, fore ? colorof(c) : QColor(), fore ? QColor() : colorof(c));
  return true;
}

void storegrid::restyle() {
  if (lines_.isValid())
    view_->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(lines_.name()));
}

}  // namespace zelvan
