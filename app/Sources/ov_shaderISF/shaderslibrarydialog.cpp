/*
 * Keeps one modal dialog per kind in a static map, runs it and returns the files picked in its
 * view. The view's choice comes back through the backend's static handler, which finds the dialog
 * by its kind and calls choose; that stores the paths and accepts, which ends the exec inside run.
 * Closing the dialog empties the list first, so run then returns nothing.
 */
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"

#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderdialogbackend.h"
#include "app/globalaccessors.h"

#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

// The shader views are built of the shared dark components.
static void initShaderLibraryResources()
{
    // Qt's macro declares a function and must be expanded outside a namespace, hence this global
    // helper that initShaderQmlResources calls.
    Q_INIT_RESOURCE(shaderlibrary);
    Q_INIT_RESOURCE(qmlcomponents);
}

namespace OV2 {

void initShaderQmlResources()
{
    initShaderLibraryResources();
}

namespace {

QMap<QString, QPointer<ShadersLibraryDialog>>& dialogs()
{
    // An entry turns null when its dialog is destroyed, for instance with its parent window, and
    // forKind then makes a new one.
    static QMap<QString, QPointer<ShadersLibraryDialog>> all;
    return all;
}

} // namespace

ShadersLibraryDialog::ShadersLibraryDialog(const QString& libraryType, QWidget* parent)
    : QmlDialog(parent)
    , m_libraryType(libraryType)
{
    // The resources must be registered before the qrc source below is loaded.
    initShaderQmlResources();
    setObjectName(QStringLiteral("shadersLibraryDialog"));
    setWindowTitle(QStringLiteral("Shaders"));
    setModal(true);
    host(new QmlWidget(QUrl(QString::fromLatin1(source)), this, [](QmlWidget*) {}));
    // The kind is set once, when the dialog is made.
    if (QQuickItem* root = qmlWidget()->root())
        if (QObject* backend = root->findChild<QObject*>(QStringLiteral("shaderDialogBackend")))
            backend->setProperty("libraryType", libraryType);
}

ShadersLibraryDialog* ShadersLibraryDialog::forKind(const QString& libraryType)
{
    QPointer<ShadersLibraryDialog>& d = dialogs()[libraryType];
    if (!d) {
        // The handler captures nothing and looks the dialog up by kind, so it serves whichever
        // kind reports; a choice for a kind without a dialog is dropped.
        ShaderDialogBackend::setChosenHandler([](const QString& type, const QStringList& paths) {
            if (ShadersLibraryDialog* dialog = dialogs().value(type))
                dialog->choose(paths);
        });
        d = new ShadersLibraryDialog(libraryType, mainWindowWidget());
    }
    return d;
}

void ShadersLibraryDialog::choose(const QStringList& paths)
{
    m_chosen = paths;
    accept();
}

void ShadersLibraryDialog::closeDialog()
{
    m_chosen.clear();
    QmlDialog::closeDialog();
}

QStringList ShadersLibraryDialog::run(const QString& libraryType)
{
    ShadersLibraryDialog* dialog = forKind(libraryType);
    // The dialog is kept between runs, so the previous choice has to go first.
    dialog->m_chosen.clear();
    // exec runs its own event loop, in which the dialog can be destroyed; the guard then yields an
    // empty list instead of a read from a dead object.
    const QPointer<ShadersLibraryDialog> guard(dialog);
    dialog->exec();
    return guard ? guard->m_chosen : QStringList();
}

QStringList ShadersLibraryDialog::selectPostShaders(bool preferGroupsVariant)
{
    QStringList paths = run(QStringLiteral("postprocessing"));
    if (preferGroupsVariant)
        for (QString& p : paths)
            p = PostshaderListBackend::groupsVariantOf(p);
    return paths;
}

bool ShadersLibraryDialog::selectTransitionFile(QString& path)
{
    const QStringList paths = run(QStringLiteral("transition"));
    // On false the caller's path is left untouched.
    if (paths.isEmpty() || paths.front().isEmpty())
        return false;
    path = paths.front();
    return true;
}

QStringList ShadersLibraryDialog::selectGenerative()
{
    return run(QStringLiteral("generative"));
}

} // namespace OV2
