#include "app/sequences/timelineshadereffect.h"

#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelineshadereffectrenderer.h"

#include <QQuickWindow>
#include <QRunnable>
#include <QSGImageNode>
#include <QSGRendererInterface>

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
        connect(timeline, &TimelineBackend::absAudioTextureChanged, this, [this] { requestFrame(); });
    // Made inside a window already: no change to hear of.
    if (window())
        onWindowChanged(window());
}

TimelineShaderEffect::~TimelineShaderEffect()
{
    releaseRenderer();
    // Without a window its context is gone: only the memory is freed.
    m_renderer.reset();
}

void TimelineShaderEffect::releaseRenderer()
{
    if (!m_renderer)
        return;
    // The software adaptation draws on the GUI thread and holds no GL
    // objects.
    if (m_software || !window()) {
        m_renderer.reset();
        m_pictureTexture.reset();
    }
    else
        window()->scheduleRenderJob(new CleanupJob(std::move(m_renderer)), QQuickWindow::BeforeSynchronizingStage);
}

void TimelineShaderEffect::requestFrame()
{
    if (!window())
        return;
    window()->update();
    if (m_software)
        update();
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
    requestFrame();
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
    // A paint node only under the software adaptation; on OpenGL the item
    // has no contents of the scene graph's.
    const QSGRendererInterface* graphics = win->rendererInterface();
    m_software = graphics && graphics->graphicsApi() == QSGRendererInterface::Software;
    setFlag(ItemHasContents, m_software);
}

void TimelineShaderEffect::beforeSynchronizing()
{
    QQuickWindow* win = window();
    if (!win)
        return;
    if (!m_renderer) {
        m_renderer = std::make_unique<TimelineShaderEffectRenderer>(win);
        m_renderer->setItem(this);
        if (m_software) {
            m_renderer->drawInSoftware(this);
        } else {
            connect(win, &QQuickWindow::beforeRendering, m_renderer.get(), &TimelineShaderEffectRenderer::init,
                    Qt::DirectConnection);
            connect(win, &QQuickWindow::beforeRenderPassRecording, m_renderer.get(),
                    &TimelineShaderEffectRenderer::paint, Qt::DirectConnection);
        }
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
    if (change == ItemVisibleHasChanged || change == ItemOpacityHasChanged)
        requestFrame();
}

void TimelineShaderEffect::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    requestFrame();
}

void TimelineShaderEffect::releaseResources()
{
    if (window())
        releaseRenderer();
}

QSGNode* TimelineShaderEffect::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    // On OpenGL the renderer draws under the items, outside the scene graph.
    if (!m_renderer || !m_renderer->drawsInSoftware() || !window()) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<QSGImageNode*>(old);
    const bool redrawn = m_renderer->updatePicture();
    const QImage& picture = m_renderer->picture();
    if (picture.isNull()) {
        delete old;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setFiltering(QSGTexture::Nearest);
    }
    if (redrawn || !m_pictureTexture || node->texture() != m_pictureTexture.get()) {
        // The node is given the new picture before the old one goes.
        std::unique_ptr<QSGTexture> texture(window()->createTextureFromImage(picture));
        node->setTexture(texture.get());
        m_pictureTexture = std::move(texture);
    }
    node->setRect(boundingRect());
    node->setSourceRect(QRectF(QPointF(0, 0), picture.size()));
    return node;
}

} // namespace OV2
