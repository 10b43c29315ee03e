/*
 * Makes the backends of the two export dialogs known to QML and loads the exports resource, at
 * most once per process.
 */
#include "app/exports/exportqmltypes.h"

#include "app/exports/snapshotexportcontroller.h"
#include "app/exports/videoexportdialogbackend.h"
#include "app/qmlmodule.h"

#include <QQmlEngine>

// Q_INIT_RESOURCE does not work inside a namespace, hence this helper at global scope.
static void initExportResources()
{
    Q_INIT_RESOURCE(exports);
}

namespace OV2 {

void registerExportQmlTypes()
{
    // The static's initializer runs on the first call alone, so later calls register nothing
    // again.
    static const bool done = [] {
        initExportResources();
        qmlRegisterType<VideoExportDialogBackend>(qmlModuleUri, qmlModuleMajorVersion, qmlModuleMinorVersion,
                                                  "VideoExportDialogBackend");
        qmlRegisterType<SnapshotExportDialogBackend>(qmlModuleUri, qmlModuleMajorVersion, qmlModuleMinorVersion,
                                                     "SnapshotExportDialogBackend");
        return true;
    }();
    (void)done;
}

} // namespace OV2
