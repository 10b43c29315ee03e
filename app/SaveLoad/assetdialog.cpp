#include "app/SaveLoad/assetdialog.h"

#include "app/mainwindow.h"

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
    MainWindow* window = MainWindow::existing();
    dialog = new AssetDialog(window);
    if (window) {
        QPointer<AssetDialog> made = dialog;
        QObject::connect(window, &MainWindow::aboutToBeDestroyed, made, [made] { delete made.data(); });
    }
    return dialog;
}

AssetDialog* existingAssetDialog()
{
    return dialogStore().data();
}

} // namespace OV2
