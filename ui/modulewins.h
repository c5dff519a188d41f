// The windows over the module stores: the execution trace, the current
// extended-memory file, the user key map and the list of commands.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/windowkit.h"

#include "ui/storegrid.h"

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace zelvan {

class calcwin;

class tracewin : public flaggedwin {
  Q_OBJECT
 public:
  explicit tracewin(calcwin& calc);
  storegrid* grid() const { return grid_; }
  QCheckBox* activebox() const { return active_; }
  QLineEdit* gobox() const { return gobox_; }
  void refresh();
  void clear();  // "New"
  void load();
  void save();
  void go();

 private:
  calcwin& calc_;
  storegrid* grid_;
  QCheckBox* active_;
  QLineEdit* gobox_;
};

// "Extended memory, file: NAME": every record of the current file.
class xmemwin : public flaggedwin {
  Q_OBJECT
 public:
  explicit xmemwin(calcwin& calc);
  storegrid* grid() const { return grid_; }
  void refresh();

 private:
  calcwin& calc_;
  storegrid* grid_ = nullptr;
};

class usermapwin : public flaggedwin {
  Q_OBJECT
 public:
  explicit usermapwin(calcwin& calc);
  storegrid* grid() const { return grid_; }
  QLineEdit* gobox() const { return gobox_; }
  void refresh();
  void save();
  void load();
  void go();
  void clearall();
  void clearcurrent();

 private:
  calcwin& calc_;
  storegrid* grid_;
  QLineEdit* gobox_;
};

class commandswin : public flaggedwin {
  Q_OBJECT
 public:
  explicit commandswin(calcwin& calc);
  QListWidget* list() const { return list_; }
  // "Execute" on the selected entry.
  void execute();

 private:
  calcwin& calc_;
  QListWidget* list_;
};

// Runs a routine or a window opener by its name (a command of the
// "Commands" and "Command" windows); false when nothing has that name.
bool runbyname(const std::string& name);

void installmodulewindows(calcwin& calc);
void removemodulewindows();
tracewin* tracewindow();
xmemwin* xmemwindow();
usermapwin* usermapwindow();
commandswin* commandswindow();

}  // namespace zelvan
