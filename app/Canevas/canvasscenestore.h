#pragma once

// The canvas's latest copies of what its painters draw: the shapes (a new
// generation each time they are taken again) and the overlay state. The
// canvas widget publishes them on the GUI thread; every painter, the canvas's
// own and those of the output windows on their render threads, reads them
// under the store's lock and never the widget's live members.

#include "app/canvasdrawdata.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace OV2 {

class CanvasSceneStore
{
public:
    void publishFaces(std::shared_ptr<const CanvasFacesData> faces)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_faces = std::move(faces);
        m_generation.fetch_add(1, std::memory_order_acq_rel);
    }
    std::shared_ptr<const CanvasFacesData> faces() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_faces;
    }
    // Changes with every publishFaces.
    std::uint64_t facesGeneration() const { return m_generation.load(std::memory_order_acquire); }

    void publishOverlay(CanvasOverlayData overlay)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_overlay = std::move(overlay);
    }
    CanvasOverlayData overlay() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_overlay;
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const CanvasFacesData> m_faces;
    CanvasOverlayData m_overlay;
    std::atomic<std::uint64_t> m_generation {0};
};

} // namespace OV2
