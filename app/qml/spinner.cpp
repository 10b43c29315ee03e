#include "app/qml/spinner.h"

#include "app/globalaccessors.h"
#include "app/qml/qmldialog.h"
#include "app/settings.h"

#include <QPointer>
#include <QTimer>
#include <QWindow>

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

// A hidden dialog until its deletion runs: the end of the program deletes
// it if no event loop did.
QPointer<QmlDialog>& leavingPointer()
{
    static QPointer<QmlDialog> dialog;
    return dialog;
}

int& showCount()
{
    static int shows = 0;
    return shows;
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
        static const bool cleanedUp = (qAddPostRoutine([] {
                                           delete dialogPointer().data();
                                           delete leavingPointer().data();
                                       }),
                                       true);
        (void)cleanedUp;
    }
    ++showCount();
    dialogPointer()->show();
    timerPointer()->start();
}

void hideSpinner()
{
    if (currentSettings().headless() || !dialogPointer())
        return;
    // Forgotten at once: a show before the deletion makes a new one.
    QmlDialog* dialog = dialogPointer().data();
    dialogPointer() = nullptr;
    timerPointer()->stop();
    timerPointer() = nullptr;
    // Not close(): a dialog that cannot be closed refuses that too. The
    // keyboard it took goes back as from any dialog that hides
    // (handKeyboardBackAfterDialogs).
    dialog->hide();
    // Shown modal, its window asks for the keyboard as the server reports it
    // mapped. Hidden before that report was read (a project that opens at
    // once), the request would reach a window no longer mapped and the
    // server refuses it (BadMatch for SetInputFocus): without its window
    // the report finds nothing to activate.
    const QWindow* window = dialog->windowHandle();
    if (!window || !window->isExposed()) {
        delete dialog;
        return;
    }
    leavingPointer() = dialog;
    dialog->deleteLater();
}

QmlDialog* spinnerDialog()
{
    return dialogPointer().data();
}

QTimer* spinnerTimer()
{
    return timerPointer().data();
}

int spinnerShows()
{
    return showCount();
}

} // namespace OV2
