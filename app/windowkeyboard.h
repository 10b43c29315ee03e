#pragma once

// Gives the keyboard to a shown top-level window of the program.
//
// On X with no window manager the server moves the keyboard only when a
// program asks, and it refuses a request stamped earlier than its last
// change of the keyboard's owner. Qt stamps its requests with the time of
// the last event it read (at a press, the event before the press), while a
// window that hides with the keyboard hands it to the screen's root at the
// server's time of the hide: a request made as a dialog closes, or at the
// press that follows, may be refused, and the program's keys then reach no
// window of its own (its shortcuts stay silent) until a later press. This
// asks the server on a connection of its own with the server's current
// time, which is never refused for a window that shows; Qt learns the new
// owner from the server's focus events as from any other.

class QWidget;
class QWindow;

namespace OV2 {

// The window of widget, once shown; elsewhere than on X (or where the
// server cannot be reached) Qt's own activation. GUI thread.
void giveKeyboard(QWidget* widget);
// The same for a shown window (a widget's, or an output's).
void giveKeyboard(QWindow* window);

// Every dialog of the program, once called, hands the keyboard back through
// giveKeyboard when it hides, as no window manager does: to a modal dialog
// still shown, else to the window that had the keyboard when it showed,
// else to its parent's window, else to the program's main window. Only
// while the keyboard was the dialog's or no window of the program's (a
// dialog hidden while another window has the keys leaves them there).
// A top-level window of no widget's (an output) that hides with the
// keyboard hands it back the same way, once the event loop has turned,
// unless a window of the program that takes the keyboard showed meanwhile
// or has it. Called once the main window is made; later calls do nothing.
// GUI thread.
void handKeyboardBackAfterDialogs();

} // namespace OV2
