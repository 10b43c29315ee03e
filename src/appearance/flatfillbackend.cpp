#include "src/appearance/flatfillbackend.h"

#include "src/geometry/geoobject.h"

#include <cmath>

namespace OV2 {

int FlatFillBackend::indexCount() const
{
    // The mesh's own count: a shape whose fill has gone draws nothing even
    // before the rebuild reaches this backend.
    return m_initialized ? m_storedIndexCount : 0;
}

void FlatFillBackend::updateMaxDistToCenter()
{
    float maxDist = 0.0f;
    if (m_geometry) {
        const Coordinates c = m_geometry->centroid();
        for (const Coordinates& p : outlineVertices()) {
            const float d = std::sqrt((c.y - p.y) * (c.y - p.y) + (c.x - p.x) * (c.x - p.x));
            // A NaN distance leaves the maximum as it was.
            if (d > maxDist)
                maxDist = d;
        }
    }
    m_maxDistToCenter = maxDist;
    maxDistToCenterMeasured();
}

void FlatFillBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    updateMaxDistToCenter();
    GLAppearanceBackend::initializeBuffers(f);
}

void FlatFillBackend::updateVertexRange(int first, int last)
{
    if (m_initialized && m_geometry) {
        auto lock = m_geometry->lock();
        updateMaxDistToCenter();
    }
    GLAppearanceBackend::updateVertexRange(first, last);
}

} // namespace OV2
