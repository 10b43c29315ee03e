/*
 * Turns the stored Art-Net keys into one plain ArtnetSettings value and back, trimming the address
 * both ways.
 */
#include "app/artnetsettings.h"

#include <initializer_list>
#include <utility>

namespace OV2 {

ArtnetSettings ArtnetSettings::read(const Settings& settings)
{
    ArtnetSettings input;
    input.networkIp = settings.value(networkIpKey).toString().trimmed();
    // An address chosen before the switch existed keeps listening.
    input.enabled = settings.contains(enabledKey) ? settings.flag(enabledKey) : !input.networkIp.isEmpty();
    input.net = settings.number(netKey);
    input.subnet = settings.number(subnetKey);
    input.universe = settings.number(universeKey);
    return input;
}

void ArtnetSettings::write(Settings& settings, const ArtnetSettings& input)
{
    settings.setValue(enabledKey, input.enabled);
    settings.setValue(networkIpKey, input.networkIp.trimmed());
    // The pairs hold the keys' addresses, so no key object is copied into the list. Each number
    // goes through its own key's range first: 0 to 127 for Net, 0 to 15 for the other two.
    for (const auto& [key, value] : {std::pair(&netKey, input.net), std::pair(&subnetKey, input.subnet),
                                     std::pair(&universeKey, input.universe)})
        settings.setValue(*key, key->range.bounded(value));
}

} // namespace OV2
