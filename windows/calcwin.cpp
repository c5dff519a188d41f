/*
 * Builds the calculator window: display and exponent labels on top, the annunciators below them,
 * then a grid of key buttons. A click hands the key's code to presskey and then calls refresh,
 * which copies the state in cs to the labels. The window keeps no calculator state of its own, so
 * a change made elsewhere appears only at the next refresh.
 */
#include "windows/calcwin.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/calcstate.h"
#include "core/textutil.h"
#include "keyboard/keys.h"

namespace zelvan {

namespace {
struct keyface {
  int code;
  const char* label;
};
// Keys of one row must stay together and in left-to-right order, because the constructor starts a
// new grid row whenever the tens digit of the code changes.
const keyface kfaces[] = {
    {1, "ON"},   {2, "USER"}, {3, "PRGM"}, {4, "ALPHA"}, {11, "Σ+"},  {12, "1/x"},  {13, "√x"},
    {14, "LOG"}, {15, "LN"},  {21, "x<>y"}, {22, "R↓"}, {23, "SIN"}, {24, "COS"}, {25, "TAN"},
    {31, "⇧"},  {32, "XEQ"}, {33, "STO"},  {34, "RCL"},  {35, "SST"}, {41, "ENTER↑"}, {42, "CHS"},
    {43, "EEX"}, {44, "←"},   {51, "−"},   {52, "7"},    {53, "8"},   {54, "9"},    {61, "+"},
    {62, "4"},   {63, "5"},   {64, "6"},   {71, "×"},    {72, "1"},   {73, "2"},    {74, "3"},
    {81, "÷"},   {82, "0"},   {83, "•"},   {84, "R/S"},
};
}  // namespace

calcwin::calcwin(QWidget* parent) : QWidget(parent) {
  setWindowTitle("zelvan");
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  display_ = new QLabel;
  display_->setMinimumWidth(240);
  display_->setStyleSheet("background:#73b696; color:black; font: 18pt monospace; padding:4px;");
  expo_ = new QLabel;
  expo_->setStyleSheet("background:#73b696; color:black; font: 14pt monospace; padding:4px;");
  row->addWidget(display_, 1);
  row->addWidget(expo_);
  v->addLayout(row);
  annun_ = new QLabel;
  v->addWidget(annun_);
  auto* grid = new QGridLayout;
  int r = 0, c = 0, lastrow = 0;
  for (auto& k : kfaces) {
    int keyrow = k.code < 10 ? 0 : k.code / 10;
    // lastrow starts at 0 to match codes 1 to 4, so the first key opens no new row. Going from 4
    // to 11 changes keyrow from 0 to 1, which moves to grid row 1, column 0.
    if (keyrow != lastrow) { ++r; c = 0; lastrow = keyrow; }
    auto* b = new QPushButton(QString::fromUtf8(k.label));
    int code = k.code;
    connect(b, &QPushButton::clicked, this, [this, code] {
      presskey(code);
      refresh();
    });
    grid->addWidget(b, r, c++);
  }
  v->addLayout(grid);
  refresh();
}

void calcwin::refresh() {
  // fromStdString decodes UTF-8, so the Latin-1 state text is converted first; otherwise
  // characters above 127 would be misread.
  display_->setText(QString::fromStdString(latin1_to_utf8(cs.displayx)));
  expo_->setText(QString::fromStdString(latin1_to_utf8(cs.disp_expo)));
  // When the exponent label is hidden, the display label takes over its width, being the one with
  // a stretch factor.
  expo_->setVisible(cs.expo_visible);
  QStringList a;
  if (cs.ann_shift) a << "SHIFT";
  if (cs.ann_user) a << "USER";
  if (cs.ann_prgm) a << "PRGM";
  if (cs.ann_alpha) a << "ALPHA";
  if (cs.ann_angle) a << QString::fromStdString(cs.ann_angletext);
  annun_->setText(a.join("  "));
}

void calcwin::closeEvent(QCloseEvent* e) { e->accept(); }

}  // namespace zelvan
