/*
 * Hands the device id and the start of playback to a DeckLink backend; without a backend these
 * calls do nothing, or give false or an empty string.
 */
#include "src/interface/projectiondecklink.h"

namespace OV2 {

ProjectionDeckLink::ProjectionDeckLink(const ProjectionSetup& setup) : ProjectionBase<DeckLinkProjectionBackend>(setup)
{
    setBackend(std::make_unique<DeckLinkProjectionBackend>());
    setStretchToFill(true);
}

ProjectionDeckLink::~ProjectionDeckLink()
{
    // Runs before the base destructor, while virtual calls still reach this class.
    destroyProjection();
}

void ProjectionDeckLink::setDeckLinkDevice(const QString& deviceId)
{
    if (DeckLinkProjectionBackend* b = backend())
        b->setDevice(deviceId);
}

bool ProjectionDeckLink::startDeckLinkOutput()
{
    DeckLinkProjectionBackend* b = backend();
    return b ? b->startPlayback() : false;
}

QString ProjectionDeckLink::deckLinkDeviceId() const
{
    DeckLinkProjectionBackend* b = backend();
    return b ? b->deviceId() : QString();
}

} // namespace OV2
