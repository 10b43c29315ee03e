#pragma once

// A projection sent to a DeckLink card. The output always fills the card's
// frame (no letterbox). Without DeckLink support in this build the card is
// never usable: the projection exists, keeps its settings and draws nothing.

#include "src/interface/decklinkprojectionbackend.h"
#include "src/interface/projectionbase.h"

namespace OV2 {

class ProjectionDeckLink : public ProjectionBase<DeckLinkProjectionBackend>
{
public:
    explicit ProjectionDeckLink(const ProjectionSetup& setup);
    ~ProjectionDeckLink() override;

    void setDeckLinkDevice(const QString& deviceId);
    // False without a backend or a usable card.
    bool startDeckLinkOutput();
    QString deckLinkDeviceId() const;
};

} // namespace OV2
