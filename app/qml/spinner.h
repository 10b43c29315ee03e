#pragma once

// The busy spinner: one program-wide modal dialog that shows the operator
// the program is working (a project loading, maps being imported) and is
// repainted by its own timer so that it turns while the work posts its
// steps. Never shown when the program runs headless. GUI thread only.

class QTimer;

namespace OV2 {

class QmlDialog;

void showSpinner();
// Does nothing when the spinner was never shown.
void hideSpinner();

// The spinner's dialog and timer, or nullptr before the first show.
QmlDialog* spinnerDialog();
QTimer* spinnerTimer();

} // namespace OV2
