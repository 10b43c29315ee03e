#pragma once

// Capture-card sources. Their devices come from the DeckLink driver, which
// does not exist on this platform: the device list is empty, so every
// device name fails to open, the source holds no fetcher and shows nothing,
// and the first attempt says so in the log.

#include "src/media/streammedia.h"

#include <vector>

namespace OV2 {

struct DeckLinkDevice
{
    QString id;
    QString name;
};

// Whether a DeckLink driver answers on this machine.
bool deckLinkAvailable();
// The capture devices the driver knows (empty without driver).
std::vector<DeckLinkDevice> deckLinkDevices();
// The line logged when a source asks for a device without driver.
QString deckLinkUnavailableMessage(const QString& device);

class DeckLinkMedia : public StreamMedia
{
    Q_OBJECT

public:
    DeckLinkMedia();
    ~DeckLinkMedia() override;

    static FetcherTable& deckLinkFetchers();

    QString displayName() const override { return deviceName(); }

protected:
    std::unique_ptr<StreamFrameFetcher> createFrameFetcher(const QString& name) override;
};

} // namespace OV2
