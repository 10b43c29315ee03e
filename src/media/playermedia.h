#pragma once

// Common ground of the media that play a file through the player layer
// (video and animated GIF). The file opens on the player's worker; the
// render thread notices it, marks the media loaded, takes the frames that are
// due each frame and uploads them through the texture uploader, whose RGBA
// output is the published texture. Offline, every fixed step asks the player
// for exactly the frame at the new time.
//
// A file that cannot be read or holds no video still loads, with no texture
// and hasError() set, and is reported in the log.

#include "src/media/media.h"
#include "src/media/renderable.h"
#include "src/media/videoplayer.h"

#include <memory>
#include <string>

namespace OV2 {

class TextureUploader;

class PlayerMedia : public Media, public Renderable
{
    Q_OBJECT

public:
    // The longest an offline step waits for its frame.
    static constexpr int StepTimeoutMs = 5000;

    explicit PlayerMedia(const QString& kind);
    ~PlayerMedia() override;

    bool supportsLoopMode(MediaLoopMode mode) const override;
    int durationMs() const override;
    int positionMs() const override;
    GLuint textureId() const override;
    void advanceTime(double ms) override;
    QString displayName() const override;
    GLuint fboId() const override { return 0; }
    void setTextureId(GLuint) override {}
    void setFboId(GLuint) override {}
    bool supportsExternalFramebuffer() const override { return false; }
    void applyLoopMode(MediaLoopMode mode) override;
    void play() override;
    void pause() override;
    void initDisplay() override;
    void releaseDisplay() override;
    void restart() override;
    void requestPreview(PreviewCallback callback) override;
    void setContinueAtEnd(bool on) override;
    void onFreeGL(QOpenGLFunctions_3_3_Core* f) override;
    void render() override;

    // The size of a preview thumbnail for a picture of that size: 128 wide
    // when landscape, 64 high when portrait; empty for an empty picture.
    static QSize previewSize(QSize picture);

    const std::string& path() const { return m_path; }
    bool hasError() const { return m_hasError; }
    const QString& errorMessage() const { return m_errorMessage; }
    VideoInfo info() const { return m_player->info(); }
    FFmpegPlayer& player() { return *m_player; }
    const FFmpegPlayer& player() const { return *m_player; }
    int uploadCount() const { return m_uploads; }
    // Playing time inside the range, offline, in ms of the file.
    double offlineTimeMs() const { return m_offlineMs; }

protected:
    // The preview while no frame was decoded (or none can be): transparent.
    virtual QImage previewPlaceholder(QSize size) const;
    void open(const std::string& path, bool hardware);
    // The playing speed applied to offline steps.
    void setOfflineSpeed(double speed) { m_offlineSpeed = speed; }
    double rangeStartMs() const { return m_rangeStartMs; }
    void setRangeMs(double startMs, double endMs);

private:
    void checkLoaded();
    void syncOffline();
    void stepOffline();
    void upload(bool exact);

    QString m_kind;
    std::string m_path;
    std::unique_ptr<FFmpegPlayer> m_player;
    std::unique_ptr<TextureUploader> m_uploader;
    bool m_loadHandled = false;
    bool m_hasError = false;
    QString m_errorMessage;
    int m_uploads = 0;
    int m_allocatedWidth = 0;
    int m_allocatedHeight = 0;
    PixelFormat m_allocatedFormat = PixelFormat::RGBA;
    bool m_playerOffline = false;
    bool m_offlineShown = false;
    double m_offlineMs = 0.0;
    double m_offlineSpeed = 1.0;
    double m_rangeStartMs = 0.0;
    double m_rangeEndMs = 0.0;
    bool m_continueAtEnd = false;
};

} // namespace OV2
