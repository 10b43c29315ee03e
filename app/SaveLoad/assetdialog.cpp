#include "app/SaveLoad/assetdialog.h"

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
        QPointer<AssetDialog> made = dialog;
        QObject::connect(window, &OV2::WindowServices::aboutToBeDestroyed, made, [made] { delete made.data(); });
    }
    return dialog;
}

AssetDialog* existingAssetDialog()
{
    return dialogStore().data();
}

} // namespace OV2
