// The renderer's life: construction, GL set-up and release, its settings,
// the output senders, the objects every full-screen pass shares and the
// texture read-back.

#include "src/core/glrenderer.h"

#include "src/core/glrendererpass.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/base/imagescaling.h"
#include "src/core/base/ovcheck.h"
#include "src/core/nditexturesender.h"
#include "src/core/passthroughshader.h"
#include "src/core/spoutsyphontexturesender.h"
#include "src/core/scenelook.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QSurface>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace OV2 {

using namespace glrendererpass;

namespace {

// Objects every full-screen pass shares; one set per process.
struct SharedObjects
{
    // Zero doubles as the mark for "not made yet": initializeGL tests this name and vertexArray,
    // each on its own, before it creates anything.
    GLuint fallbackTexture = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    QOpenGLShaderProgram* passThrough = nullptr;
};
// releaseGL puts this back to zeros, so that the next initializeGL builds the set again.
// passThrough only points at the program of the renderer's own pass.
SharedObjects g_shared;

// Renderers alive now. The constructor expects to find 0 here, and the destructor takes its own
// one off again.
std::atomic<int> g_liveRenderers{0};
// The one renderer, for the looks that ask for its layer passes.
std::atomic<GLRenderer*> g_liveRenderer{nullptr};

} // namespace

// Needs a current context. The three names are overwritten, not freed first, and belong to the
// caller from then on.
void createFullscreenQuad(GLRenderer::Functions* f, unsigned int& vertexArray, unsigned int& vertexBuffer,
                          unsigned int& indexBuffer)
{
    // Each row is x, y, u, v: the corners bottom left, top left, top right and bottom right, in
    // clip space, so the quad fills the viewport without a matrix.
    static const float vertices[] = {
        -1.f, -1.f, 0.f, 0.f,
        -1.f, 1.f, 0.f, 1.f,
        1.f, 1.f, 1.f, 1.f,
        1.f, -1.f, 1.f, 0.f,
    };
    // Two triangles sharing the diagonal from corner 0 to corner 2. The first winds clockwise and
    // the second counter-clockwise, so with face culling on one half of the quad would vanish.
    static const GLuint indices[] = {1, 2, 0, 2, 0, 3};
    f->glGenVertexArrays(1, &vertexArray);
    f->glBindVertexArray(vertexArray);
    f->glGenBuffers(1, &vertexBuffer);
    f->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    f->glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_DYNAMIC_DRAW);
    f->glGenBuffers(1, &indexBuffer);
    // This binding is stored in the bound vertex array, which is how drawFullscreenQuad finds its
    // indices later. Unbinding it before the vertex array is unbound would lose it.
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_DYNAMIC_DRAW);
    f->glEnableVertexAttribArray(0);
    // A vertex is 16 bytes: the position at offset 0, the texture coordinate at offset 8. The call
    // records the buffer bound at this moment, so the array buffer can be unbound afterwards.
    f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    f->glEnableVertexAttribArray(1);
    f->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                             reinterpret_cast<const void*>(2 * sizeof(float)));
    f->glBindVertexArray(0);
    // The array buffer binding is the context's, not the vertex array's: left
    // bound, a QPainter later on this context would read its vertices from it.
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GLRenderer::GLRenderer()
{
    // fetch_add returns the count from before the addition, so the first renderer sees 0 and a
    // second one alive beside it sees 1.
    ov_assert(g_liveRenderers.fetch_add(1) == 0,
              OV_CHECK_MSG("src/core/glrenderer", QStringLiteral("Tried to create more than one GLRenderer ! Change the class design ?")));
    using U = Pass::Uniform;
    // The constructor is given no context: each pass gets its shader path, its uniforms with their
    // starting values and its sampler units here. Its initializeGL is called later, by
    // initializeGL or prepareLayerPasses.
    m_finalPass = std::make_unique<Pass>(
        QStringLiteral(":/shaders/postprocessing/core/finalpostprocessing.frag"),
        std::vector<U>{{"fxaa", true, 1, {1.f, 0.f}}, {"masterOpacity", false, 1, {1.f, 0.f}},
                       {"resolution", false, 2, {1920.f, 1080.f}}},
        std::vector<std::pair<const char*, int>>{{"processedImage", 0}});
    m_composePass = std::make_unique<Pass>(
        QStringLiteral(":/shaders/postprocessing/core/compose.frag"),
        std::vector<U>{{"blendMode", true, 1, {0.f, 0.f}}, {"opacity", false, 1, {1.f, 0.f}},
                       {"msaaCorrection", true, 1, {1.f, 0.f}}, {"resolution", false, 2, {1920.f, 1080.f}}},
        std::vector<std::pair<const char*, int>>{{"processedImage", 0}, {"backdropTexture", 1}});
    m_composeNormalPass = std::make_unique<Pass>(
        QStringLiteral(":/shaders/postprocessing/core/composenormal.frag"),
        std::vector<U>{{"opacity", false, 1, {1.f, 0.f}}},
        std::vector<std::pair<const char*, int>>{{"processedImage", 0}, {"backdropTexture", 1}});
    m_composeSamplesPass = std::make_unique<Pass>(
        QStringLiteral(":/shaders/postprocessing/core/composenormalsamples.frag"),
        std::vector<U>{{"opacity", false, 1, {1.f, 0.f}}, {"samples", true, 1, {4.f, 0.f}}},
        std::vector<std::pair<const char*, int>>{{"processedImage", 0}, {"backdropTexture", 1}});
    // Unlike the other compose passes, this one has no backdropTexture input: it reads the layer
    // alone.
    m_composeSamplesClearPass = std::make_unique<Pass>(
        QStringLiteral(":/shaders/postprocessing/core/composenormalsamplesclear.frag"),
        std::vector<U>{{"opacity", false, 1, {1.f, 0.f}}, {"samples", true, 1, {4.f, 0.f}}},
        std::vector<std::pair<const char*, int>>{{"processedImage", 0}});
    m_passThroughPass = std::make_unique<Pass>(
        QString::fromLatin1(passthroughFragmentShaderPath),
        std::vector<U>{{"hFlip", true, 1, {0.f, 0.f}}, {"vFlip", true, 1, {0.f, 0.f}},
                       {"rectangle", true, 1, {0.f, 0.f}}},
        std::vector<std::pair<const char*, int>>{{"processedImage", 0}, {"processedImageRect", 1}});
    m_finalPass->set(FinalFxaa, m_fxaa ? 1.f : 0.f);
    m_finalPass->set(FinalMasterOpacity, m_masterOpacity);
    // Set last, once the passes that prepareLiveLayerPasses looks into exist.
    g_liveRenderer = this;
}

GLRenderer::~GLRenderer()
{
    // The programs outlive the renderer in tests; their erase hooks must not.
    for (auto& entry : m_lookLocations)
        QObject::disconnect(entry.second.erase);
    // If the GL side is still up, this needs the context and surface given to initializeGL, so
    // both must outlive the renderer unless releaseGL was called before. After such a call it does
    // nothing.
    releaseGL();
    GLRenderer* self = this;
    // Clears the pointer only while it still names this renderer; another one registered since
    // stays. The exchange writes the value it found into its first argument when it fails, hence
    // the local copy of this.
    g_liveRenderer.compare_exchange_strong(self, nullptr);
    g_liveRenderers.fetch_sub(1);
}

void GLRenderer::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    // A call with another context is ignored too; changing context takes a releaseGL first.
    if (m_initialised)
        return;
    m_context = context;
    m_surface = surface;
    GLContextGuard scope(context, surface, GLContextGuard::OnFailure::Fatal, "src/core/glrenderer", __LINE__);
    auto* f = context->versionFunctions<Functions>();
    // On failure m_initialised stays false, so releaseGL and prepareLayerPasses do nothing and a
    // later call tries again from the start.
    if (!ov_verify(f && f->initializeOpenGLFunctions(),
                   OV_CHECK_MSG("src/core/glrenderer", QStringLiteral("OpenGL 3.3 core functions are not available"))))
        return;
    m_functions = f;

    if (!g_shared.fallbackTexture) {
        // 2 x 2 texels of 4 bytes make the 16 zeros: transparent black.
        static const unsigned char zeros[16] = {};
        f->glGenTextures(1, &g_shared.fallbackTexture);
        f->glBindTexture(GL_TEXTURE_2D, g_shared.fallbackTexture);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Only level 0 is uploaded. With the maximum level at 0 the texture counts as complete
        // even when sampled with a mipmap filter.
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        f->glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (!g_shared.vertexArray) {
        createFullscreenQuad(f, g_shared.vertexArray, g_shared.vertexBuffer, g_shared.indexBuffer);
        m_passThroughPass->initializeGL(f);
        // The program stays with the pass; g_shared keeps a plain pointer, which releaseGL drops
        // before it releases the pass.
        g_shared.passThrough = m_passThroughPass->program;
    }
    f->glClearColor(0.f, 0.f, 0.f, 0.f);

    m_finalPass->initializeGL(f);
    m_finalPass->set(FinalResolution, float(m_width), float(m_height));
    m_finalPass->set(FinalFxaa, m_fxaa ? 1.f : 0.f);
    // The compose pass gets its size although its program may not exist yet: prepareLayerPasses
    // builds that one later.
    m_composePass->set(ComposeResolution, float(m_width), float(m_height));
    m_finalPass->set(FinalMasterOpacity, m_masterOpacity);
    m_initialised = true;

    // The senders are made with the GL side, named after the product, and
    // the ones switched on before now are set up with it.
    const QString senderName = QCoreApplication::applicationName() + QStringLiteral("-output");
    // releaseGL frees the senders but leaves the objects in their slots, so a second set-up finds
    // the old ones here and frees them before replacing them.
    for (auto& slot : m_outputSenders) {
        if (slot.sender)
            slot.sender->free();
    }
    m_outputSenders[SpoutSenderEntry].sender = std::make_unique<SpoutSyphonTextureSender>(senderName);
    m_outputSenders[NdiSenderEntry].sender = std::make_unique<NDITextureSender>(senderName);
    for (auto& slot : m_outputSenders) {
        if (slot.enabled)
            slot.sender->init(m_context, m_surface, m_width, m_height);
    }
}

void GLRenderer::prepareLayerPasses()
{
    // Before initializeGL there are neither functions nor a context to build with. If even one of
    // the four programs is missing, all four passes go through initializeGL.
    if (!m_initialised || layerPassesPrepared())
        return;
    GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/core/glrenderer", __LINE__);
    m_composePass->initializeGL(m_functions);
    m_composeNormalPass->initializeGL(m_functions);
    m_composeSamplesPass->initializeGL(m_functions);
    m_composeSamplesClearPass->initializeGL(m_functions);
}

bool GLRenderer::layerPassesPrepared() const
{
    return m_composePass->program && m_composeNormalPass->program && m_composeSamplesPass->program
           && m_composeSamplesClearPass->program;
}

void GLRenderer::prepareLiveLayerPasses()
{
    GLRenderer* renderer = g_liveRenderer.load();
    // A context can be made current only on the thread it lives in, so a call from another thread
    // is dropped and the programs wait for a later call. The null test comes first because the
    // later ones read through the pointer.
    if (!renderer || !renderer->m_initialised || renderer->layerPassesPrepared() || !renderer->m_context
        || renderer->m_context->thread() != QThread::currentThread())
        return;
    renderer->prepareLayerPasses();
}

void GLRenderer::releaseGL()
{
    if (!m_initialised)
        return;
    GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/core/glrenderer", __LINE__);
    auto* f = m_context->versionFunctions<Functions>();
    f->glDeleteTextures(1, &g_shared.fallbackTexture);
    f->glDeleteBuffers(1, &g_shared.indexBuffer);
    f->glDeleteBuffers(1, &g_shared.vertexBuffer);
    f->glDeleteVertexArrays(1, &g_shared.vertexArray);
    // The deleted names must not linger: initializeGL would take them for live objects and skip
    // making new ones.
    g_shared = SharedObjects{};
    // The batches give back their GL objects while the context is current, before they are
    // destroyed.
    if (m_lookBatch)
        m_lookBatch->releaseGL(f);
    m_lookBatch.reset();
    m_lookBatchMade = false;
    if (m_fillBatch)
        m_fillBatch->releaseGL(f);
    m_fillBatch.reset();
    m_fillBatchMade = false;
    m_passThroughPass->releaseGL();
    m_finalPass->releaseGL();
    m_composePass->releaseGL();
    m_composeNormalPass->releaseGL();
    m_composeSamplesPass->releaseGL();
    m_composeSamplesClearPass->releaseGL();
    // The enabled flags are left alone, so the next initializeGL sets up the same senders again.
    for (auto& slot : m_outputSenders) {
        if (slot.sender)
            slot.sender->free();
    }
    m_functions = nullptr;
    m_initialised = false;
    // The known clear areas are kept by texture name, and GL may hand a freed name to a new
    // texture whose content is something else.
    forgetClearOutside();
}

void GLRenderer::setRenderingResolution(int width, int height)
{
    m_width = width;
    m_height = height;
    m_finalPass->set(FinalResolution, float(width), float(height));
    m_composePass->set(ComposeResolution, float(width), float(height));
    // After releaseGL the slots still hold freed senders; this test keeps them from being resized.
    // The next initializeGL passes them the new size.
    if (m_initialised) {
        for (auto& slot : m_outputSenders) {
            if (slot.sender)
                slot.sender->resize(width, height);
        }
    }
}

void GLRenderer::setOutputSenderEnabled(int entry, bool enabled)
{
    if (!ov_verify(entry >= 0 && entry < OutputSenderCount,
                   OV_CHECK_MSG("src/core/glrenderer", QStringLiteral("No such output sender %1").arg(entry))))
        return;
    OutputSenderSlot& slot = m_outputSenders[std::size_t(entry)];
    // The call is not compared with the current flag: enabling an entry that is already on calls
    // init again. Without a sender only the flag changes, and initializeGL acts on it.
    if (slot.sender) {
        if (enabled)
            slot.sender->init(m_context, m_surface, m_width, m_height);
        else
            slot.sender->free();
    }
    slot.enabled = enabled;
}

bool GLRenderer::isOutputSenderEnabled(int entry) const
{
    return entry >= 0 && entry < OutputSenderCount && m_outputSenders[std::size_t(entry)].enabled;
}

bool GLRenderer::hasInitializedOutputSender() const
{
    // Asks the senders, not the flags: an entry can be enabled while its sender is not set up.
    for (const auto& slot : m_outputSenders) {
        if (slot.sender && slot.sender->isInitialized())
            return true;
    }
    return false;
}

AbstractTextureSender* GLRenderer::outputSender(int entry) const
{
    if (entry < 0 || entry >= OutputSenderCount)
        return nullptr;
    // The slot keeps ownership, and initializeGL replaces the sender, so the pointer must not be
    // held across a new set-up. It is null before the first one.
    return m_outputSenders[std::size_t(entry)].sender.get();
}

void GLRenderer::setFxaaEnabled(bool enabled)
{
    // Kept in a member besides the pass, since initializeGL sets the uniform from it again.
    m_fxaa = enabled;
    m_finalPass->set(FinalFxaa, enabled ? 1.f : 0.f);
}

void GLRenderer::setMasterOpacity(float opacity)
{
    m_masterOpacity = opacity;
    m_finalPass->set(FinalMasterOpacity, opacity);
}

void GLRenderer::publishPicture(GLName picture, bool toOutputs)
{
    // Recorded for previews as well, while m_lastOutputTexture changes only for pictures that go
    // out.
    m_lastPicture = picture;
    if (toOutputs)
        sendToOutputs(picture);
}

void GLRenderer::sendToOutputs(GLName texture)
{
    // The texture is recorded and the frame counted even when no sender is set up.
    m_lastOutputTexture = texture;
    ++m_outputFrames;
    bool colourOn = false;
    for (auto& slot : m_outputSenders) {
        if (!slot.sender || !slot.sender->isInitialized())
            continue;
        // Done once, and only if some sender will send. With colour writes off, a draw or clear
        // made by a sender would change no colour.
        if (!colourOn && m_functions) {
            setColorWrites(m_functions, true);
            colourOn = true;
        }
        slot.sender->send(texture);
    }
}

namespace {

// The size of the texture's first level, read with the texture bound; it
// stays bound.
QSize boundTextureSize(GLRenderer::GLName texture, GLRenderer::Functions* f)
{
    // A failed query leaves its variable untouched, so the zeros reach the callers, which treat
    // such a texture as empty.
    GLint width = 0;
    GLint height = 0;
    f->glBindTexture(GL_TEXTURE_2D, texture);
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    return {width, height};
}

} // namespace

QImage GLRenderer::textureToImage(GLName texture, Functions* f)
{
    const QSize bound = boundTextureSize(texture, f);
    const int width = bound.width();
    const int height = bound.height();
    if (width <= 0 || height <= 0) {
        f->glBindTexture(GL_TEXTURE_2D, 0);
        return {};
    }
    // This format stores the bytes in the order R, G, B, A on every platform, just as GL_RGBA with
    // GL_UNSIGNED_BYTE writes them.
    QImage image(width, height, QImage::Format_RGBA8888);
    // Rows of 4-byte texels then follow each other without padding, as in the image. With an
    // alignment of 8, a 3-texel row of 12 bytes would take 16 and the read would run past the
    // buffer.
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    f->glBindTexture(GL_TEXTURE_2D, 0);
    // GL rows start at the bottom.
    return image.mirrored(false, true);
}

QImage GLRenderer::textureToReducedImage(GLName texture, QSize size, Functions* f)
{
    const QSize bound = boundTextureSize(texture, f);
    const int width = bound.width();
    const int height = bound.height();
    f->glBindTexture(GL_TEXTURE_2D, 0);
    const int w = size.width();
    const int h = size.height();
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0)
        return {};
    // A picture smaller than the size is small: it is read whole and
    // enlarged.
    if (w > width || h > height)
        return smoothlyScaled(textureToImage(texture, f), size, Qt::IgnoreAspectRatio);
    // Only the read binding is changed and put back; the draw frame buffer stays as the caller set
    // it.
    GLint previousRead = 0;
    f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    GLuint framebuffer = 0;
    f->glGenFramebuffers(1, &framebuffer);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    f->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    QImage image;
    // If the texture cannot be attached for reading, the image stays null, and the binding is
    // still restored below.
    if (f->glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        image = QImage(w, h, QImage::Format_RGBA8888);
        f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Bands of at most about 64 KiB: a picture-sized block allocated and
        // freed would also move the allocator's threshold for handing large
        // blocks back to the system, and later large blocks would stay.
        const int bandRows = std::max(1, int((64 * 1024) / (std::size_t(width) * 4)));
        // At 1920 texels a row takes 7,680 bytes, so a band has 8 rows, or 61,440 bytes. Above
        // 16,384 texels the division gives 0 and the band is one row.
        std::vector<std::uint8_t> band(std::size_t(width) * 4 * std::size_t(bandRows));
        std::vector<std::uint32_t> sums(std::size_t(w) * 4);
        // Output column of each texel column. From 10 columns to 4 they are 0 0 0 1 1 2 2 2 3 3.
        // The product is taken in 64 bits so that it cannot overflow.
        std::vector<int> columnOf(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x)
            columnOf[std::size_t(x)] = int(std::int64_t(x) * w / width);
        // How many texel columns fall in each output column: 3, 2, 3 and 2 in that example. As w
        // is at most width here, none is 0, and the division below has no zero divisor.
        std::vector<std::uint32_t> columnTexels(std::size_t(w), 0);
        for (int x = 0; x < width; ++x)
            ++columnTexels[std::size_t(columnOf[std::size_t(x)])];
        for (int row = 0; row < h; ++row) {
            // Image rows [top, bottom) of this output row; GL rows count
            // from the bottom.
            const int top = int(std::int64_t(row) * height / h);
            // The end of one row is the start of the next, so no texel row is missed or counted
            // twice. From 1080 rows to 100, row 0 takes 0 to 9 and row 1 takes 10 to 20.
            const int bottom = std::max(top + 1, int(std::int64_t(row + 1) * height / h));
            std::fill(sums.begin(), sums.end(), 0u);
            for (int y = top; y < bottom; y += bandRows) {
                const int rows = std::min(bandRows, bottom - y);
                // With height 1080, y 10 and 8 rows, this reads GL rows 1062 to 1069, which are
                // image rows 17 down to 10. The reversed order does not matter, as they all add to
                // the same sums.
                f->glReadPixels(0, height - y - rows, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
                for (int r = 0; r < rows; ++r) {
                    const std::uint8_t* texel = band.data() + std::size_t(r) * std::size_t(width) * 4;
                    for (int x = 0; x < width; ++x, texel += 4) {
                        // The sums are 32 bits wide: 4096 x 4096 texels of value 255 for one
                        // output pixel still fit.
                        std::uint32_t* sum = sums.data() + std::size_t(columnOf[std::size_t(x)]) * 4;
                        sum[0] += texel[0];
                        sum[1] += texel[1];
                        sum[2] += texel[2];
                        sum[3] += texel[3];
                    }
                }
            }
            std::uint8_t* out = image.scanLine(row);
            const std::uint32_t rowsRead = std::uint32_t(bottom - top);
            for (int x = 0; x < w; ++x) {
                // Half the count is added before dividing, to round to nearest: texels 10, 10, 11
                // and 11 sum to 42, and (42 + 2) / 4 gives 11 where 42 / 4 would give 10.
                const std::uint32_t count = columnTexels[std::size_t(x)] * rowsRead;
                for (int c = 0; c < 4; ++c)
                    out[x * 4 + c] = std::uint8_t((sums[std::size_t(x) * 4 + c] + count / 2) / count);
            }
        }
    }
    // Restored before the delete, because deleting a bound frame buffer sets its binding to 0.
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
    f->glDeleteFramebuffers(1, &framebuffer);
    return image;
}

QPixmap GLRenderer::textureToPixmap(GLName texture, Functions* f)
{
    return QPixmap::fromImage(textureToImage(texture, f));
}

GLRenderer::GLName GLRenderer::fallbackTexture()
{
    // Zero before initializeGL and after releaseGL, so callers must not keep the name across a
    // release.
    return g_shared.fallbackTexture;
}

GLRenderer::GLName GLRenderer::fullscreenQuadVertexArray()
{
    return g_shared.vertexArray;
}

QOpenGLShaderProgram* GLRenderer::passThroughProgram()
{
    return g_shared.passThrough;
}

void GLRenderer::drawFullscreenQuad(Functions* f)
{
    // The caller binds the program and sets the viewport and target first. Afterwards no vertex
    // array is bound, whatever was bound before.
    f->glBindVertexArray(g_shared.vertexArray);
    // The null pointer is an offset of 0 into the index buffer stored with the vertex array; the
    // type must match the GLuint indices it was filled with.
    f->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    f->glBindVertexArray(0);
}

} // namespace OV2
