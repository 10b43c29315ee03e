#pragma once

// Makes the shared value types and callables known to Qt's type system, and
// the native classes known to QML under "com.norvik.orvane" 1.0. Both run
// once, on the main thread, before the application object exists.

#include "app/qmlmodule.h"
#include "src/core/base/coordinates.h"
#include "src/core/glmanager.h"
#include "src/core/base/ids.h"

#include <QMetaType>

#include <functional>

Q_DECLARE_METATYPE(std::function<void(OV2::GLAppearanceID)>)
Q_DECLARE_METATYPE(std::function<void(OV2::MappingGeoObjectID)>)
Q_DECLARE_METATYPE(std::function<void(OV2::OpaqueMediaID)>)
Q_DECLARE_METATYPE(std::function<void(OV2::RenderGroupID)>)
Q_DECLARE_METATYPE(std::function<void(OV2::RessourceID)>)
Q_DECLARE_METATYPE(std::function<void(OV2::SceneID)>)
Q_DECLARE_METATYPE(std::function<void(OV2::SceneObjectID)>)

namespace OV2 {

void registerMetaTypes();
void registerQmlTypes();

// "%1 cannot be instantiated in QML" for the given QML type name.
QString qmlUncreatableReason(const QString& qmlName);

} // namespace OV2
