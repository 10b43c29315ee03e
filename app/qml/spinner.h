#pragma once

// The busy spinner: one program-wide modal dialog that shows the operator
// the program is working (a project loading, maps being imported) and is
// repainted by its own timer so that it turns while the work posts its
// steps. Never shown when the program runs headless. GUI thread only.

class QTimer;

namespace OV2 {

class QmlDialog;

void showSpinner();
// Does nothing when the spinner is not shown. The dialog goes with its
// hiding: a hidden view would keep its window's GL contexts, frame buffers
// and composed picture for the rest of the session, and a show makes it
// anew.
void hideSpinner();

// The shown spinner's dialog and timer, or nullptr while it is not shown.
QmlDialog* spinnerDialog();
QTimer* spinnerTimer();
// How many times the spinner was shown.
int spinnerShows();

} // namespace OV2
