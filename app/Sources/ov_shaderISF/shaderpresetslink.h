#pragma once

// The shader presets as a shader backend sees them: the target its presets
// menu applies presets to, and the menu itself. The presets manager installs
// the link when it is made and takes it out when it goes, so the backends
// name no preset; while none is installed the menu does not open and a log
// line says so. GUI thread.

#include "app/installedlink.h"

#include <QPoint>

#include <memory>

class QObject;

namespace OV2 {

class ShaderBackend;

class ShaderPresetsLink : public InstalledLink<ShaderPresetsLink>
{
public:
    virtual ~ShaderPresetsLink() = default;

    // What the menu applies the shader's presets to; the backend keeps it
    // for its lifetime.
    virtual std::unique_ptr<QObject> makeTarget(ShaderBackend* shader) = 0;
    // Opens the shader presets menu at the global point on a target that
    // makeTarget made.
    virtual void openMenu(const QPoint& globalPoint, QObject* target) = 0;
};

} // namespace OV2
