#pragma once

// Draws the timeline's waveform strip with OpenGL on the Qt Quick render
// thread, before the scene graph draws the QML items (the cues and the
// playhead lie on top). The waveform and the time scale are drawn into a
// cached image only when something changed; the image is blitted into the
// item's rectangle at every frame. Until a sound is first set the image
// holds only the time scale, made of clears limited by the scissor to its
// lines; the waveform program is built at the synchronisation that first
// sees a sound, before that frame draws, and draws the same scale with the
// waveform from then on. A strip without sound holds no program: the first
// program compiled holds megabytes of the rasteriser's code. The amplitudes come from
// TimelineWaveformData, whose workers read only the copies this renderer
// hands them. Each value the shader reads is set on it when it changes
// (the update slots), and marks the cached image for a redraw.
//
// The audio texture's smaller levels (a narrow strip reads them) are made
// here on the processor from each new set of texels and uploaded with it:
// the rasteriser's own mipmap generation compiles a program of its own at
// its first use in a context, tens of milliseconds at every start.
//
// Under Qt Quick's software adaptation there is no OpenGL: the same picture
// is drawn by the processor into an image (drawPicture, the waveform
// program's arithmetic pixel for pixel) that the item shows through an
// image node of the scene graph.

#include "app/sequences/timelinewaveformdata.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

#include <memory>
#include <optional>
#include <vector>

class QOpenGLFunctions_3_3_Core;
class QOpenGLShaderProgram;
class QQuickItem;
class QQuickWindow;

namespace OV2 {

class TimelineShaderEffect;

class TimelineShaderEffectRenderer : public QObject
{
    Q_OBJECT

public:
    // What the item and the timeline show, copied while the GUI thread is
    // blocked (synchronisation). The item's place in its window is read
    // from the item itself (updateTransformMatrixFromItem).
    struct State
    {
        bool visible = false;
        QRect rect;        // in the window, device-independent pixels
        qreal devicePixelRatio = 1;
        QSize windowSize;  // device-independent pixels
        float zoom = 0;
        float startTimestamp = 0;
        float endTimestamp = 0;
        float timelineDuration = 0;
        float audioStart = 0;
        QString audioFilePath;
    };

    explicit TimelineShaderEffectRenderer(QQuickWindow* window);
    // Needs the context of the scene graph current (render thread).
    ~TimelineShaderEffectRenderer() override;

    // Render thread, the GUI thread blocked: the values are moved in, the
    // item's place is read, and what changed goes to the shader and the
    // waveform data.
    void synchronize(State state);
    const State& state() const { return m_state; }
    TimelineWaveformData& data() { return m_data; }
    // How many times the cached image was drawn.
    int imageRedraws() const { return m_imageRedraws.load(); }
    // How many times the audio texture's levels were made and uploaded
    // (once at init, then once for each set of texels that differs from
    // the one the texture holds).
    int textureUploads() const { return m_textureUploads.load(); }
    // Whether the waveform program is built (once a sound was set).
    bool hasWaveformProgram() const { return m_hasWaveformProgram.load(); }

    // The levels of the audio texture below the first, one after another
    // (2048 texels, then 1024, ... down to 1): each texel the mean of the
    // two it covers in the level above, rounded as the GL's own mipmap
    // generation rounds.
    static constexpr int levelCount = 13;
    using Levels = std::array<std::uint8_t, TimelineWaveformData::texelCount - 1>;
    static void makeLevels(const TimelineWaveformData::Texels& texels, Levels& levels);

    // The division of the time scale for a viewed duration on a width.
    static float divisionDuration(float viewedMs, float widthPixels);

    // Which columns and rows of an image of imageSize pixels the time scale
    // draws as lines for a strip of `size` device-independent pixels
    // viewing startMs..endMs; the waveform program draws the same ones.
    struct ScaleLines
    {
        std::vector<bool> columns;
        std::vector<bool> rows;
    };
    static ScaleLines scaleLines(QSize imageSize, QSizeF size, float startMs, float endMs);

    // The strip's picture into `image` (its pixels, top row first) for a
    // strip of `size` device-independent pixels viewing startMs..endMs, as
    // the waveform program draws it: the scale, and with texels (their
    // smaller levels beside them) the waveform read at textureOffset as the
    // audio texture's sampler reads it. Without texels the scale alone, as
    // the clears draw it.
    static void drawPicture(QImage& image, QSizeF size, float startMs, float endMs, float textureOffset,
                            const TimelineWaveformData::Texels* texels, const Levels* levels);

    // The picture is drawn by the processor for Qt Quick's software
    // adaptation: no OpenGL is used, and new texels ask `item` for a new
    // paint node. Before the first synchronisation.
    void drawInSoftware(QQuickItem* item);
    bool drawsInSoftware() const { return m_software; }
    // Takes new texels and draws the picture again when something it shows
    // changed; true when it was drawn anew. Render thread, the GUI thread
    // blocked (the item's paint node update).
    bool updatePicture();
    const QImage& picture() const { return m_picture; }
    // The texels the picture or the audio texture holds.
    const TimelineWaveformData::Texels& texels() const { return m_texels; }
    // The offset of the texels in the picture (or the waveform program's).
    float textureOffset() const { return m_textureOffset.value_or(0.0f); }

public slots:
    // The item drawn for; read only while the GUI thread is blocked.
    void setItem(OV2::TimelineShaderEffect* item);
    // Render thread, the scene graph's context current.
    void init();
    void paint();

private slots:
    // New amplitudes of the waveform data go into the audio texture.
    void updateAudioTextureImpl();
    // The item's rectangle in its window, and the viewport it is drawn in.
    void updateTransformMatrixFromItem();
    // The file, the time line's duration and the viewed span go to the
    // waveform data.
    void updateAudioDataImpl();
    void updateWidthUniform();
    void updateHeightUniform();
    void updateZoomUniform();
    void updateStartTimestampUniform();
    void updateEndTimestampUniform();
    void updateAudioStartTimestamp();
    void updateTextureOffsetUniform();
    void markImageTextureAsDirty();
    void markImageTextureAsClean();
    // The data computes its texels anew (a new zoom).
    void forceAudioTextureUpdate();

private:
    // Sets a uniform of the waveform program, the program bound before put
    // back; nothing before init.
    template<class T>
    void setWaveformUniform(const char* name, T value);
    // The texels into the audio texture, made anew when create.
    void uploadTexels(bool create);
    // The waveform program, once a sound is set and the GL objects exist;
    // every value the shader reads is set on it.
    void prepareWaveformProgram();
    void createImage(QSize size);
    void redrawImage();
    // The time scale alone into the bound image: clears, no program.
    void clearScale();

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_item;
    State m_state;
    // The item's rectangle in the window's framebuffer, y upwards.
    QRect m_viewport;
    // Whether the strip showed at the last synchronisation; read by the
    // waveform data's workers (before m_data: they stop before it goes).
    std::atomic<bool> m_shown {false};
    TimelineWaveformData m_data;
    QOpenGLFunctions_3_3_Core* m_gl = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> m_waveform;
    // The driver refused the waveform program: it is not asked for again.
    bool m_waveformRefused = false;
    unsigned m_vertexArray = 0;
    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    unsigned m_framebuffer = 0;
    unsigned m_image = 0;
    QSize m_imageSize;
    unsigned m_audioTexture = 0;
    TimelineWaveformData::Texels m_texels {};
    Levels m_levels {};
    // The offset the waveform program has; none before it has one.
    std::optional<float> m_textureOffset;
    bool m_imageDirty = true;
    // Drawn by the processor into m_picture (drawInSoftware).
    bool m_software = false;
    QImage m_picture;
    bool m_dataStarted = false;
    // Read by the tests from the GUI thread.
    std::atomic<int> m_imageRedraws {0};
    std::atomic<int> m_textureUploads {0};
    std::atomic<bool> m_hasWaveformProgram {false};
};

} // namespace OV2
