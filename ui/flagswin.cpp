// The flags window and the calculator window's background window.
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "state/calcstate.h"
#include "base/host.h"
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

// The colour of a set flag: configuration record 24 as "r,g,b".
QColor setflagcolor() {
  const std::string& t = cs.set_flag_color;
  int v[3] = {0, 0, 0}, k = 0;
  bool any = false;
  std::string cur;
  // Runs one step past the end, so that the end of the text closes the last part as a comma does.
  // "10,,300" gives 10, 0 and 255: an empty part leaves its 0 but still takes up its place, and
  // reading stops after three parts.
  for (size_t i = 0; i <= t.size() && k < 3; ++i) {
    if (i == t.size() || t[i] == ',') {
      std::string s = trim(cur);
      if (!s.empty()) {
        // atoi gives 0 for text that is no number, and the part still counts as given, so "abc"
        // alone makes black and not the default colour.
        v[k] = std::clamp(std::atoi(s.c_str()), 0, 255);
        any = true;
      }
      ++k;
      cur.clear();
    } else {
      cur += t[i];
    }
  }
  // The light orange is used only when no part held anything, as with an empty text or bare
  // commas.
  return any ? QColor(v[0], v[1], v[2]) : QColor(255, 200, 120);
}

}  // namespace

flagswin::flagswin(calcwin& calc) : flaggedwin(cs.open[sidewindow::flags]), calc_(calc) {
  setObjectName(QStringLiteral("flagswin"));
  setWindowTitle(kitcaption(sidewindow::flags));
  setAttribute(Qt::WA_DeleteOnClose);
  setbackpicture(this, cs.flags_window_picture);
  auto* v = new QVBoxLayout(this);
  auto* m = new storemodel(db::flags, {{"flagnumber", QStringLiteral("Flagnumber"), false},
                                       {"status", QStringLiteral("Status"), true}});
  // A status is 1 (set) or 0 (clear); anything else typed is refused.
  m->filter = [](int, const std::string&, const std::string& typed) -> std::optional<std::string> {
    // Blanks around the digit are dropped before the test, so " 1 " is taken as "1", while "01" is
    // refused.
    std::string t = trim(typed);
    if (t == "0" || t == "1") return t;
    return std::nullopt;
  };
  // The annunciators follow at once.
  m->edited = [](int, const std::string&) { current_host().redraw(); };
  // Colours the status column only, and only while the "Color" box is on; otherwise an invalid
  // QColor is returned. The flag and the configured colour are looked up at each call, so nothing
  // here goes stale.
  m->cellcolor = [](int rec, int column) -> QColor {
    if (!cs.flag_row_colors || column != 1) return {};
    bool set = db::flags.number_in(rec, db::flags.fieldindex("status")) != 0;
    return set ? setflagcolor() : QColor(Qt::white);
  };
  grid_ = new storegrid(m, this);
  grid_->setgridsize(QSize(240, 360));
  v->addWidget(grid_);

  auto* colours = new QGridLayout;
  colours->addWidget(new QLabel(QStringLiteral("Flagnumber"), this), 0, 0);
  // The first argument of choosecolumn() is the model's column, 0 for the number and 1 for the
  // status. The last argument of kitbutton() tells apart the buttons that share a caption.
  colours->addWidget(kitbutton("ForeColor", this, [this] { grid_->choosecolumn(0, true); }, "fore0"), 0, 1);
  colours->addWidget(kitbutton("BackColor", this, [this] { grid_->choosecolumn(0, false); }, "back0"), 0, 2);
  colours->addWidget(new QLabel(QStringLiteral("Status"), this), 1, 0);
  colours->addWidget(kitbutton("ForeColor", this, [this] { grid_->choosecolumn(1, true); }, "fore1"), 1, 1);
  colours->addWidget(kitbutton("BackColor", this, [this] { grid_->choosecolumn(1, false); }, "back1"), 1, 2);
  v->addLayout(colours);

  auto* h = new QHBoxLayout;
  color_ = new QCheckBox(QStringLiteral("Color"), this);
  color_->setObjectName(QStringLiteral("color"));
  // Set before the signal is connected, so that showing the stored state does not run the handler.
  color_->setChecked(cs.flag_row_colors);
  connect(color_, &QCheckBox::toggled, this, [this](bool on) {
    // The switch lives in cs, not in the window, because the window is deleted on closing. The
    // refresh makes the cells take up the new colouring.
    cs.flag_row_colors = on;
    refresh();
  });
  h->addWidget(color_);
  h->addWidget(kitbutton("Font", this, [this] { grid_->choosefont(); }));
  h->addWidget(kitbutton("GridLineCol", this, [this] { grid_->choosegridlines(); }));
  h->addWidget(kitbutton("Save", this, [this] { save(); }));
  h->addWidget(kitbutton("Load", this, [this] { load(); }));
  v->addLayout(h);
}

void flagswin::refresh() { grid_->model()->refresh(); }

void flagswin::save() {
  // Offers the current flag file name with its ending, so "abc" is proposed as "abc.flg";
  // saveflagfile is handed over to do the writing.
  kitsave(this, QStringLiteral("Save flag set"), cs.flag_file_name + ".flg", QStringLiteral("Flag sets (*.flg)"),
          QStringLiteral("Flag set "), true, saveflagfile);
}

void flagswin::load() {
  // The window closes only when kitload() returns true; otherwise it stays open as it was.
  if (kitload(this, QStringLiteral("Load flag set"), QStringLiteral("Flag sets (*.flg)"), loadflagfile)) close();
}

// --- the background window -------------------------------------------------------

backgroundwin::backgroundwin(calcwin& calc) : flaggedwin(cs.open[sidewindow::background]), calc_(calc) {
  setObjectName(QStringLiteral("statuswin"));
  setWindowTitle(kitcaption(sidewindow::background));
  setAttribute(Qt::WA_DeleteOnClose);
  // Must come before picture_ is built below, which takes its text from cs. The three colour
  // numbers are not read again here; their fields show what cs holds.
  cs.calc_background_picture = configvalue(cfg::calc_picture);
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel(QStringLiteral("Allowed numbers between 0 and 255:"), this), 0, 0, 1, 3);
  // Makes a number field tied to one colour variable. The pointer is kept by the handler, so it
  // has to point to something that outlives the window, as the members of cs do.
  auto number = [this](const char* name, int* var) {
    auto* e = new QLineEdit(QString::number(*var), this);
    e->setObjectName(QString::fromLatin1(name));
    // Wider than 0 to 255 on purpose: QLineEdit does not report the end of editing while its
    // validator refuses the text. So 300 gets through to the handler and becomes 255, and -5
    // becomes 0.
    e->setValidator(new QIntValidator(-100000, 100000, e));
    connect(e, &QLineEdit::editingFinished, this, [e, var] {
      *var = std::clamp(e->text().toInt(), 0, 255);
      // Shows the clamped value. setText() does not emit editingFinished, so the handler does not
      // call itself.
      e->setText(QString::number(*var));
    });
    return e;
  };
  red_ = number("red", &cs.background_red);
  green_ = number("green", &cs.background_green);
  blue_ = number("blue", &cs.background_blue);
  g->addWidget(new QLabel(QStringLiteral("Red"), this), 1, 0);
  g->addWidget(new QLabel(QStringLiteral("+Green"), this), 1, 1);
  g->addWidget(new QLabel(QStringLiteral("+Blue"), this), 1, 2);
  g->addWidget(red_, 2, 0);
  g->addWidget(green_, 2, 1);
  g->addWidget(blue_, 2, 2);
  g->addWidget(kitbutton("Apply", this, [this] { apply(); }), 3, 0);
  g->addWidget(kitbutton("Default", this, [this] { defaults(); }), 3, 1);
  g->addWidget(kitbutton("Help", this, [] { current_host().open_document(working_path("docs/rgb.txt")); }), 3, 2);
  g->addWidget(new QLabel(QStringLiteral("Back picture:"), this), 4, 0);
  picture_ = new QLineEdit(kitlatin(cs.calc_background_picture), this);
  picture_->setObjectName(QStringLiteral("picture"));
  connect(picture_, &QLineEdit::editingFinished, this, [this] { leavepicture(); });
  g->addWidget(picture_, 4, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("(Back color only when back picture is empty)"), this), 5, 0, 1, 3);
}

QLineEdit* backgroundwin::field(const char* name) const {
  std::string n = name;
  // The names are those given to the fields in the constructor. Another name yields nullptr, which
  // the caller has to test for.
  return n == "red" ? red_ : n == "green" ? green_ : n == "blue" ? blue_ : n == "picture" ? picture_ : nullptr;
}

void backgroundwin::apply() {
  // Runs the fields' handlers by hand, so that cs holds clamped numbers before the colour is built
  // from it. This goes past the validator: an empty field arrives here as 0.
  for (QLineEdit* e : {red_, green_, blue_}) emit e->editingFinished();
  calc_.setbodycolor(QColor(cs.background_red, cs.background_green, cs.background_blue));
  kitoperation([] {
    setconfigvalue(cfg::calc_color, std::to_string(cs.background_red) + "," + std::to_string(cs.background_green) + "," +
                           std::to_string(cs.background_blue));
  });
}

// Puts the same colour into cs, the fields, the calculator window and the configuration. The
// numbers are written out in each place, so a new default has to be changed in all of them.
// Setting the fields' text does not run their handlers, which is why cs is set separately.
void backgroundwin::defaults() {
  cs.background_red = 236;
  cs.background_green = 233;
  cs.background_blue = 216;
  red_->setText(QStringLiteral("236"));
  green_->setText(QStringLiteral("233"));
  blue_->setText(QStringLiteral("216"));
  cs.calc_background_picture.clear();
  picture_->clear();
  calc_.setbodycolor(QColor(236, 233, 216));
  calc_.setbodypicture("");
  // An empty palette removes any colours set on this window itself, so it takes the inherited ones
  // again.
  setPalette(QPalette());
  kitoperation([] {
    setconfigvalue(cfg::calc_color, "236,233,216");
    setconfigvalue(cfg::calc_picture, "");
  });
}

// Runs at the end of editing, without waiting for Apply. The trimmed name goes to cs, to the
// calculator window and to the configuration; an empty name is passed on in the same way.
void backgroundwin::leavepicture() {
  std::string name = trim(kitlatin(picture_->text()));
  cs.calc_background_picture = name;
  calc_.setbodypicture(name);
  kitoperation([&] { setconfigvalue(cfg::calc_picture, name); });
}

}  // namespace zelvan
