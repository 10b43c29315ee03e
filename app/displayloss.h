#pragma once

// The end of a run whose X server went away (the server was stopped, the
// session ended under the program).
//
// Qt's xcb platform ends the process with exit(1) once it finds its
// connection broken, right after its warning "The X11 connection broke
// ...". That happens on the GUI thread between two events, or on whatever
// thread met the broken connection inside an Xlib call: the graphics thread
// making its context current, which then holds the GL driver's lock. exit
// runs the static destructors, and those reach GL again: on the GUI thread
// they abort ("Cannot make QOpenGLContext current in a different thread");
// on the graphics thread they wait for ever for the lock that thread holds,
// and the GUI thread waits behind it when it was closing an output, so a
// quit signal then finds nobody to answer it. Either way the work since the
// last recovery copy is lost and the run counts as a crash.
//
// Instead, the first thread told of the broken connection has the GUI
// thread keep the work (the recovery copy, the clean end of the session)
// and end the process without running the destructors; any other thread
// told of it waits for that end. Whatever still waits for a thread that
// cannot finish, the process ends a bounded time after the loss, with a
// line in the log.

#include <QString>

#include <functional>

namespace OV2 {

// What the GUI thread does before the process ends: keeps the unsaved work
// and records the end of the session; true when unsaved changes were
// written. It must not need the X server. Its own messages may reach only
// the standard error stream (it can run inside Qt's message handler).
using KeepWorkAction = std::function<bool()>;

// The longest time from the loss of the display to the end of the process.
constexpr int displayLossBoundMs = 10000;
// The exit code of a run ended by the loss of its display (Qt's own).
constexpr int displayLossExitCode = 1;

// Watches Qt's messages for the broken connection from now on, on the xcb
// platform; keep runs on the GUI thread when it breaks. A write to the gone
// server's socket no longer ends the process by SIGPIPE.
void watchForDisplayLoss(KeepWorkAction keep);

// Whether the X server of the program's display no longer takes a
// connection (false on other platforms).
bool isDisplayGone();

// On the GUI thread, once the display is gone: keeps the work, logs why
// the run ends and ends the process with displayLossExitCode.
[[noreturn]] void endAfterDisplayLoss(const QString& why);

} // namespace OV2
