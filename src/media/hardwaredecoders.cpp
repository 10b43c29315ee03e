/*
 * Picks the list of decoder entries from the settings or the defaults, and reduces such a list to
 * the bare device names FFmpeg knows.
 */
#include "src/media/hardwaredecoders.h"

#include <QSettings>
#include <QtDebug>

namespace OV2 {

namespace {
const QString settingKey = QStringLiteral("hwAccelMDKDecoders");
const QString hardwarePrefix = QStringLiteral("FFmpeg:hwaccel=");
} // namespace

const QStringList& defaultMDKDecoders()
{
    static const QStringList decoders = {QStringLiteral("FFmpeg")};
    return decoders;
}

const QStringList& defaultHwAccelMDKDecoders()
{
    // VAAPI, not Direct3D 11: the hardware device FFmpeg has on Linux. Two
    // entries, the software decoder last, as the preferences' line edit
    // stores a list.
    static const QStringList decoders = {hardwarePrefix + QStringLiteral("vaapi"), QStringLiteral("FFmpeg")};
    return decoders;
}

QStringList configuredVideoDecoders()
{
    const QStringList stored = QSettings().value(settingKey).toStringList();
    // An absent setting converts to an empty list, so one test covers both absent and empty.
    if (!stored.isEmpty())
        return stored;
    return defaultHwAccelMDKDecoders();
}

QStringList hardwareDeviceNames(const QStringList& decoders)
{
    QStringList names;
    for (const QString& raw : decoders) {
        const QString entry = raw.trimmed();
        // The software decoder names no device, so it is passed over without a warning.
        if (defaultMDKDecoders().contains(entry))
            continue;
        if (entry.startsWith(hardwarePrefix)) {
            // "FFmpeg:hwaccel= vaapi" gives "vaapi". With nothing after the prefix the entry falls
            // through to the warning.
            const QString device = entry.mid(hardwarePrefix.size()).trimmed();
            if (!device.isEmpty()) {
                // A repeated device is dropped silently, and the first occurrence keeps its place
                // in the order.
                if (!names.contains(device))
                    names << device;
                continue;
            }
        }
        qWarning().noquote() << QStringLiteral("Ignoring the video decoder \"%1\" in %2: expected \"FFmpeg\" or "
                                               "\"FFmpeg:hwaccel=<device>\"")
                                    .arg(entry, settingKey);
    }
    return names;
}

} // namespace OV2
