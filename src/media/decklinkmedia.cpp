#include "src/media/decklinkmedia.h"

namespace OV2 {

DeckLinkMedia::DeckLinkMedia()
    : StreamMedia(QStringLiteral("DeckLink"))
{
    report();
}

DeckLinkMedia::~DeckLinkMedia() = default;

} // namespace OV2
