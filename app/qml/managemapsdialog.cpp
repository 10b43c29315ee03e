/*
 * Keeps one maps dialog for the program and passes import questions on to a chooser. instance
 * builds the dialog when there is none, while existing only looks it up; both read the same
 * guarded pointer. The chooser is built at the first import, as the dialog's child, and reused.
 */
#include "app/qml/managemapsdialog.h"

#include "app/Actions/undoredostack.h"
#include "app/globalaccessors.h"
#include "app/qml/importmapsdialog.h"

#include <QFileInfo>

static void initMapsManagementResources()
{
    Q_INIT_RESOURCE(mapsmanagement);
}

namespace OV2 {

namespace {

// The QPointer turns null when the dialog is deleted, for instance with its parent window, so
// instance then builds a new one.
QPointer<ManageMapsDialog>& dialogPointer()
{
    static QPointer<ManageMapsDialog> dialog;
    return dialog;
}

} // namespace

ManageMapsDialog::ManageMapsDialog(QWidget* parent) : QmlDialog(parent)
{
    initMapsManagementResources();
    host(new QmlWidget(QUrl(QString::fromLatin1(source)), this, [](QmlWidget*) {}));
    setModal(true);
    if (UndoRedoStack::exists())
        installEventFilter(UndoRedoStack::instance());
}

ManageMapsDialog::~ManageMapsDialog() = default;

ManageMapsDialog* ManageMapsDialog::instance()
{
    if (!dialogPointer())
        dialogPointer() = new ManageMapsDialog(OV2::mainWindowWidget());
    return dialogPointer().data();
}

ManageMapsDialog* ManageMapsDialog::existing()
{
    return dialogPointer().data();
}

std::vector<int> ManageMapsDialog::askMapsToImport(const QString& projectPath, const QStringList& mapNames)
{
    if (!m_importMapsDialog)
        m_importMapsDialog = new ImportMapsDialog(this);
    // Only the last part of the path is passed: "/shows/tour.prj" gives "tour.prj".
    return m_importMapsDialog->askMapsToImport(QFileInfo(projectPath).fileName(), mapNames);
}

} // namespace OV2
