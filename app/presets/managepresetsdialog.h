#pragma once

// Lists the user presets of one kind that suit a target, and lets the
// operator delete them (undoably) and give them new names, sub-folders
// included ("Warm / Cosy"). Factory presets are never listed. A QML view
// (ui_qml/Effects/ManagePresetsDialog.qml) in a frameless dialog; the view
// calls the presets manager for every change and gets the new list back
// through the backend's presetsChanged. One dialog at a time, made on first
// use and deleted once closed. GUI thread.

#include "app/qml/qmldialog.h"
#include "app/presets/preset.h"

#include <QMetaObject>
#include <QPointer>

namespace OV2 {

class PresetTarget;

class ManagePresetsDialog : public QmlDialog
{
    Q_OBJECT

public:
    explicit ManagePresetsDialog(QWidget* parent);
    ~ManagePresetsDialog() override;

    // The dialog, made when none exists.
    static ManagePresetsDialog* instance();
    // The dialog while it exists; null otherwise.
    static ManagePresetsDialog* existing();
    static void openFor(PresetType type, PresetTarget* target);
    // openFor, then the view's name editor on that preset, its name selected.
    static void requestRenaming(PresetType type, PresetTarget* target, PresetID id);

    // "Manage %1 Presets" names this: the kind's dialog name, the shader's
    // name for a shader target.
    static QString typeName(PresetType type, PresetTarget* target);

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void show(PresetType type, PresetTarget* target);
    void setRootProperty(const char* name, const QVariant& value);

    QmlWidget* m_widget = nullptr;
    QMetaObject::Connection m_presetsChanged;
};

} // namespace OV2
