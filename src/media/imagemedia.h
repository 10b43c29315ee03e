#pragma once

// A still image file shown as a texture, with the timed media's duration so
// that it can end and follow in a playlist. A file that cannot be read still
// loads (size 0 x 0, texture 0) and is reported in the log.
//
// The file's pixels are decoded on a worker thread, never on the render
// thread (a large picture takes seconds to read, and every frame would wait
// for it): the first display starts the decode, and the decoded picture comes
// back to the media's thread, where it goes into the texture and is shown.
// In offline mode (video export) the first display decodes at once, so that
// the first exported frame already shows the picture.

#include "src/core/base/picturedecodetask.h"
#include "src/media/stilltexturemedia.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>

namespace OV2 {

class ImageMedia : public StillTextureMedia
{
    Q_OBJECT

public:
    ImageMedia();
    ~ImageMedia() override;

    // The load step: reads the file for its size and marks the media loaded.
    void load(const std::string& path);

    QString displayName() const override;
    void fillBlueprint(MediaBlueprint& bp) const override;
    void initDisplay() override;
    void releaseDisplay() override;
    // Shown, the texture's picture; otherwise the file's, read and scaled
    // on a worker thread (a bin full of pictures stalls no frame), the
    // callback called there.
    void requestPreview(PreviewCallback callback) override;
    // The first picture of the file at path, fitted to size, read on the
    // preview worker threads; the callback is called there (a transparent
    // picture when the file cannot be read).
    static void readFilePreview(const QString& path, QSize size, PreviewCallback callback);
    // Whether the first picture of the file at path can be read whole, on
    // the preview worker threads: done gets, there, an empty text or why it
    // cannot (the text names the file).
    static void checkFileReadable(const QString& path, std::function<void(QString)> done);

    const std::string& path() const { return m_path; }
    // How many times the file's pixels went to the GPU.
    int uploadCount() const { return m_uploads; }
    // Whether a decode of the file is under way on a worker thread.
    bool isDecoding() const { return m_decode != nullptr; }

private:
    // Starts the worker's decode at the media's size, unless one is under way.
    void startDecode();
    // Render thread: the worker's picture, already in the texture's layout.
    void onDecoded(const DecodedPicture& decoded);
    // The picture into the texture, shown when the media is displayed.
    void upload(const QImage& picture);
    // The decode under way is no longer wanted: its result is dropped.
    void dropDecode() { m_decode.reset(); }

    std::string m_path;
    int m_uploads = 0;
    std::unique_ptr<PictureDecodeTask> m_decode;
};

} // namespace OV2
