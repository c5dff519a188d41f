// The register window ("Memory") and the return-stack window ("Subroutines").
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "state/calcstate.h"
#include "base/host.h"
#include "store/storefill.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "interchange/statefiles.h"
#include "ui/calcwin.h"
#include "ui/dialogs.h"
#include "ui/settingswin.h"
#include "ui/statewins.h"
#include "ui/storemodel.h"
#include "ui/windowkit.h"

namespace zelvan {

namespace {

// Makes one column for each field of the register store, in the store's order, so a column's index
// is also its field's index. Only memnumber gets false as its last value.
std::vector<storecolumn> registercolumns() {
  std::vector<storecolumn> cols;
  for (const fielddef& f : db::registers.fields()) {
    bool number = f.name == "memnumber";
    cols.push_back({f.name, kitlatin(f.name), !number});
  }
  // The second column is captioned by its role, not by its field name. The test covers a store
  // with fewer than two fields.
  if (cols.size() > 1) cols[1].caption = QStringLiteral("Value");
  return cols;
}

}  // namespace

// Shows the register store in a grid above three rows of controls. Clear, CLRG and Load work on
// the registers themselves; the buttons for captions, widths, colours and font change only the
// look of the grid. An edit in a cell redraws the calculator.
memorywin::memorywin(calcwin& calc) : flaggedwin(cs.open[sidewindow::memory]), calc_(calc) {
  setObjectName(QStringLiteral("memorywin"));
  setWindowTitle(kitcaption(sidewindow::memory));
  setAttribute(Qt::WA_DeleteOnClose);
  setbackpicture(this, cs.register_window_picture);
  auto* v = new QVBoxLayout(this);
  auto* m = new storemodel(db::registers, registercolumns());
  m->edited = [](int, const std::string&) { current_host().redraw(); };
  grid_ = new storegrid(m, this, "v^");
  grid_->setgridsize(QSize(560, 320));
  // The look at opening: a blue grid, the register numbers in cyan.
  grid_->view()->setStyleSheet(QStringLiteral("QTableView { background: rgb(100,100,255); }"));
  m->setcolumncolors(0, QColor(), QColor(0, 255, 255));
  v->addWidget(grid_);

  auto* row1 = new QHBoxLayout;
  // Starts with the number last used by Go, which is kept in cs because the window is deleted on
  // closing.
  gobox_ = new QLineEdit(QString::number(cs.goto_register_row), this);
  gobox_->setObjectName(QStringLiteral("mgotomem"));
  gobox_->setValidator(new QIntValidator(0, 9999, gobox_));
  gobox_->setMaximumWidth(60);
  row1->addWidget(gobox_);
  row1->addWidget(kitbutton("Go", this, [this] { go(); }));
  row1->addWidget(kitbutton("Clear", this, [this] { clear(); }));
  row1->addWidget(kitbutton("CLRG", this, [this] { clear_registers(); }));
  row1->addWidget(kitbutton("1...", this, [this] { numbers(false); }));
  row1->addWidget(kitbutton("A...", this, [this] { numbers(true); }));
  row1->addWidget(new QLabel(QStringLiteral("Width:"), this));
  width_ = new QLineEdit(this);
  width_->setObjectName(QStringLiteral("width"));
  width_->setValidator(new QIntValidator(1, 2000, width_));
  width_->setMaximumWidth(50);
  connect(width_, &QLineEdit::editingFinished, this, [this] {
    bool ok = false;
    int w = width_->text().toInt(&ok);
    // Text that is no number leaves the column widths as they are.
    if (ok) setwidth(w);
  });
  row1->addWidget(width_);
  row1->addStretch();
  v->addLayout(row1);

  auto* row2 = new QHBoxLayout;
  row2->addWidget(new QLabel(QStringLiteral("Memnumber:"), this));
  row2->addWidget(kitbutton("ForeColor", this, [this] { grid_->choosecolumn(0, true); }, "memfore"));
  row2->addWidget(kitbutton("BackColor", this, [this] { grid_->choosecolumn(0, false); }, "memback"));
  row2->addWidget(new QLabel(QStringLiteral("Grid"), this));
  row2->addWidget(kitbutton("ForeColor", this, [this] {
    int c = dialogs::color(this, 0);
    // A negative value means that no colour was chosen, so nothing changes.
    if (c < 0) return;
    for (int col = 0; col < grid_->model()->columnCount(); ++col)
      grid_->model()->setcolumncolors(col, colorof(c), QColor());
  }, "gridfore"));
  row2->addWidget(kitbutton("BackColor", this, [this] {
    int c = dialogs::color(this, 0);
    if (c < 0) return;
    // Replaces the whole style sheet set at opening, so anything added there has to be repeated
    // here. name() gives the colour as "#rrggbb": 100, 100, 255 becomes "#6464ff".
    grid_->view()->setStyleSheet(QStringLiteral("QTableView { background: %1; }").arg(colorof(c).name()));
  }, "gridback"));
  row2->addWidget(kitbutton("GridLineCol", this, [this] { grid_->choosegridlines(); }));
  row2->addWidget(kitbutton("Font", this, [this] { grid_->choosefont(); }));
  row2->addStretch();
  v->addLayout(row2);

  auto* row3 = new QHBoxLayout;
  row3->addWidget(kitbutton("<<", this, [this] { widen(-50); }));
  row3->addWidget(kitbutton("<", this, [this] { widen(-10); }));
  row3->addWidget(kitbutton(">", this, [this] { widen(10); }));
  row3->addWidget(kitbutton(">>", this, [this] { widen(50); }));
  row3->addStretch();
  row3->addWidget(kitbutton("Save", this, [this] { save(); }));
  row3->addWidget(kitbutton("Load", this, [this] { load(); }));
  v->addLayout(row3);
}

void memorywin::refresh() { grid_->model()->refresh(); }

void memorywin::widen(int by) {
  int w = grid_->gridsize().width();
  // The limits depend on the step. A width of 30 may still lose 10 and a width of 120 may still
  // lose 50, so these buttons leave at least 20 and 70 pixels. Widening has no limit here.
  if (by == -10 && w < 30) return;
  if (by == -50 && w < 120) return;
  grid_->setgridsize(grid_->gridsize() + QSize(by, 0));
}

void memorywin::go() {
  bool ok = false;
  int n = gobox_->text().toInt(&ok);
  if (!ok) return;
  // Stored before the search, so the number is kept even when no such register exists. Registers
  // count from 0 and their records from 1, so register 5 is looked for as record 6.
  cs.goto_register_row = n;
  // A number that names no register goes to the last one.
  int row = grid_->model()->rowof(n + 1);
  if (row < 0) row = grid_->model()->rowCount() - 1;
  // With no rows at all, the row count less one is -1 and there is nothing to select.
  if (row < 0) return;
  // Selects the value column, not the number; with the focus set below, the keyboard then works on
  // that cell.
  QModelIndex i = grid_->model()->index(row, 1);
  grid_->view()->setCurrentIndex(i);
  grid_->view()->scrollTo(i);
  grid_->view()->setFocus();
}

// Blanks the fields of the visible records but keeps memnumber, which identifies the register.
// CLRG differs: it writes "0", and only into the field mem.
void memorywin::clear() {
  kitoperation([] {
    store& m = db::registers;
    for (int n : visiblerecords(m))
      for (int f = 0; f < m.fieldcount(); ++f)
        if (m.fields()[size_t(f)].name != "memnumber") m.set_in(n, f, "");
    m.go_first();
  });
  // The grid is read again only after the operation is over, so it shows the finished change.
  refresh();
}

void memorywin::clear_registers() {
  kitoperation([] {
    store& m = db::registers;
    // Looked up once, before the loop; the other fields of the records keep their contents.
    int f = m.fieldindex("mem");
    for (int n : visiblerecords(m)) m.set_in(n, f, "0");
    m.go_first();
  });
  refresh();
}

// Changes the captions only, not the data. Column 0 loses its caption, and the columns after it
// read A, B, C or 0, 1, 2. Both kinds stop after column 26, where the letters end at Z; later
// columns keep their captions.
void memorywin::numbers(bool letters) {
  storemodel* m = grid_->model();
  m->setcaption(0, QString());
  for (int c = 1; c < m->columnCount() && c <= 26; ++c)
    m->setcaption(c, letters ? QString(QChar('A' + c - 1)) : QString::number(c - 1));
}

// Gives all columns the same width inside the grid, whereas widen() changes the width of the grid
// as a whole.
void memorywin::setwidth(int w) {
  for (int c = 0; c < grid_->model()->columnCount(); ++c) grid_->view()->setColumnWidth(c, w);
}

void memorywin::save() {
  // Offers the current register file name with its ending, so "abc" is proposed as "abc.mem".
  kitsave(this, QStringLiteral("Save registers"), cs.register_file_name + ".mem", QStringLiteral("Register sets (*.mem)"),
          QStringLiteral("Memory set "), true, saveregisterfile);
}

void memorywin::load() {
  if (kitload(this, QStringLiteral("Load registers"), QStringLiteral("Register sets (*.mem)"), loadregisterfile))
    close();
}

// --- the return stack -------------------------------------------------------------

subroutineswin::subroutineswin(calcwin& calc) : flaggedwin(cs.open[sidewindow::subroutines]), calc_(calc) {
  setObjectName(QStringLiteral("subswin"));
  setWindowTitle(kitcaption(sidewindow::subroutines));
  setAttribute(Qt::WA_DeleteOnClose);
  setbackpicture(this, cs.subroutines_window_picture);
  auto* form = new QFormLayout(this);
  // Makes a box for each of the fields sub1 to sub6 in record 1 of the stack store. They are added
  // in order, so the box for sub3 is boxes_[2], as refresh() expects.
  for (int k = 1; k <= 6; ++k) {
    auto* e = new QLineEdit(this);
    std::string field = "sub" + std::to_string(k);
    e->setObjectName(kitlatin(field));
    e->setValidator(new QIntValidator(0, 99999, e));
    // The box and the field name are captured by value, because the handler runs long after the
    // loop has ended.
    connect(e, &QLineEdit::editingFinished, this, [this, e, field] {
      // An end of editing that comes while refresh() fills the boxes is not the user's and must
      // not be written to the store.
      if (showing_) return;
      kitoperation([&] { db::stack.set_in(1, db::stack.fieldindex(field), kitlatin(e->text())); });
    });
    form->addRow(QStringLiteral("Return %1:").arg(k), e);
    boxes_.push_back(e);
  }
  // Has to come after the loop, since it reaches for all six boxes.
  refresh();
}

void subroutineswin::refresh() {
  showing_ = true;
  for (int k = 1; k <= 6; ++k) {
    QLineEdit* e = boxes_[size_t(k - 1)];
    // The box being typed in is left out, or a refresh during a running program would wipe out the
    // unfinished number.
    if (e->hasFocus()) continue;
    int f = db::stack.fieldindex("sub" + std::to_string(k));
    // A field the store does not have shows as an empty box. A number is cut to its whole part.
    e->setText(f >= 0 ? QString::number(int(db::stack.number_in(1, f))) : QString());
  }
  showing_ = false;
}

}  // namespace zelvan
