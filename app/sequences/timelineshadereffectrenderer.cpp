/*
 * Draws the time scale and the waveform into a picture of its own, and draws it again only when
 * something it depends on has changed. synchronize takes over the item's values, passes them to
 * the audio data and the shader, and marks the picture dirty. With OpenGL, init makes the GL
 * objects and paint then takes new texels, redraws a dirty picture and copies it into the window;
 * in software, updatePicture does this work through drawPicture. The shader's arithmetic is
 * repeated in divisionDuration, scaleLines and drawPicture, so a change to one must be made in the
 * others.
 */
#include "app/sequences/timelineshadereffectrenderer.h"

#include "src/core/base/glutils.h"
#include "src/core/glrenderer.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

// The corners pass through unchanged, so the quad fills whatever viewport is set. A depth of 1 is
// the far plane, which is still inside the clip volume.
const char* const vertexShader = R"(#version 330 core
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 textureCoordinates;
out vec2 texCoords;
void main()
{
    texCoords = textureCoordinates;
    gl_Position = vec4(vertexPosition, 1.0, 1.0);
}
)";

// The time scale (big divisions 2 pixels wide, five little ones 1 pixel
// wide each, the line under the top 23 pixels) and the waveform below it:
// bars every fourth column, a soft glow between them. The audio texture
// spans twice the item's width; textureOffset shifts it. The scale's lines
// are the ones scaleLines gives, in the same arithmetic, and its two greys
// the ones clearScale clears with. drawPicture draws the same on the
// processor.
const char* const waveformShader = R"(#version 330 core
in vec2 texCoords;
out vec4 fragColor;
uniform float width;
uniform float height;
uniform sampler1D absAudioTexture;
uniform float zoom;
uniform float startTimestamp;
uniform float endTimestamp;
uniform float timelineDuration;
uniform float textureOffset;

float divisionFor(float ideal)
{
    float candidates[9] = float[9](250.0, 1000.0, 5000.0, 10000.0, 60000.0, 300000.0, 600000.0, 1800000.0, 3600000.0);
    for (int i = 0; i < 9; ++i)
        if (candidates[i] > ideal)
            return candidates[i];
    return 4.0 * 3600000.0;
}

void main()
{
    vec2 uv = texCoords;
    float viewed = max(endTimestamp - startTimestamp, 0.001);
    float division = divisionFor(viewed / max(1.0, floor(width / 125.0) * 2.0));
    float bigCount = viewed / division;
    float littleCount = bigCount * 5.0;
    float phase = fract(startTimestamp * bigCount / viewed);
    float line = 0.0;
    if (fract(uv.x * bigCount + phase - 0.00001) * width / bigCount < 2.01)
        line = 1.0;
    if (fract(uv.x * littleCount + 5.0 * phase - 0.00001) * width / littleCount < 1.01)
        line = 1.0;
    if (abs(uv.y * height - (height - 23.0)) < 1.01)
        line = 1.0;

    float wy = uv.y * height / (height - 23.0 - 2.0);
    float span = floor(2.0 * width + 0.5);
    float offset = floor(textureOffset * 2.0 * width + 0.5);
    float column = floor(uv.x * width + offset);
    float s = texture(absAudioTexture, column / span).r;
    float y = abs(2.0 * wy - 1.0);
    float strength = 0.0;
    if (s > 0.0) {
        float soft = 1.0 - smoothstep(s / 4.0, s, y);
        if (mod(column, 4.0) < 1.0)
            strength = y < s ? 1.0 - 0.7 * soft : 0.0;
        else
            strength = 0.9 * soft;
    }
    float background = mix(0.2, 0.17, line);
    fragColor = vec4(vec3(mix(background, 0.85, strength)), 1.0);
}
)";

// The greys of the scale: its background and its lines.
constexpr float backgroundGrey = 0.2f;
// Both greys also stand as numbers in the last lines of waveformShader. If they differed, the
// scale would change colour when the first sound brings the program in.
constexpr float lineGrey = 0.17f;

float fractOf(float v)
{
    // Like GLSL's fract, the result is not negative for a negative v: -0.25 gives 0.75, where
    // std::fmod would keep the sign.
    return v - std::floor(v);
}

float smoothStep(float edge0, float edge1, float x)
{
    // The edges must differ, or this divides by zero. The caller passes s / 4 and s with s above
    // zero, which keeps them apart.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The audio texture read at u as its sampler reads it (clamped to a zero
// border, linear when magnified, the nearest texel of the nearest level
// when minified) for a level of detail lambda. As Mesa's rasterisers and
// GPUs do, any level of detail above zero minifies.
class AudioTextureSampler
{
public:
    // Keeps pointers into texels and levels, so both must outlive the sampler.
    AudioTextureSampler(const TimelineWaveformData::Texels& texels,
                        const TimelineShaderEffectRenderer::Levels& levels, float lambda)
    {
        constexpr int count = TimelineWaveformData::texelCount;
        m_magnified = !(lambda > 0.0f);
        // Halves round down, as OpenGL's rule for the nearest level has it: a lambda of 1.5 gives
        // level 1, one of 1.6 gives level 2. The last level is the limit.
        const int level = lambda > 0.5f ? std::min(int(std::ceil(lambda + 0.5f)) - 1,
                                                   TimelineShaderEffectRenderer::levelCount - 1)
                                        : 0;
        m_data = texels.data();
        m_size = count;
        // The smaller levels lie one behind the other, level 1 first. For level 2, the first pass
        // points at byte 0 with half the texels, the second at the byte after that half with a
        // quarter of them.
        const std::uint8_t* next = levels.data();
        for (int l = 1; l <= level; ++l) {
            m_size = count >> l;
            m_data = next;
            next += m_size;
        }
    }

    float operator()(float u) const
    {
        if (m_magnified) {
            // Texel centres lie at half units. The centre of texel 3 gives x = 3 and a weight of
            // 0, so that texel alone; u = 0 gives x = -0.5, an even mix of the zero border and
            // texel 0.
            const float x = u * float(m_size) - 0.5f;
            const float first = std::floor(x);
            const float weight = x - first;
            return (texel(int(first)) * (1.0f - weight) + texel(int(first) + 1) * weight) / 255.0f;
        }
        return texel(int(std::floor(u * float(m_size)))) / 255.0f;
    }

private:
    // The bounds check is the zero border: a position before or after the texture reads as
    // silence, and no index leaves the level.
    float texel(int i) const { return i >= 0 && i < m_size ? float(m_data[i]) : 0.0f; }

    const std::uint8_t* m_data = nullptr;
    int m_size = 0;
    bool m_magnified = true;
};

} // namespace

float TimelineShaderEffectRenderer::divisionDuration(float viewedMs, float widthPixels)
{
    // For 60000 ms on 1000 pixels the divisor is 8 * 2 = 16 and the ideal 3750, so the division is
    // 5000 and the view holds 12 big ones. Below 125 pixels the divisor is 1.
    const float ideal = viewedMs / std::max(1.0f, std::floor(widthPixels / 125.0f) * 2.0f);
    // The candidates must rise, since the first one above the ideal is taken, and must be those of
    // the shader's divisionFor. An ideal equal to a candidate goes on to the next: 5000 gives
    // 10000.
    for (float candidate : {250.0f, 1000.0f, 5000.0f, 10000.0f, 60000.0f, 300000.0f, 600000.0f, 1800000.0f, 3600000.0f})
        if (candidate > ideal)
            return candidate;
    return 4.0f * 3600000.0f;
}

TimelineShaderEffectRenderer::ScaleLines TimelineShaderEffectRenderer::scaleLines(QSize imageSize, QSizeF size,
                                                                               float startMs, float endMs)
{
    // The waveform shader's arithmetic, in the same order and precision, at
    // the centre of each pixel of the image.
    const float width = float(size.width());
    const float height = float(size.height());
    // An empty or reversed range counts as a thousandth of a millisecond, so the divisions by
    // viewed and bigCount stay defined.
    const float viewed = std::max(endMs - startMs, 0.001f);
    const float division = divisionDuration(viewed, width);
    const float bigCount = viewed / division;
    const float littleCount = bigCount * 5.0f;
    // The part of a division that has passed at the left edge. A start of 2500 with divisions of
    // 5000 gives 0.5, so the first big line stands half a division into the view, at time 5000.
    const float phase = fractOf(startMs * bigCount / viewed);
    ScaleLines lines;
    lines.columns.resize(std::size_t(std::max(0, imageSize.width())));
    for (int i = 0; i < imageSize.width(); ++i) {
        const float u = (float(i) + 0.5f) / float(imageSize.width());
        // The fraction times the division's width is the distance in pixels from the line to its
        // left. For a line on a pixel's edge, the centres at 0.5 and 1.5 lie under 2.01 and the
        // one at 2.5 does not, which makes it two pixels wide.
        lines.columns[std::size_t(i)] = fractOf(u * bigCount + phase - 0.00001f) * width / bigCount < 2.01f
                                        || fractOf(u * littleCount + 5.0f * phase - 0.00001f) * width / littleCount
                                               < 1.01f;
    }
    lines.rows.resize(std::size_t(std::max(0, imageSize.height())));
    for (int j = 0; j < imageSize.height(); ++j) {
        const float v = (float(j) + 0.5f) / float(imageSize.height());
        // v rises from the bottom. With item and image 100 high, the line is at 77, and the rows
        // with centres 76.5 and 77.5 are the ones within 1.01 of it.
        lines.rows[std::size_t(j)] = std::abs(v * height - (height - 23.0f)) < 1.01f;
    }
    return lines;
}

void TimelineShaderEffectRenderer::drawPicture(QImage& image, QSizeF size, float startMs, float endMs,
                                               float textureOffset, const TimelineWaveformData::Texels* texels,
                                               const Levels* levels)
{
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return;
    const ScaleLines lines = scaleLines(image.size(), size, startMs, endMs);
    // The waveform program's arithmetic, at the centre of each pixel, its
    // rows counted from the bottom.
    const float width = float(size.width());
    const float height = float(size.height());
    const float span = std::floor(2.0f * width + 0.5f);
    // Rounded to whole columns. The column further down is counted from the texture's start, not
    // the view's, so the bars move along with the sound when the offset changes.
    const float offset = std::floor(textureOffset * 2.0f * width + 0.5f);
    // The audio texture's texels under one pixel of the image.
    const float texelsPerPixel = float(TimelineWaveformData::texelCount) / std::max(span, 1.0f) * width / float(w);
    std::optional<AudioTextureSampler> sample;
    // The logarithm of the texels per pixel is the level of detail a GPU would choose. A picture
    // twice as wide as the item, as at a pixel ratio of 2, halves the texels per pixel and lowers
    // it by one. Without texels there is no sampler and only the scale is drawn.
    if (texels && levels)
        sample.emplace(*texels, *levels, std::log2(texelsPerPixel));
    for (int j = 0; j < h; ++j) {
        const float v = (float(j) + 0.5f) / float(h);
        // Stretches the part under the scale to the range 0 to 1: at a height of 125 it is the
        // lowest 100 pixels. Further up wy passes 1 and y does too, which no sample reaches, so
        // the waveform stays out of the scale.
        const float wy = v * height / (height - 23.0f - 2.0f);
        const float y = std::abs(2.0f * wy - 1.0f);
        // Scan lines count from the top and j from the bottom, hence the turn. The cast needs an
        // image with 32 bits a pixel, as updatePicture makes it.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(h - 1 - j));
        for (int i = 0; i < w; ++i) {
            const bool line = lines.columns[std::size_t(i)] || lines.rows[std::size_t(j)];
            float strength = 0.0f;
            if (sample) {
                const float u = (float(i) + 0.5f) / float(w);
                const float column = std::floor(u * width + offset);
                const float s = (*sample)(column / span);
                if (s > 0.0f) {
                    const float soft = 1.0f - smoothStep(s / 4.0f, s, y);
                    // Column modulo 4, right for negative columns too. A bar has strength 0.3 in
                    // the middle and rises to 1 towards its end at y = s, then stops; the columns
                    // between fall from 0.9 to 0 over the same stretch.
                    if (column - 4.0f * std::floor(column / 4.0f) < 1.0f)
                        strength = y < s ? 1.0f - 0.7f * soft : 0.0f;
                    else
                        strength = 0.9f * soft;
                }
            }
            const float background = line ? lineGrey : backgroundGrey;
            const float grey = background + (0.85f - background) * strength;
            // Adding a half rounds to the nearest step: 0.2 becomes 51 and 0.17 becomes 43.
            const int g = std::clamp(int(grey * 255.0f + 0.5f), 0, 255);
            row[i] = qRgb(g, g, g);
        }
    }
}

void TimelineShaderEffectRenderer::drawInSoftware(QQuickItem* item)
{
    m_software = true;
    // New texels need a new paint node of the item, not only a frame.
    QPointer<QQuickItem> target(item);
    // Takes the place of the callback set in the constructor, which asks only the window. The
    // update is queued, because it must run on the item's own thread and not on the one that
    // reports the texels.
    m_data.setTexelsChanged([this, target] {
        if (target && m_shown.load())
            QMetaObject::invokeMethod(target.data(), "update", Qt::QueuedConnection);
    });
}

bool TimelineShaderEffectRenderer::updatePicture()
{
    if (!m_software)
        return false;
    TimelineWaveformData::Texels texels;
    // Equal texels cost no redraw. The levels are made from the texels, so both change together
    // here.
    if (m_data.takeTexels(texels) && texels != m_texels) {
        m_texels = texels;
        makeLevels(m_texels, m_levels);
        markImageTextureAsDirty();
    }
    // Before the dirty test below, because a moved offset marks the picture dirty.
    updateTextureOffsetUniform();
    const QSize size = m_viewport.size();
    if (size.isEmpty())
        return false;
    // A new image has undefined contents, so it has to be drawn in full before anyone shows it.
    if (m_picture.size() != size) {
        m_picture = QImage(size, QImage::Format_RGB32);
        m_picture.setDevicePixelRatio(m_state.devicePixelRatio);
        markImageTextureAsDirty();
    }
    // False tells the item that its texture still matches the picture, so it need not make a new
    // one.
    if (!m_imageDirty)
        return false;
    const bool withSound = !m_state.audioFilePath.isEmpty();
    drawPicture(m_picture, QSizeF(m_state.rect.size()), m_state.startTimestamp, m_state.endTimestamp,
                textureOffset(), withSound ? &m_texels : nullptr, withSound ? &m_levels : nullptr);
    markImageTextureAsClean();
    ++m_imageRedraws;
    return true;
}

TimelineShaderEffectRenderer::TimelineShaderEffectRenderer(QQuickWindow* window)
    : m_window(window)
{
    // New texels need a frame while the strip shows; workers ask the window
    // for one. A hidden strip draws nothing: it takes the texels with the
    // frame that shows it again.
    QPointer<QQuickWindow> target(window);
    m_data.setTexelsChanged([this, target] {
        if (target && m_shown.load())
            QMetaObject::invokeMethod(target.data(), "update", Qt::QueuedConnection);
    });
}

TimelineShaderEffectRenderer::~TimelineShaderEffectRenderer()
{
    // The callback reaches m_shown through this, so it is taken away before the members go.
    m_data.setTexelsChanged({});
    if (!m_gl || !QOpenGLContext::currentContext())
        return;
    // OpenGL ignores the name 0, so objects that were not made, such as the image of a strip that
    // was not painted, need no test.
    m_gl->glDeleteTextures(1, &m_audioTexture);
    m_gl->glDeleteTextures(1, &m_image);
    m_gl->glDeleteBuffers(1, &m_vertexBuffer);
    m_gl->glDeleteBuffers(1, &m_indexBuffer);
    m_gl->glDeleteVertexArrays(1, &m_vertexArray);
    m_gl->glDeleteFramebuffers(1, &m_framebuffer);
}

// setItem is defined beside the item (timelineshadereffect.cpp): the
// renderer reads the item only as the Qt Quick item it is.

void TimelineShaderEffectRenderer::synchronize(State s)
{
    const State before = m_state;
    // The first call counts as a new file even with an empty path, so the audio data is told of
    // the file at least once.
    const bool newFile = s.audioFilePath != before.audioFilePath || !m_dataStarted;
    // The values become the renderer's own; the workers get copies of them,
    // never the item.
    m_state = std::move(s);
    m_shown = m_state.visible;
    // Fills in the rectangle, pixel ratio and window size, which the item leaves out of the state
    // it hands over. It must run before the comparisons below, which use them.
    updateTransformMatrixFromItem();
    if (m_state.rect.width() != before.rect.width())
        updateWidthUniform();
    if (m_state.rect.height() != before.rect.height())
        updateHeightUniform();
    if (m_state.zoom != before.zoom) {
        updateZoomUniform();
        forceAudioTextureUpdate();
    }
    if (m_state.startTimestamp != before.startTimestamp)
        updateStartTimestampUniform();
    if (m_state.endTimestamp != before.endTimestamp)
        updateEndTimestampUniform();
    if (m_state.timelineDuration != before.timelineDuration)
        setWaveformUniform("timelineDuration", m_state.timelineDuration);
    if (m_state.rect != before.rect || m_state.devicePixelRatio != before.devicePixelRatio
        || m_state.windowSize != before.windowSize || m_state.timelineDuration != before.timelineDuration)
        markImageTextureAsDirty();
    if (m_state.audioStart != before.audioStart)
        updateAudioStartTimestamp();
    if (newFile) {
        m_dataStarted = true;
        m_data.setAudioFile(m_state.audioFilePath);
        markImageTextureAsDirty();
    }
    updateAudioDataImpl();
    // A first sound: its program is made now, before this frame draws, so
    // the frame that takes its texels compiles nothing.
    prepareWaveformProgram();
}

void TimelineShaderEffectRenderer::updateTransformMatrixFromItem()
{
    if (m_item && m_item->window()) {
        QQuickWindow* win = m_item->window();
        // The smallest whole rectangle around the item: from x = 10.4 with a width of 100 it
        // reaches from 10 to 111 and is 101 wide.
        m_state.rect = m_item->mapRectToScene(QRectF(0, 0, m_item->width(), m_item->height())).toAlignedRect();
        m_state.devicePixelRatio = win->effectiveDevicePixelRatio();
        m_state.windowSize = win->size();
    }
    const qreal dpr = m_state.devicePixelRatio;
    // OpenGL counts y from the window's bottom, in device pixels. In a window 600 high, a strip at
    // y = 500 with a height of 80 ends 20 above the bottom, which is 40 at a pixel ratio of 2.
    m_viewport = QRect(int(m_state.rect.x() * dpr),
                       int((m_state.windowSize.height() - m_state.rect.y() - m_state.rect.height()) * dpr),
                       int(m_state.rect.width() * dpr), int(m_state.rect.height() * dpr));
}

void TimelineShaderEffectRenderer::updateAudioDataImpl()
{
    m_data.setTimelineDuration(m_state.timelineDuration);
    m_data.setView(m_state.startTimestamp, m_state.endTimestamp);
    updateTextureOffsetUniform();
}

template<class T>
void TimelineShaderEffectRenderer::setWaveformUniform(const char* name, T value)
{
    // A value that comes before the program exists is not lost: it stays in m_state, and
    // prepareWaveformProgram sends it later.
    if (!m_gl || !m_waveform)
        return;
    GLint program = 0;
    // This can run while the scene graph has a program of its own in use, so that one is noted and
    // put back.
    m_gl->glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    m_waveform->bind();
    m_waveform->setUniformValue(name, value);
    m_gl->glUseProgram(GLuint(program));
}

void TimelineShaderEffectRenderer::updateWidthUniform()
{
    setWaveformUniform("width", float(m_state.rect.width()));
    markImageTextureAsDirty();
}

void TimelineShaderEffectRenderer::updateHeightUniform()
{
    setWaveformUniform("height", float(m_state.rect.height()));
    markImageTextureAsDirty();
}

void TimelineShaderEffectRenderer::updateZoomUniform()
{
    setWaveformUniform("zoom", m_state.zoom);
    markImageTextureAsDirty();
}

void TimelineShaderEffectRenderer::updateStartTimestampUniform()
{
    setWaveformUniform("startTimestamp", m_state.startTimestamp);
    setWaveformUniform("timelineDuration", m_state.timelineDuration);
    markImageTextureAsDirty();
}

void TimelineShaderEffectRenderer::updateEndTimestampUniform()
{
    setWaveformUniform("endTimestamp", m_state.endTimestamp);
    setWaveformUniform("timelineDuration", m_state.timelineDuration);
    markImageTextureAsDirty();
}

void TimelineShaderEffectRenderer::updateAudioStartTimestamp()
{
    m_data.setAudioStart(m_state.audioStart);
    markImageTextureAsDirty();
}

void TimelineShaderEffectRenderer::updateTextureOffsetUniform()
{
    // The view moves the offset at most frames; the image is drawn again
    // only when it changed.
    const float offset = m_data.textureOffset();
    // With neither a program nor software drawing the offset is not remembered, so it still counts
    // as new once one of them is there. prepareWaveformProgram clears it for the same reason.
    if ((!m_waveform && !m_software) || (m_textureOffset && *m_textureOffset == offset))
        return;
    m_textureOffset = offset;
    setWaveformUniform("textureOffset", offset);
    markImageTextureAsDirty();
}

void TimelineShaderEffectRenderer::markImageTextureAsDirty()
{
    m_imageDirty = true;
}

void TimelineShaderEffectRenderer::markImageTextureAsClean()
{
    m_imageDirty = false;
}

void TimelineShaderEffectRenderer::forceAudioTextureUpdate()
{
    m_data.forceTextureUpdate();
}

void TimelineShaderEffectRenderer::updateAudioTextureImpl()
{
    if (!m_gl || !m_audioTexture)
        return;
    // A window computed again (a new zoom, a view back inside it) often
    // gives the texels the texture already holds.
    TimelineWaveformData::Texels texels;
    // Equal texels end here, which saves the upload and the redraw.
    if (!m_data.takeTexels(texels) || texels == m_texels)
        return;
    m_texels = texels;
    // The storage stays and only its contents are replaced; init has allocated each level before.
    uploadTexels(false);
    markImageTextureAsDirty();
    updateTextureOffsetUniform();
}

void TimelineShaderEffectRenderer::init()
{
    // Called ahead of each frame, so it returns once the functions are there. After a failure m_gl
    // is null, and paint and the uniform setters do nothing.
    if (m_gl)
        return;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    m_gl = context ? context->versionFunctions<QOpenGLFunctions_3_3_Core>() : nullptr;
    if (!m_gl || !m_gl->initializeOpenGLFunctions()) {
        qWarning("Timeline waveform: no OpenGL 3.3 context, the waveform is not drawn");
        m_gl = nullptr;
        return;
    }
    createFullscreenQuad(m_gl, m_vertexArray, m_vertexBuffer, m_indexBuffer);
    m_gl->glGenTextures(1, &m_audioTexture);
    // Allocates each level, with the texels m_texels holds at this point. Later uploads only write
    // into this storage.
    uploadTexels(true);
    m_gl->glBindTexture(GL_TEXTURE_1D, m_audioTexture);
    m_gl->glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    // AudioTextureSampler imitates this wrapping and these two filters; a change here needs the
    // same change there, or the two ways of drawing differ.
    m_gl->glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    m_gl->glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The number of levels that uploadTexels fills. The mipmap filter needs each level up to this
    // limit, or the texture is incomplete and reads as black.
    m_gl->glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAX_LEVEL, levelCount - 1);
    m_gl->glBindTexture(GL_TEXTURE_1D, 0);
    m_gl->glGenFramebuffers(1, &m_framebuffer);
    // A sound set before the first frame.
    prepareWaveformProgram();
}

void TimelineShaderEffectRenderer::prepareWaveformProgram()
{
    // Nothing is compiled until there is a sound file; until then clearScale draws the scale
    // alone. A refused program is not built again.
    if (m_waveform || m_waveformRefused || !m_gl || m_state.audioFilePath.isEmpty())
        return;
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!buildShaderProgram(program.get(), ShaderInput::Source, QString::fromLatin1(vertexShader),
                            QString::fromLatin1(waveformShader), m_gl, "Timeline waveform:")) {
        // Asked for once: the strip keeps its scale, without the waveform.
        m_waveformRefused = true;
        return;
    }
    GLint previous = 0;
    m_gl->glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    program->bind();
    // Texture unit 0, the one redrawImage binds the audio texture to.
    program->setUniformValue("absAudioTexture", 0);
    m_gl->glUseProgram(GLuint(previous));
    // Stored before the updates below, since setWaveformUniform does nothing without m_waveform.
    m_waveform = std::move(program);
    m_hasWaveformProgram = true;
    // The values synchronised before the program existed.
    m_textureOffset.reset();
    updateWidthUniform();
    updateHeightUniform();
    updateZoomUniform();
    updateStartTimestampUniform();
    updateEndTimestampUniform();
    updateTextureOffsetUniform();
}

void TimelineShaderEffectRenderer::makeLevels(const TimelineWaveformData::Texels& texels, Levels& levels)
{
    const std::uint8_t* above = texels.data();
    std::uint8_t* level = levels.data();
    // Each level averages pairs of the one before, halves rounded up: 10, 13, 0, 255 give 12 and
    // 128, and those give 70. The texel count must be a power of two for the pairs to come out
    // even down to one texel; the levels then take one byte less than the texels.
    for (int size = TimelineWaveformData::texelCount / 2; size >= 1; size /= 2) {
        for (int i = 0; i < size; ++i)
            level[i] = std::uint8_t((unsigned(above[2 * i]) + above[2 * i + 1] + 1) / 2);
        above = level;
        level += size;
    }
}

void TimelineShaderEffectRenderer::uploadTexels(bool create)
{
    makeLevels(m_texels, m_levels);
    // One byte a texel; the alignment goes back to what the scene graph's
    // own uploads (its glyphs) expect.
    GLint alignment = 4;
    m_gl->glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_gl->glBindTexture(GL_TEXTURE_1D, m_audioTexture);
    const std::uint8_t* data = m_texels.data();
    int size = TimelineWaveformData::texelCount;
    for (int level = 0; level < levelCount; ++level) {
        if (create)
            m_gl->glTexImage1D(GL_TEXTURE_1D, level, GL_R8, size, 0, GL_RED, GL_UNSIGNED_BYTE, data);
        else
            m_gl->glTexSubImage1D(GL_TEXTURE_1D, level, 0, size, GL_RED, GL_UNSIGNED_BYTE, data);
        // The first level comes from m_texels, the others from the packed m_levels. size is halved
        // only afterwards, so it still is the length of the level just sent and leads to the start
        // of the next.
        data = level == 0 ? m_levels.data() : data + size;
        size /= 2;
    }
    m_gl->glBindTexture(GL_TEXTURE_1D, 0);
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    ++m_textureUploads;
}

void TimelineShaderEffectRenderer::createImage(QSize size)
{
    if (m_image)
        m_gl->glDeleteTextures(1, &m_image);
    m_gl->glGenTextures(1, &m_image);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_image);
    m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    // paint notes the scene graph's framebuffer only after this call, so the binding has to be put
    // back here.
    GLint previous = 0;
    m_gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    m_gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    m_gl->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_image, 0);
    m_gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
    m_imageSize = size;
    // The new texture has storage but no defined contents; the mark makes paint draw it before the
    // copy.
    m_imageDirty = true;
}

void TimelineShaderEffectRenderer::redrawImage()
{
    GLint previous = 0;
    m_gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    m_gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    // The viewport is left changed here, as is the program; paint restores both at its end.
    m_gl->glViewport(0, 0, m_imageSize.width(), m_imageSize.height());
    if (m_waveform) {
        m_waveform->bind();
        m_gl->glActiveTexture(GL_TEXTURE0);
        m_gl->glBindTexture(GL_TEXTURE_1D, m_audioTexture);
        // The six indices of the quad's two triangles come from the vertex array that paint has
        // bound.
        m_gl->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        m_gl->glBindTexture(GL_TEXTURE_1D, 0);
        m_waveform->release();
    } else {
        clearScale();
    }
    m_gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
    markImageTextureAsClean();
    ++m_imageRedraws;
}

void TimelineShaderEffectRenderer::clearScale()
{
    const ScaleLines lines = scaleLines(m_imageSize, QSizeF(m_state.rect.size()), m_state.startTimestamp,
                                        m_state.endTimestamp);
    // glClear heeds the scissor box but not the viewport, so a line can be drawn as a clear inside
    // a narrow box, with no shader. The box and the test are noted here and put back at the end.
    GLint box[4] = {0, 0, 0, 0};
    m_gl->glGetIntegerv(GL_SCISSOR_BOX, box);
    const bool scissor = m_gl->glIsEnabled(GL_SCISSOR_TEST);
    m_gl->glDisable(GL_SCISSOR_TEST);
    m_gl->glClearColor(backgroundGrey, backgroundGrey, backgroundGrey, 1.0f);
    m_gl->glClear(GL_COLOR_BUFFER_BIT);
    m_gl->glEnable(GL_SCISSOR_TEST);
    m_gl->glClearColor(lineGrey, lineGrey, lineGrey, 1.0f);
    // One clear for each run of line columns, then for each run of line
    // rows across the width.
    const auto clearRuns = [&](const std::vector<bool>& line, bool columns) {
        const int count = int(line.size());
        for (int i = 0; i < count;) {
            if (!line[std::size_t(i)]) {
                ++i;
                continue;
            }
            // For the columns 0 1 1 0 1 the first run gives a box at 1 with width 2, the second
            // one at 4 with width 1.
            int end = i;
            while (end < count && line[std::size_t(end)])
                ++end;
            if (columns)
                m_gl->glScissor(i, 0, end - i, m_imageSize.height());
            else
                m_gl->glScissor(0, i, m_imageSize.width(), end - i);
            m_gl->glClear(GL_COLOR_BUFFER_BIT);
            i = end;
        }
    };
    clearRuns(lines.columns, true);
    // The rows of scaleLines count from the bottom, as the scissor's y does, so they need no
    // turning.
    clearRuns(lines.rows, false);
    m_gl->glClearColor(0, 0, 0, 0);
    m_gl->glScissor(box[0], box[1], box[2], box[3]);
    if (!scissor)
        m_gl->glDisable(GL_SCISSOR_TEST);
}

void TimelineShaderEffectRenderer::paint()
{
    if (!m_gl || !m_state.visible || m_state.rect.isEmpty() || !m_window)
        return;
    const QSize size = m_viewport.size();
    // The viewport's size is in device pixels, so a new pixel ratio makes a new image just as a
    // resize does.
    if (size != m_imageSize)
        createImage(size);
    // What the scene graph has set up for its pass is put back afterwards:
    // its framebuffers (a view inside a widget draws into one of its own),
    // its vertex array (a core profile draws nothing without one), the
    // viewport, the program, the depth and scissor tests.
    GLint target = 0;
    m_gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    GLint source = 0;
    m_gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &source);
    GLint vertexArray = 0;
    m_gl->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    GLint viewport[4] = {0, 0, 0, 0};
    m_gl->glGetIntegerv(GL_VIEWPORT, viewport);
    GLint program = 0;
    m_gl->glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLint activeTexture = GL_TEXTURE0;
    m_gl->glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    const bool depthTest = m_gl->glIsEnabled(GL_DEPTH_TEST);
    m_gl->glDisable(GL_DEPTH_TEST);
    // redrawImage draws from this vertex array, so it is bound before the redraw.
    m_gl->glBindVertexArray(m_vertexArray);
    // Before the dirty test, because new texels mark the image dirty; the other way round they
    // would show a frame late.
    updateAudioTextureImpl();
    if (m_imageDirty)
        redrawImage();
    // Into the item's rectangle of the window (y upwards), pixel for pixel;
    // the blit is limited by the scissor alone of the fragment tests.
    const bool scissor = m_gl->glIsEnabled(GL_SCISSOR_TEST);
    m_gl->glDisable(GL_SCISSOR_TEST);
    // The picture is only read from here on. Drawing goes to the framebuffer found on entry, which
    // need not be the window's own.
    m_gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    m_gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
    // Both rectangles have the same size, so the copy scales nothing.
    m_gl->glBlitFramebuffer(0, 0, size.width(), size.height(), m_viewport.x(), m_viewport.y(),
                            m_viewport.x() + size.width(), m_viewport.y() + size.height(), GL_COLOR_BUFFER_BIT,
                            GL_NEAREST);
    if (scissor)
        m_gl->glEnable(GL_SCISSOR_TEST);
    m_gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(source));
    m_gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
    m_gl->glBindVertexArray(GLuint(vertexArray));
    m_gl->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    m_gl->glUseProgram(GLuint(program));
    m_gl->glActiveTexture(GLenum(activeTexture));
    if (depthTest)
        m_gl->glEnable(GL_DEPTH_TEST);
}

} // namespace OV2
