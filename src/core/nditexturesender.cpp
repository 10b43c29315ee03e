/*
 * Turns rendered textures into NDI frames. initGL creates the send instance, attaches the
 * metadata, allocates two frames and starts the downloader; without a runtime or an instance
 * m_created stays false, and send and onResize return at once. With a receiver connected, send
 * passes the texture to the downloader, whose callback sendFrame flips the picture into the frame
 * of the given index and queues it. freeGL undoes all this and must run before destruction.
 */
#include "src/core/nditexturesender.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/core/pixelformat.h"

#include <QCoreApplication>
#include <QDebug>

#include <atomic>
#include <cstring>

namespace OV2 {

namespace {
// Crash reports are filed under these tags.
const char* const kNdiUnit = "src/core/nditexturesender";
// Fixed numbers rather than __LINE__, so the tags do not change when code above them moves.
constexpr int kNdiDestructorLine = 28;
constexpr int kNdiFreeLine = 98;

std::atomic<bool> g_unavailableLogged{false};
} // namespace

// Member order matters here: m_library is declared before m_runtime, so the guard exists, and the
// runtime has been tried, before the pointer is read.
NDITextureSender::NDITextureSender(const QString& name, const QString& productName)
    : AbstractTextureSender(name),
      m_runtime(m_library.runtime()),
      m_productName(productName.isEmpty() ? QCoreApplication::applicationName() : productName)
{
}

NDITextureSender::~NDITextureSender()
{
    // Nothing in this destructor waits for a queued frame or destroys the send instance; freeGL
    // does both, so a sender still initialised here aborts the process.
    ov_assert(!isInitialized(), QString::fromLatin1(kNdiUnit) + QLatin1Char(' ') + QString::number(kNdiDestructorLine)
                                    + QStringLiteral(" Should have freed GL ressource"));
}

bool NDITextureSender::isAvailable() const
{
    return NdiLibraryGuard::isAvailable();
}

QByteArray NDITextureSender::connectionMetadata(const QString& productName)
{
    const QString blanks(14, QLatin1Char(' '));
    const QString text = QStringLiteral("<ndi_product long_name=\"%1\"") + blanks + QStringLiteral("short_name=\"%1\"")
                         + blanks + QStringLiteral("manufacturer=\"Norvik\"/>");
    // The single arg call fills both %1 places. Escaping keeps a quote or an ampersand in the name
    // from breaking the XML attributes.
    return text.arg(productName.toHtmlEscaped()).toUtf8();
}

bool NDITextureSender::unavailableNoticeGiven()
{
    return g_unavailableLogged.load();
}

void NDITextureSender::initGL()
{
    if (!isAvailable()) {
        // exchange returns the old value, so among several senders only the first one to get here
        // logs.
        if (!g_unavailableLogged.exchange(true))
            qInfo().noquote() << QStringLiteral("NDI output is not available on this system : ") + name()
                                     + QStringLiteral(" sends nothing");
        return;
    }
    NdiLibraryGuard::Runtime* runtime = m_runtime;
    m_instance = runtime->createSender(name().toLocal8Bit(), true, true);
    m_created = m_instance != nullptr;
    if (!m_created) {
        qWarning().noquote() << QStringLiteral("Could not create NDI sender : ") + name();
        return;
    }
    // Kept in a named local because metadata.data points into it, and the bytes must live through
    // the addConnectionMetadata call.
    const QByteArray text = connectionMetadata(m_productName);
    NdiLibraryGuard::MetadataFrame metadata;
    metadata.length = 0;
    metadata.timecode = NdiLibraryGuard::VideoFrame::SynthesizeTimecode;
    metadata.data = text.constData();
    runtime->addConnectionMetadata(m_instance, metadata);

    allocateFrames();
    m_downloader.init(context(), surface(), width(), height(), false);
}

void NDITextureSender::releaseFrames()
{
    NdiLibraryGuard::Runtime* runtime = m_runtime;
    for (int i = 0; i < 2; ++i) {
        if (!m_buffers[i])
            continue;
        // The runtime may still read the last frame queued: wait for it.
        if (m_instance)
            runtime->sendVideoAsync(m_instance, nullptr);
        m_buffers[i].reset();
        m_frames[i].data = nullptr;
    }
}

void NDITextureSender::allocateFrames()
{
    releaseFrames();
    const int w = width();
    const int h = height();
    // At 1920 by 1080 this gives 8294400 bytes for each buffer, matching the line stride of 7680
    // times 1080 rows.
    const std::uint32_t bytes = frameByteSize(PixelFormat::RGBA, static_cast<std::uint32_t>(w > 0 ? w : 0),
                                              static_cast<std::uint32_t>(h > 0 ? h : 0));
    for (int i = 0; i < 2; ++i) {
        NdiLibraryGuard::VideoFrame& frame = m_frames[i];
        frame.xResolution = w;
        frame.yResolution = h;
        frame.fourCC = NdiLibraryGuard::fourCC('R', 'G', 'B', 'A');
        frame.frameRateN = 60;
        frame.frameRateD = 1;
        frame.pictureAspectRatio = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 0.f;
        frame.frameFormat = NdiLibraryGuard::VideoFrame::Progressive;
        frame.timecode = 0;
        // An empty size still gets one byte, so frame.data is not null and sendFrame does not
        // mistake the frame for a released one.
        m_buffers[i].reset(new std::uint8_t[bytes > 0 ? bytes : 1]);
        frame.data = m_buffers[i].get();
        frame.lineStride = w * 4;
        frame.metadata = nullptr;
        frame.timestamp = 0;
    }
}

void NDITextureSender::onResize()
{
    // Before initGL there is nothing to resize, as initGL reads the current width and height
    // itself.
    if (!isInitialized() || !m_created)
        return;
    allocateFrames();
    m_downloader.resize(width(), height());
}

void NDITextureSender::send(GLuint texture)
{
    if (!m_created)
        return;
    // A timeout of 0 only polls, so rendering is not held up waiting for a receiver.
    if (m_runtime->connectionCount(m_instance, 0) < 1)
        return;
    m_downloader.download(texture, PixelFormat::RGBA, PixelFormat::RGBA,
                          [this](const void* pixels, int bufferIndex) { sendFrame(pixels, bufferIndex); });
}

void NDITextureSender::sendFrame(const void* pixels, int bufferIndex)
{
    if (!ov_verify(bufferIndex == 0 || bufferIndex == 1,
                   OV_CHECK_MSG("src/core/nditexturesender", QStringLiteral("Frame index out of range"))))
        return;
    NdiLibraryGuard::VideoFrame& frame = m_frames[bufferIndex];
    if (!frame.data || !pixels || !m_instance)
        return;
    // The read-back starts at the bottom row; receivers expect the top first.
    const int rows = frame.yResolution;
    const std::size_t stride = static_cast<std::size_t>(frame.lineStride);
    const auto* source = static_cast<const std::uint8_t*>(pixels);
    // Row i is filled from row rows - 1 - i: with 1080 rows, row 0 comes from row 1079. Source and
    // target share one stride, so the read-back must be tightly packed RGBA. Each iteration writes
    // its own row, which lets the loop run in parallel.
    std::uint8_t* target = frame.data;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < rows; ++i)
        std::memcpy(target + static_cast<std::size_t>(i) * stride,
                    source + static_cast<std::size_t>(rows - 1 - i) * stride, stride);
    m_runtime->sendVideoAsync(m_instance, &frame);
}

void NDITextureSender::freeGL()
{
    GLContextGuard guard(context(), surface(), GLContextGuard::OnFailure::Fatal, kNdiUnit, kNdiFreeLine);
    m_downloader.free();
    // Must come before destroySender: waiting for the queued frame needs the live instance, and
    // the buffers may go only after that wait.
    releaseFrames();
    if (m_instance)
        m_runtime->destroySender(m_instance);
    // Cleared so that a second call skips destroySender and a late send returns early.
    m_instance = nullptr;
    m_created = false;
}

} // namespace OV2
