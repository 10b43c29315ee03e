#include "app/sequences/timelineshadereffect.h"

#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelineshadereffectrenderer.h"

#include <QQuickWindow>
#include <QRunnable>

#include <cmath>

namespace OV2 {

namespace {

QPointer<TimelineBackend>& installedTimeline()
{
    static QPointer<TimelineBackend> timeline;
    return timeline;
}

// Deletes a renderer on the render thread, its context current.
class CleanupJob : public QRunnable
{
public:
    explicit CleanupJob(std::unique_ptr<TimelineShaderEffectRenderer> renderer)
        : m_renderer(std::move(renderer))
    {
    }
    void run() override { m_renderer.reset(); }

private:
    std::unique_ptr<TimelineShaderEffectRenderer> m_renderer;
};

// A NaN never counts as a change.
bool differs(float a, float b)
{
    return !std::isnan(b) && a != b;
}

} // namespace

void TimelineShaderEffectRenderer::setItem(TimelineShaderEffect* item)
{
    m_item = item;
}

TimelineShaderEffect::TimelineShaderEffect(QQuickItem* parent)
    : QQuickItem(parent)
{
    connect(this, &QQuickItem::windowChanged, this, &TimelineShaderEffect::onWindowChanged);
    // A new audio file or start draws the strip again (queued from the
    // timeline's thread).
    if (TimelineBackend* timeline = installedTimeline().data())
        connect(timeline, &TimelineBackend::absAudioTextureChanged, this, [this] {
            if (window())
                window()->update();
        });
    // Made inside a window already: no change to hear of.
    if (window())
        onWindowChanged(window());
}

TimelineShaderEffect::~TimelineShaderEffect()
{
    if (m_renderer && window())
        window()->scheduleRenderJob(new CleanupJob(std::move(m_renderer)), QQuickWindow::BeforeSynchronizingStage);
    // Without a window its context is gone: only the memory is freed.
    m_renderer.reset();
}

void TimelineShaderEffect::setTimeline(TimelineBackend* timeline)
{
    installedTimeline() = timeline;
}

void TimelineShaderEffect::setDrawnValue(float& field, float v, void (TimelineShaderEffect::*changed)(float))
{
    if (!differs(field, v))
        return;
    field = v;
    emit(this->*changed)(v);
    if (window())
        window()->update();
}

void TimelineShaderEffect::setZoom(float v)
{
    setDrawnValue(m_zoom, v, &TimelineShaderEffect::zoomChanged);
}

void TimelineShaderEffect::setStartTimestamp(float v)
{
    setDrawnValue(m_startTimestamp, v, &TimelineShaderEffect::startTimestampChanged);
}

void TimelineShaderEffect::setEndTimestamp(float v)
{
    setDrawnValue(m_endTimestamp, v, &TimelineShaderEffect::endTimestampChanged);
}

void TimelineShaderEffect::setTimelineDuration(float v)
{
    setDrawnValue(m_timelineDuration, v, &TimelineShaderEffect::timelineDurationChanged);
}

void TimelineShaderEffect::onWindowChanged(QQuickWindow* win)
{
    if (!win)
        return;
    connect(win, &QQuickWindow::beforeSynchronizing, this, &TimelineShaderEffect::beforeSynchronizing,
            Qt::DirectConnection);
    connect(win, &QQuickWindow::sceneGraphInvalidated, this, &TimelineShaderEffect::onSceneGraphInvalidated,
            Qt::DirectConnection);
    win->setColor(QColor(clearColor));
}

void TimelineShaderEffect::beforeSynchronizing()
{
    QQuickWindow* win = window();
    if (!win)
        return;
    if (!m_renderer) {
        m_renderer = std::make_unique<TimelineShaderEffectRenderer>(win);
        m_renderer->setItem(this);
        connect(win, &QQuickWindow::beforeRendering, m_renderer.get(), &TimelineShaderEffectRenderer::init,
                Qt::DirectConnection);
        connect(win, &QQuickWindow::beforeRenderPassRecording, m_renderer.get(),
                &TimelineShaderEffectRenderer::paint, Qt::DirectConnection);
    }
    // The GUI thread waits meanwhile: the copies are consistent, and the
    // renderer reads this item's place in the window itself.
    TimelineShaderEffectRenderer::State s;
    s.visible = isVisible() && opacity() > 0;
    s.zoom = m_zoom;
    s.startTimestamp = m_startTimestamp;
    s.endTimestamp = m_endTimestamp;
    s.timelineDuration = m_timelineDuration;
    if (TimelineBackend* timeline = installedTimeline().data()) {
        s.audioStart = float(timeline->audioStartTimestamp());
        s.audioFilePath = timeline->audioFilePath();
    }
    m_renderer->synchronize(std::move(s));
}

void TimelineShaderEffect::onSceneGraphInvalidated()
{
    // The context is current: the next synchronisation makes a new one.
    m_renderer.reset();
}

void TimelineShaderEffect::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if ((change == ItemVisibleHasChanged || change == ItemOpacityHasChanged) && window())
        window()->update();
}

void TimelineShaderEffect::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    if (window())
        window()->update();
}

void TimelineShaderEffect::releaseResources()
{
    if (m_renderer && window())
        window()->scheduleRenderJob(new CleanupJob(std::move(m_renderer)), QQuickWindow::BeforeSynchronizingStage);
}

} // namespace OV2
