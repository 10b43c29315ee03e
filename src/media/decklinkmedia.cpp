#include "src/media/decklinkmedia.h"

#include <QtDebug>

#include <algorithm>
#include <atomic>

namespace OV2 {

bool deckLinkAvailable()
{
    return false;
}

std::vector<DeckLinkDevice> deckLinkDevices()
{
    return {};
}

QString deckLinkUnavailableMessage(const QString& device)
{
    return QStringLiteral("DeckLink input is not available on this system : ") + device;
}

FetcherTable& DeckLinkMedia::deckLinkFetchers()
{
    static FetcherTable table;
    return table;
}

DeckLinkMedia::DeckLinkMedia()
    : StreamMedia(&deckLinkFetchers())
{
}

DeckLinkMedia::~DeckLinkMedia() = default;

std::unique_ptr<StreamFrameFetcher> DeckLinkMedia::createFrameFetcher(const QString& name)
{
    const std::vector<DeckLinkDevice> devices = deckLinkDevices();
    const bool known = std::any_of(devices.begin(), devices.end(), [&](const DeckLinkDevice& d) { return d.id == name; });
    if (!known && !deckLinkAvailable()) {
        // Said once per run: a project full of capture sources would
        // otherwise repeat it on every retry.
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            qInfo().noquote() << deckLinkUnavailableMessage(name);
    }
    // No driver, no device: nothing opens.
    return nullptr;
}

} // namespace OV2
