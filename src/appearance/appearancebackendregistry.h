#pragma once

// The process-wide registry that owns the appearance backends and shares
// them: every appearance of one look on one shape uses one backend, so a
// shape's vertices are built and uploaded once per look. It is also the one
// entry through which the geometry tells the GPU side that a shape moved or
// was rebuilt: each notification reaches every backend of that shape.
//
// Used on the thread of the shared context only (the "Graphics Thread", or
// the GUI thread when single-threaded); it has no lock.

#include "src/core/base/ids.h"
#include "src/core/base/coordinates.h"

#include <functional>
#include <memory>
#include <vector>

class QOpenGLContext;
class QSurface;

namespace OV2 {

class GLAppearance;
class GLAppearanceBackend;

struct AppearanceBackendEntry
{
    std::unique_ptr<GLAppearanceBackend> backend;
    // Appearances currently using the backend; at least 1 while listed.
    int users = 0;
};

// Gets the backend an appearance shares, or creates and initialises one.
// Null when the look has no backend.
GLAppearanceBackend* acquireAppearanceBackend(GLAppearance* appearance, QOpenGLContext* context, QSurface* surface);
// Gives the appearance's backend back; the last user destroys it (its
// context must be current or reachable).
void releaseAppearanceBackend(GLAppearance* appearance);

// Makes the meshes' edits reach the backends built on them. The first
// backend made installs it; calling it again does no harm.
void installBackendMeshListener();

void reinitializeBackends(GeoObjectID id);
// Only the backends that build from a polygon curve's reduced data.
void reinitializePolygonReducedBackends(GeoObjectID id);
// first == last means the whole vertex array.
void updateBackendsVertexRange(GeoObjectID id, int first, int last);
void translateBackends(GeoObjectID id, const Coordinates& delta);
void rotateBackends(GeoObjectID id, const Coordinates& centre, float angle);
void scaleBackends(GeoObjectID id, const Coordinates& centre, float scaleX, float scaleY, float angle);

void forEachAppearanceBackend(GeoObjectID id, const std::function<void(GLAppearanceBackend*)>& action);
// Re-initialises every backend of the shape that satisfies the predicate.
void forEachAppearanceBackendIf(GeoObjectID id, const std::function<bool(GLAppearanceBackend*)>& predicate);

// Backends of a shape with their user counts, in creation order; empty for
// an unknown shape.
std::vector<std::pair<GLAppearanceBackend*, int>> appearanceBackendsOf(GeoObjectID id);

} // namespace OV2
