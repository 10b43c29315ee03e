/*
 * Builds the dialogs for missing and collected files and hands them to the asset manager as two
 * functions. The missing-files dialog is a single shared instance, kept in a QPointer that turns
 * null when it is deleted, so the next request makes a new one. The saveload resource is
 * registered before a view is loaded from it.
 */
#include "app/SaveLoad/assetdialog.h"

#include "app/SaveLoad/collectandsavedialogbackend.h"
#include "app/windowservices.h"

#include <QMainWindow>
#include <QPointer>

static void initSaveLoadResources()
{
    Q_INIT_RESOURCE(saveload);
}

namespace OV2 {

namespace {
QPointer<AssetDialog>& dialogStore()
{
    static QPointer<AssetDialog> dialog;
    return dialog;
}

QUrl assetDialogSource()
{
    // Registered here because the base class constructor loads the document, before the body of
    // AssetDialog's constructor runs.
    loadSaveLoadResources();
    return QUrl(QStringLiteral("qrc:ui_qml/Assets/AssetDialog.qml"));
}
} // namespace

void loadSaveLoadResources()
{
    initSaveLoadResources();
}

AssetDialog::AssetDialog(QWidget* parent) : QmlDialogWithBackend<AssetTableModel>(assetDialogSource(), parent)
{
    setObjectName(QStringLiteral("assetDialog"));
    setWindowTitle(QStringLiteral("Media Loading Error"));
    setModal(true);
}

AssetDialog* assetDialog()
{
    QPointer<AssetDialog>& dialog = dialogStore();
    if (dialog)
        return dialog;
    OV2::WindowServices* window = OV2::WindowServices::existing();
    dialog = new AssetDialog(window ? window->widget() : nullptr);
    if (window) {
        // Deletes the dialog as the window announces its end, ahead of the parent's own deletion
        // of its children.
        QPointer<AssetDialog> made = dialog;
        QObject::connect(window, &OV2::WindowServices::aboutToBeDestroyed, made, [made] { delete made.data(); });
    }
    return dialog;
}

AssetDialog* existingAssetDialog()
{
    return dialogStore().data();
}

AssetManager::Dialogs assetManagerDialogs()
{
    AssetManager::Dialogs dialogs;
    dialogs.showMissingAssets = [](const AssetController::MissingTable& missing) {
        AssetDialog* dialog = assetDialog();
        if (AssetTableModel* model = dialog ? dialog->backend() : nullptr)
            model->setMissingAssets(missing);
        if (dialog && !missing.empty())
            dialog->show();
    };
    dialogs.makeCollectDialog = [](QWidget* parent) -> QDialog* {
        loadSaveLoadResources();
        auto* dialog = new QmlDialogWithBackend<CollectAndSaveDialogBackend>(
            QUrl(QStringLiteral("qrc:/ui_qml/CollectAndSave/CollectAndSaveDialog.qml")), parent);
        dialog->setModal(true);
        // Escape and the view cannot close it; the manager ends it with done(), which ignores this
        // flag.
        dialog->setClosable(false);
        return dialog;
    };
    return dialogs;
}

} // namespace OV2
