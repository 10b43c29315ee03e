#pragma once

// The QML item of the timeline's waveform strip ("TimelineShaderEffect").
// The panel binds its four properties to the visible time range, the zoom
// and the timeline's duration. On OpenGL it draws nothing through the scene
// graph: its renderer draws with OpenGL on the render thread before the
// items. Under Qt Quick's software adaptation the renderer draws the same
// picture on the processor and the item shows it as an image node.

#include <QPointer>
#include <QQuickItem>
#include <QSGTexture>

#include <atomic>
#include <memory>

namespace OV2 {

class TimelineBackend;
class TimelineShaderEffectRenderer;

class TimelineShaderEffect : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(float zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(float startTimestamp READ startTimestamp WRITE setStartTimestamp NOTIFY startTimestampChanged)
    Q_PROPERTY(float endTimestamp READ endTimestamp WRITE setEndTimestamp NOTIFY endTimestampChanged)
    Q_PROPERTY(float timelineDuration READ timelineDuration WRITE setTimelineDuration NOTIFY timelineDurationChanged)

public:
    static constexpr const char* clearColor = "#232323";

    explicit TimelineShaderEffect(QQuickItem* parent = nullptr);
    ~TimelineShaderEffect() override;

    // The timeline whose audio file the strip shows; installed by the main
    // window (none: no sound).
    static void setTimeline(TimelineBackend* timeline);

    float zoom() const { return m_zoom; }
    float startTimestamp() const { return m_startTimestamp; }
    float endTimestamp() const { return m_endTimestamp; }
    float timelineDuration() const { return m_timelineDuration; }
    // Null until the first synchronisation with a window; render thread.
    TimelineShaderEffectRenderer* renderer() const { return m_renderer.get(); }

public slots:
    void setZoom(float zoom);
    void setStartTimestamp(float startTimestamp);
    void setEndTimestamp(float endTimestamp);
    void setTimelineDuration(float timelineDuration);

signals:
    void zoomChanged(float zoom);
    void startTimestampChanged(float startTimestamp);
    void endTimestampChanged(float endTimestamp);
    void timelineDurationChanged(float timelineDurationTimestamp);

protected:
    void releaseResources() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    // Showing, hiding or moving the strip needs a new frame: the renderer
    // draws under the items, outside the scene graph.
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private slots:
    void beforeSynchronizing();
    void onWindowChanged(QQuickWindow* win);
    void onSceneGraphInvalidated();

private:
    // A changed value is stored, announced through `changed` and drawn; an
    // equal one or a NaN changes nothing.
    void setDrawnValue(float& field, float v, void (TimelineShaderEffect::*changed)(float));
    // A new frame; under the software adaptation a new paint node too.
    void requestFrame();
    // The renderer goes: on the render thread with OpenGL, at once without.
    void releaseRenderer();

    std::unique_ptr<TimelineShaderEffectRenderer> m_renderer;
    float m_zoom = 0;
    float m_startTimestamp = 0;
    float m_endTimestamp = 0;
    float m_timelineDuration = 0;
    // The window draws with the software adaptation; set with the window.
    std::atomic<bool> m_software {false};
    // The texture of the paint node's picture (software adaptation); the
    // node does not own it.
    std::unique_ptr<QSGTexture> m_pictureTexture;
};

} // namespace OV2
