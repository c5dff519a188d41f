/*
 * Two windows edit the program's steps and the table of colours that tints them, each through a
 * grid over a storemodel whose hooks check typed text, pick cell colours and pass edits on. The
 * program window keeps no pointer of its own: buttons and row clicks move the store's record
 * pointer inside kitoperation, and the grid is then brought back in line by focuspointer or
 * refresh. Clearing or loading a program ends by closing the window with a flag set for reopening.
 * Position, search and go-to values live in cs, because both windows are deleted when they close.
 */
#include "ui/progwin.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <cctype>

#include "state/calcstate.h"
#include "base/host.h"
#include "session/startup.h"
#include "store/storefill.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "view/display.h"
#include "state/programmemory.h"
#include "program/progfiles.h"
#include "program/editing.h"
#include "interchange/listing.h"
#include "ui/calcwin.h"
#include "ui/dialogs.h"
#include "ui/openers.h"
#include "ui/settingswin.h"
#include "ui/storemodel.h"
#include "ui/windowkit.h"

namespace zelvan {

namespace {

// A QPointer turns null by itself when its window is deleted, so after a close the openers and
// accessors see null and not a dangling address.
QPointer<progwin> g_program;
QPointer<programcolorswin> g_colors;

const char* const kinstances = "Option is not available with\n instances > 1";

// Every pending return would lead into a program that is no longer there.
void clearreturns() {
  // The returns are the fields sub1 to sub6 of stack record 1, and "0" marks each one as unused.
  for (int k = 1; k <= 6; ++k) db::stack.set_in(1, db::stack.fieldindex("sub" + std::to_string(k)), "0");
  if (cs.open[sidewindow::subroutines]) current_host().window(sidewindow::subroutines, windowaction::refresh);
}

// The cast matters for Latin-1 letters above 127: where char is signed they are negative, and
// toupper is undefined for such values.
std::string to_upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Step and key are both trimmed and upper-cased, so case and outer blanks do not count. The order
// of the records decides between overlapping keys: with "S" ahead of "STO", the step "STO 01" gets
// the colour of "S".
QColor stepcolor(const std::string& steptext) {
  std::string t = to_upper(trim(steptext));
  store& c = db::program_colors;
  int kf = c.fieldindex("keycolor"), rf = c.fieldindex("red"), gf = c.fieldindex("green"), bf = c.fieldindex("blue");
  if (kf < 0) return QColor(Qt::white);
  for (int n : visiblerecords(c)) {
    std::string key = to_upper(trim(c.raw_in(n, kf)));
    if (begins_with(t, key)) {
      // QColor is invalid outside 0 to 255, so a stored 300 is drawn as 255 and -5 as 0.
      auto part = [&](int f) { return std::clamp(int(c.number_in(n, f)), 0, 255); };
      return QColor(part(rf), part(gf), part(bf));
    }
  }
  return QColor(Qt::white);
}

// --- the program window ---------------------------------------------------------

progwin::progwin(calcwin& calc) : flaggedwin(cs.open[sidewindow::program]), calc_(calc) {
  setObjectName(QStringLiteral("progwin"));
  setWindowTitle(kitcaption(sidewindow::program));
  // Closing deletes the window and the next opening builds a new one, so whatever must outlast a
  // close has to be kept in cs.
  setAttribute(Qt::WA_DeleteOnClose);
  setbackpicture(this, cs.program_window_picture);
  auto* v = new QVBoxLayout(this);
  // The positions in this list are used as plain numbers further down, 0 for Step and 1 for Line,
  // in the cell hooks, the colour buttons and focuspointer. Reordering the columns means changing
  // those too.
  auto* m = new storemodel(db::program, {{"step", QStringLiteral("Step"), false}, {"line", QStringLiteral("Line"), true}});
  // A typed step goes through the import's reader: what it cannot read is
  // refused with its reason, so no step the runner would skip gets in.
  m->filter = [this](int, const std::string&, const std::string& typed) -> std::optional<std::string> {
    // The grid hands over Latin-1 while the reader takes UTF-8. Blank input skips the reader and
    // is stored as an empty step.
    const std::string utf8 = QString::fromLatin1(typed).toStdString();
    if (trim(utf8).empty()) return std::string();
    stepparts parts;
    bool none = false, endmark = false;
    std::string why;
    if (!readlistingline(utf8, parts, none, endmark, why)) {
      dialogs::message(this, QString::fromStdString(why));
      return std::nullopt;
    }
    // Tested before none, so a line the reader flags as the end mark is stored as END even if none
    // is set as well.
    if (endmark) return std::string("END");
    if (none) return std::string();
    return steptextof(parts);
  };
  m->edited = [](int, const std::string&) {
    progchanged();
    if (program_mode()) show_current_step();
    showdisplay();
    current_host().redraw();
  };
  // Each program's steps are numbered from 01, as the display numbers them.
  m->celltext = [](int rec, int column) -> std::optional<QString> {
    if (column != 0) return std::nullopt;
    return QString::number(programstepnumber(rec));
  };
  m->cellcolor = [](int rec, int column) -> QColor {
    if (!cs.program_line_colors || column != 1) return {};
    return stepcolor(db::program.raw_in(rec, db::program.fieldindex("line")));
  };
  grid_ = new storegrid(m, this);
  grid_->setgridsize(QSize(300, 400));
  grid_->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->view()->setSelectionMode(QAbstractItemView::SingleSelection);
  // This has to come after the grid has its model: Qt gives a view a new selection model with each
  // model it is set to, and a connection to the old one would go quiet.
  connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now) {
            // focuspointer changes the current row too. Without the moving_ test, showing the
            // pointer would count as a click and move the pointer again. An invalid index means
            // that no row is current.
            if (!moving_ && now.isValid()) selectrow(now.row());
          });
  v->addWidget(grid_);

  auto* edit = new QHBoxLayout;
  edit->addWidget(kitbutton("Insert last", this, [this] { insertlast(); }));
  edit->addWidget(kitbutton("Insert step", this, [this] { insertstep(); }));
  edit->addWidget(kitbutton("Del step", this, [this] { delete_step(); }));
  v->addLayout(edit);
  auto* file = new QHBoxLayout;
  file->addWidget(kitbutton("New", this, [this] { newprogram(); }));
  file->addWidget(kitbutton("Load", this, [this] { load(); }));
  file->addWidget(kitbutton("Save", this, [this] { save(); }));
  file->addWidget(kitbutton("a to A", this, [this] { changecase(true); }));
  file->addWidget(kitbutton("A to a", this, [this] { changecase(false); }));
  v->addLayout(file);
  auto* find = new QHBoxLayout;
  gobox_ = new QLineEdit(QString::number(cs.goto_program_row), this);
  gobox_->setObjectName(QStringLiteral("mgotoprog"));
  gobox_->setValidator(new QIntValidator(0, 99999, gobox_));
  gobox_->setMaximumWidth(60);
  find->addWidget(gobox_);
  find->addWidget(kitbutton("Go", this, [this] { go(); }));
  search_ = new QLineEdit(kitlatin(cs.program_search_text), this);
  search_->setObjectName(QStringLiteral("txtsearch"));
  find->addWidget(search_);
  find->addWidget(kitbutton("Search", this, [this] { search(); }));
  find->addWidget(kitbutton("Next", this, [this] { next(); }));
  v->addLayout(find);
  auto* look = new QHBoxLayout;
  look->addWidget(kitbutton("Font", this, [this] { grid_->choosefont(); }));
  look->addWidget(kitbutton("Text Color", this, [this] { grid_->choosecolumn(1, true); }));
  look->addWidget(kitbutton("GridLineCol", this, [this] { grid_->choosegridlines(); }));
  look->addWidget(new QLabel(QStringLiteral("Step:"), this));
  look->addWidget(kitbutton("ForeColor", this, [this] { grid_->choosecolumn(0, true); }, "stepfore"));
  look->addWidget(kitbutton("BackColor", this, [this] { grid_->choosecolumn(0, false); }, "stepback"));
  look->addWidget(new QLabel(QStringLiteral("Line:"), this));
  look->addWidget(kitbutton("BackColor", this, [this] { grid_->choosecolumn(1, false); }, "lineback"));
  v->addLayout(look);
  auto* dyn = new QHBoxLayout;
  dyn->addWidget(kitbutton("Basic View", this, [this] { basicview(); }));
  dyn->addWidget(new QLabel(QStringLiteral("Dynamic Colors:"), this));
  colors_ = new QCheckBox(QStringLiteral("Enabled"), this);
  colors_->setObjectName(QStringLiteral("enabled"));
  colors_->setChecked(cs.program_line_colors);
  // Connected after setChecked, so restoring the saved state does not run this handler during
  // construction.
  connect(colors_, &QCheckBox::toggled, this, [this](bool on) {
    cs.program_line_colors = on;
    refresh();
  });
  dyn->addWidget(colors_);
  dyn->addWidget(kitbutton("Set Colors", this, [] {
    if (!cs.open[sidewindow::program_colors]) callwindow(sidewindow::program_colors);
  }));
  dyn->addStretch();
  v->addLayout(dyn);
  // Two zeros mean that no place is stored, and the window system chooses one. A single positive
  // value is enough: left 0 with top 40 is restored.
  if (cs.program_window_top > 0 || cs.program_window_left > 0) move(cs.program_window_left, cs.program_window_top);
  // The window is not visible yet, so this selects and scrolls to the pointer's row but leaves the
  // keyboard focus alone.
  focuspointer();
}

void progwin::closeEvent(QCloseEvent* e) {
  // x() and y() include the window frame, just as move() expects, so the window does not creep
  // when it is reopened.
  cs.program_window_top = y();
  cs.program_window_left = x();
  flaggedwin::closeEvent(e);
}

void progwin::changeEvent(QEvent* e) {
  // Leaving the window forgets the search.
  if (e->type() == QEvent::ActivationChange && !isActiveWindow()) {
    // The search box keeps its text. Only the stored copy and the flag go, so next() asks for the
    // Search button until search() copies the box again.
    cs.program_search_active = false;
    cs.program_search_text.clear();
  }
  QWidget::changeEvent(e);
}

void progwin::refresh() { grid_->model()->refresh(); }

void progwin::focuspointer() {
  // The model must catch up first, or a step that was just inserted would have no row to find.
  refresh();
  int row = grid_->model()->rowof(pointerstep());
  // Set around the selection change only, so that the row handler ignores it and still answers
  // real clicks afterwards.
  moving_ = true;
  if (row >= 0) {
    QModelIndex i = grid_->model()->index(row, 1);
    grid_->view()->setCurrentIndex(i);
    grid_->view()->scrollTo(i);
  } else {
    grid_->view()->clearSelection();
  }
  moving_ = false;
  if (isVisible()) grid_->view()->setFocus();
}

void progwin::selectrow(int row) {
  int rec = grid_->model()->recordat(row);
  if (!rec) return;
  kitoperation([&] {
    movepointer(rec);
    if (program_mode()) show_current_step();
    showdisplay();
  });
  calc_.refresh();
}

void progwin::insertlast() {
  kitoperation([] {
    // The new step goes in after the record the pointer is on, hence the move to the last step. An
    // empty program has no record to go to.
    if (stepcount() > 0) db::program.go(stepcount());
    zelvan::insertstep("");
    if (program_mode()) show_current_step();
  });
  focuspointer();
}

void progwin::insertstep() {
  kitoperation([] {
    int p = pointerstep();
    // Stepping back puts the blank step ahead of the current one: from step 7 the pointer goes to
    // 6, the new step becomes 7 and the old one 8.
    if (p > 1) db::program.go(p - 1);
    // The namespace is needed, since the plain name would find this member function instead.
    zelvan::insertstep("");
    if (program_mode()) show_current_step();
  });
  focuspointer();
}

void progwin::delete_step() {
  if (pointerstep() < 1) return;
  kitoperation([] {
    deletesteps(1);
    if (program_mode()) show_current_step();
  });
  focuspointer();
}

void progwin::newprogram() {
  if (instances() > 1) {
    dialogs::message(this, QString::fromLatin1(kinstances));
    return;
  }
  if (const int held = stepcount(); held > 0) {
    const QString text = QStringLiteral("Clear program memory? It holds %1 %2.")
                             .arg(held)
                             .arg(held == 1 ? QStringLiteral("step") : QStringLiteral("steps"));
    // The answer is the index of the button, so anything but 0, Clear, leaves the program as it
    // is.
    if (dialogs::ask(this, text, {QStringLiteral("Clear"), QStringLiteral("Cancel")}) != 0) return;
  }
  std::string err;
  // The outcome leaves the operation through r and err, so a message is shown only once the
  // operation is over.
  loadresult r = loadresult::failed;
  kitoperation([&] {
    // Clearing is loading an empty list of steps. The returns are reset only after that succeeds,
    // as a failed load must not drop them.
    r = loadsteps({}, true, err);
    if (r != loadresult::loaded) return;
    clearreturns();
    if (program_mode()) show_current_step();
    showdisplay();
  });
  if (r != loadresult::loaded) {
    if (!err.empty()) dialogs::message(this, kitlatin(err));
    return;
  }
  // Set before close(), which also leads to this window's deletion.
  cs.reopen_program_window = true;
  close();
}

void progwin::load() {
  if (instances() > 1) {
    dialogs::message(this, QString::fromLatin1(kinstances));
    return;
  }
  QString path = dialogs::openfile(this, QStringLiteral("Load program"), kitlatin(working_path("programs")),
                                   QStringLiteral("Programs (*.prg)"));
  if (path.isEmpty()) return;
  std::string err;
  loadresult r = loadresult::failed;
  QPoint at = pos();
  kitoperation([&] {
    r = loadprogramfile(kitlatin(path), err);
    if (r != loadresult::loaded) return;
    clearreturns();
    if (program_mode()) show_current_step();
    showdisplay();
  });
  if (r != loadresult::loaded) {
    if (!err.empty()) dialogs::message(this, kitlatin(err));
    return;
  }
  // It opens again at the same place.
  cs.program_window_left = at.x();
  cs.program_window_top = at.y();
  cs.reopen_program_window = true;
  close();
}

void progwin::save() {
  kitsave(this, QStringLiteral("Save program"), cs.program_file_name + ".prg", QStringLiteral("Programs (*.prg)"),
          QStringLiteral("Program "), true, writeprogramfile);
}

void progwin::go() {
  bool ok = false;
  int n = gobox_->text().toInt(&ok);
  if (!ok) return;
  cs.goto_program_row = n;
  if (stepcount() == 0) return;
  kitoperation([&] {
    // A number outside the program goes to the last step: with 20 steps, both 0 and 35 land on 20.
    db::program.go(n >= 1 && n <= stepcount() ? n : stepcount());
    if (program_mode()) show_current_step();
    showdisplay();
  });
  focuspointer();
}

// Moves to the first step at or after `from` that begins with the search text, or to the last step
// when none does. Unlike in stepcolor, case counts. A blank text matches at once, at `from`
// itself.
void progwin::finduntil(int from) {
  std::string key = trim(cs.program_search_text);
  int found = 0;
  for (int n = from; n <= stepcount() && !found; ++n)
    if (begins_with(trim(steplinetext(n)), key)) found = n;
  kitoperation([&] {
    db::program.go(found ? found : stepcount());
    if (program_mode()) show_current_step();
    showdisplay();
  });
  focuspointer();
  // A fresh search starts at 1 and so ends on the last step without a message; the message is for
  // a Next that runs out.
  if (!found && from > 1) dialogs::message(this, QStringLiteral("Next object does not found"));
}

void progwin::search() {
  cs.program_search_text = kitlatin(search_->text());
  cs.program_search_active = true;
  if (stepcount() == 0) return;
  finduntil(1);
}

void progwin::next() {
  if (!cs.program_search_active) {
    dialogs::message(this, QStringLiteral("Use search button first"));
    return;
  }
  if (stepcount() == 0) return;
  // Starting one further keeps Next from finding the same step again. On step 20 of 20 the search
  // starts at 21, looks at nothing and reports that there is no other match.
  finduntil(pointerstep() + 1);
}

void progwin::changecase(bool up) {
  if (stepcount() == 0) return;
  kitoperation([&] {
    store& t = db::program;
    int lf = t.fieldindex("line");
    for (int n = 1; n <= stepcount(); ++n) {
      std::string s = t.raw_in(n, lf);
      // The whole line is converted, so any text inside a step changes case along with its
      // command.
      for (char& c : s) c = char(up ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
      t.set_in(n, lf, s);
    }
    progchanged();
    if (program_mode()) show_current_step();
    showdisplay();
  });
  // No step has moved or changed its number, so the selection can stay and a refresh is enough.
  refresh();
}

void progwin::basicview() {
  auto* w = new QWidget(nullptr, Qt::Window);
  w->setObjectName(QStringLiteral("basicview"));
  w->setWindowTitle(QStringLiteral("Program:  [Basic view]"));
  w->setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(w);
  auto* m = new storemodel(db::program, {{"step", QStringLiteral("Step"), false}, {"line", QStringLiteral("Line"), true}});
  m->edited = [](int, const std::string&) {
    progchanged();
    current_host().redraw();
  };
  auto* view = new QTableView(w);
  // A view does not own its model, so the model is made its child to be deleted with it.
  m->setParent(view);
  view->setModel(m);
  view->horizontalHeader()->setStretchLastSection(true);
  v->addWidget(view);
  w->resize(320, 420);
  w->show();
  // The basic view has no parent that would take it down, so it is closed, and thereby deleted,
  // when the program window goes.
  connect(this, &QObject::destroyed, w, &QWidget::close);
  move(pos() + QPoint(150, 25));
}

// --- the colour window ----------------------------------------------------------

programcolorswin::programcolorswin(calcwin& calc) : flaggedwin(cs.open[sidewindow::program_colors]), calc_(calc) {
  setObjectName(QStringLiteral("prgcolorswin"));
  setWindowTitle(kitcaption(sidewindow::program_colors));
  setAttribute(Qt::WA_DeleteOnClose);
  setbackpicture(this, cs.prgcolors_window_picture);
  auto* v = new QVBoxLayout(this);
  auto* m = new storemodel(db::program_colors, {{"keycolor", QStringLiteral("Keycolor"), true},
                                           {"red", QStringLiteral("Red"), true},
                                           {"green", QStringLiteral("Green"), true},
                                           {"blue", QStringLiteral("Blue"), true}});
  // A colour part is a whole number 0 to 255.
  m->filter = [](int, const std::string& field, const std::string& typed) -> std::optional<std::string> {
    if (field == "keycolor") return typed;
    bool ok = false;
    // With blanks trimmed, 300 is stored as 255 and -4 as 0, while an empty entry or 12.5 is
    // refused.
    int n = QString::fromLatin1(trim(typed).c_str()).toInt(&ok);
    if (!ok) return std::nullopt;
    return std::to_string(std::clamp(n, 0, 255));
  };
  m->edited = [](int, const std::string&) { current_host().redraw(); };
  m->cellcolor = [](int rec, int column) -> QColor {
    // Only the Keycolor cell is tinted, as a sample of the colour its own record gives.
    if (column != 0) return {};
    store& c = db::program_colors;
    auto part = [&](const char* f) { return std::clamp(int(c.number_in(rec, c.fieldindex(f))), 0, 255); };
    return QColor(part("red"), part("green"), part("blue"));
  };
  grid_ = new storegrid(m, this, "v^");
  grid_->setgridsize(QSize(320, 260));
  v->addWidget(grid_);
  auto* h = new QHBoxLayout;
  gobox_ = new QLineEdit(QString::number(cs.goto_color_row), this);
  gobox_->setObjectName(QStringLiteral("mgotocolor"));
  gobox_->setValidator(new QIntValidator(1, 99999, gobox_));
  gobox_->setMaximumWidth(60);
  h->addWidget(gobox_);
  h->addWidget(kitbutton("Go", this, [this] { go(); }));
  h->addWidget(kitbutton("Insert last", this, [this] { insertlast(); }));
  h->addWidget(kitbutton("Delete last", this, [this] { deletelast(); }));
  v->addLayout(h);
}

void programcolorswin::refresh() { grid_->model()->refresh(); }

void programcolorswin::insertlast() {
  kitoperation([] {
    store& c = db::program_colors;
    // The set calls below name no record: they write to the one the pointer is on, here the new
    // one.
    c.appendblank();
    c.set("keycolor", "");
    // The blank key matches every step, but as the last record it is reached only when no other
    // key fits, and its white equals the colour of a step without a match.
    for (const char* f : {"red", "green", "blue"}) c.set(f, "255");
  });
  refresh();
}

void programcolorswin::deletelast() {
  kitoperation([] {
    store& c = db::program_colors;
    // The last record is taken from the visible ones, so that the one removed is the last the grid
    // shows.
    std::vector<int> v = visiblerecords(c);
    if (v.empty()) return;
    c.go(v.back());
    c.remove();
    c.compact();
  });
  refresh();
}

void programcolorswin::go() {
  bool ok = false;
  int n = gobox_->text().toInt(&ok);
  if (!ok) return;
  cs.goto_color_row = n;
  // The number is looked up as a record number, not as a grid row. It is remembered even when no
  // row has it.
  int row = grid_->model()->rowof(n);
  if (row < 0) return;
  QModelIndex i = grid_->model()->index(row, 0);
  grid_->view()->setCurrentIndex(i);
  grid_->view()->setFocus();
}

// --- openers --------------------------------------------------------------------

void installprogramwindows(calcwin& calc) {
  // The openers keep this bare pointer, so calc must live until removeprogramwindows has
  // unregistered them.
  calcwin* c = &calc;
  // Both openers do nothing while their window is open.
  registerwindow(
      sidewindow::program,
      [c](windowaction what) {
        // Focus is answered here and only for an open window; it never creates one.
        if (what == windowaction::focus) {
          if (g_program) g_program->focuspointer();
          return;
        }
        kitopener<progwin>(g_program, what, [c] { return new progwin(*c); }, false);
      },
      [] { return g_program.data(); });
  registerwindow(
      sidewindow::program_colors,
      [c](windowaction what) {
        kitopener<programcolorswin>(g_colors, what, [c] { return new programcolorswin(*c); }, false);
      },
      [] { return g_colors.data(); });
}

void removeprogramwindows() {
  // Unregistering comes first, so that no opener can build a window again while the open ones are
  // being deleted. Deleting a null entry does nothing.
  for (sidewindow w : {sidewindow::program, sidewindow::program_colors}) unregisterwindow(w);
  for (QWidget* w : std::initializer_list<QWidget*>{g_program, g_colors}) delete w;
}

progwin* programwindow() { return g_program; }
programcolorswin* programcolorswindow() { return g_colors; }

}  // namespace zelvan
