// The window's ways in and out for programs of the HP-41 world: the menu
// entries "Import program…" and "Export program…", files dropped on the
// calculator, and pasting a listing in program mode.
#pragma once

#include <string>

class QMenu;
class QWidget;

namespace zelvan {

class qtplatform;

// Adds the two entries to the calculator's popup menu.
void addinterchangemenu(QMenu* menu, QWidget* window, qtplatform& platform);
// Lets the calculator window take .raw and .txt files dropped on it.
void acceptprogramdrops(QWidget* window, qtplatform& platform);

// What the entries and a drop do, for the window and its tests. Each runs
// as one user action and shows the outcome in a message.
void importprogramdialog(QWidget* parent, qtplatform& platform);
void exportprogramdialog(QWidget* parent, qtplatform& platform);
void importprogramfile(QWidget* parent, qtplatform& platform, const std::string& path);
// Ctrl+V in program mode: the listing on the clipboard goes in after the
// current step. False when there is no text to paste.
bool pasteprogram(QWidget* parent, qtplatform& platform);

}  // namespace zelvan
