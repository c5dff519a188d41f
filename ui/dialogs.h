// The standard dialogs of every window: file open and save, the colour and
// font choosers, and short messages. They all go through here so that tests
// can answer them (queue an answer before the action that asks) instead of
// facing a modal dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <string>

class QWidget;

namespace zelvan::dialogs {

// What a file dialog returns: the chosen path, or empty when cancelled.
// `filter` is Qt's form ("Program files (*.prg)"); `suggested` is the default
// file name or folder.
QString openfile(QWidget* parent, const QString& caption, const QString& suggested,
                 const QString& filter);
QString savefile(QWidget* parent, const QString& caption, const QString& suggested,
                 const QString& filter);

// red + 256 × green + 256² × blue, or a negative number when cancelled.
int color(QWidget* parent, int initial);

struct fontchoice {
  std::string name;
  int size = 0;
  std::string style;  // "N", "B", "I" or "BI"
};
// The chosen font, or nothing when cancelled.
std::optional<fontchoice> font(QWidget* parent, const fontchoice& initial);

// A short message box (modal unless tests have turned it off).
void message(QWidget* parent, const QString& text);

// A question with its own answer buttons, the last of which cancels. The
// index of the button chosen, or -1 for the last one, Escape or a close.
int ask(QWidget* parent, const QString& text, const QStringList& buttons);

// --- for tests -------------------------------------------------------------
// While `scripted` is set, no dialog appears: each call takes the next
// queued answer of its kind (a file path, a colour, a font; an empty queue
// answers "cancelled") and messages are collected in `shown`.
struct script {
  bool scripted = false;
  std::deque<QString> files;
  std::deque<int> colors;
  std::deque<std::optional<fontchoice>> fonts;
  std::deque<QString> shown;
  std::deque<QString> asked;  // captions of the dialogs asked for, oldest first
  std::deque<int> answers;    // for ask: a button index, -1 cancels
  bool real_questions = false;  // ask shows its real box even while scripted
};
script& testing();

}  // namespace zelvan::dialogs
