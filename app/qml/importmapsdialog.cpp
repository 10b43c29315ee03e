/*
 * Asks in a modal QML dialog which maps to import and turns the document's answer into row
 * numbers. askMapsToImport fills the string list model, hands it to the root with an empty answer,
 * blocks in exec, then reads the answer back from the same root property. The model and the view
 * last as long as the dialog, so one dialog can serve several imports.
 */
#include "app/qml/importmapsdialog.h"

#include <QQuickItem>
#include <QStringListModel>

// Stands outside OV2 because Q_INIT_RESOURCE declares the function it calls, and inside a
// namespace that name would not link.
static void initMapsManagementResources()
{
    Q_INIT_RESOURCE(mapsmanagement);
}

Q_DECLARE_METATYPE(QStringListModel*)

namespace OV2 {

ImportMapsDialog::ImportMapsDialog(QWidget* parent) : QmlDialog(parent), m_model(std::make_unique<QStringListModel>())
{
    initMapsManagementResources();
    host(new QmlWidget(QUrl(QString::fromLatin1(source)), this, [](QmlWidget*) {}));
    setModal(true);
    setCenteredOnShow(true);
}

ImportMapsDialog::~ImportMapsDialog() = default;

std::vector<int> ImportMapsDialog::askMapsToImport(const QString& projectName, const QStringList& mapNames)
{
    static const int modelType = qRegisterMetaType<QStringListModel*>();
    Q_UNUSED(modelType);
    m_model->setStringList(mapNames);
    QQuickItem* root = qmlWidget()->root();
    if (root) {
        root->setProperty("projectMapsListModel", QVariant::fromValue(m_model.get()));
        root->setProperty("projectName", projectName);
        // Emptied before each run: a choice of 0 and 2 left by an earlier import would otherwise
        // come back after a Cancel.
        root->setProperty("mapsIndexToImport", QVariantList());
        root->setProperty("mapsIndexToImportIfValidated", QVariantList());
    }
    // The result code says nothing: the document fills the choice on Import
    // only, then asks to close.
    exec();
    std::vector<int> chosen;
    if (!root)
        return chosen;
    const QVariant value = root->property("mapsIndexToImport");
    if (!value.canConvert<QVariantList>())
        return chosen;
    for (const QVariant& element : value.value<QVariantList>()) {
        bool ok = false;
        const int index = element.toInt(&ok);
        // An element that does not convert to a number is dropped: 0, "x", 2 gives 0 and 2.
        if (ok)
            chosen.push_back(index);
    }
    if (!chosen.empty())
        emit mapsImported();
    return chosen;
}

} // namespace OV2
