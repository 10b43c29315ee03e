#pragma once

// The frame shared by the program's frameless dialogs: no system frame, a
// drop shadow, a transparent window around a rounded content panel whose
// first item is an OV_DialogTitleBar, and push buttons in the dialog button
// style.

#include <QString>

class OV_DialogTitleBar;
class QDialog;
class QVBoxLayout;
class QWidget;

namespace OV2 {

// Registers the dialogs' images (":/icones/..."): the library is static, so
// its resources load only when asked for. Any thread, any number of times.
void loadDialogImages();

// The frameless flag, set first in a frameless dialog's constructor, before
// its style sheet and children: setting a window's flags later re-parents
// it, which styles every child again (the frame functions below then find
// the flag already set).
void setFramelessFromTheStart(QDialog* dialog);

// The corners' radius of the dialogs' content panels.
constexpr int PanelRadius = 6;

// Frameless flag and the drop shadow (blur 20, black at alpha 220). With
// translucent set, only the dialog's children and their shadow are painted,
// and the shadow is drawn under them from an image made once per size and
// layout, the same pixels the effect makes (which renders and blurs the
// whole dialog again at every change of any of its widgets); an opaque
// dialog keeps the effect. A translucent dialog made while no compositing
// manager runs (windowsCompose() false) is an opaque window cut to its
// panels' outlines, without shadow: the X server would show the shadow's
// transparent margin black.
void makeFramelessDialog(QDialog* dialog, bool translucent);

// A window whose parts outside its panels (its direct child widgets, with
// rounded corners) show what lies under it: translucent where windows
// compose, else opaque and cut to the panels' outlines. Returns whether it
// is translucent. Called before the native window exists; a window without
// GL children (holdsGL false) is made a raster surface.
bool makeSeeThroughWindow(QDialog* dialog, bool holdsGL = false);

// The dialog takes the keyboard each time it is shown, and gives it back
// when it hides as every dialog does (handKeyboardBackAfterDialogs, made
// sure of here): without a window manager the keys of a new window would
// otherwise stay with the window under it.
void keepKeyboardWhileShown(QDialog* dialog);

// Names the dialog as the window the bar moves, shows the title and the
// default icon; the bar's close button closes the dialog unless
// connectClose is false (the caller connects it itself).
void setUpDialogTitleBar(QDialog* dialog, OV_DialogTitleBar* bar, const QString& title, bool connectClose = true);

// Push buttons in the dialog button style: the dark gradient, the amber one
// when hovered, reversed when pressed. extra goes inside the normal rule.
QString dialogButtonStyle(const QString& selector = QStringLiteral("QPushButton"),
                          const QString& extra = QString());

// The content panel: 1 px #111111 border, radius 6 px, #2c2c2c background.
QString contentPanelStyle(const QString& selector);

// The content panel of a frameless dialog: a QFrame "frame_content", or a
// QWidget "widget_content" that paints its styled background.
enum class PanelWidget { Frame, Widget };

// The first rules of a frameless dialog's style sheet, its own follow: the
// dialog (by its object name) paints nothing of itself, then the content
// panel's rule, then the push buttons in the dialog button style with
// buttonExtra.
QString framelessDialogStyle(const QString& dialogName, const QString& panelRule, const QString& buttonExtra);

// The same with contentPanelStyle for the panel of that kind.
QString framelessDialogStyle(const QString& dialogName, PanelWidget panel, const QString& buttonExtra);

// A frameless dialog's layout: its own layout holds the content panel
// alone; the panel's layout, spacing and margins 0, holds the dialog's
// content, the title bar first where there is one.
struct DialogPanel
{
    QVBoxLayout* outer = nullptr;
    QWidget* panel = nullptr;
    QVBoxLayout* layout = nullptr;
    // "widget_titleBar"; null in a panel made without.
    OV_DialogTitleBar* titleBar = nullptr;
};

// The panel without a title bar (the dialog draws its own heading).
DialogPanel addDialogPanel(QDialog* dialog, PanelWidget kind = PanelWidget::Frame);

// The panel with the title bar as its first item.
DialogPanel addTitledDialogPanel(QDialog* dialog, PanelWidget kind = PanelWidget::Frame);

// The end of a frameless dialog's constructor, once its children are made:
// its frame and shadow (makeFramelessDialog) and the keyboard while it is
// shown (keepKeyboardWhileShown).
void finishFramelessDialog(QDialog* dialog, bool translucent);

// The same, then the title bar set up with its title (setUpDialogTitleBar).
void finishFramelessDialog(QDialog* dialog, bool translucent, OV_DialogTitleBar* bar, const QString& title,
                           bool connectClose = true);

} // namespace OV2
