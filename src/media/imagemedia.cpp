#include "src/media/imagemedia.h"
#include "src/media/mediablueprint.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/core/base/picturedecoding.h"
#include "src/core/glworker.h"
#include "src/core/picturebounds.h"
#include "src/core/texturecreation.h"
#include "src/media/playerwrapper.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QThread>
#include <QThreadPool>
#include <QtDebug>

#include <atomic>
#include <mutex>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace OV2 {

namespace {

// The pool that decodes preview pictures. Previews are background work:
// each of its threads lowers its own priority once, so that while a bin of
// pictures decodes, the interface and the render thread still get the
// processor when they wake.
QThreadPool& previewPool()
{
    static QThreadPool* const pool = new QThreadPool;
    return *pool;
}

// The pool that decodes the pictures of shown images, at normal priority:
// the operator waits for them.
QThreadPool& decodePool()
{
    static QThreadPool* const pool = new QThreadPool;
    return *pool;
}

// The decoded picture as the texture takes it: RGBA, rows bottom-up as GL
// reads them. Done on the decoding thread, so the render thread only uploads.
QImage texturePicture(const QImage& decoded)
{
    return decoded.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
}

void lowerThisThreadsPriority()
{
    static thread_local bool lowered = false;
    if (std::exchange(lowered, true))
        return;
#ifdef Q_OS_LINUX
    // Linux keeps a nice value per thread; the thread's own id sets it.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

} // namespace

// What a decode under way shares with its worker. The worker hands its
// result to media under mutex, so the media, which clears it under the same
// mutex when it no longer wants the result (or is being destroyed), never
// receives a call after that. A leaf lock: nothing is taken inside it but
// Qt's posting of the result.
struct ImageMedia::Decode
{
    std::mutex mutex;
    ImageMedia* media = nullptr;
    std::atomic<bool> cancel{false};
};

ImageMedia::ImageMedia() = default;

ImageMedia::~ImageMedia()
{
    disconnect(this, nullptr, nullptr, nullptr);
    dropDecode();
    freeGL();
}

void ImageMedia::load(const std::string& path)
{
    m_path = path;
    // The header alone: the media's size is the one its texture will have,
    // the picture's reduced to what the canvas and the GL can show.
    const DecodedPicture header = readPictureSize(QString::fromStdString(path));
    if (header.error.isEmpty()) {
        const QSize shown = shownPictureSize(header.fileSize);
        setWidth(shown.width());
        setHeight(shown.height());
    } else {
        // Still loaded, with nothing to show.
        ov_verify(false, OV_CHECK_MSG("src/media/imagemedia", header.error));
        setWidth(0);
        setHeight(0);
    }
    setLoaded(mediaId());
}

void ImageMedia::fillBlueprint(MediaBlueprint& bp) const
{
    TimedMedia::fillBlueprint(bp);
    bp.filePath = QString::fromStdString(m_path);
}

QString ImageMedia::displayName() const
{
    return QFileInfo(QString::fromStdString(m_path)).fileName();
}

void ImageMedia::setTextureId(GLuint)
{
    ov_assert(false, OV_CHECK_MSG("src/media/imagemedia", QStringLiteral("should not set")));
}

void ImageMedia::setFboId(GLuint)
{
    ov_assert(false, OV_CHECK_MSG("src/media/imagemedia", QStringLiteral("should not set")));
}

void ImageMedia::play()
{
    publishTexture(m_texture);
    TimedMedia::play();
}

void ImageMedia::initDisplay()
{
    if (!isGLInitialized() || m_texture != 0 || width() <= 0 || height() <= 0)
        return;
    if (!isOfflineMode()) {
        startDecode();
        return;
    }
    // An export's frames follow one another without waiting for a worker:
    // the picture is there from the first one.
    dropDecode();
    const DecodedPicture decoded = decodePicture(QString::fromStdString(m_path), size());
    if (decoded.image.isNull()) {
        ov_verify(decoded.cancelled, OV_CHECK_MSG("src/media/imagemedia", decoded.error));
        return;
    }
    upload(texturePicture(decoded.image));
}

void ImageMedia::startDecode()
{
    if (m_decode)
        return;
    auto decode = std::make_shared<Decode>();
    decode->media = this;
    m_decode = decode;
    const QString path = QString::fromStdString(m_path);
    const QSize size = this->size();
    decodePool().start([decode, path, size] {
        // Decoded at the media's size, never whole.
        const DecodedPicture decoded = decodePicture(path, size, Qt::IgnoreAspectRatio, &decode->cancel);
        QImage picture = decoded.image.isNull() ? QImage() : texturePicture(decoded.image);
        std::lock_guard<std::mutex> lock(decode->mutex);
        ImageMedia* media = decode->media;
        if (!media)
            return;
        QMetaObject::invokeMethod(
            media,
            [media, decode, picture = std::move(picture), cancelled = decoded.cancelled, error = decoded.error] {
                media->onDecoded(decode, picture, cancelled, error);
            },
            Qt::QueuedConnection);
    });
}

void ImageMedia::onDecoded(const std::shared_ptr<Decode>& decode, QImage image, bool cancelled, const QString& error)
{
    // A decode dropped before its result came is not this media's any more.
    if (decode != m_decode)
        return;
    m_decode.reset();
    if (image.isNull()) {
        // A decode stopped because the run ends has nothing to report.
        ov_verify(cancelled, OV_CHECK_MSG("src/media/imagemedia", error));
        return;
    }
    if (!isGLInitialized() || m_texture != 0)
        return;
    upload(image);
}

void ImageMedia::upload(const QImage& picture)
{
    GLContextGuard guard(glContext(), glSurface(), GLContextGuard::OnFailure::Fatal, "src/media/imagemedia", __LINE__);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    TextureDescription description;
    description.width = picture.width();
    description.height = picture.height();
    description.data = picture.constBits();
    description.mipmaps = true;
    description.linear = true;
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    createTexture(m_texture, description, f);
    ++m_uploads;
    if (isDisplaying()) {
        publishTexture(m_texture);
        // A playlist showing this picture shows its texture from now on.
        if (isInPlaylist())
            setPlaylistTexture(m_texture);
        if (GLWorker* worker = GLWorker::instance())
            worker->requestFrame();
    }
}

void ImageMedia::dropDecode()
{
    if (!m_decode)
        return;
    m_decode->cancel.store(true);
    {
        std::lock_guard<std::mutex> lock(m_decode->mutex);
        m_decode->media = nullptr;
    }
    m_decode.reset();
}

void ImageMedia::requestPreview(PreviewCallback callback)
{
    if (m_texture != 0 || !callback) {
        TimedMedia::requestPreview(std::move(callback));
        return;
    }
    readFilePreview(QString::fromStdString(m_path), PlayerWrapper::previewSize(this->size()), std::move(callback));
}

void ImageMedia::readFilePreview(const QString& path, QSize size, PreviewCallback callback)
{
    if (!callback)
        return;
    previewPool().start([path, size, callback] {
        lowerThisThreadsPriority();
        QImage image = decodePicture(path, size).image;
        if (image.isNull())
            image = PlayerWrapper::transparentPreview(size);
        callback(std::move(image));
    });
}

void ImageMedia::releaseDisplay()
{
    dropDecode();
    if (!isGLInitialized())
        return;
    GLContextGuard guard(glContext(), glSurface(), GLContextGuard::OnFailure::Fatal, "src/media/imagemedia", __LINE__);
    if (m_texture != 0) {
        if (QOpenGLFunctions_3_3_Core* f = guard.functions())
            f->glDeleteTextures(1, &m_texture);
        m_texture = 0;
    }
    // A waiting playlist member does not blank the playlist.
    if (!(isInPlaylist() && !isDisplaying()))
        publishTexture(0);
}

} // namespace OV2
