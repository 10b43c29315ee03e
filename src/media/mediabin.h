#pragma once

// Owner of the media on the render side. This form keeps the GL life cycle,
// the per-frame update and the fixed export step; media register per-frame
// updaters until the media classes themselves move in. Render thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class QOpenGLContext;
class QSurface;

namespace OV2 {

// Video previews being made right now; the render worker keeps working while
// it is not zero.
extern std::atomic<int> videoPreviewsInProgress;

class MediaBin
{
public:
    // Runs once per frame with the frame's time step in milliseconds (0 when
    // the frame follows the wall clock).
    using Updater = std::function<void(double stepMs)>;

    MediaBin() = default;
    ~MediaBin();

    MediaBin(const MediaBin&) = delete;
    MediaBin& operator=(const MediaBin&) = delete;

    void initGL(QOpenGLContext* context, QSurface* surface);
    void releaseAllGL();
    bool isGLInitialized() const { return m_glInitialized; }

    // Brings every media's texture up to date for this frame.
    void updateFrame();
    // Video export: advances every playing media by exactly this step.
    void advanceFixedStep(double stepMs);

    void setExportMode(bool on) { m_exportMode = on; }
    bool exportMode() const { return m_exportMode; }

    void addUpdater(Updater updater) { m_updaters.push_back(std::move(updater)); }
    std::uint64_t frameCount() const { return m_frames; }
    double fixedTimeMs() const { return m_fixedTimeMs; }

private:
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    bool m_glInitialized = false;
    bool m_exportMode = false;
    std::vector<Updater> m_updaters;
    std::uint64_t m_frames = 0;
    double m_fixedTimeMs = 0.0;
};

} // namespace OV2
