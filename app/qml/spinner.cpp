#include "app/qml/spinner.h"

#include "app/windowkeyboard.h"
#include "app/globalaccessors.h"
#include "app/qml/qmldialog.h"
#include "app/settings.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace OV2 {

namespace {

constexpr const char* spinnerSource = "qrc:/ui_qml/Components/Spinner.qml";
// About one repaint per frame.
constexpr int repaintIntervalMs = 16;

QPointer<QmlDialog>& dialogPointer()
{
    static QPointer<QmlDialog> dialog;
    return dialog;
}

QPointer<QTimer>& timerPointer()
{
    static QPointer<QTimer> timer;
    return timer;
}

// The window that had the keyboard when the spinner showed: the spinner
// takes it while it turns, and hiding a window that has the keyboard hands
// it to the screen's root (with no window manager to choose), so it goes
// back to that window.
QPointer<QWidget>& keyboardOwnerPointer()
{
    static QPointer<QWidget> owner;
    return owner;
}

} // namespace

void showSpinner()
{
    if (currentSettings().headless())
        return;
    if (!dialogPointer()) {
        auto* dialog = new QmlDialog(QUrl(QString::fromLatin1(spinnerSource)), OV2::mainWindowWidget());
        dialog->setClosable(false);
        dialog->setModal(true);
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        dialog->setCenteredOnShow(true);
        // The timer lives with the dialog: both go with the main window.
        auto* timer = new QTimer(dialog);
        timer->setInterval(repaintIntervalMs);
        QObject::connect(timer, &QTimer::timeout, dialog, [dialog] {
            dialog->update();
            if (QQuickWidget* view = dialog->view())
                view->update();
        });
        dialogPointer() = dialog;
        timerPointer() = timer;
        // Without a main window to take it away it goes as the application
        // ends, as the colour picker does.
        static const bool cleanedUp = (qAddPostRoutine([] { delete dialogPointer().data(); }), true);
        (void)cleanedUp;
    }
    QWidget* active = QApplication::activeWindow();
    if (active != dialogPointer())
        keyboardOwnerPointer() = active;
    dialogPointer()->show();
    timerPointer()->start();
}

void hideSpinner()
{
    if (currentSettings().headless() || !dialogPointer())
        return;
    timerPointer()->stop();
    // Not close(): a dialog that cannot be closed refuses that too. The
    // keyboard goes back unless another window took it meanwhile: Qt hears
    // of the spinner taking it only when it reads the server's event, which
    // a busy GUI thread may not have done yet when the spinner hides.
    QWidget* active = QApplication::activeWindow();
    QWidget* owner = keyboardOwnerPointer();
    const bool handBack = !active || active == dialogPointer() || active == owner;
    dialogPointer()->hide();
    keyboardOwnerPointer() = nullptr;
    if (handBack && owner && owner->isVisible())
        giveKeyboard(owner);
}

QmlDialog* spinnerDialog()
{
    return dialogPointer().data();
}

QTimer* spinnerTimer()
{
    return timerPointer().data();
}

} // namespace OV2
