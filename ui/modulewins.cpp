/*
 * Builds four side windows over the module stores and connects them to the opener registry. The
 * trace, memory and key map windows show their stores in editable grids, while the command window
 * reads a table once and runs the chosen entry by name. Handlers that change or move through a
 * store do so inside kitoperation, then refresh the grid or close the window. The windows delete
 * themselves on close and the opener builds new ones through the factories given in
 * installmodulewindows, which has to run before a name can open them.
 */
#include "ui/modulewins.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "state/calcstate.h"
#include "base/host.h"
#include "session/startup.h"
#include "store/storefill.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "view/display.h"
#include "input/numentry.h"
#include "input/userkeys.h"
#include "input/commandline.h"
#include "program/trace.h"
#include "ui/calcwin.h"
#include "ui/dialogs.h"
#include "ui/openers.h"
#include "ui/settingswin.h"
#include "ui/storemodel.h"
#include "ui/windowkit.h"

namespace zelvan {

namespace {

// Each pointer turns null by itself when its window is destroyed, so a window the user has closed
// leaves nothing dangling here. The accessors at the end return null in that case.
QPointer<tracewin> g_trace;
QPointer<xmemwin> g_xmem;
QPointer<usermapwin> g_usermap;
QPointer<commandswin> g_commands;

const char* const kinstances = "Option is not available with\n instances > 1";

// Makes one column per field, in the store's field order, with the field name as heading. A field
// flagged recno stays read-only even when the caller asks for an editable grid.
std::vector<storecolumn> allcolumns(store& s, bool editable) {
  std::vector<storecolumn> cols;
  for (const fielddef& f : s.fields()) cols.push_back({f.name, kitlatin(f.name), editable && !f.recno});
  return cols;
}

}  // namespace

// The command line is tried first and the openers second, so a name known to both runs as a
// command. A blank name is trimmed to nothing and gives false before either is tried. Any result
// other than ran falls through to openbyname.
bool runbyname(const std::string& name) {
  std::string n = trim(name);
  if (n.empty()) return false;
  if (runcommandline(n) == commandresult::ran) return true;
  return openbyname(n);
}

// --- trace ------------------------------------------------------------------------

tracewin::tracewin(calcwin& calc) : flaggedwin(cs.open[sidewindow::trace]), calc_(calc) {
  setObjectName(QStringLiteral("tracewin"));
  setWindowTitle(kitcaption(sidewindow::trace));
  // Closing destroys the window, which load() and clear() rely on: after they change the trace
  // they close it, and the next opening starts with a new grid.
  setAttribute(Qt::WA_DeleteOnClose);
  setbackpicture(this, cs.trace_window_picture);
  auto* v = new QVBoxLayout(this);
  grid_ = new storegrid(new storemodel(db::trace, allcolumns(db::trace, true)), this);
  grid_->setgridsize(QSize(640, 300));
  v->addWidget(grid_);
  auto* h = new QHBoxLayout;
  active_ = new QCheckBox(QStringLiteral("Active"), this);
  active_->setObjectName(QStringLiteral("active"));
  // Set before the signal is connected, so that showing the current state does not run the
  // handler, which would refresh the grid.
  active_->setChecked(cs.trace_recording);
  connect(active_, &QCheckBox::toggled, this, [this](bool on) {
    cs.trace_recording = on;
    refresh();
  });
  h->addWidget(active_);
  h->addWidget(kitbutton("New", this, [this] { clear(); }));
  h->addWidget(kitbutton("Load", this, [this] { load(); }));
  h->addWidget(kitbutton("Save", this, [this] { save(); }));
  gobox_ = new QLineEdit(QString::number(cs.goto_trace_row), this);
  gobox_->setObjectName(QStringLiteral("mgototrace"));
  // The validator keeps letters out but lets an unfinished entry stand, such as an empty box. That
  // is why go() still checks the conversion.
  gobox_->setValidator(new QIntValidator(1, 100000000, gobox_));
  gobox_->setMaximumWidth(70);
  h->addWidget(gobox_);
  h->addWidget(kitbutton("Go", this, [this] { go(); }));
  h->addWidget(kitbutton("Font", this, [this] { grid_->choosefont(); }));
  h->addWidget(kitbutton("F-Color", this, [this] {
    // A negative result leaves the columns as they are. Otherwise the colour goes to each column
    // in turn, as the second argument for the text or the third for the background, with the other
    // one passed empty.
    int c = dialogs::color(this, 0);
    if (c < 0) return;
    for (int col = 0; col < grid_->model()->columnCount(); ++col) grid_->model()->setcolumncolors(col, colorof(c), {});
  }));
  h->addWidget(kitbutton("B-Color", this, [this] {
    int c = dialogs::color(this, 0);
    if (c < 0) return;
    for (int col = 0; col < grid_->model()->columnCount(); ++col) grid_->model()->setcolumncolors(col, {}, colorof(c));
  }));
  h->addStretch();
  v->addLayout(h);
}

void tracewin::refresh() { grid_->model()->refresh(); }

// Refuses while more than one instance is running. The outcome leaves the lambda through ok and
// err: a failure with an empty err ends silently, and only success closes the window.
void tracewin::clear() {
  if (instances() > 1) {
    dialogs::message(this, QString::fromLatin1(kinstances));
    return;
  }
  std::string err;
  bool ok = false;
  kitoperation([&] { ok = cleartrace(err); });
  if (!ok) {
    if (!err.empty()) dialogs::message(this, kitlatin(err));
    return;
  }
  close();
}

void tracewin::load() {
  // The window closes only when kitload reports success; otherwise it stays open with its grid.
  if (kitload(this, QStringLiteral("Load trace"), QStringLiteral("Traces (*.trc)"), loadtrace)) close();
}

void tracewin::save() {
  kitsave(this, QStringLiteral("Save trace"), cs.trace_file_name + ".trc", QStringLiteral("Traces (*.trc)"), QString(), true,
          savetrace);
}

void tracewin::go() {
  bool ok = false;
  int n = gobox_->text().toInt(&ok);
  if (!ok) return;
  // Kept in the shared state, so the next trace window opens with this number in its box.
  cs.goto_trace_row = n;
  kitoperation([n] { db::trace.go(n); });
  int row = grid_->model()->rowof(n);
  // A negative row means the record is not in the grid. The store has been asked to move by then,
  // but the selection stays where it was.
  if (row < 0) return;
  QModelIndex i = grid_->model()->index(row, 0);
  grid_->view()->setCurrentIndex(i);
  grid_->view()->scrollTo(i);
  grid_->view()->setFocus();
}

// --- extended memory --------------------------------------------------------------

xmemwin::xmemwin(calcwin& calc) : flaggedwin(cs.open[sidewindow::xmem_file]), calc_(calc) {
  setObjectName(QStringLiteral("xmemwin"));
  // The title is set once. refresh() redraws the records but does not update the file name shown
  // here.
  setWindowTitle(kitcaption(sidewindow::xmem_file) + QStringLiteral(", file: ") + kitlatin(cs.current_xmem_file));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(this);
  // A grid needs both an open store and a current file name. Without them a label takes its place
  // and grid_ keeps its null default, so callers of grid() must be ready for null.
  if (db::xmem_file.isopen() && !cs.current_xmem_file.empty()) {
    grid_ = new storegrid(new storemodel(db::xmem_file, allcolumns(db::xmem_file, true)), this);
    grid_->setgridsize(QSize(560, 320));
    v->addWidget(grid_);
  } else {
    auto* l = new QLabel(QStringLiteral("No current file"), this);
    l->setObjectName(QStringLiteral("nofile"));
    v->addWidget(l);
  }
}

void xmemwin::refresh() {
  if (grid_) grid_->model()->refresh();
}

// --- user key map -----------------------------------------------------------------

usermapwin::usermapwin(calcwin& calc) : flaggedwin(cs.open[sidewindow::usermap]), calc_(calc) {
  setObjectName(QStringLiteral("usermapwin"));
  setWindowTitle(kitcaption(sidewindow::usermap));
  setAttribute(Qt::WA_DeleteOnClose);
  setbackpicture(this, cs.usermap_window_picture);
  auto* v = new QVBoxLayout(this);
  // Shows just these two fields, both editable. Their order matters to go(), which puts the cursor
  // in column 1, keyproc.
  auto* m = new storemodel(db::user_keys, {{"keycod", QStringLiteral("Keycod"), true},
                                         {"keyproc", QStringLiteral("Keyproc"), true}});
  grid_ = new storegrid(m, this, "v^");
  grid_->setgridsize(QSize(260, 320));
  v->addWidget(grid_);
  auto* h = new QHBoxLayout;
  gobox_ = new QLineEdit(kitlatin(cs.goto_key_code), this);
  gobox_->setObjectName(QStringLiteral("mgotoasn"));
  gobox_->setMaximumWidth(60);
  h->addWidget(gobox_);
  h->addWidget(kitbutton("Go", this, [this] { go(); }));
  h->addWidget(kitbutton("Clear all", this, [this] { clearall(); }));
  h->addWidget(kitbutton("Clear current", this, [this] { clearcurrent(); }));
  v->addLayout(h);
  auto* f = new QHBoxLayout;
  f->addWidget(kitbutton("Save", this, [this] { save(); }));
  f->addWidget(kitbutton("Load", this, [this] { load(); }));
  f->addWidget(kitbutton("Font", this, [this] { grid_->choosefont(); }));
  v->addLayout(f);
}

void usermapwin::refresh() { grid_->model()->refresh(); }

void usermapwin::save() {
  kitsave(this, QStringLiteral("Save key assignments"), cs.keymap_file_name + ".asn", QStringLiteral("Key assignments (*.asn)"),
          QStringLiteral("User set "), true, save_key_assignments);
}

void usermapwin::load() {
  if (kitload(this, QStringLiteral("Load key assignments"), QStringLiteral("Key assignments (*.asn)"), load_key_assignments)) close();
}

// Stops at the first visible record whose key code equals the typed text. With no match nothing
// moves, yet the text is still remembered for the next time the window opens.
void usermapwin::go() {
  cs.goto_key_code = trim(kitlatin(gobox_->text()));
  store& m = db::user_keys;
  int f = m.fieldindex("keycod");
  for (int n : visiblerecords(m)) {
    // Both sides are trimmed, so padding in the stored field does not prevent a match: "11  " in
    // the record equals "11" in the box.
    if (trim(m.raw_in(n, f)) != cs.goto_key_code) continue;
    kitoperation([&] { m.go(n); });
    QModelIndex i = grid_->model()->index(grid_->model()->rowof(n), 1);
    grid_->view()->setCurrentIndex(i);
    grid_->view()->scrollTo(i);
    grid_->view()->setFocus();
    return;
  }
}

void usermapwin::clearall() {
  kitoperation([] { runroutine(routine_id::clear_key_assignments, clear_key_assignments, argument{}); });
  refresh();
}

void usermapwin::clearcurrent() {
  int rec = grid_->model()->recordat(grid_->view()->currentIndex().row());
  // With nothing selected the row passed to recordat is -1. A record number of 0 means there is
  // nothing to clear.
  if (!rec) return;
  // The assignment is cleared by storing the text NULL. The record itself stays, so its key code
  // remains in the list.
  kitoperation([&] { db::user_keys.set_in(rec, db::user_keys.fieldindex("keyproc"), "NULL"); });
  refresh();
}

// --- commands ---------------------------------------------------------------------

commandswin::commandswin(calcwin& calc) : flaggedwin(cs.open[sidewindow::commands]), calc_(calc) {
  setObjectName(QStringLiteral("commandswin"));
  setWindowTitle(kitcaption(sidewindow::commands));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("list"));
  // The list is read once, as the window opens.
  store x("xeqcommands");
  std::string err;
  if (x.open(working_path("dat/xeqcommands.41c"), false, err)) {
    // Both fields must exist. If either is missing the list stays empty and no message appears.
    int nf = x.fieldindex("name"), cf = x.fieldindex("cmdcalled");
    if (nf >= 0 && cf >= 0)
      for (int n : visiblerecords(x)) {
        auto* item = new QListWidgetItem(kitlatin(trim(x.raw_in(n, nf))), list_);
        // The command travels with its item as user data, so execute() can find it after the store
        // has been closed.
        item->setData(Qt::UserRole, kitlatin(trim(x.raw_in(n, cf))));
      }
    x.close();
  } else {
    dialogs::message(this, kitlatin(err));
  }
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { execute(); });
  v->addWidget(list_);
  v->addWidget(kitbutton("Execute", this, [this] { execute(); }));
  resize(280, 420);
}

// Works on the list's current item, for the button and the double click alike, and does nothing
// when there is none.
void commandswin::execute() {
  QListWidgetItem* item = list_->currentItem();
  if (!item) return;
  std::string called = kitlatin(item->data(Qt::UserRole).toString());
  bool ran = false;
  kitoperation([&] {
    // A number still being keyed in is completed before the command runs, so the command does not
    // start in the middle of an entry.
    end_number_entry();
    // The name of what runs passes on the display.
    cs.message_text = called;
    cs.message_shown = true;
    showdisplay();
    ran = runbyname(called);
    // There are three outcomes. An unknown name marks the operation as failed and leaves
    // NONEXISTENT on the display. A command that ran but failed keeps the message as it stands. A
    // success hides the message again.
    if (!ran) {
      cs.operation_failed = true;
      cs.message_text = "NONEXISTENT";
    } else if (!cs.operation_failed) {
      cs.message_shown = false;
    }
    showdisplay();
  });
  calc_.refresh();
}

// --- openers ----------------------------------------------------------------------

void installmodulewindows(calcwin& calc) {
  // The openers keep this pointer, so the calculator window must outlive them; removemodulewindows
  // ends the registrations.
  calcwin* c = &calc;
  registerwindow(
      sidewindow::trace, [c](windowaction w) { kitopener<tracewin>(g_trace, w, [c] { return new tracewin(*c); }); },
      [] { return g_trace.data(); });
  registerwindow(
      sidewindow::xmem_file, [c](windowaction w) { kitopener<xmemwin>(g_xmem, w, [c] { return new xmemwin(*c); }); },
      [] { return g_xmem.data(); });
  registerwindow(
      sidewindow::usermap,
      [c](windowaction w) { kitopener<usermapwin>(g_usermap, w, [c] { return new usermapwin(*c); }); },
      [] { return g_usermap.data(); });
  registerwindow(
      sidewindow::commands,
      [c](windowaction w) { kitopener<commandswin>(g_commands, w, [c] { return new commandswin(*c); }); },
      [] { return g_commands.data(); });
}

// Unregistering comes first, so no opener can be reached while the windows are being deleted.
void removemodulewindows() {
  for (sidewindow w : {sidewindow::trace, sidewindow::xmem_file, sidewindow::usermap, sidewindow::commands})
    unregisterwindow(w);
  // The list takes plain pointers from the QPointers. A window already gone gives null, and
  // deleting null does nothing.
  for (QWidget* w : std::initializer_list<QWidget*>{g_trace, g_xmem, g_usermap, g_commands}) delete w;
}

tracewin* tracewindow() { return g_trace; }
xmemwin* xmemwindow() { return g_xmem; }
usermapwin* usermapwindow() { return g_usermap; }
commandswin* commandswindow() { return g_commands; }

}  // namespace zelvan
