#pragma once

// The OSC input's and feedback's stored settings: whether OSC is on, the
// port it listens on and the address it listens at, and where feedback
// goes. Ports lie in portMin..portMax and the two are never equal; read
// values outside are brought back (an unusable address reads as its
// default). Without a feedback address nothing is sent.

#include "app/settings.h"

#include <QString>

namespace OV2 {

struct OscSettings
{
    static constexpr int portMin = 7000;
    static constexpr int portMax = 10000;
    static inline const Settings::ControllerKey enabledKey{"osc/enabled", false};
    static inline const Settings::ControllerKey inputPortKey{"osc/inputPort", 7000, {portMin, portMax}};
    static inline const Settings::ControllerKey outputPortKey{"osc/outputPort", 7001, {portMin, portMax}};
    static inline const Settings::ControllerKey outputIpKey{"osc/outputIp", QString()};
    static inline const Settings::ControllerKey listenAddressKey{"osc/listenAddress", QStringLiteral("127.0.0.1")};

    bool enabled = enabledKey.defaultValue.toBool();
    int inputPort = inputPortKey.defaultValue.toInt();
    int outputPort = outputPortKey.defaultValue.toInt();
    QString outputIp = outputIpKey.defaultValue.toString();
    QString listenAddress = listenAddressKey.defaultValue.toString();

    bool operator==(const OscSettings& o) const
    {
        return enabled == o.enabled && inputPort == o.inputPort && outputPort == o.outputPort
               && outputIp == o.outputIp && listenAddress == o.listenAddress;
    }

    // Brought into range, as read() gives it.
    static OscSettings read(const Settings& settings);
    static void write(Settings& settings, const OscSettings& input);
    static OscSettings bounded(OscSettings input);
};

} // namespace OV2
