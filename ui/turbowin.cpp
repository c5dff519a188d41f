/*
 * Offers the speed choices as radio buttons and passes the index of the clicked one to the
 * callback given at construction. The window applies no speed itself, and the callback may be
 * empty. A choice made from code takes the same path as a user's click.
 */
#include "ui/turbowin.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "state/calcstate.h"
#include "ui/windowkit.h"

namespace zelvan {

namespace {
// A row's index is also its button id and the number the callback receives, so reordering rows
// changes what callers get. The "X n" rows hold 4000000 / n: X 64 has 62500.
const speedchoice kchoices[kspeedchoices] = {
    {"Normal", 4000000, false, "zelvan"},
    {"X 2", 2000000, true, "zelvan (Turbo x 2)"},
    {"X 4", 1000000, true, "zelvan (Turbo x 4)"},
    {"X 8", 500000, true, "zelvan (Turbo x 8)"},
    {"X 16", 250000, true, "zelvan (Turbo x 16)"},
    {"X 32", 125000, true, "zelvan (Turbo x 32)"},
    {"X 64", 62500, true, "zelvan (Turbo x 64)"},
    {"Max", 0, true, "zelvan (Turbo max)"},
};
}  // namespace

const speedchoice* speedchoices() { return kchoices; }

turbowin::turbowin(std::function<void(int)> chosen, QWidget* parent)
    : QWidget(parent, Qt::Window), chosen_(std::move(chosen)) {
  setObjectName(QStringLiteral("turbowin"));
  setWindowTitle(kitcaption(sidewindow::turbo));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(this);
  group_ = new QButtonGroup(this);
  for (int i = 0; i < kspeedchoices; ++i) {
    auto* b = new QRadioButton(QString::fromLatin1(kchoices[i].label));
    b->setObjectName(QStringLiteral("speed%1").arg(i));
    group_->addButton(b, i);
    v->addWidget(b);
  }
  // Whatever speed is in force, the window opens on "Normal".
  group_->button(0)->setChecked(true);
  // Only clicks raise idClicked, so checking "Normal" above reports no choice.
  connect(group_, &QButtonGroup::idClicked, this, [this](int i) {
    if (chosen_) chosen_(i);
  });
}

turbowin::~turbowin() { cs.open[sidewindow::turbo] = false; }

void turbowin::choose(int i) {
  if (i < 0 || i >= kspeedchoices) return;
  group_->button(i)->click();
}

int turbowin::selected() const { return group_->checkedId(); }

void turbowin::closeEvent(QCloseEvent* e) {
  cs.open[sidewindow::turbo] = false;
  e->accept();
}

}  // namespace zelvan
