#pragma once

// The chooser of the maps to import from another project: a modal dialog
// listing the project's map names with a tick box each. Cancel leaves the
// choice empty; Import gives the ticked rows.

#include "app/qml/qmldialog.h"

#include <QStringList>

#include <memory>
#include <vector>

class QStringListModel;

namespace OV2 {

class ImportMapsDialog : public QmlDialog
{
    Q_OBJECT
public:
    static constexpr const char* source = "qrc:/ui_qml/MapsManagement/ImportMapsDialog.qml";

    explicit ImportMapsDialog(QWidget* parent);
    ~ImportMapsDialog() override;

    // Runs the dialog modally over the names of projectName's maps; the
    // indices of the ticked names, in the list's order (none on Cancel).
    // Emits mapsImported before returning when the operator imported some.
    std::vector<int> askMapsToImport(const QString& projectName, const QStringList& mapNames);

signals:
    // The operator confirmed an import of at least one map.
    void mapsImported();

private:
    std::unique_ptr<QStringListModel> m_model;
};

} // namespace OV2
