/*
 * Opens a capture device as its own viewfinder surface and turns the frames it delivers into a
 * texture for the media that share the fetcher. Opening leads through format and resolution choice
 * to the camera's start; Qt then calls start() with the negotiated format, which picks one of two
 * upload paths, and present() for each frame, which maps, uploads and publishes it. Device
 * settings and GL objects belong to the fetcher. The media forwards size requests to it and keeps
 * mutex-guarded copies of the size and the supported sizes, so other threads can read them without
 * touching the camera.
 */
#include "src/media/cameramedia.h"
#include "src/media/mediablueprint.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/textureuploader.h"

#include <QCamera>
#include <QCameraInfo>
#include <QCameraViewfinderSettings>
#include <QImage>
#include <QOpenGLFunctions_3_3_Core>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OV2 {

std::vector<CameraDevice> cameraDevices()
{
    std::vector<CameraDevice> devices;
    const QList<QCameraInfo> cameras = QCameraInfo::availableCameras();
    for (const QCameraInfo& info : cameras)
        devices.push_back({info.deviceName(), info.description()});
    return devices;
}

// ---- The fetcher.

const QList<QVideoFrame::PixelFormat>& CameraFrameFetcher::convertibleFormats()
{
    // Membership here decides the path: a frame in one of these layouts can go to the uploader,
    // and bytesPerPixel() answers 0 for everything else. A format added here also needs its case
    // in uploaderFormat() and its right size in bytesPerPixel().
    static const QList<QVideoFrame::PixelFormat> formats = {
        QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_BGRA32, QVideoFrame::Format_ABGR32,
        QVideoFrame::Format_BGR32, QVideoFrame::Format_UYVY,   QVideoFrame::Format_YUYV};
    return formats;
}

PixelFormat CameraFrameFetcher::uploaderFormat(QVideoFrame::PixelFormat format)
{
    // Qt names the 32-bit formats by the word (0xAARRGGBB for ARGB32); the
    // converter names bytes in memory order. On a little-endian machine the
    // two read in reverse.
    constexpr bool little = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    switch (format) {
    // For example, ARGB32 is the word 0xAARRGGBB, which a little-endian machine stores as the
    // bytes B, G, R, A, hence BGRA. RGB32 has the same layout with a filler byte in place of
    // alpha, so both share a case.
    case QVideoFrame::Format_ARGB32:
    case QVideoFrame::Format_RGB32:
        return little ? PixelFormat::BGRA : PixelFormat::ARGB;
    case QVideoFrame::Format_BGRA32:
    case QVideoFrame::Format_BGR32:
        return little ? PixelFormat::ARGB : PixelFormat::BGRA;
    case QVideoFrame::Format_ABGR32:
        return little ? PixelFormat::RGBA : PixelFormat::ABGR;
    case QVideoFrame::Format_UYVY:
        return PixelFormat::UYVY;
    case QVideoFrame::Format_YUYV:
        return PixelFormat::YUYV;
    // Not reached from uploadThroughConverter(): a format outside the list has 0 bytes per pixel
    // there, and the frame is dropped before this is asked.
    default:
        return PixelFormat::RGBA;
    }
}

int CameraFrameFetcher::bytesPerPixel(QVideoFrame::PixelFormat format)
{
    if (!convertibleFormats().contains(format))
        return 0;
    // The two packed YUV layouts store two pixels in four bytes, so they average 2 bytes per
    // pixel; the remaining convertible formats are 32-bit.
    return format == QVideoFrame::Format_UYVY || format == QVideoFrame::Format_YUYV ? 2 : 4;
}

QVideoFrame::PixelFormat CameraFrameFetcher::choosePixelFormat(const QList<QVideoFrame::PixelFormat>& offered)
{
    if (offered.contains(QVideoFrame::Format_Jpeg))
        return QVideoFrame::Format_Jpeg;
    // The outer loop runs over the camera's list, so its order decides, but a convertible format
    // beats an image-only one listed earlier: RGB24, YUYV gives YUYV, while RGB24 alone falls
    // through to the next loop.
    for (QVideoFrame::PixelFormat format : offered)
        if (convertibleFormats().contains(format))
            return format;
    for (QVideoFrame::PixelFormat format : offered)
        if (QVideoFrame::imageFormatFromPixelFormat(format) != QImage::Format_Invalid)
            return format;
    return QVideoFrame::Format_Invalid;
}

QSize CameraFrameFetcher::chooseResolution(const QList<QSize>& offered, QSize requested)
{
    if (offered.isEmpty())
        return QSize();
    if (offered.contains(requested))
        return requested;
    // Straight-line distance between the sizes as (width, height) points, not a comparison of area
    // or aspect. With 1280x720 requested, 640x480 is about 684 away and 1920x1080 about 734, so
    // the smaller one is chosen.
    auto distance = [&](const QSize& s) {
        return std::hypot(double(s.width() - requested.width()), double(s.height() - requested.height()));
    };
    // Stable: among equals the camera's first one wins.
    QList<QSize> sorted = offered;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QSize& a, const QSize& b) { return distance(a) < distance(b); });
    return sorted.front();
}

CameraFrameFetcher::CameraFrameFetcher(const QString& deviceName, QSize requested, QOpenGLContext* context,
                                       QSurface* surface)
    : QAbstractVideoSurface(nullptr),
      StreamFrameFetcher(context, surface)
{
    QString fullName;
    // A substring match, so a part of the device name is enough and the first listed match wins.
    // An empty name is contained in every string and therefore picks the first camera.
    for (const QCameraInfo& info : QCameraInfo::availableCameras())
        if (info.deviceName().contains(deviceName)) {
            fullName = info.deviceName();
            break;
        }
    // Returning here or just below leaves m_camera null, which is what isValid() reports and what
    // the other methods test before they use the device.
    if (fullName.isEmpty())
        return;
    const QCameraInfo info(fullName.toUtf8());
    if (info.isNull())
        return;
    m_description = info.description();
    m_camera = new QCamera(info);
    // The supported formats and resolutions can be relied on only once the camera is loaded, and
    // loading may finish later. The setup therefore runs at once when the status is already there,
    // or else from the status signal.
    m_camera->load();
    m_camera->setViewfinder(this);
    if (m_camera->status() == QCamera::LoadedStatus) {
        setUpLoadedCamera(requested);
    } else {
        // The handle exists only after connect() returns, yet the lambda needs it to disconnect
        // itself. Sharing it by pointer lets the lambda's copy see the value assigned afterwards.
        // Without the disconnect, each later return to LoadedStatus, as after a stop, would run
        // the setup again.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(m_camera, &QCamera::statusChanged, this, [this, connection, requested](QCamera::Status s) {
            if (s != QCamera::LoadedStatus)
                return;
            disconnect(*connection);
            setUpLoadedCamera(requested);
        });
    }
}

CameraFrameFetcher::~CameraFrameFetcher()
{
    freeGL();
    if (m_camera) {
        // Cut before stopping, because stop() and unload() change the status and the setup lambda
        // must not run on a fetcher that is being destroyed.
        disconnect(m_camera, nullptr, this, nullptr);
        m_camera->stop();
        m_camera->unload();
        delete m_camera;
    }
}

// Releases both upload paths and resets their bookkeeping, so the next frame creates its storage
// anew. It can be called again when nothing is held.
void CameraFrameFetcher::freeGL()
{
    m_uploader.reset(); // makes its context current itself
    if (m_imageTexture != 0 && context()) {
        GLContextGuard guard(context(), surface(), GLContextGuard::OnFailure::Fatal, "src/media/cameramedia",
                             __LINE__);
        if (QOpenGLFunctions_3_3_Core* f = guard.functions())
            f->glDeleteTextures(1, &m_imageTexture);
    }
    m_imageTexture = 0;
    m_imageSize = QSize();
    m_allocated = false;
}

void CameraFrameFetcher::setUpLoadedCamera(QSize requested)
{
    const QVideoFrame::PixelFormat format = choosePixelFormat(m_camera->supportedViewfinderPixelFormats());
    if (format == QVideoFrame::Format_Invalid)
        qDebug() << "Camera pixel formats not supported : " << m_camera->supportedViewfinderPixelFormats();
    QCameraViewfinderSettings settings = m_camera->viewfinderSettings();
    settings.setPixelFormat(format);
    // The format has to be stored in the camera before applyResolution() is called, because that
    // method reads it back from the viewfinder settings instead of taking it as an argument.
    m_camera->setViewfinderSettings(settings);
    // A filter with only the format set, so the sizes returned are those the camera offers in that
    // format; a camera may offer other sizes in another one.
    QCameraViewfinderSettings filter;
    filter.setPixelFormat(format);
    const QSize resolution = chooseResolution(m_camera->supportedViewfinderResolutions(filter), requested);
    if (format != QVideoFrame::Format_Invalid && resolution.isValid()) {
        applyResolution(resolution);
        m_camera->start();
    } else {
        m_camera->unload();
    }
}

QList<QSize> CameraFrameFetcher::supportedResolutions() const
{
    if (!m_camera)
        return {};
    QCameraViewfinderSettings filter;
    filter.setPixelFormat(m_camera->viewfinderSettings().pixelFormat());
    return m_camera->supportedViewfinderResolutions(filter);
}

void CameraFrameFetcher::applyResolution(QSize size)
{
    if (!m_camera)
        return;
    QCameraViewfinderSettings settings;
    settings.setPixelFormat(m_camera->viewfinderSettings().pixelFormat());
    settings.setResolution(size);
    // An empty answer means the camera has no mode with this format and size together. Then it is
    // stopped and the new settings are not applied.
    if (m_camera->supportedViewfinderSettings(settings).isEmpty()) {
        m_camera->stop();
        qInfo() << "Camera settings unsupported";
    } else {
        // The surface and the camera are both stopped before the settings change. The restart
        // makes Qt negotiate again and call start() with the new size, and that is how the clients
        // learn of it.
        QAbstractVideoSurface::stop();
        m_camera->stop();
        m_camera->setViewfinder(this);
        m_camera->setViewfinderSettings(settings);
        m_camera->start();
    }
    logSettings();
}

void CameraFrameFetcher::logSettings() const
{
    if (!m_camera) {
        qInfo() << "Invalid camera";
        return;
    }
    const QCameraViewfinderSettings s = m_camera->viewfinderSettings();
    qInfo() << m_description << s.resolution().width() << s.resolution().height() << s.maximumFrameRate()
            << s.pixelFormat();
}

void CameraFrameFetcher::addClient(StreamMedia* media)
{
    StreamFrameFetcher::addClient(media);
    // A client that joins a running stream has missed the size given out in start(), so it gets it
    // here. Before the first start() the surface format is empty, and start() will tell this
    // client with the others.
    const QSize size = surfaceFormat().frameSize();
    if (!size.isEmpty())
        setClientsSize(size.width(), size.height());
}

GLuint CameraFrameFetcher::texture() const
{
    // At most one path holds a texture, since start() frees both when the path changes. The result
    // is 0 until a frame has been uploaded as an image or an uploader exists.
    if (m_imageTexture != 0)
        return m_imageTexture;
    return m_uploader ? m_uploader->texture() : 0;
}

GLuint CameraFrameFetcher::framebuffer() const
{
    return m_uploader ? m_uploader->framebuffer() : 0;
}

void CameraFrameFetcher::setTexture(GLuint texture)
{
    if (m_uploader)
        m_uploader->setTexture(texture);
}

void CameraFrameFetcher::setFramebuffer(GLuint framebuffer)
{
    if (m_uploader)
        m_uploader->setFramebuffer(framebuffer);
}

bool CameraFrameFetcher::isStreaming() const
{
    // The surface being active is not enough: the camera must have been asked to run (state), have
    // got there (status), and the surface must have no error left from present().
    return isActive() && m_camera && m_camera->state() == QCamera::ActiveState
           && m_camera->status() == QCamera::ActiveStatus && error() == QAbstractVideoSurface::NoError;
}

QList<QVideoFrame::PixelFormat> CameraFrameFetcher::supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const
{
    // Only frames in ordinary memory are accepted, because both upload paths read the pixels
    // through a mapped pointer. The formats added to the convertible ones below are those that go
    // through a QImage.
    if (type != QAbstractVideoBuffer::NoHandle)
        return {};
    QList<QVideoFrame::PixelFormat> formats = convertibleFormats();
    formats << QVideoFrame::Format_Jpeg << QVideoFrame::Format_ARGB32_Premultiplied << QVideoFrame::Format_RGB24
            << QVideoFrame::Format_RGB565 << QVideoFrame::Format_RGB555;
    return formats;
}

bool CameraFrameFetcher::start(const QVideoSurfaceFormat& format)
{
    // The upload path follows the negotiated format: the converter for the
    // layouts it knows, an image for the rest.
    const bool convertible = convertibleFormats().contains(format.pixelFormat());
    // Everything is rebuilt when the path or the format changes. A restart with the converter
    // format last uploaded keeps the uploader and its storage.
    if (convertible != (m_uploader != nullptr) || format != m_lastFormat) {
        freeGL();
        if (convertible && context())
            m_uploader = std::make_unique<TextureUploader>(context(), surface(), true);
    }
    setError(QAbstractVideoSurface::NoError);
    // The clients get the new size before they are told that the stream has started.
    setClientsSize(format.frameWidth(), format.frameHeight());
    notifyStreamStarted();
    return QAbstractVideoSurface::start(format);
}

void CameraFrameFetcher::stop()
{
    QAbstractVideoSurface::stop();
}

bool CameraFrameFetcher::present(const QVideoFrame& frame)
{
    // Dropped before any mapping when nobody shows it.
    if (!hasActiveClient())
        return false;
    if (!isActive()) {
        setError(QAbstractVideoSurface::StoppedError);
        return false;
    }
    // Size and layout must be those agreed in start(), since the clients' size and the upload path
    // were set from them. A frame that differs stops the surface, and later frames are refused
    // until start() runs again.
    if (frame.pixelFormat() != surfaceFormat().pixelFormat() || frame.size() != surfaceFormat().frameSize()) {
        setError(QAbstractVideoSurface::IncorrectFormatError);
        QAbstractVideoSurface::stop();
        return false;
    }
    if (!frame.isValid())
        return false;
    // Mapping changes the frame object, so it needs a non-const one. This copy shares the buffer
    // and does not duplicate the pixels. bits(), bytesPerLine() and mappedBytes() mean something
    // only between map() and unmap(), so both uploads must finish before the unmap.
    QVideoFrame current(frame);
    if (!current.map(QAbstractVideoBuffer::ReadOnly))
        return false;
    if (m_uploader)
        uploadThroughConverter(current);
    else
        uploadAsImage(current);
    current.unmap();
    publishTexture();
    return true;
}

void CameraFrameFetcher::uploadThroughConverter(const QVideoFrame& frame)
{
    GLContextGuard guard(context(), surface(), GLContextGuard::OnFailure::Fatal, "src/media/cameramedia", __LINE__);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    if (!f)
        return;
    const int rowBytes = frame.width() * bytesPerPixel(frame.pixelFormat());
    const int stride = frame.bytesPerLine();
    // For UYVY at 1920x1080 a row takes 3840 bytes; with a stride of 3840 the frame needs 4147200
    // mapped bytes. A larger stride is padding and is accepted, a smaller one is refused. The
    // product is taken in 64 bits so that a large stride and height cannot overflow int.
    if (rowBytes <= 0 || stride < rowBytes || std::int64_t(stride) * frame.height() > frame.mappedBytes())
        return; // a frame shorter than its own layout says is not read past
    // The uploader reads each row at the frame's stride, padding or not.
    const FrameData data{frame.width(), frame.height(), uploaderFormat(frame.pixelFormat()), frame.bits(), stride};
    m_uploader->swapBuffers();
    // The first frame after freeGL() or a change of format allocates the storage along with the
    // data; later ones only upload into it. m_lastFormat is also what start() compares with.
    if (!m_allocated || m_lastFormat != surfaceFormat()) {
        m_lastFormat = surfaceFormat();
        m_uploader->allocate(data, f);
        m_allocated = true;
    } else {
        m_uploader->upload(data, f);
    }
    ++m_uploads;
}

void CameraFrameFetcher::uploadAsImage(const QVideoFrame& frame)
{
    QImage image;
    if (frame.pixelFormat() == QVideoFrame::Format_Jpeg) {
        // A JPEG frame is one compressed block, so it is decoded by its byte count, with no stride
        // to check. Data that does not decode gives a null image, and the previous texture content
        // stays.
        image = QImage::fromData(frame.bits(), frame.mappedBytes(), "JPG");
    } else {
        const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(frame.pixelFormat());
        if (format == QImage::Format_Invalid
            || std::int64_t(frame.bytesPerLine()) * frame.height() > frame.mappedBytes())
            return;
        // The frame's own stride, not the image's default alignment.
        image = QImage(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(), format);
    }
    if (image.isNull())
        return;
    // Textures hold the bottom row first, like the image media's.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
    GLContextGuard guard(context(), surface(), GLContextGuard::OnFailure::Fatal, "src/media/cameramedia", __LINE__);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    if (!f)
        return;
    // RGBA rows are a multiple of 4 bytes, so an alignment of 4 matches the image's rows exactly.
    // The caller's value is saved and put back at the end, as this is context-wide state.
    GLint alignment = 4;
    f->glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (m_imageTexture == 0 || m_imageSize != rgba.size()) {
        if (m_imageTexture == 0)
            f->glGenTextures(1, &m_imageTexture);
        f->glBindTexture(GL_TEXTURE_2D, m_imageTexture);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        rgba.constBits());
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_imageSize = rgba.size();
    } else {
        // Same size: the texture keeps its name, so clients need no new one.
        f->glBindTexture(GL_TEXTURE_2D, m_imageTexture);
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rgba.width(), rgba.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                           rgba.constBits());
    }
    // The minifying filter reads the smaller levels, so they are rebuilt for every frame;
    // otherwise a reduced view would keep showing an older picture.
    f->glGenerateMipmap(GL_TEXTURE_2D);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    ++m_uploads;
}

// ---- The media.

FetcherTable& CameraMedia::cameraFetchers()
{
    static FetcherTable table;
    return table;
}

CameraMedia::CameraMedia()
    : CameraMedia(&cameraFetchers())
{
}

CameraMedia::CameraMedia(FetcherTable* table)
    : StreamMedia(table)
{
    // A virtual call in a constructor reaches this class's own version, not one of a derived
    // class. It gives the guarded copies their first values.
    onFetcherChanged();
}

CameraMedia::~CameraMedia() = default;

std::unique_ptr<StreamFrameFetcher> CameraMedia::createFrameFetcher(const QString& name)
{
    // The media's current size is the requested resolution. The result is never null; when no
    // device matches, the fetcher says so through isValid().
    return std::make_unique<CameraFrameFetcher>(name, size(), glContext(), glSurface());
}

CameraFrameFetcher* CameraMedia::cameraFetcher() const
{
    return dynamic_cast<CameraFrameFetcher*>(fetcher());
}

// With a camera the size is only a request: the one in use comes back through start(), from the
// negotiated format. Without one, the numbers are stored as they are and become the request when a
// fetcher is created. The copies are refreshed in both cases.
void CameraMedia::setSize(QSize size)
{
    if (CameraFrameFetcher* camera = cameraFetcher()) {
        camera->applyResolution(size);
    } else {
        setWidth(size.width());
        setHeight(size.height());
    }
    onFetcherChanged();
}

void CameraMedia::fillBlueprint(MediaBlueprint& bp) const
{
    StreamMedia::fillBlueprint(bp);
    bp.resolution = size();
}

QString CameraMedia::displayName() const
{
    if (CameraFrameFetcher* camera = cameraFetcher())
        return camera->description();
    return QStringLiteral("(no stream)");
}

void CameraMedia::onFetcherChanged()
{
    const CameraFrameFetcher* camera = cameraFetcher();
    // The device is asked before the lock is taken, so a thread reading the copies does not wait
    // for the camera. Without a camera the list becomes empty.
    QList<QSize> supported = camera ? camera->supportedResolutions() : QList<QSize>();
    std::lock_guard<std::mutex> guard(m_infoMutex);
    m_resolution = size();
    m_supported = std::move(supported);
}

QSize CameraMedia::resolution() const
{
    std::lock_guard<std::mutex> guard(m_infoMutex);
    return m_resolution;
}

QList<QSize> CameraMedia::supportedResolutions() const
{
    std::lock_guard<std::mutex> guard(m_infoMutex);
    return m_supported;
}

} // namespace OV2
