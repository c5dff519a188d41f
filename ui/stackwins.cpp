/*
 * Shows the calculator's stack in three editable windows: the plain stack, all its levels, and a
 * block of four rows by four columns. They hold no copy of the numbers: each refresh reads record
 * 1 of the stack store, and leaving a box writes back to it. While a number is being keyed, its
 * text lives in cs instead, and a pair of entry boxes shows that text. Each window has a showing_
 * flag that silences its box handlers while the window itself changes the boxes. Buttons change
 * the store inside a kitoperation and refresh afterwards.
 */
#include "ui/stackwins.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <functional>

#include "state/calcstate.h"
#include "base/host.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "view/display.h"
#include "operations/xstack.h"
#include "operations/stack.h"
#include "input/numentry.h"
#include "ui/calcwin.h"
#include "ui/dialogs.h"
#include "ui/openers.h"
#include "ui/settingswin.h"
#include "ui/storegrid.h"
#include "ui/windowkit.h"

namespace zelvan {

namespace {

// These pointers turn null by themselves when a window is deleted, so testing one tells whether
// its window still exists.
QPointer<stackwin> g_stack;
QPointer<xstackwin> g_xstack;
QPointer<stack2dwin> g_stack2d;

// The trimming matters to fieldbox, which compares this result with the trimmed text of a box to
// see whether the user changed anything.
std::string field(const std::string& name) { return trim(db::stack.raw_in(1, db::stack.fieldindex(name))); }

// Shows a text in a box unless the user is typing in it.
void showtext(QLineEdit* e, const std::string& text) {
  // A box with the focus is skipped even if the store has changed, so a refresh cannot overwrite
  // half-typed text.
  if (e && !e->hasFocus() && e->text() != kitlatin(text)) e->setText(kitlatin(text));
}

// A box bound to a field of the stack store: leaving it writes the field
// and then runs `after` in the same operation.
QLineEdit* fieldbox(QWidget* parent, const std::string& name, bool* showing, const std::function<void()>& after) {
  // The handler keeps the showing pointer for the life of the box, so it must point to a member of
  // the window that owns the box, not to a local variable. The name serves as object name and as
  // field name alike.
  auto* e = new QLineEdit(parent);
  e->setObjectName(kitlatin(name));
  e->setMinimumWidth(170);
  QObject::connect(e, &QLineEdit::editingFinished, parent, [e, name, showing, after] {
    if (*showing) return;
    std::string v = trim(kitlatin(e->text()));
    // The signal comes on Return and again when the focus leaves, so an unchanged text must not be
    // written or run the after step.
    if (v == field(name)) return;
    kitoperation([&] {
      // A value box holds a number text as the calculator writes it; a
      // text that is no number is kept as alpha data, as ASTO would. The
      // alpha register, the levels above T and the 2-d block are plain
      // fields of the stack record.
      stack_register r;
      // Only one-letter names that stack_register_of accepts are decoded as values. Longer names
      // such as "alpha", "st04" or "x1" go to the store as the text stands.
      if (name.size() == 1 && stack_register_of(name[0], r))
        set_stack_value(r, value::decode(v));
      else
        db::stack.set_in(1, db::stack.fieldindex(name), v);
      if (after) after();
    });
  });
  return e;
}

// The display text and exponent text boxes of a number being keyed.
void entrypair(QWidget* parent, QLineEdit*& dispx, QLineEdit*& dispe, bool* showing, calcwin& calc) {
  // The two references hand the new boxes back to the caller. The handlers copy the pointers
  // themselves, so the caller may pass local variables, as stackwin does.
  dispx = new QLineEdit(parent);
  dispx->setObjectName(QStringLiteral("displayx"));
  dispe = new QLineEdit(parent);
  dispe->setObjectName(QStringLiteral("disp_expo"));
  dispe->setMaximumWidth(60);
  calcwin* c = &calc;
  QObject::connect(dispx, &QLineEdit::editingFinished, parent, [dispx, showing, c] {
    if (*showing) return;
    // An edit here changes only the text of the number being keyed. The stack store is not
    // touched, so X keeps its old value for now.
    cs.display_text = kitlatin(dispx->text());
    c->refresh();
  });
  QObject::connect(dispe, &QLineEdit::editingFinished, parent, [dispe, showing, c] {
    if (*showing) return;
    cs.exponent_text = kitlatin(dispe->text());
    c->refresh();
  });
}

// Swaps X and the entry boxes according to whether a number is being keyed. A null x means that
// the window leaves its X box visible beside them. The entry boxes are filled only while keying,
// so hidden ones may hold an old text.
void showentry(QLineEdit* x, QLineEdit* dispx, QLineEdit* dispe) {
  bool keying = cs.entering_number;
  if (x) x->setVisible(!keying);
  dispx->setVisible(keying);
  dispe->setVisible(keying);
  if (keying) {
    showtext(dispx, cs.display_text);
    showtext(dispe, cs.exponent_text);
  }
}

// Runs after an edit of X. The display has to be worked out from the new value before the
// calculator window is drawn again.
void recompose(calcwin& calc) {
  showdisplay();
  calc.refresh();
}

}  // namespace

// --- the stack window -----------------------------------------------------------

namespace {
// The first string of a pair is the store's field name, the object name and the key for box() at
// once; the second is the label.
const char* const kstackboxes[][2] = {{"t", "T:"},      {"z", "Z:"},         {"y", "Y:"}, {"x", "X:"},
                                      {"l", "LAST X:"}, {"alpha", "ALPHA:"}, {"m", "M:"}, {"n", "N:"},
                                      {"o", "O:"},      {"p", "P:"}};
}

// Builds the window from top to bottom and refreshes last, because refresh() uses the format boxes
// and the entry boxes without checking that they exist.
stackwin::stackwin(calcwin& calc) : flaggedwin(cs.open[sidewindow::stack]), calc_(calc) {
  setObjectName(QStringLiteral("stackwin"));
  setWindowTitle(kitcaption(sidewindow::stack));
  setAttribute(Qt::WA_DeleteOnClose);
  setbackpicture(this, cs.stack_window_picture);
  auto* g = new QGridLayout(this);
  int row = 0;
  for (auto& b : kstackboxes) {
    std::string name = b[0];
    bool isx = name == "x";
    QLineEdit* e = fieldbox(this, name, &showing_, [this, isx] {
      if (isx) recompose(calc_);
    });
    g->addWidget(new QLabel(QString::fromLatin1(b[1]), this), row, 0);
    g->addWidget(e, row, 1);
    boxes_.emplace_back(name, e);
    // The entry pair goes into the same grid cell as the X box. This works because showentry never
    // shows both at once.
    if (isx) {
      QLineEdit *dx, *de;
      entrypair(this, dx, de, &showing_, calc_);
      auto* h = new QHBoxLayout;
      h->addWidget(dx);
      h->addWidget(de);
      g->addLayout(h, row, 1);
      boxes_.emplace_back("displayx", dx);
      boxes_.emplace_back("disp_expo", de);
    }
    ++row;
  }
  auto* numdec = new QLineEdit(this);
  numdec->setObjectName(QStringLiteral("numdec"));
  numdec->setReadOnly(true);
  numdec->setMaximumWidth(40);
  boxes_.emplace_back("numdec", numdec);
  auto* fh = new QHBoxLayout;
  fh->addWidget(numdec);
  for (const char* n : {"Fix", "Sci", "Eng"}) {
    auto* c = new QCheckBox(QString::fromLatin1(n), this);
    c->setObjectName(QString::fromLatin1(n));
    std::string which = n;
    // Listens to clicked, which setChecked does not send, so refresh() can set the ticks without
    // changing the format again.
    connect(c, &QCheckBox::clicked, this, [this, which](bool on) {
      number_format f = number_format::fix;
      if (on)
        f = which == "Fix" ? number_format::fix : which == "Sci" ? number_format::sci : number_format::eng;
      else if (which == "Fix")
        f = number_format::sci;  // unticking FIX leaves SCI; unticking SCI or ENG leaves FIX
      kitoperation([&] {
        set_display_format(f);
        showdisplay();
      });
      // Makes the three boxes act as one choice. With SCI active, a click on Eng sets ENG, and
      // this call then removes the tick from Sci.
      refresh();
    });
    formats_.emplace_back(which, c);
    fh->addWidget(c);
  }
  formatname_ = new QLabel(this);
  formatname_->setObjectName(QStringLiteral("formatname"));
  formatname_->hide();
  fh->addWidget(formatname_);
  fh->addStretch();
  g->addLayout(fh, row++, 0, 1, 2);

  auto* bh = new QHBoxLayout;
  bh->addWidget(kitbutton("v", this, [this] { rolldown(); }));
  bh->addWidget(kitbutton("^", this, [this] { rollup(); }));
  bh->addWidget(kitbutton("Clear", this, [this] { clear(); }));
  bh->addWidget(kitbutton("Font+", this, [this] { fontstep(1); }));
  bh->addWidget(kitbutton("Font-", this, [this] { fontstep(-1); }));
  g->addLayout(bh, row++, 0, 1, 2);
  auto* ch = new QHBoxLayout;
  // A negative colour means that none was chosen, and nothing changes. The new rule is appended to
  // each box's style, so text and background colours add up, and a later choice of the same
  // property overrides the earlier one.
  auto colour = [this](bool fore) {
    int c = dialogs::color(this, 0);
    if (c < 0) return;
    QString css = fore ? QStringLiteral("color: %1;") : QStringLiteral("background: %1;");
    for (auto& [n, e] : boxes_)
      if (n != "m" && n != "n" && n != "o" && n != "p" && n != "numdec")
        e->setStyleSheet(e->styleSheet() + css.arg(colorof(c).name()));
  };
  ch->addWidget(kitbutton("Text Color", this, [colour] { colour(true); }));
  ch->addWidget(kitbutton("BackColor", this, [colour] { colour(false); }));
  g->addLayout(ch, row++, 0, 1, 2);

  g->addWidget(new QLabel(QStringLiteral("Edit fixed levels (From 4 to 100)"), this), row, 0);
  auto* levels = new QLineEdit(QString::number(cs.stack_levels), this);
  levels->setObjectName(QStringLiteral("levels"));
  levels->setValidator(new QIntValidator(-1000, 100000, levels));
  levels->setMaximumWidth(60);
  connect(levels, &QLineEdit::editingFinished, this, [this, levels] {
    if (showing_) return;
    int n = levels->text().toInt();
    if (n == cs.stack_levels) return;
    kitoperation([&] { set_stack_levels(n); });
    // Shows the level count that was stored, which need not be the number typed.
    levels->setText(QString::number(cs.stack_levels));
    // The extended stack window shows the new levels.
    if (g_xstack) {
      // The window creates its level boxes only in its constructor, so a new count needs a new
      // window. With delete-on-close, close() only schedules the deletion; the explicit delete
      // clears g_xstack at once, so that callwindow finds no old window.
      g_xstack->close();
      delete g_xstack;
      callwindow(sidewindow::stackext);
    }
  });
  boxes_.emplace_back("levels", levels);
  g->addWidget(levels, row++, 1);
  // A step of zero applies the starting size to the boxes without moving along the list of sizes.
  fontstep(0);
  refresh();
}

// Keying may have begun or ended in the calculator window meanwhile, so the choice between X and
// the entry boxes is made again on activation.
void stackwin::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) entryboxes();
  QWidget::changeEvent(e);
}

// Gives nullptr for an unknown name. showtext accepts that, but showentry needs both entry boxes
// to be found.
QLineEdit* stackwin::box(const char* name) const {
  for (auto& [n, e] : boxes_)
    if (n == name) return e;
  return nullptr;
}

QCheckBox* stackwin::format(const char* which) const {
  for (auto& [n, c] : formats_)
    if (n == which) return c;
  return nullptr;
}

QString stackwin::formatname() const { return formatname_->text(); }

// Hiding a box that has the focus can send editingFinished, which the flag keeps from being taken
// as an edit. The flag does not nest: it is false afterwards, so refresh() calls this only when
// its own work is done.
void stackwin::entryboxes() {
  showing_ = true;
  showentry(box("x"), box("displayx"), box("disp_expo"));
  showing_ = false;
}

// Reads everything again from the store and cs, except that a box the user is typing in keeps its
// text.
void stackwin::refresh() {
  showing_ = true;
  for (auto& b : kstackboxes) showtext(box(b[0]), field(b[0]));
  showtext(box("numdec"), std::to_string(display_digits()));
  showtext(box("levels"), std::to_string(cs.stack_levels));
  format("Fix")->setChecked(display_format() == number_format::fix);
  format("Sci")->setChecked(display_format() == number_format::sci);
  format("Eng")->setChecked(display_format() == number_format::eng);
  formatname_->setText(QString::fromLatin1(formatword(display_format())));
  showing_ = false;
  entryboxes();
}

void stackwin::rolldown() {
  kitoperation([] {
    // A number being keyed goes into X first, as on the R↓ key.
    end_number_entry();
    callroutine(routine_id::roll_down);
    showdisplay();
  });
  refresh();
  if (g_xstack) g_xstack->refresh();
}

void stackwin::rollup() {
  kitoperation([] {
    end_number_entry();
    callroutine(routine_id::roll_up);
    showdisplay();
  });
  refresh();
}

// Sets X, Y, Z, T and LAST X to zero and empties alpha; M to P and the levels above T stay. Unlike
// the roll buttons, it does not call end_number_entry: the half-keyed number is dropped by
// resetting the entry state by hand.
void stackwin::clear() {
  kitoperation([] {
    for (stack_register r : {stack_register::x, stack_register::y, stack_register::z,
                             stack_register::t, stack_register::l})
      set_stack_value(r, value::decode("0."));
    db::stack.set_in(1, db::stack.fieldindex("alpha"), "");
    cs.display_text = "0.";
    cs.entering_number = false;
    cs.mantissa_digits = 0;
    cs.keyed_chars = 0;
    cs.number_has_exponent = false;
    cs.number_has_point = false;
    showdisplay();
  });
  refresh();
}

// Finds the first size not below the current one, then moves by direction and stops at the ends.
// From 12, a step of 1 gives 14, and a further step stays at 14. A size between two steps first
// counts as the larger one.
void stackwin::fontstep(int direction) {
  static const int steps[] = {9, 12, 14};
  int i = 0;
  while (i < 2 && steps[i] < fontsize_) ++i;
  i = std::clamp(i + direction, 0, 2);
  fontsize_ = steps[i];
  for (auto& [n, e] : boxes_) {
    if (n == "m" || n == "n" || n == "o" || n == "p" || n == "numdec" || n == "levels") continue;
    QFont f = e->font();
    f.setPointSize(fontsize_);
    e->setFont(f);
  }
  adjustSize();
}

// --- the extended stack window ------------------------------------------------------

xstackwin::xstackwin(calcwin& calc) : flaggedwin(cs.open[sidewindow::stackext]), calc_(calc) {
  setObjectName(QStringLiteral("xstackwin"));
  setWindowTitle(kitcaption(sidewindow::stackext));
  setAttribute(Qt::WA_DeleteOnClose);
  // Levels count from 0 for X, so the number of boxes is one more than the top level. X, Y, Z and
  // T get a box in any case.
  levels_ = top_stack_level() + 1;
  if (levels_ < 4) levels_ = 4;
  auto* g = new QGridLayout(this);
  g->setVerticalSpacing(2);
  // Columns of 25 levels, the highest at the top, X at the bottom.
  for (int n = 0; n < levels_; ++n) {
    // Levels above T have two-digit names at least: level 7 is "st07" and level 12 is "st12". They
    // must match the store's field names, since fieldbox looks them up.
    std::string name = n == 0 ? "x" : n == 1 ? "y" : n == 2 ? "z" : n == 3 ? "t" : (n < 10 ? "st0" : "st") + std::to_string(n);
    std::string label = n == 0 ? "X:" : n == 1 ? "Y:" : n == 2 ? "Z:" : n == 3 ? "T:" : (n < 10 ? "ST0" : "ST") + std::to_string(n);
    QLineEdit* e = fieldbox(this, name, &showing_, [this, n] {
      if (n == 0) recompose(calc_);
    });
    e->setMinimumWidth(120);
    // Level 0 lands in column 0, row 24, and level 30 in column 1, row 19. The column is doubled
    // below because each level takes a label and a box.
    int col = n / 25, row = 24 - n % 25;
    g->addWidget(new QLabel(kitlatin(label), this), row, col * 2);
    g->addWidget(e, row, col * 2 + 1);
    // Boxes are added in level order, so the index in this list is the level number, as level()
    // expects.
    levels_boxes_.push_back(e);
  }
  entrypair(this, display_box_, exponent_box_, &showing_, calc_);
  auto* h = new QHBoxLayout;
  h->addWidget(display_box_);
  h->addWidget(exponent_box_);
  // Row 25 lies just below X, as the levels use rows 0 to 24.
  g->addLayout(h, 25, 1);
  refresh();
}

void xstackwin::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) entryboxes();
  QWidget::changeEvent(e);
}

QLineEdit* xstackwin::level(int n) const {
  return n >= 0 && n < int(levels_boxes_.size()) ? levels_boxes_[size_t(n)] : nullptr;
}

void xstackwin::entryboxes() {
  showing_ = true;
  // X stays visible here, since the entry boxes have a row of their own.
  showentry(nullptr, display_box_, exponent_box_);
  showing_ = false;
}

void xstackwin::refresh() {
  showing_ = true;
  // The field name is taken back from the object name that fieldbox gave the box.
  for (size_t n = 0; n < levels_boxes_.size(); ++n) showtext(levels_boxes_[n], field(kitlatin(levels_boxes_[n]->objectName())));
  showing_ = false;
  entryboxes();
}

// --- the two-dimensional stack window ---------------------------------------------

namespace {

// Column 0 is the ordinary stack and the others add their number: row 0, column 0 is "x", and row
// 2, column 3 is "z3". Both arguments must lie between 0 and 3; nothing checks them.
std::string cellfield(int row, int column) {
  static const char* const rows = "xyzt";
  std::string f(1, rows[row]);
  if (column > 0) f += std::to_string(column);
  return f;
}

}  // namespace

stack2dwin::stack2dwin(calcwin& calc) : flaggedwin(cs.open[sidewindow::stack2d]), calc_(calc) {
  setObjectName(QStringLiteral("stack2dwin"));
  setWindowTitle(kitcaption(sidewindow::stack2d));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      bool isx = r == 0 && c == 0;
      QLineEdit* e = fieldbox(this, cellfield(r, c), &showing_, [this, isx] {
        if (isx) recompose(calc_);
      });
      e->setMinimumWidth(110);
      cells_[r][c] = e;
      // Row 0 is X, so the rows are turned over to put X at the bottom and T at the top.
      g->addWidget(e, 3 - r, c);
    }
  v->addLayout(g);
  entrypair(this, display_box_, exponent_box_, &showing_, calc_);
  auto* h = new QHBoxLayout;
  h->addWidget(display_box_);
  h->addWidget(exponent_box_);
  v->addLayout(h);
  auto* b = new QHBoxLayout;
  all_ = new QCheckBox(QStringLiteral("all"), this);
  all_->setObjectName(QStringLiteral("all"));
  all_->setChecked(cs.stack2d_all_rows);
  connect(all_, &QCheckBox::clicked, this, [this](bool on) {
    // The choice is kept in cs, so it outlasts this window; the refresh then recolours the X row
    // to match.
    cs.stack2d_all_rows = on;
    refresh();
  });
  b->addWidget(all_);
  for (const char* m : {"enter>", "swap>", "roll>", "<roll", "row to column"}) {
    std::string which = m;
    b->addWidget(kitbutton(m, this, [this, which] { move(which); }));
  }
  v->addLayout(b);
  refresh();
}

QLineEdit* stack2dwin::cell(int row, int column) const { return cells_[row][column]; }

void stack2dwin::entryboxes() {
  showing_ = true;
  showentry(cells_[0][0], display_box_, exponent_box_);
  showing_ = false;
}

void stack2dwin::refresh() {
  showing_ = true;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) showtext(cells_[r][c], field(cellfield(r, c)));
  // Grey: the buttons move whole columns; blue: the X row only.
  QString xrow = cs.stack2d_all_rows ? QStringLiteral("background: rgb(192,192,192); color: black;")
                             : QStringLiteral("background: rgb(0,0,255); color: white;");
  for (int c = 0; c < 4; ++c) cells_[0][c]->setStyleSheet(xrow);
  all_->setChecked(cs.stack2d_all_rows);
  showing_ = false;
  entryboxes();
}

// The name must be one of the button texts. Fields are moved as stored text, without decoding.
void stack2dwin::move(const std::string& which) {
  kitoperation([&] {
    // Stores a number still being keyed first, so that the move works on the current X.
    end_number_entry();
    int rows = cs.stack2d_all_rows ? 4 : 1;
    // Reads the store anew at each call, so a get after a put sees the changed cell. The branches
    // below must save or order their reads accordingly.
    auto get = [](int r, int c) { return field(cellfield(r, c)); };
    auto put = [](int r, int c, const std::string& v) {
      db::stack.set_in(1, db::stack.fieldindex(cellfield(r, c)), v);
    };
    if (which == "enter>") {
      // Copies from the right end, so each cell is read before it is overwritten: 1 2 3 4 becomes
      // 1 1 2 3, and the 4 is lost. Going from the left would spread the 1 over the whole row.
      for (int r = 0; r < rows; ++r)
        for (int c = 3; c >= 1; --c) put(r, c, get(r, c - 1));
    } else if (which == "swap>") {
      for (int r = 0; r < rows; ++r) {
        std::string a = get(r, 0), b = get(r, 1);
        put(r, 0, b);
        put(r, 1, a);
      }
    } else if (which == "roll>" || which == "<roll") {
      bool right = which == "roll>";
      for (int r = 0; r < rows; ++r) {
        std::string v[4] = {get(r, 0), get(r, 1), get(r, 2), get(r, 3)};
        // Adding 3 modulo 4 picks the left neighbour, with wrap-around: 1 2 3 4 becomes 4 1 2 3.
        // Adding 1 picks the right one and gives 2 3 4 1.
        for (int c = 0; c < 4; ++c) put(r, c, right ? v[(c + 3) % 4] : v[(c + 1) % 4]);
      }
    } else if (which == "row to column") {
      if (cs.stack2d_all_rows) {
        // Turns the whole block about its diagonal, so "x2" and "z" change places. All cells are
        // read first because the writes reach cells in rows still to come.
        std::string v[4][4];
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c) v[r][c] = get(r, c);
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c) put(c, r, v[r][c]);
      } else {
        // Exchanges only the X row and the ordinary stack: "x1" with "y", "x2" with "z" and "x3"
        // with "t". X is on both lines and stays, as do the nine cells outside them.
        for (int k = 1; k < 4; ++k) {
          std::string a = get(0, k), b = get(k, 0);
          put(0, k, b);
          put(k, 0, a);
        }
      }
    }
    // Enter leaves X as it was, so the display text needs no new value.
    if (which != "enter>") {
      cs.display_text = get(0, 0);
      showdisplay();
    }
  });
  refresh();
  // Column 0 of the block is the same set of fields that the stack window shows.
  if (g_stack) g_stack->refresh();
  calc_.refresh();
}

// --- openers --------------------------------------------------------------------

void installstackwindows(calcwin& calc) {
  // The openers run long after this function has returned, so they keep a copy of this pointer.
  // The calculator window must exist for as long as they are registered.
  calcwin* c = &calc;
  registerwindow(
      sidewindow::stack, [c](windowaction w) { kitopener<stackwin>(g_stack, w, [c] { return new stackwin(*c); }); },
      [] { return g_stack.data(); });
  registerwindow(
      sidewindow::stackext,
      [c](windowaction w) { kitopener<xstackwin>(g_xstack, w, [c] { return new xstackwin(*c); }); },
      [] { return g_xstack.data(); });
  registerwindow(
      sidewindow::stack2d,
      [c](windowaction w) { kitopener<stack2dwin>(g_stack2d, w, [c] { return new stack2dwin(*c); }); },
      [] { return g_stack2d.data(); });
}

// Unregisters first, so that no opener is left for a window being deleted. Deleting a closed
// window's null pointer does nothing. The windows hold a reference to the calculator window, so
// they should go before it does.
void removestackwindows() {
  for (sidewindow w : {sidewindow::stack, sidewindow::stackext, sidewindow::stack2d}) unregisterwindow(w);
  for (QWidget* w : std::initializer_list<QWidget*>{g_stack, g_xstack, g_stack2d}) delete w;
}

stackwin* stackwindow() { return g_stack; }
xstackwin* xstackwindow() { return g_xstack; }
stack2dwin* stack2dwindow() { return g_stack2d; }

}  // namespace zelvan
