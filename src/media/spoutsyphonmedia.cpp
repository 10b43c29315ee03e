/*
 * Keeps a chosen sender name and otherwise answers load and display requests with an empty
 * picture. Setting a name and setting up GL both end in setLoaded, so a request waiting for the
 * load can go on, while playing publishes texture 0.
 */
#include "src/media/spoutsyphonmedia.h"

#include "src/media/mediablueprint.h"
#include "src/media/unavailablemedia.h"

#include <QtDebug>

namespace OV2 {

SpoutSyphonMedia::SpoutSyphonMedia()
{
    qWarning().noquote() << UnavailableMedia::unavailableMessage(QStringLiteral("Spout"));
}

SpoutSyphonMedia::~SpoutSyphonMedia()
{
    // Outgoing signals are cut first, so nothing freeGL does reaches a receiver while the media is
    // being destroyed.
    disconnect(this, nullptr, nullptr, nullptr);
    freeGL();
}

QStringList SpoutSyphonMedia::senderNames()
{
    return {};
}

void SpoutSyphonMedia::setSenderName(const QString& name)
{
    // The limit counts bytes, not characters: 255 times "é" is 510 bytes and passes, 256 times is
    // 512 and is refused.
    if (name.toUtf8().size() > maximumSenderNameBytes) {
        qWarning().noquote() << "Spout sender name too long, kept" << m_senderName;
    } else {
        m_senderName = name;
        // No sender exists here: a displayed media shows nothing.
        if (isDisplaying())
            publishNoTexture();
    }
    setLoaded(mediaId());
}

void SpoutSyphonMedia::fillBlueprint(MediaBlueprint& bp) const
{
    TimedMedia::fillBlueprint(bp);
    bp.streamOrDeviceName = displayName();
}

void SpoutSyphonMedia::play()
{
    publishTexture(textureId());
    TimedMedia::play();
}

void SpoutSyphonMedia::initDisplay()
{
    if (!m_senderName.isEmpty())
        qDebug().noquote() << "Failed to create Spout receiver";
}

void SpoutSyphonMedia::releaseDisplay()
{
    if (isGLInitialized() && (!isInPlaylist() || isDisplaying()))
        publishTexture(0);
}

void SpoutSyphonMedia::onInitGL(QOpenGLFunctions_3_3_Core*)
{
    // Loaded without a library: a display request does not wait for ever.
    setLoaded(mediaId());
}

} // namespace OV2
