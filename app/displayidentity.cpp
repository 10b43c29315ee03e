#include "app/displayidentity.h"

#include <QDebug>
#include <QScreen>
#include <QStringList>

namespace OV2 {

QString monitorNameFrom(const QString& manufacturer, const QString& model, const QString& screenName)
{
    if (!model.trimmed().isEmpty())
        return model.trimmed();
    if (!manufacturer.trimmed().isEmpty())
        return manufacturer.trimmed();
    return screenName;
}

QString monitorInstanceIdFrom(const QString& manufacturer, const QString& model, const QString& serialNumber,
                              const QString& screenName)
{
    const QString maker = manufacturer.trimmed();
    const QString product = model.trimmed();
    const QString serial = serialNumber.trimmed();
    if (maker.isEmpty() && product.isEmpty() && serial.isEmpty()) {
        qDebug() << "Could not retrieve EDID data from screen";
        return screenName;
    }
    // Two identical monitors without serial numbers differ by their connector.
    const QString tail = serial.isEmpty() ? screenName : serial;
    return QStringList{maker, product, tail}.join(QLatin1Char('\\'));
}

QString screenMonitorName(QScreen* screen)
{
    if (!screen)
        return QString();
    return monitorNameFrom(screen->manufacturer(), screen->model(), screen->name());
}

QString screenInstanceId(QScreen* screen)
{
    if (!screen)
        return QString();
    return monitorInstanceIdFrom(screen->manufacturer(), screen->model(), screen->serialNumber(), screen->name());
}

} // namespace OV2
