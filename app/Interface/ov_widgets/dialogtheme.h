#pragma once

// The program's dark look and closing for its plain dialogs (those built
// from standard widgets, without a frame of their own): one style sheet for
// the dialog and its widgets, the keyboard each time it is shown, and a
// "Close" button. Escape closes such a dialog through QDialog::reject, as
// the button does, and so does the window's own close button where a window
// manager draws one. Beside it, the one look of the program's pop-up menus.

class QBoxLayout;
class QDialog;
class QPushButton;
class QString;

namespace OV2 {

// The style sheet of a themed dialog.
const QString& dialogThemeStyleSheet();

// The style sheet of the program's pop-up menus (the canvas's, the sources',
// the presets'): dark, with the hovered entry in the accent colour.
const QString& menuStyleSheet();

// Gives the dialog the dark look, and the keyboard whenever it is shown:
// where no window manager focuses a new window, its Escape would otherwise
// go to the window under it.
void preparePlainDialog(QDialog* dialog);

// Adds a row to the layout with a "Close" button on its right, which
// rejects the dialog; the button has the object name "closeButton".
QPushButton* addDialogCloseButton(QDialog* dialog, QBoxLayout* layout);

} // namespace OV2
