#pragma once

// The saved state of one output display: what rebuilds the display and its
// projection. Kept by the undo history, the main backup, the project file
// (element "outputDisplayBackend") and a display whose projection is being
// re-created.

#include "app/outputs/edgeside.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <array>
#include <vector>

#include <glm/vec2.hpp>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

struct OutputDisplayBlueprint
{
    quint32 projectionID = 0;
    QRect geometry;
    QString name;
    qint32 destinationType = 0;
    QString destinationUniqueName;
    qint32 warpingColumnsNumber = 0;
    qint32 warpingRowsNumber = 0;
    bool softEdgeToggled = false;
    EdgeSideMap<qint32> overlappingAlongDirs;
    EdgeSideMap<bool> blendingEnabledAlongDirs;
    EdgeSideMap<float> blendingCurvesAlongDirs;
    qint32 orientationAngle = 0;
    QColor testGridColor;
    float gammaCorrection = 0.0f;
    // Display NDC (y up): top-left, top-right, bottom-right, bottom-left.
    std::array<glm::vec2, 4> cornerHandles{glm::vec2(0.0f), glm::vec2(0.0f), glm::vec2(0.0f), glm::vec2(0.0f)};
    // Display NDC, in the display's warping-handle order (active or not).
    std::vector<glm::vec2> warpingHandles;

    // Reads one "outputDisplayBackend" element; the cursor stands inside it.
    // Throws std::runtime_error: "failed to find" for a missing child, and a
    // message naming the child for a list of the wrong length.
    static OutputDisplayBlueprint readXml(QXmlGet& reader);
    // Writes one "outputDisplayBackend" element with the children readXml reads.
    void writeXml(QXmlStreamWriter& writer) const;
};

// Equal settings, handle positions within 0.0001 of each other. The
// destination's name takes part, so moving a display to another screen
// makes a set-up differ from its backup.
bool operator==(const OutputDisplayBlueprint& a, const OutputDisplayBlueprint& b);
inline bool operator!=(const OutputDisplayBlueprint& a, const OutputDisplayBlueprint& b) { return !(a == b); }

} // namespace OV2
