/*
 * Builds the calculator's settings windows: configuration, display, background pictures,
 * internals, command line, dictionary and character table. Their fields work on the shared
 * calculator state cs or on the database stores; the display, internals and command windows then
 * have the calculator window refresh itself. installsettingswindows must run first, since it
 * registers an opener for each window, through which callwindow creates or refreshes it. Guarded
 * pointers tell which windows are open. Five of the windows hold a reference to the calculator
 * window, which has to outlive them.
 */
#include "ui/settingswin.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cctype>
#include <cstring>
#include <memory>

#include "state/calcstate.h"
#include "interchange/configfile.h"
#include "base/host.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "view/display.h"
#include "operations/stack.h"
#include "input/commandline.h"
#include "input/numentry.h"
#include "ui/openers.h"
#include "ui/calcwin.h"
#include "ui/dialogs.h"
#include "ui/modulewins.h"
#include "ui/openers.h"
#include "ui/storemodel.h"
#include "ui/windowkit.h"

namespace zelvan {

namespace {

// Each of these windows sets WA_DeleteOnClose, and a QPointer turns null when its object is
// destroyed. So a null pointer means the window is not open, and nothing has to reset it on close.
QPointer<configwin> g_config;
QPointer<displaywin> g_display;
QPointer<backpicturewin> g_backpicture;
QPointer<internalswin> g_internals;
QPointer<commandlinewin> g_commandline;
QPointer<dictionarywin> g_dictionary;
QPointer<charactertablewin> g_charactertable;

QString latin(const std::string& s) { return kitlatin(s); }
std::string latin(const QString& s) { return kitlatin(s); }

void operation(const std::function<void()>& fn) { kitoperation(fn); }

QPushButton* button(const char* text, QWidget* parent, const std::function<void()>& fn) {
  return kitbutton(text, parent, fn);
}

// A line edit bound to an int of the calculator state.
QLineEdit* intfield(const char* name, int* var, QWidget* parent, const std::function<void()>& after) {
  auto* e = new QLineEdit(QString::number(*var), parent);
  e->setObjectName(QString::fromLatin1(name));
  // With a validator set, Return sends editingFinished only for text the validator accepts. It
  // guards typing alone: a value put in by setText from the state is not checked.
  e->setValidator(new QIntValidator(-100000, 100000000, e));
  QObject::connect(e, &QLineEdit::editingFinished, parent, [e, var, after] {
    bool ok = false;
    int v = e->text().toInt(&ok);
    // `after` runs only for a real change. Leaving the box untouched, or a second editingFinished
    // for the same text, stops here. The variable is written before `after` is called, so a
    // callback that needs the old value has to keep it itself.
    if (!ok || v == *var) return;
    *var = v;
    after();
  });
  return e;
}

// The colour fields take whole numbers 0 to 16777215; a value out of that
// range is held to it, so the window never shows a colour it did not apply.
int clampcolor(int v) { return v < 0 ? 0 : v > 16777215 ? 16777215 : v; }

}  // namespace


// --- configuration --------------------------------------------------------------

configwin::configwin(calcwin& calc) : flaggedwin(cs.open[sidewindow::config]), calc_(calc) {
  setObjectName(QStringLiteral("configwin"));
  setWindowTitle(kitcaption(sidewindow::config));
  setAttribute(Qt::WA_DeleteOnClose);
  setbackpicture(this, cs.config_window_picture);
  auto* v = new QVBoxLayout(this);
  grid_ = new storegrid(new storemodel(db::config, {{"value", QStringLiteral("Value"), true},
                                                    {"comment", QStringLiteral("Comment"), true}}),
                        this);
  v->addWidget(grid_);
  auto* h = new QHBoxLayout;
  gobox_ = new QLineEdit(QString::number(cs.goto_config_row), this);
  gobox_->setObjectName(QStringLiteral("mgotocfg"));
  gobox_->setValidator(new QIntValidator(1, 1000000, gobox_));
  gobox_->setMaximumWidth(70);
  h->addWidget(gobox_);
  h->addWidget(button("Go", this, [this] { go(); }));
  h->addWidget(button("Font", this, [this] { choosefont(); }));
  h->addWidget(button("Back pictures", this, [this] {
    callwindow(sidewindow::background_pictures);
  }));
  h->addWidget(button("Save", this, [this] { save(); }));
  h->addWidget(button("Load", this, [this] { load(); }));
  v->addLayout(h);
}

void configwin::refresh() { grid_->model()->refresh(); }

// Makes the row with the typed number the current one and scrolls to it. The number is kept in cs
// before the row is looked up, so the box opens with it next time even when rowof finds no such
// row; the selection then stays where it was.
void configwin::go() {
  bool ok = false;
  int n = gobox_->text().toInt(&ok);
  if (!ok) return;
  cs.goto_config_row = n;
  int row = grid_->model()->rowof(n);
  if (row < 0) return;
  QModelIndex i = grid_->model()->index(row, 0);
  grid_->view()->setCurrentIndex(i);
  grid_->view()->scrollTo(i);
  grid_->view()->setFocus();
}

void configwin::choosefont() {
  auto f = dialogs::font(this, {cs.display_font_name, cs.display_font_size, cs.display_font_style});
  if (!f) return;
  QFont font(latin(f->name), f->size);
  font.setBold(f->style.find('B') != std::string::npos);
  font.setItalic(f->style.find('I') != std::string::npos);
  grid_->view()->setFont(font);
  cs.display_font_name = f->name;
  cs.display_font_size = f->size;
  cs.display_font_style = f->style;
}

void configwin::save() {
  // The file keeps the name as chosen; the message shows it in lower case.
  kitsave(this, QStringLiteral("Save configuration"), cs.config_file_name + ".cfg", QStringLiteral("Configuration files (*.cfg)"),
          QString(), false, [](const std::string& path, std::string& err) {
            // The result is held in ok so that commitop runs after a failed save too. Returning
            // straight from saveconfigfile's answer would leave the operation begun here without
            // its end.
            db::beginop();
            bool ok = saveconfigfile(path, err);
            db::commitop();
            return ok;
          });
}

void configwin::load() {
  // Only a successful load closes the window; otherwise it stays for another try. Closing also
  // destroys it, because of WA_DeleteOnClose, so no code that uses its members should follow.
  if (kitload(this, QStringLiteral("Load configuration"), QStringLiteral("Configuration files (*.cfg)"),
              loadconfigfile))
    close();
}

// --- display settings -----------------------------------------------------------

displaywin::displaywin(calcwin& calc) : flaggedwin(cs.open[sidewindow::display]), calc_(calc) {
  setObjectName(QStringLiteral("displaywin"));
  setWindowTitle(kitcaption(sidewindow::display));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* grid = new QGridLayout(this);
  // The next free line of the grid. The helpers below take it by reference and move it on, so the
  // order of the calls is the order on the window. The slots they connect outlive the constructor
  // and therefore capture only `this` and copied pointers, never row or the helpers themselves.
  int row = 0;
  auto applynow = [this] { apply(); };
  auto addint = [&](const char* caption, const char* name, int* var, const std::function<void()>& after) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
    QLineEdit* e = intfield(name, var, this, after);
    grid->addWidget(e, row, 1);
    // Only the pointer to the name is kept, so names must be string literals or otherwise live as
    // long as the window. The same goes for checks_ and for the name that the "Choose" button of a
    // colour passes on.
    fields_.emplace_back(name, e);
    ++row;
    return e;
  };
  auto addcheck = [&](const char* caption, const char* name, bool* var) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), this);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(*var);
    // Connected after setChecked, so that showing the first value does not run apply.
    connect(c, &QCheckBox::toggled, this, [this, var](bool on) {
      *var = on;
      apply();
    });
    grid->addWidget(c, row++, 0, 1, 3);
    checks_.emplace_back(name, c);
  };
  auto addcolor = [&](const char* caption, const char* name, int* var) {
    // intfield has already stored the typed number when this runs, so it is corrected in place:
    // 20000000 becomes 16777215 and -5 becomes 0. The showvalues call within apply then puts the
    // corrected number in the box.
    QLineEdit* e = addint(caption, name, var, [this, var] {
      *var = clampcolor(*var);
      apply();
    });
    // addint has already moved row on, so row - 1 is the line of the box this button belongs to.
    grid->addWidget(button("Choose", this, [this, name] { choosecolor(name); }), row - 1, 2);
    return e;
  };

  grid->addWidget(new QLabel(QStringLiteral("Values in pixels"), this), row++, 0, 1, 3);
  // The exponent box follows the display's top and left.
  addint("Display Top", "disp_top", &cs.display_box_top, applynow);
  {
    // Holds the left edge last applied, because cs already has the new one when the callback runs.
    // With the exponent box at 300, a change from 100 to 120 moves it by 20 to 320, and 120
    // becomes the base for the next change. The shared pointer keeps the number alive after the
    // constructor returns.
    auto oldleft = std::make_shared<int>(cs.display_box_left);
    addint("Display left", "disp_left", &cs.display_box_left, [this, oldleft] {
      cs.exponent_box_left += cs.display_box_left - *oldleft;
      *oldleft = cs.display_box_left;
      apply();
    });
  }
  addint("Display width", "disp_width", &cs.display_box_width, applynow);
  addint("Display Height", "disp_height", &cs.display_box_height, applynow);
  addcheck("Transparent display", "disp_transparent", &cs.display_box_transparent);
  addcheck("Display border", "disp_border", &cs.display_box_border);
  grid->addWidget(new QLabel(QStringLiteral("Colors between 0 and 16777215"), this), row++, 0, 1, 3);
  addcolor("Foreground color", "dispforecolor", &cs.display_text_color);
  addcolor("Background color", "dispbackcolor", &cs.display_back_color);
  grid->addWidget(button("Default", this, [this] { defaults(); }), row++, 1);
  addcolor("Annunciators color", "dispannuncolor", &cs.annunciator_color);
  addint("Annunciators Top", "annun_top", &cs.annunciators_top, applynow);
  addint("Exponent left", "exp_left", &cs.exponent_box_left, applynow);
  {
    // Holds the former width for the same reason. A box at left 300 with width 60 ends at 360;
    // when the width becomes 80, left goes down by 20 to 280, and 280 + 80 is 360 again.
    auto oldwidth = std::make_shared<int>(cs.exponent_box_width);
    addint("Exponent width", "exp_width", &cs.exponent_box_width, [this, oldwidth] {
      // The right edge stays where it was.
      cs.exponent_box_left -= cs.exponent_box_width - *oldwidth;
      *oldwidth = cs.exponent_box_width;
      apply();
    });
  }
  addcolor("Exponent color", "dispexpcolor", &cs.exponent_color);
  addcheck("View exponent region (run mode)", "exp_grey", &cs.exponent_box_opaque);
  // The empty callback means that the new limit is only stored in cs; neither the geometry nor the
  // display is touched.
  addint("Scrolls alpha string for character strings greater than:", "scrollalpha", &cs.alpha_scroll_width, [] {});

  grid->addWidget(new QLabel(QStringLiteral("Exponent entry digits:"), this), row, 0);
  two_ = new QRadioButton(QStringLiteral("2"), this);
  two_->setObjectName(QStringLiteral("digits2"));
  three_ = new QRadioButton(QStringLiteral("3"), this);
  three_->setObjectName(QStringLiteral("digits3"));
  auto* dh = new QHBoxLayout;
  dh->addWidget(two_);
  dh->addWidget(three_);
  grid->addLayout(dh, row++, 1);
  for (const char* t : {"For 3 exponent digits", "the operations range is", "-1e-309 to 8.98e308"}) {
    auto* l = new QLabel(QString::fromLatin1(t), this);
    threelabels_.push_back(l);
    grid->addWidget(l, row++, 0, 1, 3);
  }
  // Whatever is in force, the window opens on "2".
  two_->setChecked(true);
  for (QLabel* l : threelabels_) l->setVisible(false);
  // clicked comes from the user's click and not from setChecked, so neither the choice of "2"
  // above nor the setChecked in setdigits runs this handler. Opening the window therefore leaves
  // the exponent settings in cs as they are. With toggled instead, setdigits would be called for
  // each button that changes.
  connect(two_, &QRadioButton::clicked, this, [this] { setdigits(2); });
  connect(three_, &QRadioButton::clicked, this, [this] { setdigits(3); });

  // Font size does not go through apply: the calculator window gets it directly, and the display
  // is then composed again so that the exponent appears in the new size.
  addint("Exponent Font Size (Edit it)", "expfontsize", &cs.exponent_font_size, [this] {
    calc_.setexponentfontsize(cs.exponent_font_size);
    operation([] { showdisplay(); });
  });

  auto add_read_only = [&](const char* caption, const char* name) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    grid->addWidget(e, row++, 1);
    return e;
  };
  fontname_ = add_read_only("Font Name:", "mfontname");
  fontsize_ = add_read_only("Font Size:", "mfontsize");
  fontstyle_ = add_read_only("Font Style", "mfontstyle");
  // Shares the line of the style box, the last one added, but opens the dialog for name, size and
  // style together. The three boxes are read-only, so this button is the way to change them here.
  grid->addWidget(button("Choose", this, [this] { choosefont(); }), row - 1, 2);
  showvalues();
}

// Compares the letters of the names and not the pointers, so a literal from anywhere finds its
// box. Null when no box has that name; showvalues skips such an entry.
QLineEdit* displaywin::field(const char* name) const {
  for (auto& [n, e] : fields_)
    if (!std::strcmp(n, name)) return e;
  return nullptr;
}

QCheckBox* displaywin::check(const char* name) const {
  for (auto& [n, c] : checks_)
    if (!std::strcmp(n, name)) return c;
  return nullptr;
}

// isVisibleTo(this) tells whether the label would show if the window did, so the answer also holds
// while the window itself is hidden. The labels are switched together, so the first one answers
// for the rest.
bool displaywin::threelabelsshown() const { return !threelabels_.empty() && threelabels_[0]->isVisibleTo(this); }

// Copies the state into the boxes. The names must match those given in the constructor: a misspelt
// one is passed over without notice and its box keeps the old text. setText does not send
// editingFinished, so filling the text boxes writes nothing back. The buttons for 2 and 3 digits
// are not touched here.
void displaywin::showvalues() {
  const std::pair<const char*, int*> ints[] = {
      {"disp_top", &cs.display_box_top},         {"disp_left", &cs.display_box_left},       {"disp_width", &cs.display_box_width},
      {"disp_height", &cs.display_box_height},   {"dispforecolor", &cs.display_text_color}, {"dispbackcolor", &cs.display_back_color},
      {"dispannuncolor", &cs.annunciator_color}, {"annun_top", &cs.annunciators_top},   {"exp_left", &cs.exponent_box_left},
      {"exp_width", &cs.exponent_box_width},       {"dispexpcolor", &cs.exponent_color}, {"scrollalpha", &cs.alpha_scroll_width},
      {"expfontsize", &cs.exponent_font_size}};
  for (auto [n, v] : ints)
    if (QLineEdit* e = field(n)) e->setText(QString::number(*v));
  const std::pair<const char*, bool*> bools[] = {
      {"disp_transparent", &cs.display_box_transparent}, {"disp_border", &cs.display_box_border}, {"exp_grey", &cs.exponent_box_opaque}};
  for (auto [n, v] : bools)
    if (QCheckBox* c = check(n)) {
      // setChecked sends toggled when the state changes, and its handler calls apply, which comes
      // back to showvalues. The blocker ends with this block, so that the user's own clicks are
      // still heard.
      QSignalBlocker b(c);
      c->setChecked(*v);
    }
  fontname_->setText(latin(cs.display_font_name));
  fontsize_->setText(QString::number(cs.display_font_size));
  fontstyle_->setText(latin(cs.display_font_style));
}

// The boxes are filled last because one change can alter other values: moving the display's left
// edge also moves the exponent's, and a colour out of range is corrected. Their boxes would
// otherwise go on showing the old numbers.
void displaywin::apply() {
  calc_.applygeometry();
  calc_.refresh();
  showvalues();
}

// Anything but 3 is taken as 2. The width limit is one more than the number of digits: 4 for
// three, 3 for two. Either choice also replaces a font size typed by hand: three digits set it to
// 16, two digits take the point size the display box has now.
void displaywin::setdigits(int n) {
  if (n == 3) {
    cs.exponent_width_max = 4;
    cs.exponent_font_size = 16;
  } else {
    cs.exponent_width_max = 3;
    cs.exponent_font_size = calc_.displaybox()->font().pointSize();
  }
  calc_.setexponentfontsize(cs.exponent_font_size);
  (n == 3 ? three_ : two_)->setChecked(true);
  for (QLabel* l : threelabels_) l->setVisible(n == 3);
  showvalues();
}

void displaywin::defaults() {
  // Red is in the lowest byte: 115 + 182 * 256 + 150 * 65536 = 9877107. The text colour is left
  // alone.
  cs.display_back_color = 9877107;  // red 115, green 182, blue 150
  cs.display_box_transparent = false;
  apply();
}

void displaywin::choosecolor(const char* name) {
  // The std::string on the right makes == compare letters and not pointers. The last branch takes
  // every other name as the exponent colour, so a new colour box needs a case of its own here.
  int* var = name == std::string("dispforecolor")   ? &cs.display_text_color
             : name == std::string("dispbackcolor") ? &cs.display_back_color
             : name == std::string("dispannuncolor") ? &cs.annunciator_color
                                                    : &cs.exponent_color;
  int c = dialogs::color(this, *var);
  // A negative answer is no colour, as these start at 0, and leaves the state as it was.
  if (c < 0) return;
  *var = clampcolor(c);
  // Choosing a background turns transparency off, as defaults does; the apply that follows brings
  // the check box into line.
  if (var == &cs.display_back_color) cs.display_box_transparent = false;
  apply();
}

void displaywin::choosefont() {
  auto f = dialogs::font(this, {cs.display_font_name, cs.display_font_size, cs.display_font_style});
  if (!f) return;
  // The calculator window takes the new font before showdisplay composes the display again, and
  // the read-only boxes are filled from cs last.
  calc_.setdisplayfont(latin(f->name), f->size, f->style);
  operation([] { showdisplay(); });
  showvalues();
}

// --- background pictures --------------------------------------------------------

namespace {

// These texts are both the entries of the list and what pick compares with
// cs.picture_target_window, so a spelling changed here must change there and in kpicture_windows
// too. "Calculator" and "ApplytoAll" are handled by pick itself.
const char* const kpicture_targets[] = {"Calculator", "Configuration", "Stack",       "Memory",   "Program",   "Flags",
                              "Trace",      "PrgColors",     "Subroutines", "ScanCodes", "ApplytoAll"};

// The side windows a picture can go to, by the name the list gives them.
struct picture_window {
  const char* form;
  sidewindow window;
};
const picture_window kpicture_windows[] = {
    {"Configuration", sidewindow::config}, {"Stack", sidewindow::stack},
    {"Memory", sidewindow::memory},        {"Program", sidewindow::program},
    {"Flags", sidewindow::flags},          {"Trace", sidewindow::trace},
    {"PrgColors", sidewindow::program_colors},  {"Subroutines", sidewindow::subroutines},
};

// The picture on a side window, when it is open.
void pictureto(sidewindow w, const std::string& file) {
  if (QWidget* win = shownwindow(w)) setbackpicture(win, file);
}

// k is a record number, counted from 1. The answer is empty when the store has no pict_name field,
// when it has fewer than k records or when the name is blank; pick then does nothing, and the
// button shows its number.
std::string background_picture(int k) {
  store& b = db::background_pictures;
  int f = b.fieldindex("pict_name");
  return f >= 0 && k <= b.record_count() ? trim(b.raw_in(k, f)) : "";
}

}  // namespace

backpicturewin::backpicturewin(calcwin& calc) : flaggedwin(cs.open[sidewindow::background_pictures]), calc_(calc) {
  setObjectName(QStringLiteral("backpictwin"));
  setWindowTitle(kitcaption(sidewindow::background_pictures));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  // Three rows of seven buttons. k starts at 1 like the record numbers, so the grid place is
  // worked out from k - 1: button 9 goes to row 8 / 7 = 1, column 8 % 7 = 1.
  for (int k = 1; k <= 21; ++k) {
    auto* b = new QPushButton(this);
    b->setObjectName(QStringLiteral("pict%1").arg(k));
    std::string name = background_picture(k);
    QPixmap p(latin(working_path("bmps/" + name)));
    // A file that cannot be loaded leaves a null pixmap, and the button then shows the file's name
    // as text.
    if (!name.empty() && !p.isNull()) {
      b->setIcon(QIcon(p));
      b->setIconSize(QSize(64, 48));
    } else {
      b->setText(name.empty() ? QString::number(k) : latin(name));
    }
    b->setToolTip(latin(name));
    b->setFixedSize(76, 60);
    connect(b, &QPushButton::clicked, this, [this, k] { pick(k); });
    g->addWidget(b, (k - 1) / 7, (k - 1) % 7);
    buttons_.push_back(b);
  }
  v->addLayout(g);
  auto* h = new QHBoxLayout;
  target_ = new QComboBox(this);
  target_->setObjectName(QStringLiteral("formname"));
  for (const char* f : kpicture_targets) target_->addItem(QString::fromLatin1(f));
  // Set before the connection below is made, so that restoring the last choice does not write to
  // cs.
  target_->setCurrentText(latin(cs.picture_target_window));
  connect(target_, &QComboBox::currentTextChanged, this, [](const QString& t) { cs.picture_target_window = latin(t); });
  h->addWidget(target_);
  h->addWidget(button("Button picture", this, [this] { editnames(); }));
  h->addStretch();
  v->addLayout(h);
}

// Puts picture k on the target chosen in the list. Side windows get it through pictureto, which
// reaches only those open at this moment. The calculator's own picture is also written to the
// configuration.
void backpicturewin::pick(int k) {
  std::string file = background_picture(k);
  if (file.empty()) return;
  const std::string form = cs.picture_target_window;
  operation([&] {
    auto to_calculator = [&] {
      calc_.setbodypicture(file);
      setconfigvalue(cfg::calc_picture, file);
    };
    if (form == "Calculator") {
      to_calculator();
    } else if (form == "ApplytoAll") {
      to_calculator();
      for (auto& s : kpicture_windows) pictureto(s.window, file);
      // These two are not in the list of targets, so "ApplytoAll" is the one choice here that
      // reaches them.
      pictureto(sidewindow::tones, file);
      pictureto(sidewindow::usermap, file);
    } else {
      for (auto& s : kpicture_windows)
        if (form == s.form) pictureto(s.window, file);
    }
    // Stored whatever the target was, and before the refresh, so that the new name is already in
    // cs when the background window is called.
    cs.calc_background_picture = file;
    if (cs.open[sidewindow::background]) callwindow(sidewindow::background, windowaction::refresh);
  });
}

void backpicturewin::editnames() {
  // Qt::Window makes this a window of its own, yet it remains a child and is destroyed together
  // with the pictures window. pick reads the store at each click, so a name changed here counts
  // from the next click on, while the icons were loaded in the constructor.
  auto* w = new QWidget(this, Qt::Window);
  w->setObjectName(QStringLiteral("backpictnames"));
  w->setWindowTitle(QStringLiteral("Button picture"));
  w->setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(w);
  v->addWidget(new storegrid(new storemodel(db::background_pictures, {{"pict_name", QStringLiteral("Picture"), true}}), w));
  w->show();
}

// --- internals ------------------------------------------------------------------

namespace {

// The variables the window shows, by the names it has always shown them
// under; the state's table reads and writes them by those names, switches as
// their words ("SI"/"NO", "YES"/"NO").
const char* const ktexts[] = {"withindirect", "withstack", "entrandopar", "entrandonumero", "entrandoalfa", "msgsent"};
const char* const kints[] = {"ancho", "anchoalfa", "anchomax", "anchomaxalfa"};
const char* const kbools[] = {"inxeq", "ingto", "inlbl", "inasn", "msgstatus", "alphamode", "rpnmode", "usermode", "prgmmode"};

std::string statetext(const char* name) {
  std::string v;
  calcstate_get(name, v);
  return v;
}

}  // namespace

internalswin::internalswin(calcwin& calc) : flaggedwin(cs.open[sidewindow::internals], false), calc_(calc) {
  setObjectName(QStringLiteral("internalswin"));
  setWindowTitle(kitcaption(sidewindow::internals));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* form = new QFormLayout(this);
  auto addline = [&](const char* label, const char* name, const std::function<void(const std::string&)>& set) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    connect(e, &QLineEdit::editingFinished, this, [this, e, set] {
      // showing_ is set while showvalues fills the boxes. A signal that arrives in that time does
      // not come from the user and must not write to the state.
      if (showing_) return;
      operation([&] { set(latin(e->text())); });
      calc_.refresh();
    });
    form->addRow(QString::fromLatin1(label), e);
    fields_.emplace_back(name, e);
  };
  // X as a value, as the stack window's box writes it.
  addline("X:", "x", [](const std::string& v) { set_stack_text(stack_register::x, v); });
  addline("displayx:", "displayx", [this](const std::string& v) {
    cs.display_text = v;
    calc_.refresh();
  });
  // A text a variable cannot take changes nothing; the box shows the value
  // again at the next refresh.
  for (const char* n : ktexts) addline(n, n, [n](const std::string& s) { calcstate_set(n, s); });
  for (const char* n : kints) {
    // The label may be a temporary, since addline copies its text at once. The name n is kept as a
    // pointer and therefore comes from the constant table.
    std::string label = std::string(n) + (std::strcmp(n, "anchomaxalfa") ? ":" : "");
    addline(label.c_str(), n, [n](const std::string& s) { calcstate_set(n, s); });
    // addline has just appended its box, so back() is the box of this variable. It must stay
    // directly after that call, or the validator would go to another box.
    fields_.back().second->setValidator(new QIntValidator(-1000, 1000, fields_.back().second));
  }
  for (const char* n : kbools) {
    auto* c = new QCheckBox(QString::fromLatin1(n), this);
    c->setObjectName(QString::fromLatin1(n));
    connect(c, &QCheckBox::toggled, this, [this, n](bool on) {
      // Needed because setChecked in showvalues sends toggled. Without this test, each refresh
      // that changes a box would set the variable it was just read from and refresh the calculator
      // again.
      if (showing_) return;
      // The modes among them are flags of the flags store.
      operation([&] { calcstate_set(n, on ? "true" : "false"); });
      calc_.refresh();
    });
    form->addRow(c);
    checks_.emplace_back(n, c);
  }
  showvalues();
}

QLineEdit* internalswin::field(const char* name) const {
  for (auto& [n, e] : fields_)
    if (!std::strcmp(n, name)) return e;
  return nullptr;
}

QCheckBox* internalswin::check(const char* name) const {
  for (auto& [n, c] : checks_)
    if (!std::strcmp(n, name)) return c;
  return nullptr;
}

// showing_ stays set from the first box to the last and is cleared at the end. A return added in
// between would leave it set, and the window would then ignore the user's changes.
void internalswin::showvalues() {
  showing_ = true;
  auto put = [&](const char* n, const std::string& v) {
    QLineEdit* e = field(n);
    // The box being typed in is left alone, so a refresh that comes meanwhile does not replace
    // half-typed text. It catches up at the first refresh after it has lost the focus.
    if (e && !e->hasFocus()) e->setText(latin(v));
  };
  put("x", stack_value(stack_register::x).text());
  put("displayx", cs.display_text);
  for (const char* n : ktexts) put(n, statetext(n));
  for (const char* n : kints) put(n, statetext(n));
  for (const char* n : kbools)
    if (QCheckBox* c = check(n)) c->setChecked(statetext(n) == "true");
  showing_ = false;
}

// --- command --------------------------------------------------------------------

commandlinewin::commandlinewin(calcwin& calc) : flaggedwin(cs.open[sidewindow::command_line]), calc_(calc) {
  setObjectName(QStringLiteral("commandwin"));
  setWindowTitle(kitcaption(sidewindow::command_line));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(this);
  for (int i = 0; i < 5; ++i) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("command%1").arg(i + 1));
    e->setMinimumWidth(280);
    // Return sends this signal, and so can leaving the box, so a command may run without Return.
    // The index i stays valid because boxes_ is filled in the same order.
    connect(e, &QLineEdit::editingFinished, this, [this, i] { run(i); });
    v->addWidget(e);
    boxes_.push_back(e);
  }
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  v->addWidget(status_);
}

// Runs the text of box i and reports below the boxes. Blank text is dropped first, so passing
// through an empty box neither runs anything nor changes the last answer.
void commandlinewin::run(int i) {
  std::string text = trim(latin(boxes_[size_t(i)]->text()));
  if (text.empty()) return;
  // Both are filled inside the lambda and read after operation returns, which is why it takes them
  // by reference.
  commandresult r = commandresult::unknown;
  std::string shown;
  operation([&] {
    // A function ends a number being keyed first, as its key would; a key
    // handler by name ("key41") and a window opener leave it to themselves.
    const bool keyhandler = text.size() == 5 && text.compare(0, 3, "key") == 0 && std::isdigit((unsigned char)text[3]) &&
                            std::isdigit((unsigned char)text[4]);
    // The pattern is exactly "key" and two digits: "key41" fits, "key4" and "KEY41" do not. The
    // entry has to end before runbyname is called, so that the function finds the keyed number
    // finished.
    if (!keyhandler && commandlinefunction(text)) end_number_entry();
    // The routines by name, the functions by mnemonic, the window openers.
    r = runbyname(text) ? commandresult::ran : commandresult::unknown;
    if (r == commandresult::ran) showdisplay();
    // Read after showdisplay, so that after a command that ran it is the newly composed line and
    // not the one from before.
    shown = trim(currentdisplay().line);
  });
  // The box answers: what the calculator shows after the command (its
  // result, or the message of a failure), or that the name is unknown.
  status_->setText(r == commandresult::ran ? latin(shown) : QStringLiteral("Unknown command: ") + latin(text));
  calc_.refresh();
}

// --- dictionary and character table --------------------------------------------

dictionarywin::dictionarywin() : flaggedwin(cs.open[sidewindow::dictionary]) {
  setObjectName(QStringLiteral("dictionarywin"));
  setWindowTitle(kitcaption(sidewindow::dictionary));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(this);
  grid_ = new storegrid(new storemodel(db::function_dictionary, {{"keycommand", QStringLiteral("Keycommand"), false},
                                                           {"nparameter", QStringLiteral("Nparameter"), false},
                                                           {"catalog", QStringLiteral("Catalog"), false},
                                                           {"group", QStringLiteral("Group"), false},
                                                           {"group2", QStringLiteral("Group2"), false}}),
                        this);
  // Turns editing off in the view itself, so no click or key opens an editor in a cell.
  grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->addWidget(grid_);
}

charactertablewin::charactertablewin() : flaggedwin(cs.open[sidewindow::character_table]) {
  setObjectName(QStringLiteral("xtoawin"));
  setWindowTitle(kitcaption(sidewindow::character_table));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(this);
  std::vector<storecolumn> cols;
  // The columns are taken from the store's own fields, each headed by its field name, so a field
  // added to the store appears here without a change.
  for (const fielddef& f : db::character_table.fields()) cols.push_back({f.name, latin(f.name), true});
  grid_ = new storegrid(new storemodel(db::character_table, cols), this, "<>V");
  v->addWidget(grid_);
  v->addWidget(button("Font", this, [this] { choosefont(); }));
}

// The font belongs to this grid alone: nothing is written to cs, so the choice is gone when the
// window closes.
void charactertablewin::choosefont() {
  QFont cur = grid_->view()->font();
  auto f = dialogs::font(this, {latin(cur.family()), cur.pointSize(), "N"});
  if (!f) return;
  QFont font(latin(f->name), f->size);
  font.setBold(f->style.find('B') != std::string::npos);
  font.setItalic(f->style.find('I') != std::string::npos);
  grid_->view()->setFont(font);
}

// --- openers --------------------------------------------------------------------

void installsettingswindows(calcwin& calc) {
  calcwin* c = &calc;
  registerwindow(
      sidewindow::config,
      [c](windowaction w) { kitopener<configwin>(g_config, w, [c] { return new configwin(*c); }); },
      [] { return g_config.data(); });
  registerwindow(
      sidewindow::background_pictures,
      [c](windowaction w) { kitopener<backpicturewin>(g_backpicture, w, [c] { return new backpicturewin(*c); }); },
      [] { return g_backpicture.data(); });
  registerwindow(
      sidewindow::display,
      [c](windowaction w) {
        // A refresh is dealt with here and never creates the window: it fills the boxes again when
        // the window is open and otherwise does nothing. Other actions go on to kitopener.
        if (w == windowaction::refresh) {
          if (g_display) g_display->showvalues();
          return;
        }
        kitopener<displaywin>(g_display, w, [c] { return new displaywin(*c); });
      },
      [] { return g_display.data(); });
  // The opener leaves the internals' open flag alone; the window clears it
  // on close.
  registerwindow(
      sidewindow::internals,
      [c](windowaction w) {
        if (w == windowaction::refresh) {
          if (g_internals) g_internals->showvalues();
          return;
        }
        kitopener<internalswin>(g_internals, w, [c] { return new internalswin(*c); });
      },
      [] { return g_internals.data(); });
  registerwindow(
      sidewindow::command_line,
      [c](windowaction w) { kitopener<commandlinewin>(g_commandline, w, [c] { return new commandlinewin(*c); }); },
      [] { return g_commandline.data(); });
  registerwindow(
      sidewindow::dictionary,
      [](windowaction w) { kitopener<dictionarywin>(g_dictionary, w, [] { return new dictionarywin; }); },
      [] { return g_dictionary.data(); });
  registerwindow(
      sidewindow::character_table,
      [](windowaction w) {
        // Reads the grid again in place when the table is open; a closed one stays closed.
        if (w == windowaction::refresh) {
          if (g_charactertable) g_charactertable->grid()->model()->refresh();
          return;
        }
        kitopener<charactertablewin>(g_charactertable, w, [] { return new charactertablewin; });
      },
      [] { return g_charactertable.data(); });
}

// The openers are taken away first, so that nothing can call up a window again while the windows
// are being deleted. Deleting a null pointer does nothing, so closed windows need no test, and the
// QPointers of the deleted ones turn null by themselves.
void removesettingswindows() {
  for (sidewindow w : {sidewindow::config, sidewindow::background_pictures, sidewindow::display, sidewindow::internals,
                       sidewindow::command_line, sidewindow::dictionary, sidewindow::character_table})
    unregisterwindow(w);
  for (QWidget* w : std::initializer_list<QWidget*>{g_config, g_display, g_backpicture, g_internals, g_commandline,
                                                    g_dictionary, g_charactertable})
    delete w;
}

// Brings the internals, configuration and display windows up to date after a change made
// elsewhere. For internals and display, the openers above ignore the call when the window is
// closed.
void refreshsettingswindows() {
  for (sidewindow w : {sidewindow::internals, sidewindow::config, sidewindow::display})
    callwindow(w, windowaction::refresh);
}

// These return null while the window is not open. The caller does not own the result and should
// ask again rather than keep it, since closing the window destroys it.
configwin* configwindow() { return g_config; }
displaywin* displaywindow() { return g_display; }
backpicturewin* backpicturewindow() { return g_backpicture; }
internalswin* internalswindow() { return g_internals; }
commandlinewin* commandlinewindow() { return g_commandline; }
dictionarywin* dictionarywindow() { return g_dictionary; }
charactertablewin* charactertablewindow() { return g_charactertable; }

}  // namespace zelvan
