#pragma once

// Names of the physical monitor behind a screen, for display labels and as
// the key under which the output setup knows a display.

#include <QString>

class QScreen;

namespace OV2 {

// A short hardware name (the monitor model), or the screen's name.
QString screenMonitorName(QScreen* screen);
// A stable identifier of the monitor: manufacturer, model and serial number
// (the connector name stands in for a missing serial), or the screen's name.
QString screenInstanceId(QScreen* screen);

// The rules above on plain texts (what QScreen reports).
QString monitorNameFrom(const QString& manufacturer, const QString& model, const QString& screenName);
QString monitorInstanceIdFrom(const QString& manufacturer, const QString& model, const QString& serialNumber,
                              const QString& screenName);

} // namespace OV2
