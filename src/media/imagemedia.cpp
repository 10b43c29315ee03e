#include "src/media/imagemedia.h"
#include "src/media/mediablueprint.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/picturedecoding.h"
#include "src/core/glworker.h"
#include "src/core/picturebounds.h"
#include "src/core/texturecreation.h"
#include "src/media/playerwrapper.h"

#include <QFileInfo>
#include <QOpenGLFunctions_3_3_Core>
#include <QThread>
#include <QThreadPool>
#include <QtDebug>

#include <atomic>
#include <memory>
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
        // Still loaded, with nothing to show: a file the operator chose that
        // is no picture is no fault of the program's.
        qWarning().noquote() << header.error;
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
        if (!decoded.cancelled)
            qWarning().noquote() << decoded.error;
        return;
    }
    upload(texturePicture(decoded.image));
}

void ImageMedia::startDecode()
{
    if (m_decode)
        return;
    const QString path = QString::fromStdString(m_path);
    const QSize size = this->size();
    m_decode = std::make_unique<PictureDecodeTask>(
        decodePool(), this,
        [path, size](const std::atomic<bool>* cancel) {
            // Decoded at the media's size, never whole.
            DecodedPicture decoded = decodePicture(path, size, Qt::IgnoreAspectRatio, cancel);
            if (!decoded.image.isNull())
                decoded.image = texturePicture(decoded.image);
            return decoded;
        },
        [this](const DecodedPicture& decoded) { onDecoded(decoded); });
}

void ImageMedia::onDecoded(const DecodedPicture& decoded)
{
    // The task ends; the result stays with the call that delivers it.
    m_decode.reset();
    if (decoded.image.isNull()) {
        // A decode stopped because the run ends has nothing to report; a
        // file cut short or damaged is the file's fault, not the program's.
        if (!decoded.cancelled)
            qWarning().noquote() << decoded.error;
        return;
    }
    if (!isGLInitialized() || m_texture != 0)
        return;
    upload(decoded.image);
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

void ImageMedia::checkFileReadable(const QString& path, std::function<void(QString)> done)
{
    if (!done)
        return;
    previewPool().start([path, done] {
        lowerThisThreadsPriority();
        // The first picture read to its end, at a few pixels: a file whose
        // header reads but whose body is cut short or damaged fails here.
        DecodedPicture header = readPictureSize(path);
        if (header.error.isEmpty()) {
            const QSize target = header.fileSize.scaled(QSize(64, 64), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            header.error = decodePicture(path, target).error;
        }
        done(header.error);
    });
}

void ImageMedia::releaseDisplay()
{
    dropDecode();
    releaseTexture();
}

} // namespace OV2
