/*
 * Gives the canvas the name and rectangle of each output display, at construction and again after
 * each signal that may change them. The signals all lead to refresh(), which rebuilds the whole
 * list, so repeated calls give the same result. It also connects to the displays it finds, so a
 * new one is followed from the refresh its arrival queued.
 */
#include "app/Canevas/canvasoutputregions.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/outputs/outputdisplaybackend.h"
#include "app/outputs/outputsetupbackend.h"

namespace OV2 {

CanvasOutputRegions::CanvasOutputRegions(OV_CanvasDrawWidget* canvas, OutputSetupBackend* setup)
    : QObject(canvas)
    , m_canvas(canvas)
    , m_setup(setup)
{
    if (setup) {
        // Queued: a display announced as added or removed is in the list, or
        // out of it, only once the set-up has finished with it.
        connect(setup, &OutputSetupBackend::displayBackendAdded, this, &CanvasOutputRegions::refresh,
                Qt::QueuedConnection);
        connect(setup, &OutputSetupBackend::displayBackendRemoved, this, &CanvasOutputRegions::refresh,
                Qt::QueuedConnection);
        connect(setup, &OutputSetupBackend::displaysSoonRemoved, this, &CanvasOutputRegions::refresh,
                Qt::QueuedConnection);
        // The QPointer is null by the time this runs, so refresh() clears the canvas's regions.
        connect(setup, &QObject::destroyed, this, &CanvasOutputRegions::refresh, Qt::QueuedConnection);
    }
    refresh();
}

std::vector<std::pair<std::string, QRectF>> CanvasOutputRegions::regionsOf(const OutputSetupBackend& setup)
{
    std::vector<std::pair<std::string, QRectF>> regions;
    for (const OutputDisplayBackend* display : setup.displayList())
        if (display)
            regions.emplace_back(display->name().toStdString(), QRectF(display->geometry()));
    return regions;
}

void CanvasOutputRegions::refresh()
{
    if (!m_setup) {
        m_canvas->setOutputRegions({});
        return;
    }
    // Displays met before are met again here: without UniqueConnection each refresh would add a
    // connection, and one move would then call refresh() several times.
    for (OutputDisplayBackend* display : m_setup->displayList())
        if (display) {
            connect(display, &OutputDisplayBackend::geometryChanged, this, &CanvasOutputRegions::refresh,
                    Qt::UniqueConnection);
            connect(display, &OutputDisplayBackend::nameChanged, this, &CanvasOutputRegions::refresh,
                    Qt::UniqueConnection);
        }
    m_canvas->setOutputRegions(regionsOf(*m_setup));
}

} // namespace OV2
