#pragma once

// NDI sources: each source has its own receiver, refreshed once per frame.
// The NDI runtime is not part of this platform: the sender list is empty, no
// receiver can be made ("Could not create NDI receiver !"), and the source is
// loaded but never connects or shows a texture. A sender name set without a
// receiver is not kept.

#include "src/media/renderable.h"
#include "src/media/timedmedia.h"

#include <QStringList>

namespace OV2 {

// The NDI receiving side: whether it works here and the senders it sees.
bool ndiReceiveAvailable();
QStringList listNDISenders();

class NDIMedia : public TimedMedia, public Renderable
{
    Q_OBJECT

public:
    NDIMedia();
    ~NDIMedia() override;

    // Any thread: the senders visible now.
    static QStringList availableSenders() { return listNDISenders(); }

    void setSenderName(const QString& name);
    const QString& senderName() const { return m_senderName; }
    bool receiverCreated() const { return m_receiverCreated; }
    bool connected() const { return m_connected; }

    void fillBlueprint(MediaBlueprint& bp) const override;
    GLuint textureId() const override { return 0; }
    QString displayName() const override { return m_senderName; }
    GLuint fboId() const override { return 0; }
    void setTextureId(GLuint) override {}
    void setFboId(GLuint) override {}
    bool supportsExternalFramebuffer() const override { return false; }
    void play() override;
    // Pausing an NDI source changes nothing.
    void pause() override {}
    void initDisplay() override {}
    void releaseDisplay() override;
    void onInitGL(QOpenGLFunctions_3_3_Core* f) override;
    void render() override;

private:
    QString m_senderName;
    bool m_receiverCreated = false;
    bool m_connected = false;
};

} // namespace OV2
