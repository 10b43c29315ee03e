#include "app/oscsettings.h"

#include <QHostAddress>

namespace OV2 {

namespace {

// A dotted IPv4 or an IPv6 address as text, trimmed; anything else reads
// as fallback.
QString addressOr(const QString& text, const QString& fallback)
{
    const QString trimmed = text.trimmed();
    QHostAddress address;
    const bool dotted = trimmed.count(QLatin1Char('.')) == 3 || trimmed.contains(QLatin1Char(':'));
    return dotted && address.setAddress(trimmed) ? trimmed : fallback;
}

} // namespace

OscSettings OscSettings::bounded(OscSettings input)
{
    input.inputPort = inputPortKey.range.bounded(input.inputPort);
    input.outputPort = outputPortKey.range.bounded(input.outputPort);
    // One port cannot be both: the output moves next to the input.
    if (input.outputPort == input.inputPort)
        input.outputPort = input.inputPort == portMax ? input.inputPort - 1 : input.inputPort + 1;
    input.outputIp = addressOr(input.outputIp, outputIpKey.defaultValue.toString());
    input.listenAddress = addressOr(input.listenAddress, listenAddressKey.defaultValue.toString());
    return input;
}

OscSettings OscSettings::read(const Settings& settings)
{
    OscSettings input;
    input.enabled = settings.flag(enabledKey);
    input.inputPort = settings.number(inputPortKey);
    input.outputPort = settings.number(outputPortKey);
    input.outputIp = settings.value(outputIpKey).toString();
    input.listenAddress = settings.value(listenAddressKey).toString();
    return bounded(input);
}

void OscSettings::write(Settings& settings, const OscSettings& given)
{
    const OscSettings input = bounded(given);
    settings.setValue(enabledKey, input.enabled);
    settings.setValue(inputPortKey, input.inputPort);
    settings.setValue(outputPortKey, input.outputPort);
    settings.setValue(outputIpKey, input.outputIp);
    settings.setValue(listenAddressKey, input.listenAddress);
}

} // namespace OV2
