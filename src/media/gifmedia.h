#pragma once

// An animated GIF played through the player layer: each picture stays for
// its own delay and the animation goes round for ever; the media's length
// is the artificial duration of a timed media (5000 ms unless set, or a
// number of beats), whose clock ends it. A pause takes the animation back
// to its first picture at the next display start.

#include "src/media/playerwrapper.h"
#include "src/media/renderable.h"
#include "src/media/timedmedia.h"

#include <string>

namespace OV2 {

class GifMedia : public TimedMedia, public Renderable
{
    Q_OBJECT

public:
    GifMedia();
    ~GifMedia() override;

    void load(const std::string& path);

    void fillBlueprint(MediaBlueprint& bp) const override;
    GLuint textureId() const override { return m_wrapper.textureId(); }
    // The picture at the wrapper's time, then the duration's clock.
    void advanceTime(double ms) override;
    QString displayName() const override { return m_wrapper.displayName(); }
    GLuint fboId() const override { return 0; }
    void setTextureId(GLuint) override {}
    void setFboId(GLuint) override {}
    bool supportsExternalFramebuffer() const override { return false; }
    void play() override;
    void pause() override;
    void initDisplay() override;
    void releaseDisplay() override { m_wrapper.releaseDisplay(); }
    void setContinueAtEnd(bool on) override { m_wrapper.setContinueAtEnd(on); }
    void onFreeGL(QOpenGLFunctions_3_3_Core*) override { m_wrapper.releaseDisplay(); }
    void render() override { m_wrapper.render(); }
    // The file's first picture, whatever the animation shows, read and
    // fitted on the preview worker threads (the callback is called there).
    void requestPreview(PreviewCallback callback) override;

    PlayerWrapper& wrapper() { return m_wrapper; }
    const PlayerWrapper& wrapper() const { return m_wrapper; }
    QString filePath() const { return QString::fromStdString(m_wrapper.path()); }
    bool hasError() const { return m_wrapper.hasError(); }

private:
    PlayerWrapper m_wrapper;
    // Set by a pause: the next display start shows the first picture.
    bool m_rewindOnDisplay = false;
};

} // namespace OV2
