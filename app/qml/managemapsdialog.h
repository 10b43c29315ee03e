#pragma once

// The "Manage Maps" dialog: the project's maps, renamed, removed, created,
// duplicated or imported from another project (through its own import
// chooser, made on first use). Undo and redo keys keep working while it is
// open.

#include "app/qml/importmapsdialog.h"
#include "app/qml/qmldialog.h"

#include <QPointer>
#include <QStringList>

#include <vector>

namespace OV2 {

class ManageMapsDialog : public QmlDialog
{
    Q_OBJECT
public:
    static constexpr const char* source = "qrc:/ui_qml/MapsManagement/ManageMapsDialog.qml";

    explicit ManageMapsDialog(QWidget* parent);
    ~ManageMapsDialog() override;

    // The program's dialog over the main window, made on first use.
    static ManageMapsDialog* instance();
    // The dialog, or nullptr before the first use.
    static ManageMapsDialog* existing();

    // The import chooser over the maps of the project file at projectPath,
    // titled with its file name; the chosen indices.
    std::vector<int> askMapsToImport(const QString& projectPath, const QStringList& mapNames);
    // The import chooser, or nullptr before the first import.
    ImportMapsDialog* importMapsDialog() const { return m_importMapsDialog.data(); }

private:
    QPointer<ImportMapsDialog> m_importMapsDialog;
};

} // namespace OV2
