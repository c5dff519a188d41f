#include "ui/calcwin.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QCloseEvent>
#include <QDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <tuple>
#include <variant>

#include "state/calcstate.h"
#include "session/events.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "view/display.h"
#include "input/clipboard.h"
#include "input/keys.h"
#include "input/pckeys.h"
#include "session/keypress.h"
#include "ui/dialogs.h"
#include "pictures_icon.h"
#include "pictures_layout.h"
#include "ui/helpwin.h"
#include "ui/interchangewin.h"
#include "ui/openers.h"
#include "ui/sidewindows.h"
#include "ui/storegrid.h"
#include "ui/keyevents.h"
#include "ui/qtplatform.h"
#include "ui/refreshtick.h"
#include "ui/turbowin.h"
#include "ui/zoom.h"

namespace zelvan {

namespace {

// The body picture's size when there is no picture at all.
constexpr int kbody_width = 380;
constexpr int kbody_height = 700;

QString css_color(int rgb) {
  QColor c = colorof(rgb);
  return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

QString filenameofcode(int code) {
  switch (code) {
    case 1: return QStringLiteral("teclaon.bmp");
    case 2: return QStringLiteral("teclauser.bmp");
    case 3: return QStringLiteral("teclaprgm.bmp");
    case 4: return QStringLiteral("teclaalpha.bmp");
    default: return QStringLiteral("tecla%1.bmp").arg(code);
  }
}

QString keyname(int code) {
  static const std::map<int, const char*> names = {
      {1, "ON"}, {2, "USER"}, {3, "PRGM"}, {4, "ALPHA"}, {31, "shift"}, {41, "ENTER"}, {84, "R/S"}};
  auto it = names.find(code);
  return it != names.end() ? QString::fromLatin1(it->second) : QString::number(code);
}

// A picture for a key whose file is missing everywhere: a plain key with
// its code, so the calculator stays usable.
calcpicture stand_in(int code, QSize size) {
  calcpicture p;
  QPixmap pm(size);
  pm.fill(QColor(0x2b, 0x25, 0x21));
  QPainter g(&pm);
  g.setPen(Qt::white);
  g.drawRect(pm.rect().adjusted(0, 0, -1, -1));
  g.drawText(pm.rect(), Qt::AlignCenter, keyname(code));
  p.one = pm;
  return p;
}

struct annunciator_label {
  const char* name;
  const char* text;
};
const annunciator_label kannunciators[] = {{"shift", "SHIFT"}, {"user", "USER"}, {"prgm", "PRGM"},
                             {"alpha", "ALPHA"}, {"angle", "GRAD"}, {"flag0", "0"},
                             {"flag1", "1"},     {"flag2", "2"},     {"flag3", "3"},
                             {"flag4", "4"}};

// The hint labels of the shifted alpha characters, beside the key that
// types each one.
struct hintdef {
  const char* name;
  const char* text;
  int key;
};
const hintdef khints[] = {{"lowera", "a", 11},    {"lowerb", "b", 12},     {"lowerc", "c", 13},
                          {"lowerd", "d", 14},    {"lowere", "e", 15},     {"fourcross", "#", 23},
                          {"minor", "<", 24},     {"major", ">", 25},      {"raise", "^", 41},
                          {"currency", "$", 43},  {"percentage", "%", 22}, {"dot", ".", 83}};

// A picture that takes no clicks, drawn at the screen's pixel ratio each
// time it paints.
class pictureview : public QWidget {
 public:
  pictureview(calcpicture pic, const int* zoom, QWidget* parent)
      : QWidget(parent), pic_(std::move(pic)), zoom_(zoom) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), pic_.forratio(devicePixelRatioF() * *zoom_ / 100.0));
  }

 private:
  calcpicture pic_;
  const int* zoom_;
};

// The keyed blank and the no-break space as the 14-segment fonts draw a
// blank as wide as a digit: "!" in the DSEG fonts. Other fonts keep their
// own blank.
QString lcdtext(const std::string& latin1, bool segmentfont) {
  std::string d = latin1;
  for (char& c : d)
    if (c == ' ' || c == '\xA0') c = segmentfont ? '!' : ' ';
  return QString::fromLatin1(d.data(), qsizetype(d.size()));
}

bool issegmentfont(const QFont& f) { return QFontInfo(f).family().startsWith(QStringLiteral("DSEG")); }

// Clipboard text to the calculator's Latin-1. Characters beyond Latin-1
// become a character no key types and no number contains, except the
// narrow blanks and the minus sign that numbers are written with.
std::string tolatin1(const QString& t) {
  std::string out;
  out.reserve(size_t(t.size()));
  for (QChar c : t) {
    char16_t u = c.unicode();
    if (u == 0x2212) out += '-';
    else if (u == 0x2009 || u == 0x202F) out += '\xA0';
    else if (u < 256) out += char(u);
    else out += '\x01';
  }
  return out;
}

// Room for the title bar and the borders that the desktop adds.
const QSize kframe(16, 40);

// A read-only box: clicks on it do nothing, not even open the menu.
class inertlabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};

}  // namespace

// --- key pictures -------------------------------------------------------

keypicture::keypicture(int code, calcpicture pic, QWidget* parent)
    : QWidget(parent), code_(code), pic_(std::move(pic)) {
  setObjectName(QStringLiteral("key%1").arg(code, 2, 10, QLatin1Char('0')));
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setbase(QRect(QPoint(0, 0), pic_.size()));
}

void keypicture::setbase(const QRect& r) {
  base_ = r;
  setzoom(zoom_);
}

void keypicture::setzoom(int percent) {
  zoom_ = percent;
  QRect r = zoomrect(base_, percent);
  home_ = r.topLeft();
  setGeometry(r);
  if (down_) pressedlook(true);
}

void keypicture::setlit(bool on) {
  if (lit_ == on) return;
  lit_ = on;
  update();
}

void keypicture::setpartner(keypicture* partner, int direction) {
  partner_ = partner;
  direction_ = direction;
}

void keypicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const calcpicture& pic = lit_ && !on_.isnull() ? on_ : pic_;
  p.drawPixmap(rect(), pic.forratio(devicePixelRatioF() * zoom_ / 100.0));
}

void keypicture::pressedlook(bool down) {
  down_ = down;
  // Two pixels at 100 %, as many more as the zoom makes them.
  const int step = std::max(1, int(std::lround(2 * zoom_ / 100.0)));
  if (partner_) {
    QPoint d(down ? step * direction_ : 0, 0);
    move(home_ + d);
    partner_->move(partner_->home() + d);
  } else {
    move(home_ + QPoint(0, down ? -step : 0));
  }
}

void keypicture::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() == Qt::LeftButton) pressedlook(true);
  else if (e->button() == Qt::RightButton) emit rightclicked(code_);
}

void keypicture::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() != Qt::LeftButton || !down_) return;
  // The press moved the picture; the click counts where the key rested.
  QPoint at = mapToParent(e->position().toPoint());
  bool inside = QRect(home_, size()).adjusted(-3, -3, 3, 3).contains(at);
  pressedlook(false);
  if (inside) emit clicked(code_);
}

void frontbutton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    e->accept();
    emit rightclicked();
    return;
  }
  QPushButton::mousePressEvent(e);
}

// --- the window -----------------------------------------------------------

calcwin::calcwin(qtplatform& platform, QWidget* parent) : QWidget(parent, Qt::Window), platform_(platform) {
  setObjectName(QStringLiteral("calcwin"));
  setWindowTitle(QStringLiteral("rizorod"));
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setFocusPolicy(Qt::StrongFocus);

  // 1. The body picture, behind everything.
  body_ = loadpicture(QStringLiteral("back41.bmp"));
  QSize sz = body_.isnull() ? QSize(kbody_width, kbody_height) : body_.size();
  setFixedSize(sz);
  setWindowIcon(QIcon(QPixmap::fromImage(pictures::renderIcon(256))));

  buildkeys();
  buildlabels();
  buildfront();
  buildmenu();
  acceptprogramdrops(this, platform_);
  // USER sits in front of everything else.
  annunciators_[1]->raise();

  // 2. The display font from the configuration.
  applydisplayfont();

  // The remembered zoom, or the largest step below it that fits the screen:
  // the window never opens larger than the screen.
  {
    int want = zoomofrecord(configvalue(kzoomrecord));
    if (QScreen* s = QGuiApplication::primaryScreen()) want = fitzoom(want, sz, kframe, s->availableGeometry().size());
    setzoom(want, false);
  }

  // 3. A later instance opens a little lower and to the right, so both
  // windows can be told apart.
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    QRect a = s->availableGeometry();
    move(a.left() + std::max(0, (a.width() - width()) / 2), a.top() + std::max(0, (a.height() - height()) / 2));
  }
  if (instances() > 1) move(pos() + QPoint(10, 10));

  // 4 and 5. The display geometry, records 74 to 80 read in their order.
  {
    store& c = db::config;
    int save = c.record_number();
    int v[7] = {30, 36, 40, 246, 78, 286, 58};
    c.go(int(cfg::display_box_top));
    for (int i = 0; i < 7 && !c.at_end(); ++i, c.skip(1)) {
      bool ok = false;
      int n = QString::fromStdString(c.text("value")).toInt(&ok);
      if (ok && n >= 0 && n <= 4000) v[i] = n;
    }
    c.go(save);
    cs.display_box_top = v[0];
    cs.display_box_left = v[1];
    cs.display_box_height = v[2];
    cs.display_box_width = v[3];
    cs.annunciators_top = v[4];
    cs.exponent_box_left = v[5];
    cs.exponent_box_width = v[6];
    cs.display_box_transparent = false;
  }
  applygeometry();
  // The background picture chosen in an earlier session (record 12).
  if (!cs.calc_background_picture.empty()) setbodypicture(cs.calc_background_picture);

  // The stopwatch counts from the moment the window opened.
  cs.stopwatch_start_seconds = current_host().now().secondsofday() + cs.stopwatch_offset_seconds;
  settimerhandler(timerid::refresh, refreshtick);
  registerwindow(
      sidewindow::turbo,
      [this](windowaction what) {
        if (what == windowaction::open) keyturbo();
        else if (what == windowaction::close && turbo_) turbo_->close();
      },
      [this] { return turbo_.data(); });
  registercommand(windowcommand::switchfront, [this] { switchfront(); });
  registercommand(windowcommand::viewlower, [this] {
    view_lower();
    refresh();
  });
  installsidewindows(*this);
  platform_.onredraw = [this] { refresh(); };
  // HP-41 users stop a program with R/S (or ON): both work as Escape does,
  // the pointer left on the step not yet executed.
  platform_.stopsrun = [this](QObject* watched, QEvent* e) {
    auto stopkey = [](int k) { return k == 84 || k == 1; };
    if (e->type() == QEvent::MouseButtonPress) {
      auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() != Qt::LeftButton) return false;
      auto* kp = qobject_cast<keypicture*>(watched);
      // From the window system the press reaches the calculator's window
      // first, before any widget: the key is the one under the mouse.
      if (!kp && watched == windowHandle())
        kp = qobject_cast<keypicture*>(childAt(me->position().toPoint()));
      return kp && stopkey(kp->code());
    }
    if (e->type() == QEvent::KeyPress) {
      std::optional<int> code = pc_key_code(*static_cast<QKeyEvent*>(e));
      return code && stopkey(pckeytarget(*code));
    }
    return false;
  };
  platform_.onidle = [this] {
    if (closepending_) {
      closepending_ = false;
      close();
    }
  };
  // Several instances may share the folder, started before or after this
  // one: it shows what the others write. The tick is a cheap look at the
  // stores' data versions that redraws only when something changed.
  current_host().timer_start(timerid::refresh, 1000);
  syncrefresh();
  display_->setFocus();
  refresh();
}

calcwin::~calcwin() {
  platform_.onredraw = nullptr;
  platform_.stopsrun = nullptr;
  platform_.onidle = nullptr;
  unregisterwindow(sidewindow::turbo);
  unregistercommand(windowcommand::switchfront);
  unregistercommand(windowcommand::viewlower);
  removesidewindows();
  settimerhandler(timerid::refresh, nullptr);
  for (timerid t : {timerid::refresh, timerid::clock, timerid::stopwatch, timerid::getkey, timerid::alarm})
    platform_.timer_stop(t);
}

void calcwin::buildkeys() {
  std::vector<placement> layout = loadlayout();
  auto placeof = [&](const QString& file, QRect& r) {
    for (auto& p : layout)
      if (p.file == file) { r = p.place; return true; }
    return false;
  };
  static const int codes[] = {1,  2,  3,  4,  11, 12, 13, 14, 15, 21, 22, 23, 24,
                              25, 31, 32, 33, 34, 35, 41, 42, 43, 44, 51, 52, 53,
                              54, 61, 62, 63, 64, 71, 72, 73, 74, 81, 82, 83, 84};
  for (int code : codes) {
    QString file = filenameofcode(code);
    QRect r;
    if (!placeof(file, r)) {
      // A layout without this key: a plain row-and-column place.
      int row = code < 10 ? 0 : code / 10, col = code < 10 ? code : code % 10;
      r = QRect(28 + (col - 1) * 68, 120 + row * 63, 52, 36);
    }
    calcpicture pic = loadpicture(file);
    if (pic.isnull()) pic = stand_in(code, r.size());
    auto* k = new keypicture(code, pic, this);
    if (code <= 4) {
      QString onfile = QString::fromStdString(pictures::onName(file.toStdString()));
      calcpicture on = loadpicture(onfile);
      if (!on.isnull()) k->setonpicture(on);
    }
    k->setzoom(zoom_);
    k->setbase(r);
    connect(k, &keypicture::clicked, this, &calcwin::clickkey);
    if (code == 32)
      connect(k, &keypicture::rightclicked, this, [this] { open(sidewindow::commands); });
    keys_[code] = k;
  }
  keys_[1]->setpartner(keys_[2], -1);
  keys_[2]->setpartner(keys_[1], +1);
  keys_[3]->setpartner(keys_[4], -1);
  keys_[4]->setpartner(keys_[3], +1);

  // The turbo indicator.
  calcpicture add = loadpicture(QStringLiteral("add.bmp"));
  QRect r(162, 125, 56, 16);
  placeof(QStringLiteral("add.bmp"), r);
  if (add.isnull()) {
    auto* t = new QLabel(QStringLiteral("TURBO"), this);
    t->setStyleSheet(QStringLiteral("color:#ffb84a;"));
    QFont tf(QStringLiteral("DejaVu Sans"));
    tf.setPixelSize(10);
    tf.setBold(true);
    basefont(t, tf);
    t->setAlignment(Qt::AlignCenter);
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    turbo_indicator_ = t;
  } else {
    turbo_indicator_ = new pictureview(add, &zoom_, this);
  }
  turbo_indicator_->setObjectName(QStringLiteral("turbo"));
  place(turbo_indicator_, r);
  turbo_indicator_->hide();
}

void calcwin::buildlabels() {
  display_ = new inertlabel(this);
  display_->setObjectName(QStringLiteral("display"));
  display_->setFocusPolicy(Qt::StrongFocus);
  display_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // No indent of its own beside the box's padding: a framed label would
  // indent its text by half an "x", and the twelve cells need the room.
  display_->setIndent(0);
  display_->setTextFormat(Qt::PlainText);
  // A text label would take Ctrl+A and Ctrl+C for selecting and copying its
  // own text; the keys belong to the calculator.
  display_->setTextInteractionFlags(Qt::NoTextInteraction);
  exponent_box_ = new inertlabel(this);
  exponent_box_->setObjectName(QStringLiteral("exponent"));
  exponent_box_->setFocusPolicy(Qt::NoFocus);
  exponent_box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  exponent_box_->setTextFormat(Qt::PlainText);
  exponent_box_->setTextInteractionFlags(Qt::NoTextInteraction);

  QFont af(QStringLiteral("DejaVu Sans"));
  af.setPixelSize(10);
  af.setBold(true);
  annunciator_font_ = af;
  for (auto& a : kannunciators) {
    auto* l = new QLabel(QString::fromLatin1(a.text), this);
    l->setObjectName(QString::fromLatin1(a.name));
    basefont(l, af);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->hide();
    annunciators_.push_back(l);
  }

  QFont hf(QStringLiteral("DejaVu Sans"));
  hf.setPixelSize(10);
  hf.setBold(true);
  for (auto& h : khints) {
    auto* l = new QLabel(QString::fromLatin1(h.text), this);
    l->setObjectName(QString::fromLatin1(h.name));
    basefont(l, hf);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color:#9fd0ff; background:transparent;"));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // In the gap left of the key, at the height of its alpha character.
    keypicture* k = keys_.count(h.key) ? keys_.at(h.key) : nullptr;
    QRect kr = k ? k->base() : QRect(0, 0, 10, 12);
    place(l, QRect(kr.left() - 13, kr.bottom() - 15, 12, 13));
    l->hide();
    hints_.push_back(l);
  }
}

void calcwin::buildfront() {
  // What a click reaches: a side window, one of this window's commands, or
  // nothing.
  using target = std::variant<std::monostate, sidewindow, windowcommand>;
  struct frontdef {
    const char* name;
    const char* caption;
    const char* tooltip;
    target click;  // nothing: the display font
    target right;
  };
  static const frontdef defs[] = {
      {"ks", "S", "Stack", sidewindow::stack, sidewindow::internals},
      {"km", "M", "Memory", sidewindow::memory, windowcommand::report},
      {"kf", "FL", "Flags", sidewindow::flags, sidewindow::draw},
      {"kp", "P", "Program", sidewindow::program, {}},
      {"kpr", "Pr", "Virtual Printer", sidewindow::printer, {}},
      {"klp", "Lp", "Last Print Session", windowcommand::lastprint, {}},
      {"kt", "T", "Tones", sidewindow::tones, {}},
      {"kc", "C", "Configuration", sidewindow::config, {}},
      {"ka", "A", "Assigned keys", sidewindow::usermap, {}},
      {"KTR", "Tr", "Trace", sidewindow::trace, {}},
      {"ksr", "Sb", "Subroutines", sidewindow::subroutines, {}},
      {"kfont", "Ft", "Display Font", {}, {}},
  };
  auto reach = [this](const target& t) {
    if (auto* w = std::get_if<sidewindow>(&t)) open(*w);
    else if (auto* c = std::get_if<windowcommand>(&t)) run(*c);
  };
  // In a row over the name plate, between the slide switches and the keys.
  const int n = int(std::size(defs));
  const int bodyw = body_.isnull() ? kbody_width : body_.size().width();
  const int left = 28, right = bodyw - 28, gap = 3, top = 151, h = 18;
  const int w = (right - left - (n - 1) * gap) / n;
  // A strip of bare body under the buttons, so the name plate does not show
  // between them.
  frontstrip_ = new QWidget(this);
  frontstrip_->setObjectName(QStringLiteral("frontstrip"));
  place(frontstrip_, QRect(left - 4, top - 3, right - left + 8, h + 6));
  frontstrip_->setStyleSheet(QStringLiteral("background:#1d1815; border-radius:4px;"));
  frontstrip_->setAttribute(Qt::WA_StyledBackground);
  frontstrip_->hide();
  int x = left;
  for (auto& d : defs) {
    auto* b = new frontbutton(QString::fromLatin1(d.caption), this);
    b->setObjectName(QString::fromLatin1(d.name));
    b->setToolTip(QString::fromLatin1(d.tooltip));
    b->setFocusPolicy(Qt::NoFocus);
    place(b, QRect(x, top, w, h));
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background:#3b342e; color:#f2ebe0; border:1px solid #7a6e62;"
        " border-radius:3px; padding:0; }"
        "QPushButton:pressed { background:#5a5048; }"));
    QFont bf(QStringLiteral("DejaVu Sans"));
    bf.setPixelSize(9);
    bf.setBold(true);
    basefont(b, bf);
    x += w + gap;
    if (std::holds_alternative<std::monostate>(d.click))
      connect(b, &QPushButton::clicked, this, &calcwin::choosefont);
    else
      connect(b, &QPushButton::clicked, this, [reach, &d] { reach(d.click); });
    if (!std::holds_alternative<std::monostate>(d.right))
      connect(b, &frontbutton::rightclicked, this, [reach, &d] { reach(d.right); });
    b->hide();
    front_.push_back(b);
  }
}

void calcwin::buildmenu() {
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("calcmenu"));
  auto entry = [this](QMenu* m, const char* text, std::function<void()> fn) {
    QAction* a = m->addAction(QString::fromLatin1(text));
    connect(a, &QAction::triggered, this, [this, fn] { act(fn); });
    return a;
  };
  auto opener = [entry](QMenu* m, const char* text, sidewindow w) {
    return entry(m, text, [w] { callwindow(w); });
  };
  auto command = [entry](QMenu* m, const char* text, windowcommand c) {
    return entry(m, text, [c] { runcommand(c); });
  };
  // "unless the window is open": the flag is set by the window itself.
  auto once = [entry](QMenu* m, const char* text, sidewindow w) {
    return entry(m, text, [w] {
      if (!cs.open[w]) callwindow(w);
    });
  };

  opener(menu_, "Stack", sidewindow::stack);
  opener(menu_, "View extended stack", sidewindow::stackext);
  opener(menu_, "Memory", sidewindow::memory);
  opener(menu_, "Program", sidewindow::program);
  addinterchangemenu(menu_, this, platform_);
  opener(menu_, "Flags", sidewindow::flags);
  opener(menu_, "Printer", sidewindow::printer);
  opener(menu_, "Plotter", sidewindow::plotter);
  command(menu_, "Last Print Session", windowcommand::lastprint);
  opener(menu_, "Assigned keys", sidewindow::usermap);
  opener(menu_, "Trace", sidewindow::trace);
  opener(menu_, "Subroutines", sidewindow::subroutines);
  once(menu_, "Extended memory", sidewindow::xmem_file);
  menu_->addSeparator();

  QMenu* config_menu = menu_->addMenu(QStringLiteral("Configuration"));
  config_menu->setObjectName(QStringLiteral("configuration"));
  opener(config_menu, "Main", sidewindow::config);
  // The key legends are part of the pictures in bmps/, as the gold and blue
  // printing is part of the HP-41's case; only the body picture or colour
  // is chosen here.
  QMenu* skin = config_menu->addMenu(QStringLiteral("Skin"));
  skin->setObjectName(QStringLiteral("skin"));
  skinback_ = once(skin, "Back picture or color", sidewindow::background);
  opener(config_menu, "Tones", sidewindow::tones);
  opener(config_menu, "Display", sidewindow::display);
  QMenu* printer_menu = config_menu->addMenu(QStringLiteral("Printer"));
  printer_menu->setObjectName(QStringLiteral("printer"));
  // The paper's colours and font are the printer window's: without it the
  // entries have nothing to change.
  QAction* paper[] = {command(printer_menu, "Foreground Color", windowcommand::printerforecolor),
                      command(printer_menu, "Back Color", windowcommand::printerbackcolor),
                      command(printer_menu, "Font", windowcommand::printerfont)};
  command(printer_menu, "Preview 3 columns", windowcommand::preview3);
  connect(printer_menu, &QMenu::aboutToShow, this, [paper] {
    const bool open = shownwindow(sidewindow::printer) != nullptr;
    for (QAction* a : paper) a->setEnabled(open);
  });
  opener(config_menu, "Program Colors", sidewindow::program_colors);
  config_menu->addSeparator();
  entry(config_menu, "Show/hide front buttons", [this] { switchfront(); });
  entry(config_menu, "View/hide lowercase", [this] {
    view_lower();
    refresh();
  });

  entry(menu_, "Turbo", [this] { keyturbo(); });
  QMenu* other = menu_->addMenu(QStringLiteral("From other calculator instances"));
  other->setObjectName(QStringLiteral("instances"));
  // The check mark tells whether another instance's changes will appear.
  refresh_action_ = entry(other, "Enable refresh", [this] {
    current_host().timer_start(timerid::refresh, 1000);
    syncrefresh();
  });
  refresh_action_->setCheckable(true);
  entry(other, "Disable refresh", [this] {
    current_host().timer_stop(timerid::refresh);
    syncrefresh();
  });
  connect(other, &QMenu::aboutToShow, this, &calcwin::syncrefresh);
  QMenu* internals = menu_->addMenu(QStringLiteral("Internals"));
  internals->setObjectName(QStringLiteral("internals"));
  opener(internals, "Command", sidewindow::command_line);
  entry(internals, "Dictionary", [] {
    db::select(db::function_dictionary);
    callwindow(sidewindow::dictionary);
  });
  entry(internals, "xtoa conversion", [] {
    db::select(db::character_table);
    callwindow(sidewindow::character_table);
  });
  menu_->addSeparator();
  once(menu_, "Experimental stack2d", sidewindow::stack2d);
  menu_->addSeparator();
  // The clipboard and the zoom; the shortcut after the tab is only shown,
  // the chords themselves are taken in keyPressEvent.
  auto plain = [this](QMenu* m, const QString& text, std::function<void()> fn) {
    QAction* a = m->addAction(text);
    connect(a, &QAction::triggered, this, fn);
    return a;
  };
  plain(menu_, QStringLiteral("Copy X\tCtrl+C"), [this] { copyx(); })->setObjectName(QStringLiteral("copyx"));
  plain(menu_, QStringLiteral("Paste\tCtrl+V"), [this] { paste(); })->setObjectName(QStringLiteral("paste"));
  QMenu* view = menu_->addMenu(QStringLiteral("View"));
  view->setObjectName(QStringLiteral("view"));
  plain(view, QStringLiteral("Zoom in\tCtrl++"), [this] { setzoom(nextzoom(zoom_, +1)); });
  plain(view, QStringLiteral("Zoom out\tCtrl+-"), [this] { setzoom(nextzoom(zoom_, -1)); });
  plain(view, QStringLiteral("Actual size\tCtrl+0"), [this] { setzoom(100); });
  view->addSeparator();
  auto* steps = new QActionGroup(view);
  for (int z : zoomsteps()) {
    QAction* a = plain(view, QStringLiteral("%1 %").arg(z), [this, z] { setzoom(z); });
    a->setCheckable(true);
    a->setChecked(z == zoom_);
    steps->addAction(a);
    zoomactions_[z] = a;
  }
  menu_->addSeparator();
  entry(menu_, "Help", [this] { showhelp(); });
  entry(menu_, "About", [this] { showabout(); });

  // The skin entry only works with a plain skin; this window has none.
  skinback_->setEnabled(false);
}

// --- showing the state -------------------------------------------------------

void calcwin::applydisplayfont() {
  // Bold only for "YES" as written: "yes" sets the bold style for other
  // windows but leaves these two boxes alone.
  bool bold = begins_with(configvalue(cfg::display_font_bold), "YES");
  int size = 20;
  {
    bool ok = false;
    int n = QString::fromStdString(configvalue(cfg::display_font_size)).toInt(&ok);
    if (ok && n > 0 && n <= 200) size = n;
  }
  display_font_ = displayfont(QString::fromLatin1(configvalue(cfg::display_font_name).c_str()), size, bold);
  exponent_font_ = display_font_;
  display_->setFont(zoomed(display_font_));
  exponent_box_->setFont(zoomed(exponent_font_));
}

void calcwin::place(QWidget* w, const QRect& base) {
  placed_[w] = base;
  w->setGeometry(zoomrect(base, zoom_));
}

void calcwin::basefont(QWidget* w, const QFont& f) {
  fonts_[w] = f;
  w->setFont(zoomed(f));
}

QFont calcwin::zoomed(const QFont& f) const {
  QFont z = f;
  if (f.pixelSize() > 0) z.setPixelSize(std::max(1, int(std::lround(f.pixelSize() * zoom_ / 100.0))));
  else z.setPointSizeF(std::max(1.0, f.pointSizeF() * zoom_ / 100.0));
  return z;
}

void calcwin::setzoom(int percent, bool remember) {
  const auto& steps = zoomsteps();
  if (std::find(steps.begin(), steps.end(), percent) == steps.end()) return;
  QSize body = body_.isnull() ? QSize(kbody_width, kbody_height) : body_.size();
  QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
  // A step the user asks for that would make the window larger than the
  // screen leaves keys out of reach: refused, the step in force kept.
  if (remember && scr && percent > zoom_ && fitzoom(percent, body, kframe, scr->availableGeometry().size()) < percent) {
    for (auto& [z, a] : zoomactions_) a->setChecked(z == zoom_);
    platform_.message("Zoom " + std::to_string(percent) + " % does not fit on this screen");
    return;
  }
  zoom_ = percent;
  setFixedSize(zoomrect(QRect(QPoint(0, 0), body), percent).size());
  for (auto& [w, r] : placed_) w->setGeometry(zoomrect(r, percent));
  for (auto& [c, k] : keys_) k->setzoom(percent);
  for (auto& [w, f] : fonts_) w->setFont(zoomed(f));
  if (display_) applygeometry();
  for (auto& [z, a] : zoomactions_) a->setChecked(z == percent);
  update();
  // Back on the screen where the new size pushed an edge off it.
  if (scr && isVisible()) {
    const QRect a = scr->availableGeometry();
    const QRect fr = frameGeometry();
    QPoint at = fr.topLeft();
    if (fr.right() > a.right()) at.setX(std::max(a.left(), a.right() - fr.width() + 1));
    if (fr.bottom() > a.bottom()) at.setY(std::max(a.top(), a.bottom() - fr.height() + 1));
    if (at.x() < a.left()) at.setX(a.left());
    if (at.y() < a.top()) at.setY(a.top());
    if (at != fr.topLeft()) move(at);
  }
  if (remember) act([percent] { setconfigvalue(kzoomrecord, std::to_string(percent)); });
}

void calcwin::applygeometry() {
  place(display_, QRect(cs.display_box_left, cs.display_box_top, std::max(1, cs.display_box_width), std::max(1, cs.display_box_height)));
  int etop = cs.display_box_top + (cs.display_box_border ? 2 : 0);
  place(exponent_box_, QRect(cs.exponent_box_left, etop, std::max(1, cs.exponent_box_width), std::max(1, cs.display_box_height)));
  auto px = [this](int n) { return QString::number(std::max(1, int(std::lround(n * zoom_ / 100.0)))); };
  QString dispbg = cs.display_box_transparent ? QStringLiteral("transparent") : css_color(cs.display_back_color);
  display_->setStyleSheet(QStringLiteral("QLabel { background:%1; color:%2; border:%3; padding-left:%4px; padding-right:%5px; }")
                              .arg(dispbg, css_color(cs.display_text_color),
                                   cs.display_box_border ? QStringLiteral("1px solid black") : QStringLiteral("none"),
                                   px(4), px(2)));
  exponent_box_->setStyleSheet(QStringLiteral("QLabel { background:%1; color:%2; border:none; padding-right:%3px; }")
                           .arg(cs.exponent_box_opaque ? QStringLiteral("white") : QStringLiteral("transparent"),
                                css_color(cs.exponent_color), px(3)));

  // The annunciators in the order of the calculator's display, spread over
  // the width of the display and exponent boxes.
  QString ann = QStringLiteral("QLabel { color:%1; background:transparent; }").arg(css_color(cs.annunciator_color));
  for (auto* l : annunciators_) l->setStyleSheet(ann);
  // Laid out at 100 % and scaled, so the row keeps its shape at every zoom.
  QFontMetrics fm(annunciator_font_);
  auto w = [&](const char* t) { return fm.horizontalAdvance(QString::fromLatin1(t)) + 2; };
  const int flaggap = 3;
  int flagswidth = 5 * w("0") + 4 * flaggap;
  // Groups: USER, angle, SHIFT, flags 0 to 4, PRGM, ALPHA.
  int widths[6] = {w("USER"), w("GRAD"), w("SHIFT"), flagswidth, w("PRGM"), w("ALPHA")};
  int left = cs.display_box_left, right = std::max(cs.exponent_box_left + cs.exponent_box_width, cs.display_box_left + cs.display_box_width);
  int total = 0;
  for (int x : widths) total += x;
  int gap = std::max(4, (right - left - total) / 5);
  int x = left, h = fm.height() + 2, top = cs.annunciators_top;
  auto place = [&](QLabel* l, int width) { this->place(l, QRect(x, top, width, h)); };
  place(annunciators_[1], widths[0]);
  x += widths[0] + gap;
  place(annunciators_[4], widths[1]);
  x += widths[1] + gap;
  place(annunciators_[0], widths[2]);
  x += widths[2] + gap;
  for (int i = 0; i < 5; ++i) {
    place(annunciators_[5 + i], w("0"));
    x += w("0") + (i < 4 ? flaggap : gap);
  }
  place(annunciators_[2], widths[4]);
  x += widths[4] + gap;
  place(annunciators_[3], widths[5]);
  fitdisplay();
}

// The display's own size is the configured font's, made smaller only where
// the box cannot hold the HP-41's twelve cells of it, so that every text of
// twelve cells or fewer is drawn at that one size. A wider text (a long
// program line, or wide letters of a proportional font) is drawn smaller
// rather than cut off.
void calcwin::fitdisplay() {
  for (auto [box, base, cells] : {std::tuple{display_, &display_font_, kdisplaycells},
                                  std::tuple{exponent_box_, &exponent_font_, 0}}) {
    QFont f = zoomed(*base);
    const int room = box->contentsRect().width() - 2;
    auto shrinkfor = [&f, room](const QString& t) {
      qreal size = f.pointSizeF();
      while (size > 6 && QFontMetrics(f).horizontalAdvance(t) > room) {
        size -= 1;
        f.setPointSizeF(size);
      }
    };
    if (room > 0) {
      // Twelve digit cells: a segment font's cells are all that wide; a
      // proportional font keeps its size for numbers and plain text.
      if (cells > 0) shrinkfor(QString(cells, QLatin1Char('8')));
      if (!box->text().isEmpty()) shrinkfor(box->text());
    }
    if (box->font() != f) box->setFont(f);
  }
}

void calcwin::refresh() {
  const displayoutput out = currentdisplay();
  // Latin-1 inside the calculator; every blank, the keyed one (a no-break
  // space) included, takes a whole character cell as on the LCD.
  const std::string d = rtrim(out.line);
  shown_ = lcdtext(d, false);
  QString dt = lcdtext(d, issegmentfont(display_->font()));
  if (display_->text() != dt) {
    display_->setText(dt);
    fitdisplay();
  }
  QString et = lcdtext(trim(out.exponent), issegmentfont(exponent_box_->font()));
  if (exponent_box_->text() != et) {
    exponent_box_->setText(et);
    fitdisplay();
  }
  exponent_box_->setVisible(out.exponent_shown);

  const annunciators& a = out.ann;
  const bool on[10] = {a.shift, a.user, a.prgm, a.alpha, !a.angle.empty(),
                       a.flag[0], a.flag[1], a.flag[2], a.flag[3], a.flag[4]};
  for (int i = 0; i < 10; ++i) annunciators_[i]->setVisible(on[i]);
  annunciators_[4]->setText(QString::fromLatin1(a.angle.c_str()));
  for (auto* h : hints_) h->setVisible(cs.hint_labels_shown);
  turbo_indicator_->setVisible(cs.turbo_mode);
  refreshsidewindows();
  // The switches stand where the modes are.
  keys_[1]->setlit(cs.powered_on);
  keys_[2]->setlit(user_mode());
  keys_[3]->setlit(program_mode());
  keys_[4]->setlit(alpha_mode());
}

void calcwin::syncrefresh() {
  if (refresh_action_) refresh_action_->setChecked(current_host().timer_running(timerid::refresh));
}

// --- what the elements do ------------------------------------------------------

void calcwin::act(const std::function<void()>& fn) {
  platform_.operation([&] {
    db::beginop();
    fn();
    db::commitop();
  });
}

void calcwin::open(sidewindow w) {
  act([w] { callwindow(w); });
}

void calcwin::run(windowcommand c) {
  act([c] { runcommand(c); });
}

void calcwin::clickkey(int code) {
  if (platform_.busy()) return;
  platform_.operation([code] { presskey(code); });
}

void calcwin::pckey(int code, int modifiers) {
  if (platform_.busy()) return;
  const bool turbo = cs.turbo_mode;
  platform_.operation([code, modifiers] { presspckey(code, modifiers); });
  // Tab's turbo mode shows in the caption too, which is the window's (a Tab
  // refused by a busy store leaves the caption of the speed chosen).
  if (cs.turbo_mode != turbo)
    setWindowTitle(QString::fromLatin1(cs.turbo_mode ? "zelvan (Turbo mode)" : "zelvan"));
}

void calcwin::switchfront() {
  bool show = !front_[7]->isVisible();  // kc, the Configuration button
  frontstrip_->setVisible(show);
  for (auto* b : front_) b->setVisible(show);
}

void calcwin::setspeed(int choice) {
  if (choice < 0 || choice >= kspeedchoices) return;
  const speedchoice& s = speedchoices()[choice];
  cs.gto_pause = s.delaygto;
  cs.turbo_mode = s.turbo;
  setWindowTitle(QString::fromLatin1(s.caption));
  act([] { current_host().redraw(); });
}

void calcwin::keyturbo() {
  if (cs.open[sidewindow::turbo]) return;
  cs.open[sidewindow::turbo] = true;
  turbo_ = new turbowin([this](int i) { setspeed(i); }, this);
  turbo_->move(pos() + QPoint(width() + 8, 0));
  turbo_->show();
}

void calcwin::showmenu(const QPoint& global) {
  if (platform_.busy()) return;
  menu_->popup(global);
}

void calcwin::showabout() {
  if (about_) {
    about_->raise();
    return;
  }
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("about"));
  d->setWindowTitle(QStringLiteral("About Zelvan"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(d);
  auto* name = new QLabel(QStringLiteral("Zelvan"));
  QFont big = name->font();
  big.setPointSize(big.pointSize() + 8);
  big.setBold(true);
  name->setFont(big);
  name->setObjectName(QStringLiteral("product"));
  auto* ver = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(ZELVAN_VERSION)));
  ver->setObjectName(QStringLiteral("version"));
  auto* what = new QLabel(QStringLiteral("An emulator of the HP-41 programmable RPN calculator."));
  for (auto* l : {name, ver, what}) {
    l->setAlignment(Qt::AlignCenter);
    v->addWidget(l);
  }
  d->show();
  about_ = d;
}

void calcwin::showhelp() {
  const std::string path = working_path("docs/HELP.htm");
  if (!platform_.startbrowser(path)) openhelpwindow(QString::fromStdString(path));
}

void calcwin::openhelpwindow(const QString& path) {
  if (help_) {
    help_->raise();
    help_->activateWindow();
    return;
  }
  auto* h = new helpwin(path);
  h->setWindowIcon(windowIcon());
  // Beside the calculator where there is room, else as far right as the
  // screen allows.
  QPoint at = pos() + QPoint(width() + 8, 0);
  if (QScreen* s = screen()) {
    QRect a = s->availableGeometry();
    at.setX(std::max(a.left(), std::min(at.x(), a.right() - h->width())));
    at.setY(std::max(a.top(), std::min(at.y(), a.bottom() - h->height())));
  }
  h->move(at);
  h->show();
  help_ = h;
}

void calcwin::copyx() {
  std::string t;
  act([&] { t = zelvan::copyx(); });
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(QString::fromLatin1(t.data(), qsizetype(t.size())));
}

void calcwin::paste() {
  // In program mode the clipboard holds a listing: its steps go in after
  // the current one.
  if (program_mode() && !platform_.busy() && pasteprogram(this, platform_)) return;
  QClipboard* c = QGuiApplication::clipboard();
  pastetext(c ? c->text() : QString());
}

void calcwin::pastetext(const QString& text) {
  if (platform_.busy()) return;
  std::string t = tolatin1(text);
  act([&] {
    zelvan::pastetext(t);
    current_host().redraw();
  });
}

void calcwin::choosefont() {
  QFont cur = display_->font();
  auto f = dialogs::font(this, {cur.family().toLatin1().toStdString(), cur.pointSize(),
                                std::string(cur.bold() ? "B" : "") + (cur.italic() ? "I" : "")});
  if (!f) return;
  setdisplayfont(QString::fromLatin1(f->name.c_str()), f->size, f->style);
  act([] { current_host().redraw(); });
}

void calcwin::setdisplayfont(const QString& family, int points, const std::string& style) {
  QFont f(family, points > 0 ? points : display_font_.pointSize());
  f.setBold(style.find('B') != std::string::npos);
  f.setItalic(style.find('I') != std::string::npos);
  display_font_ = f;
  display_->setFont(zoomed(f));
  cs.display_font_name = family.toLatin1().toStdString();
  cs.display_font_size = f.pointSize();
  cs.display_font_style = style.empty() ? "N" : style;
  // The exponent box takes the same font at its own size.
  int esize = exponent_font_.pointSize();
  exponent_font_ = f;
  if (esize > 0) exponent_font_.setPointSize(esize);
  exponent_box_->setFont(zoomed(exponent_font_));
  fitdisplay();
}

void calcwin::setexponentfontsize(int points) {
  if (points <= 0 || points > 200) return;
  exponent_font_.setPointSize(points);
  exponent_box_->setFont(zoomed(exponent_font_));
  fitdisplay();
}

bool calcwin::setbodypicture(const std::string& file) {
  // No name: the calculator's own body again.
  std::string name = file.empty() ? std::string("back41.bmp") : file;
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
  calcpicture p = loadpicture(QString::fromLatin1(name.c_str()));
  if (p.isnull()) return false;
  const QSize own = loadpicture(QStringLiteral("back41.bmp")).size();
  if (!own.isEmpty() && (p.size().width() < own.width() || p.size().height() < own.height())) {
    // A picture smaller than the body is a texture laid over it, so the
    // printing on the body stays.
    backdrop_ = p.forratio(1.0);
    body_ = loadpicture(QStringLiteral("back41.bmp"));
  } else {
    backdrop_ = QPixmap();
    body_ = p;
  }
  update();
  return true;
}

void calcwin::setbodycolor(const QColor& c) {
  bodycolor_ = c;
  update();
}

keypicture* calcwin::key(int code) const {
  auto it = keys_.find(code);
  return it == keys_.end() ? nullptr : it->second;
}

// --- events -------------------------------------------------------------------

void calcwin::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (body_.isnull()) {
    p.fillRect(rect(), bodycolor_);
    return;
  }
  const QRect area = zoomrect(QRect(QPoint(0, 0), body_.size()), zoom_);
  p.drawPixmap(area, body_.forratio(devicePixelRatioF() * zoom_ / 100.0));
  if (!backdrop_.isNull()) {
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.fillRect(area, QBrush(backdrop_));
  }
}

void calcwin::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    e->accept();
    showmenu(e->globalPosition().toPoint());
    return;
  }
  QWidget::mousePressEvent(e);
}

// The window's own chords come before the PC key table: Ctrl+C and Ctrl+V
// for the clipboard, Ctrl++, Ctrl+- and Ctrl+0 for the zoom. Every other
// combination goes to the table as before.
bool calcwin::chord(QKeyEvent* e) {
  const Qt::KeyboardModifiers m =
      e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool ctrl = m == Qt::ControlModifier;
  // "+" needs Shift on many layouts.
  const bool ctrlplus = ctrl || m == (Qt::ControlModifier | Qt::ShiftModifier);
  switch (e->key()) {
    case Qt::Key_C:
      if (!ctrl) return false;
      copyx();
      return true;
    case Qt::Key_V:
      if (!ctrl) return false;
      paste();
      return true;
    case Qt::Key_Plus:
      if (!ctrlplus) return false;
      setzoom(nextzoom(zoom_, +1));
      return true;
    case Qt::Key_Minus:
      if (!ctrl) return false;
      setzoom(nextzoom(zoom_, -1));
      return true;
    case Qt::Key_0:
      if (!ctrl) return false;
      setzoom(100);
      return true;
    default:
      return false;
  }
}

void calcwin::keyPressEvent(QKeyEvent* e) {
  if (!platform_.busy() && chord(e)) {
    e->accept();
    return;
  }
  std::optional<int> code = pc_key_code(*e);
  if (!code) {
    QWidget::keyPressEvent(e);
    return;
  }
  e->accept();
  pckey(*code, pcmodifiers(*e));
}

// Tab belongs to the calculator (turbo), not to moving the focus.
bool calcwin::focusNextPrevChild(bool) { return false; }

void calcwin::closeEvent(QCloseEvent* e) {
  if (platform_.busy()) {
    // A running program is stopped first; the window closes once it has.
    platform_.requestescape();
    closepending_ = true;
    e->ignore();
    return;
  }
  if (turbo_) turbo_->close();
  if (about_) about_->close();
  if (help_) help_->close();
  e->accept();
  emit closed();
}

void calcwin::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && cs.reopen_program_window) {
    cs.reopen_program_window = false;
    open(sidewindow::program);
  }
  QWidget::changeEvent(e);
}

}  // namespace zelvan
