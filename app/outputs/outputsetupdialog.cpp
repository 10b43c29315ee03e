/*
 * Shows the set-up's document in a window that does not block the rest of the program, and settles
 * what each way of closing does to pending edits. With unsaved changes a close only emits
 * rejectOrPromptUserIfDirty and leaves the window open; the document answers through the set-up's
 * signals, which arrive in acceptDialog or rejectDialog. m_rejecting carries that state between
 * the steps, so that the answer is not met with another question. From show to hide a filter on
 * the whole application claims the undo and redo keys for this window.
 */
#include "app/outputs/outputsetupdialog.h"

#include "app/Actions/undoredostack.h"
#include "app/windowservices.h"
#include "app/outputs/outputsetupbackend.h"
#include "src/interface/projectionmanager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QTimer>

// Q_INIT_RESOURCE declares a function of the global namespace, so this wrapper has to stay outside
// OV2.
static void initOutputResources()
{
    Q_INIT_RESOURCE(outputs);
}

namespace OV2 {

namespace {

// Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z, the main window's keys.
bool isUndoOrRedo(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return true;
    // Other modifiers, such as the keypad's, are masked out. Alt stays in the mask, so Ctrl+Alt+Y
    // does not count as redo. Both redo keys are tested by hand because a platform's own Redo
    // sequence may cover only one of them.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    return (event->key() == Qt::Key_Y && mods == Qt::ControlModifier)
           || (event->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier));
}

ProjectionManager* setupDialogProjections()
{
    const OV2::WindowServices* window = OV2::WindowServices::existing();
    return window ? window->projectionManager() : nullptr;
}

QmlWidgetWithBackend<OutputSetupBackend>* makeSetupView(OutputSetupBackend* setup)
{
    initOutputResources();
    // Keeps the QML engine's garbage collector from ever deleting the set-up; fixed before the
    // document gets the object.
    if (setup)
        QQmlEngine::setObjectOwnership(setup, QQmlEngine::CppOwnership);
    return new QmlWidgetWithBackend<OutputSetupBackend>(
        QUrl(QString::fromLatin1(OutputSetupDialog::source)), setup, QStringLiteral("setupBackendInstance"), nullptr,
        [](QmlWidget* view) {
            // The engine takes ownership of the provider, so nothing here deletes it.
            view->engine()->addImageProvider(QStringLiteral("testcard"), new TestCardImageProvider(setupDialogProjections()));
            view->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        });
}

} // namespace

TestCardImageProvider::TestCardImageProvider(ProjectionManager* projections)
    : QQuickImageProvider(QQuickImageProvider::Pixmap), m_projections(projections)
{
}

QPixmap TestCardImageProvider::requestPixmap(const QString&, QSize* size, const QSize&)
{
    const QPixmap* card = m_projections ? m_projections->testCardPixmap() : nullptr;
    // Copying a QPixmap shares its data, so this is cheap. Without a manager or a card the result
    // is a null pixmap and the reported size is 0x0.
    QPixmap copy = card ? *card : QPixmap();
    if (size)
        *size = copy.size();
    return copy;
}

OutputSetupDialog::OutputSetupDialog(OutputSetupBackend* setup, QWidget* parent)
    : QmlDialogWithBackend<OutputSetupBackend>(makeSetupView(setup), parent)
{
    setObjectName(QStringLiteral("outputSetupDialog"));
    setWindowTitle(QStringLiteral("Output Setup"));
    setModal(false);
    setCenteredOnShow(true);
    if (setup) {
        connect(setup, &OutputSetupBackend::acceptDialog, this, &OutputSetupDialog::acceptDialog);
        connect(setup, &OutputSetupBackend::rejectDialog, this, &OutputSetupDialog::rejectDialog);
    }
    // A projection window exposed while the set-up is open would cover it:
    // the set-up comes back on top a moment later.
    if (OV2::WindowServices* window = OV2::WindowServices::existing()) {
        // The callback may run after the dialog is gone, so it holds a guarded pointer instead of
        // this.
        QPointer<OutputSetupDialog> self(this);
        window->runWhenInitialized([self] {
            ProjectionManager* projections = setupDialogProjections();
            if (!self || !projections)
                return;
            // With the dialog as context, the connection and the timer below end with it.
            connect(projections, &ProjectionManager::projectionWindowExposed, self, [self] {
                if (self && self->isVisible())
                    QTimer::singleShot(50, self, [self] {
                        if (self)
                            self->raise();
                    });
            });
        });
    }
}

OutputSetupDialog::~OutputSetupDialog() = default;

void OutputSetupDialog::acceptDialog()
{
    accept();
}

void OutputSetupDialog::accept()
{
    // Only a set-up with changes marks the project, so OK without an edit leaves it as it was.
    if (backend() && backend()->isDirty())
        backend()->markProjectModified();
    QDialog::accept();
}

void OutputSetupDialog::rejectDialog()
{
    // The document's answer: close whatever is dirty.
    m_rejecting = true;
    reject();
}

void OutputSetupDialog::reject()
{
    OutputSetupBackend* setup = backend();
    if (!m_rejecting && setup && setup->isDirty()) {
        // Set before the signal: a directly connected handler may answer at once and come back
        // into reject() through rejectDialog(), which must then go through to the close.
        m_rejecting = true;
        emit setup->rejectOrPromptUserIfDirty();
        return;
    }
    m_rejecting = false;
    QDialog::reject();
    // Reached with changes only once the document has answered; the edits are dropped after the
    // window has closed.
    if (setup && setup->isDirty())
        setup->restoreFromMainBackupState();
}

void OutputSetupDialog::closeDialog()
{
    m_rejecting = true;
    if (OutputSetupBackend* setup = backend())
        emit setup->rejectOrPromptUserIfDirty();
    else
        QDialog::reject();
}

bool OutputSetupDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The override goes to the document's focused item, whichever it is:
    // accepted here, the key goes to no program-wide shortcut and comes to
    // the view, then to keyPressEvent, as a key press.
    if (event->type() == QEvent::ShortcutOverride && isActiveWindow() && isUndoOrRedo(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QmlDialog::eventFilter(watched, event);
}

void OutputSetupDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject();
        event->accept();
        return;
    }
    // The set-up's changes are steps of the program's history: its keys
    // undo and redo them here as in the main window.
    if (isUndoOrRedo(event)) {
        if (UndoRedoStack::exists()) {
            // isUndoOrRedo has let only these keys in, so what is not undo is redo. The key is
            // accepted even when there is no history.
            if (event->matches(QKeySequence::Undo))
                UndoRedoStack::instance()->undoLastDoneAction();
            else
                UndoRedoStack::instance()->redoLastUndoneAction();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OutputSetupDialog::showEvent(QShowEvent* event)
{
    qApp->installEventFilter(this);
    m_rejecting = false;
    emit aboutToShow();
    QmlDialog::showEvent(event);
}

void OutputSetupDialog::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QmlDialog::hideEvent(event);
    emit hidden();
}

void OutputSetupDialog::closeEvent(QCloseEvent* event)
{
    // A close from outside (the window manager) asks like Cancel.
    OutputSetupBackend* setup = backend();
    if (!m_rejecting && setup && setup->isDirty()) {
        event->ignore();
        m_rejecting = true;
        emit setup->rejectOrPromptUserIfDirty();
        return;
    }
    // For a visible dialog the base handler calls reject(), so a set-up without changes closes by
    // the same path as Escape.
    QDialog::closeEvent(event);
}

} // namespace OV2
