#pragma once

// The base of the video media: a media whose picture, length and end are
// those of a file played through the player layer (PlayerWrapper does the
// work; this class maps the media's life cycle onto it).

#include "src/media/media.h"
#include "src/media/playerwrapper.h"
#include "src/media/renderable.h"

#include <string>

namespace OV2 {

class PlayerMedia : public Media, public Renderable
{
    Q_OBJECT

public:
    static constexpr int StepTimeoutMs = PlayerWrapper::StepTimeoutMs;

    explicit PlayerMedia(const QString& kind);
    ~PlayerMedia() override;

    bool supportsLoopMode(MediaLoopMode mode) const override;
    int durationMs() const override { return m_wrapper.durationMs(); }
    int positionMs() const override { return m_wrapper.positionMs(); }
    GLuint textureId() const override { return m_wrapper.textureId(); }
    void advanceTime(double ms) override { m_wrapper.advanceTime(ms); }
    QString displayName() const override { return m_wrapper.displayName(); }
    GLuint fboId() const override { return 0; }
    void setTextureId(GLuint) override {}
    void setFboId(GLuint) override {}
    bool supportsExternalFramebuffer() const override { return false; }
    void applyLoopMode(MediaLoopMode mode) override { m_wrapper.applyLoopMode(mode); }
    void play() override { m_wrapper.play(); }
    void pause() override { m_wrapper.pause(); }
    void initDisplay() override { m_wrapper.initDisplay(); }
    void releaseDisplay() override { m_wrapper.releaseDisplay(); }
    void restart() override { m_wrapper.restart(); }
    void requestPreview(PreviewCallback callback) override;
    void setContinueAtEnd(bool on) override { m_wrapper.setContinueAtEnd(on); }
    void onFreeGL(QOpenGLFunctions_3_3_Core*) override { m_wrapper.releaseDisplay(); }
    void render() override { m_wrapper.render(); }

    static QSize previewSize(QSize picture) { return PlayerWrapper::previewSize(picture); }

    PlayerWrapper& wrapper() { return m_wrapper; }
    const PlayerWrapper& wrapper() const { return m_wrapper; }
    const std::string& path() const { return m_wrapper.path(); }
    bool hasError() const { return m_wrapper.hasError(); }
    const QString& errorMessage() const { return m_wrapper.errorMessage(); }
    VideoInfo info() const { return m_wrapper.info(); }
    FFmpegPlayer& player() { return m_wrapper.player(); }
    const FFmpegPlayer& player() const { return m_wrapper.player(); }
    int uploadCount() const { return m_wrapper.uploadCount(); }
    // Playing time inside the range, offline, in ms of the file.
    double offlineTimeMs() const { return m_wrapper.offlineTimeMs(); }

protected:
    // The preview while no frame was decoded (or none can be): transparent.
    virtual QImage previewPlaceholder(QSize size) const;
    void open(const std::string& path, bool hardware) { m_wrapper.open(path, hardware); }
    // The playing speed applied to offline steps.
    void setOfflineSpeed(double speed) { m_wrapper.setOfflineSpeed(speed); }
    double rangeStartMs() const { return m_wrapper.rangeStartMs(); }
    void setRangeMs(double startMs, double endMs) { m_wrapper.setRangeMs(startMs, endMs); }

private:
    PlayerWrapper m_wrapper;
};

} // namespace OV2
