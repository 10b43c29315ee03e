#pragma once

// The record that ties a map point to one handle of one shape's geometric
// object. A point shared by several shapes holds one per shape. Registering
// it makes the point the view of that handle, so the render side reports the
// handle's moves to the point.

#include "src/core/base/ids.h"

#include <QtGlobal>

namespace OV2 {

class GLManager;
class HandleView;

// Kinds of map point, one bit each; the map's closest-point search excludes
// kinds with the same bits.
enum class MappingPointKind : quint8 {
    Vertex = 1,
    Tangent = 2,
    Center = 4,
    WarpHandle = 8,
};

// The GL manager that the GUI-side geometry talks to. The main window
// installs its own once it has created it and removes it (null) before
// stopping it; without one, handle registrations are skipped.
void setMappingGLManager(GLManager* manager);
GLManager* mappingGLManager();

struct MappingHandle
{
    GeoObjectID geoObjectId;
    HandleID geoHandleId;
    MappingGeoObjectID mappingGeoObjectId;
    // The kind of the point that holds the handle.
    MappingPointKind kind = MappingPointKind::Vertex;
    HandleID pointId;
    bool registered = false;

    // All four identifiers are set.
    bool isValid() const
    {
        return geoObjectId.value() != 0 && geoHandleId.value() != 0 && mappingGeoObjectId.value() != 0
               && pointId.value() != 0;
    }

    // Runs at once on the calling thread: the geometric object adds the view
    // and sends it the handle's current position.
    void registerView(HandleView* view);
    void unregisterView(HandleView* view);
};

} // namespace OV2
