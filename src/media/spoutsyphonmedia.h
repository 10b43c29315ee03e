#pragma once

// A Spout input: the picture another program shares under a sender name.
// Spout does not exist on this platform, so no sender is ever listed and no
// receiver is made: the media loads all the same (a project holding one opens
// and its source keeps the stored sender name), draws nothing and publishes
// texture 0 while displayed.

#include "src/media/renderable.h"
#include "src/media/timedmedia.h"

#include <QStringList>

namespace OV2 {

class SpoutSyphonMedia : public TimedMedia, public Renderable
{
    Q_OBJECT

public:
    // Longest sender name in UTF-8 bytes; a longer one is refused.
    static constexpr int maximumSenderNameBytes = 511;

    SpoutSyphonMedia();
    ~SpoutSyphonMedia() override;

    // Any thread: the senders visible now (none on this platform).
    static QStringList senderNames();

    // Stores the chosen sender (an empty name clears it) and marks the media
    // loaded; a name too long to hold is refused and the previous one kept.
    void setSenderName(const QString& name);
    const QString& senderName() const { return m_senderName; }

    void fillBlueprint(MediaBlueprint& bp) const override;
    GLuint textureId() const override { return 0; }
    QString displayName() const override { return m_senderName; }
    GLuint fboId() const override { return 0; }
    void setTextureId(GLuint) override {}
    void setFboId(GLuint) override {}
    bool supportsExternalFramebuffer() const override { return false; }
    void play() override;
    void initDisplay() override;
    void releaseDisplay() override;
    void onInitGL(QOpenGLFunctions_3_3_Core* f) override;
    void render() override {}

private:
    QString m_senderName;
};

} // namespace OV2
