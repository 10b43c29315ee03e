#pragma once

// Camera sources. A camera fetcher opens a capture device through Qt
// Multimedia and is the camera's viewfinder surface: it chooses a pixel
// format and the resolution nearest the request, and turns each frame into a
// texture, through the GPU converter for the formats it knows (RGB32 kinds,
// UYVY, YUYV) and through a QImage for the others (JPEG, RGB24...). Rows are
// read with the frame's own stride.
//
// Without a matching device the fetcher is not valid and the source shows
// nothing; with no camera at all on the machine, cameraDevices() is empty.

#include "src/core/pixelformat.h"
#include "src/media/cameradevices.h"
#include "src/media/streammedia.h"

#include <QAbstractVideoSurface>
#include <QList>
#include <QSize>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

#include <memory>
#include <mutex>
#include <vector>

class QCamera;

namespace OV2 {

class TextureUploader;


class CameraFrameFetcher : public QAbstractVideoSurface, public StreamFrameFetcher
{
    Q_OBJECT

public:
    // Opens the first camera whose device name contains deviceName.
    CameraFrameFetcher(const QString& deviceName, QSize requested, QOpenGLContext* context, QSurface* surface);
    ~CameraFrameFetcher() override;

    // The formats the GPU converter takes, in the order they are preferred
    // when a camera offers several (the camera's own order decides first).
    static const QList<QVideoFrame::PixelFormat>& convertibleFormats();
    static PixelFormat uploaderFormat(QVideoFrame::PixelFormat format);
    // Bytes of one pixel of a convertible format; 0 for any other.
    static int bytesPerPixel(QVideoFrame::PixelFormat format);
    // JPEG first, else the first convertible format the camera offers, else
    // the first Qt can read as an image; Invalid when none.
    static QVideoFrame::PixelFormat choosePixelFormat(const QList<QVideoFrame::PixelFormat>& offered);
    // The request when offered, else the nearest offered size (the first
    // listed among equals); invalid when nothing is offered.
    static QSize chooseResolution(const QList<QSize>& offered, QSize requested);

    void addClient(StreamMedia* media) override;
    GLuint texture() const override;
    GLuint framebuffer() const override;
    void setTexture(GLuint texture) override;
    void setFramebuffer(GLuint framebuffer) override;
    bool isValid() const override { return m_camera != nullptr; }
    bool isStreaming() const override;

    QString description() const { return m_description; }
    QList<QSize> supportedResolutions() const;
    // Restarts the camera at that size; refused sizes keep the settings.
    void applyResolution(QSize size);

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType handleType = QAbstractVideoBuffer::NoHandle) const override;
    bool start(const QVideoSurfaceFormat& format) override;
    void stop() override;
    bool present(const QVideoFrame& frame) override;

    int uploadCount() const { return m_uploads; }
    bool usesUploader() const { return m_uploader != nullptr; }

private:
    void setUpLoadedCamera(QSize requested);
    void uploadThroughConverter(const QVideoFrame& frame);
    void uploadAsImage(const QVideoFrame& frame);
    void freeGL();
    void logSettings() const;

    std::unique_ptr<TextureUploader> m_uploader;
    GLuint m_imageTexture = 0;
    QSize m_imageSize;
    QCamera* m_camera = nullptr;
    QString m_description;
    QVideoSurfaceFormat m_lastFormat;
    bool m_allocated = false;
    int m_uploads = 0;
};

class CameraMedia : public StreamMedia
{
    Q_OBJECT

public:
    CameraMedia();
    ~CameraMedia() override;

    // The table all camera sources share.
    static FetcherTable& cameraFetchers();

    void setSize(QSize size) override;
    void fillBlueprint(MediaBlueprint& bp) const override;
    QString displayName() const override;

    // Any thread: copies kept under the media's own lock, refreshed on the
    // render thread whenever the camera or its size changes.
    QSize resolution() const;
    QList<QSize> supportedResolutions() const;

protected:
    explicit CameraMedia(FetcherTable* table);
    std::unique_ptr<StreamFrameFetcher> createFrameFetcher(const QString& name) override;
    void onFetcherChanged() override;
    CameraFrameFetcher* cameraFetcher() const;

private:
    mutable std::mutex m_infoMutex;
    QSize m_resolution;
    QList<QSize> m_supported;
};

} // namespace OV2
