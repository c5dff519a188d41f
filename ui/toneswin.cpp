/*
 * Shows the tones store in an editable grid and adds or removes tones at its end. Cell edits are
 * committed by the model itself, while row changes and the insert and delete buttons run through
 * storeop, which wraps them in a platform operation and a store operation. After inserting or
 * deleting, the model is refreshed so that its rows match the store. One guarded pointer holds the
 * window, and the open flag in the calculator state is set on opening and cleared on closing and
 * destruction.
 */
#include "ui/toneswin.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "state/calcstate.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "ui/dialogs.h"
#include "ui/openers.h"
#include "ui/windowkit.h"
#include "ui/qtplatform.h"
#include "ui/storemodel.h"

namespace zelvan {

namespace {

QPointer<toneswin> g_win;
const char* const kfields[] = {"number", "file", "delay"};

// One operation on the stores; a commit that fails is said.
void storeop(qtplatform& platform, QWidget* w, const std::function<void()>& fn) {
  bool ok = true;
  platform.operation([&] {
    db::beginop();
    fn();
    ok = db::commitop();
  });
  // The message is shown after the platform operation has returned, so its dialog does not run
  // inside it.
  if (!ok) dialogs::message(w, QStringLiteral("The tones could not be saved: %1").arg(QString::fromStdString(db::lasterror())));
}

}  // namespace

// --- the window ------------------------------------------------------------------

toneswin::toneswin(qtplatform& platform, QWidget* parent) : QWidget(parent, Qt::Window), platform_(platform) {
  setObjectName(QStringLiteral("toneswin"));
  setWindowTitle(kitcaption(sidewindow::tones));
  setAttribute(Qt::WA_DeleteOnClose);
  // The tones background picture, when one is configured and can be read.
  if (!cs.tones_window_picture.empty()) {
    QString name = QString::fromStdString(latin1_to_utf8(cs.tones_window_picture));
    // The name is tried as it stands, then under the working path, then under bmps; the first
    // picture that loads is used. If none does, the window keeps its ordinary background.
    for (QString p : {name, QString::fromStdString(working_path("")) + name, QString::fromStdString(working_path("bmps/")) + name}) {
      QPixmap pic;
      if (QFileInfo(p).isFile() && pic.load(p)) {
        QPalette pal = palette();
        pal.setBrush(QPalette::Window, pic);
        setPalette(pal);
        setAutoFillBackground(true);
        break;
      }
    }
  }
  model_ = new storemodel(db::tones, {{"number", QStringLiteral("Number"), true},
                                      {"file", QStringLiteral("File"), true},
                                      {"delay", QStringLiteral("Delay"), true}},
                          this);
  // A tone number and a count of the pause loop are whole numbers.
  model_->filter = [](int, const std::string& field, const std::string& typed) -> std::optional<std::string> {
    if (field == "file") return typed;
    bool ok = false;
    double d = QString::fromLatin1(trim(typed).c_str()).toDouble(&ok);
    // Refuses "-1", "7.5" and, through ok, an empty text. The upper limit stays below 2^53, about
    // 9.007e15, up to which a double holds every whole number exactly.
    if (!ok || d < 0 || d != std::floor(d) || d > 9e15) return std::nullopt;
    return trim(typed);
  };
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("tonesgrid"));
  grid_->setModel(model_);
  grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  grid_->setColumnWidth(0, 70);
  grid_->setColumnWidth(2, 100);
  grid_->setFixedHeight(240);
  grid_->setMinimumWidth(420);
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& cur) {
            // The grid's row is the store's current record, as the window
            // shows it to the rest of the calculator.
            int rec = model_->recordat(cur.row());
            // Without a current row, as after a model reset, recordat gives 0 and the store's
            // position is left alone.
            if (rec) storeop(platform_, this, [rec] { db::tones.go(rec); });
          });

  goto_ = new QLineEdit(QString::number(cs.goto_tone_row), this);
  goto_->setObjectName(QStringLiteral("mgototone"));
  goto_->setValidator(new QIntValidator(0, 999999, goto_));
  goto_->setMaximumWidth(80);
  auto button = [this](const char* text, const char* name, void (toneswin::*fn)()) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, fn);
    return b;
  };
  auto* go = button("Go", "go", &toneswin::gototone);
  connect(goto_, &QLineEdit::returnPressed, this, &toneswin::gototone);
  auto* down = button("v", "taller", &toneswin::taller);
  auto* up = button("^", "shorter", &toneswin::shorter);
  auto* ins = button("Insert last", "insertlast", &toneswin::insertlast);
  auto* del = button("Delete last", "deletelast", &toneswin::deletelast);
  for (auto* b : {down, up}) b->setMaximumWidth(32);

  auto* v = new QVBoxLayout(this);
  v->addWidget(grid_);
  auto* row = new QHBoxLayout;
  row->addWidget(goto_);
  row->addWidget(go);
  row->addSpacing(12);
  row->addWidget(down);
  row->addWidget(up);
  row->addStretch(1);
  row->addWidget(ins);
  row->addWidget(del);
  v->addLayout(row);
  v->addStretch(1);
}

// Covers a window that is deleted without a close event.
toneswin::~toneswin() { cs.open[sidewindow::tones] = false; }

void toneswin::op(const std::function<void()>& fn) { storeop(platform_, this, fn); }

void toneswin::gototone() {
  bool ok = false;
  int n = goto_->text().toInt(&ok);
  // The validator holds back the Return key on an unacceptable text but not the "Go" button, so an
  // empty box has to be caught here.
  if (!ok || n < 0) return;
  cs.goto_tone_row = n;
  // The row list must be current before rowof searches it, since records may have been added or
  // removed since the last refresh.
  model_->refresh();
  // Tone n is record n+1; without it, the last tone.
  int row = model_->rowof(n + 1);
  if (row < 0) row = model_->rowCount() - 1;
  // The last row of an empty grid is -1, so there is nothing to select.
  if (row < 0) return;
  grid_->setCurrentIndex(model_->index(row, 0));
  grid_->setFocus();
}

void toneswin::taller() { grid_->setFixedHeight(grid_->height() + 10); }

void toneswin::shorter() {
  // The height is tested before the step: 30 still shrinks to 20, and 20 stays.
  if (grid_->height() >= 30) grid_->setFixedHeight(grid_->height() - 10);
}

void toneswin::insertlast() {
  op([] {
    store& t = db::tones;
    // Starting from -1 gives the first tone of an empty store the number 0; after a last tone
    // numbered 9 the new one gets 10.
    double last = -1;
    t.go_last();
    if (!t.at_end() && !t.at_begin()) last = t.number("number");
    t.appendblank();
    t.set_number("number", last + 1);
    t.set("file", "");
    t.set_number("delay", 0);
  });
  model_->refresh();
  // The new row can be indexed only after the refresh. Column 1 is the file, the field left empty
  // for the user to fill in.
  grid_->setCurrentIndex(model_->index(model_->rowCount() - 1, 1));
}

void toneswin::deletelast() {
  op([] {
    store& t = db::tones;
    t.go_last();
    // With no record to stand on, nothing is removed. The go_last that follows moves the store off
    // the removed record.
    if (!t.at_end() && !t.at_begin()) t.remove();
    t.go_last();
  });
  model_->refresh();
}

void toneswin::closeEvent(QCloseEvent* e) {
  cs.open[sidewindow::tones] = false;
  e->accept();
}

toneswin* toneswindow() { return g_win; }

void installtoneswin(qtplatform& platform) {
  registerwindow(
      sidewindow::tones,
      [&platform](windowaction what) {
        if (what == windowaction::open) {
          // The flag alone is not enough: when it is set but no window exists, a new one is built.
          if (cs.open[sidewindow::tones] && g_win) {
            g_win->raise();
            return;
          }
          cs.open[sidewindow::tones] = true;
          g_win = new toneswin(platform);
          g_win->show();
        } else if (what == windowaction::refresh) {
          if (g_win) g_win->model()->refresh();
        } else if (what == windowaction::close) {
          if (g_win) g_win->close();
        }
      },
      [] { return g_win.data(); });
}

void removetoneswin() {
  unregisterwindow(sidewindow::tones);
  if (g_win) {
    g_win->close();
    // With WA_DeleteOnClose, close only schedules the deletion; deleting here destroys the window
    // at once. If the pointer has already cleared itself, this does nothing.
    delete g_win;
  }
}

}  // namespace zelvan
