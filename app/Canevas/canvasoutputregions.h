#pragma once

// Keeps the canvas's output regions (outlined when outputs are shown, and
// rectangles for the edge magnets) equal to the displays of the output
// set-up: their names and rectangles in rendering pixels, refreshed when a
// display comes, goes, moves or is renamed. Owned by the canvas; GUI thread.

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <string>
#include <utility>
#include <vector>

class OV_CanvasDrawWidget;

namespace OV2 {

class OutputSetupBackend;

class CanvasOutputRegions : public QObject
{
    Q_OBJECT

public:
    CanvasOutputRegions(OV_CanvasDrawWidget* canvas, OutputSetupBackend* setup);

    // Name (UTF-8) and rectangle of every display, in the set-up's order.
    static std::vector<std::pair<std::string, QRectF>> regionsOf(const OutputSetupBackend& setup);

public slots:
    void refresh();

private:
    OV_CanvasDrawWidget* m_canvas;
    QPointer<OutputSetupBackend> m_setup;
};

} // namespace OV2
