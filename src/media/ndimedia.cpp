/*
 * Both probes are fixed to report no receiver and no senders, so onInitGL marks the media loaded
 * while m_receiverCreated stays false. That flag gates the rest: setSenderName and render return
 * at once without it. Playing or releasing the display publishes texture 0 at most.
 */
#include "src/media/ndimedia.h"
#include "src/media/mediablueprint.h"

#include <QtDebug>

namespace OV2 {

bool ndiReceiveAvailable()
{
    return false;
}

QStringList listNDISenders()
{
    return {};
}

NDIMedia::NDIMedia() = default;

NDIMedia::~NDIMedia()
{
    // Signals emitted while freeGL runs no longer reach anything connected to this media.
    disconnect(this, nullptr, nullptr, nullptr);
    freeGL();
}

void NDIMedia::fillBlueprint(MediaBlueprint& bp) const
{
    TimedMedia::fillBlueprint(bp);
    bp.streamOrDeviceName = m_senderName;
}

void NDIMedia::onInitGL(QOpenGLFunctions_3_3_Core*)
{
    if (!m_receiverCreated) {
        m_receiverCreated = ndiReceiveAvailable();
        if (!m_receiverCreated)
            qDebug().noquote() << "Could not create NDI receiver !";
    }
    // Loaded all the same: a display request does not wait for ever.
    setLoaded(mediaId());
}

void NDIMedia::setSenderName(const QString& name)
{
    if (!m_receiverCreated)
        return;
    // Compared before m_senderName is overwritten; repeating the same name refreshes m_connected
    // but does not restart a running display.
    const bool changed = name != m_senderName;
    m_connected = listNDISenders().contains(name);
    if (isDisplaying() && changed) {
        endDisplay();
        releaseDisplay();
        startDisplayWhenLoaded();
    }
    m_senderName = name;
    setLoaded(mediaId());
}

void NDIMedia::play()
{
    publishTexture(textureId());
    TimedMedia::play();
}

void NDIMedia::releaseDisplay()
{
    // A playlist member that is not displaying leaves the published texture alone.
    if (isGLInitialized() && (!isInPlaylist() || isDisplaying()))
        publishTexture(0);
}

void NDIMedia::render()
{
    // Without a receiver there is nothing to capture.
    if (!m_receiverCreated || !isDisplaying() || isStoppedAtEnd() || isPausedAtEnd())
        return;
    if (!m_connected)
        publishNoTexture();
}

} // namespace OV2
