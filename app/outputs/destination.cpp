/*
 * Converts a destination to a map of plain values and back, falling back to the no-display
 * destination when a key is missing.
 */
#include "app/outputs/destination.h"

namespace OV2 {

QString Destination::noDisplayId()
{
    return QStringLiteral("(no display)");
}

Destination Destination::noDisplay()
{
    // Marked active, as having no output is available at any time.
    return Destination(noDisplayType, noDisplayId(), true);
}

QVariantMap Destination::toVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("type"), static_cast<int>(type));
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("active"), active);
    return map;
}

Destination Destination::fromVariant(const QVariant& value)
{
    // A value that holds no map gives an empty one, so it ends at the same fallback.
    const QVariantMap map = value.toMap();
    if (!map.contains(QStringLiteral("type")) || !map.contains(QStringLiteral("id"))
        || !map.contains(QStringLiteral("active")))
        return noDisplay();
    return Destination(static_cast<quint32>(map.value(QStringLiteral("type")).toInt()),
                       map.value(QStringLiteral("id")).toString(), map.value(QStringLiteral("active")).toBool());
}

} // namespace OV2
