#pragma once

// "Media Loading Error": the files the last project load did not find, each
// with a button to locate it. One dialog, made on first use with the main
// window as parent and gone with it.

#include "app/qml/qmldialog.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/SaveLoad/assettablemodel.h"

class QDialog;

namespace OV2 {

class AssetDialog : public QmlDialogWithBackend<AssetTableModel>
{
    Q_OBJECT
public:
    explicit AssetDialog(QWidget* parent);
};

// Makes the QML views of this folder reachable (qrc:/ui_qml/...).
void loadSaveLoadResources();

// The dialog, made on first use.
AssetDialog* assetDialog();
// The dialog when it exists, without making it.
AssetDialog* existingAssetDialog();

// The asset manager's dialogs: the missing files in the dialog above, shown
// when there are any, and the modal collect dialog, which the operator
// cannot close (its cancel button stops the collect).
AssetManager::Dialogs assetManagerDialogs();

} // namespace OV2
