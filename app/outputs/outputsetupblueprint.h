#pragma once

// The saved state of the whole output set-up: what the project file stores
// (element "outputSetupBackend" inside "settings"), what the undo history and
// the main backup hold.

#include "app/outputs/outputdisplayblueprint.h"

#include <vector>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

struct OutputSetupBlueprint
{
    // The most rows, and the most columns, of a screen grid: the range of
    // the Output Setup dialog's "Rows" and "Columns" boxes, and all that a
    // project file may ask for.
    static constexpr int maxGridSide = 16;

    bool showTestCard = false;
    int canvasWidth = 1920;
    int canvasHeight = 1080;
    bool canvasKeepRatio = false;
    int screenRows = 0;
    int screenColumns = 0;
    std::vector<OutputDisplayBlueprint> displays;

    // Reads "outputSetupBackend" among the children of the cursor's current
    // parent ("settings"); the defaults when there is none. A missing child
    // throws "failed to find"; a canvas size that is not a positive number is
    // refused with a warning and reads as 1920 x 1080. A screen grid outside
    // 1 .. maxGridSide on either side (other than 0 x 0, never opened) reads
    // clamped into it, and the project's load notes tell the operator.
    static OutputSetupBlueprint readXml(QXmlGet& reader);
    void writeXml(QXmlStreamWriter& writer) const;
};

// Field by field, displays in order (the round trip of a file).
bool operator==(const OutputSetupBlueprint& a, const OutputSetupBlueprint& b);
inline bool operator!=(const OutputSetupBlueprint& a, const OutputSetupBlueprint& b) { return !(a == b); }

// Whether current differs from backup as the dialog's OK and Cancel see it:
// the settings and grid, and every display of the backup matched by an equal
// display of current, in any order.
bool outputSetupDiffers(const OutputSetupBlueprint& backup, const OutputSetupBlueprint& current);

} // namespace OV2
