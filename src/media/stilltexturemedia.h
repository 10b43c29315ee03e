#pragma once

// A timed media shown through one texture of its own, made from a picture
// (a still image, a painted text): the texture is never set from outside
// and no external framebuffer draws into it.

#include "src/media/timedmedia.h"

namespace OV2 {

class StillTextureMedia : public TimedMedia
{
public:
    GLuint textureId() const override { return m_texture; }
    GLuint fboId() const override { return 0; }
    // Refused: the media makes its texture itself.
    void setTextureId(GLuint texture) override;
    void setFboId(GLuint fbo) override;
    bool supportsExternalFramebuffer() const override { return false; }
    // The texture is shown from the start of the play.
    void play() override;

protected:
    // Deletes the texture and shows none, except while the media waits its
    // turn in a playlist, which is not blanked; nothing before GL is set up.
    void releaseTexture();

    GLuint m_texture = 0;
};

} // namespace OV2
