#pragma once

// The Art-Net input's stored settings: whether it listens, the address of
// the interface it listens on, and the port address (Net, sub-net,
// universe) a packet must carry. Read values outside their range are
// brought into it. Whether it listens on every interface (which broadcast
// ArtDmx needs) is the operator's own key, read where the input is applied.

#include "app/settings.h"

#include <QString>

namespace OV2 {

struct ArtnetSettings
{
    static inline const Settings::ControllerKey enabledKey{"artnet/enabled", false};
    static inline const Settings::ControllerKey networkIpKey{"artnet/networkIp", QString()};
    // The port address: a seven-bit Net, a four-bit sub-net and universe.
    static inline const Settings::ControllerKey netKey{"artnet/net", 0, {0, 127}};
    static inline const Settings::ControllerKey subnetKey{"artnet/subnet", 0, {0, 15}};
    static inline const Settings::ControllerKey universeKey{"artnet/universe", 0, {0, 15}};
    static inline const Settings::ControllerKey listenOnAllInterfacesKey{"artnet/listenOnAllInterfaces", false};

    bool enabled = enabledKey.defaultValue.toBool();
    QString networkIp = networkIpKey.defaultValue.toString();
    int net = netKey.defaultValue.toInt();
    int subnet = subnetKey.defaultValue.toInt();
    int universe = universeKey.defaultValue.toInt();

    bool operator==(const ArtnetSettings& o) const
    {
        return enabled == o.enabled && networkIp == o.networkIp && net == o.net && subnet == o.subnet
               && universe == o.universe;
    }

    static ArtnetSettings read(const Settings& settings);
    static void write(Settings& settings, const ArtnetSettings& input);
};

} // namespace OV2
