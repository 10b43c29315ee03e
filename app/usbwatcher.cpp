/*
 * Watches udev for USB devices being plugged in and emits deviceAdded with an id such as
 * "vid_1a2b&pid_00ff" and the device's path. start() opens the monitor and ties its descriptor to
 * a socket notifier; each wake-up runs readEvents(), which copies the waiting devices into plain
 * events for handleEvent() to filter and announce. The udev context, monitor and notifier are set
 * up in start() and released together in stop().
 */
#include "app/usbwatcher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QThread>

#include <libudev.h>

namespace OV2 {

namespace {

QString fromUdev(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Vendor and product ids are four hex digits; anything else is ignored.
QString hexId(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{4}$"));
    const QString trimmed = text.trimmed();
    // Lower case makes "1A2B" and "1a2b" the same id.
    return pattern.match(trimmed).hasMatch() ? trimmed.toLower() : QString();
}

// The sysfs attribute is used when the udev property is missing and also when it is not a valid
// id.
QString firstHexId(const UsbDeviceEvent& event, const char* property, const char* sysattr)
{
    const QString fromProperty = hexId(event.properties.value(QLatin1String(property)));
    return fromProperty.isEmpty() ? hexId(event.sysattrs.value(QLatin1String(sysattr))) : fromProperty;
}

// The strings belong to the udev device, so they are copied and the event stays valid after the
// device is released.
UsbDeviceEvent readDevice(struct udev_device* device)
{
    UsbDeviceEvent event;
    event.action = fromUdev(udev_device_get_action(device));
    event.subsystem = fromUdev(udev_device_get_subsystem(device));
    event.devtype = fromUdev(udev_device_get_devtype(device));
    event.syspath = fromUdev(udev_device_get_syspath(device));
    event.devpath = fromUdev(udev_device_get_devpath(device));
    for (const char* key : {"ID_VENDOR_ID", "ID_MODEL_ID"}) {
        if (const char* value = udev_device_get_property_value(device, key))
            event.properties.insert(QLatin1String(key), QString::fromUtf8(value));
    }
    for (const char* key : {"idVendor", "idProduct"}) {
        if (const char* value = udev_device_get_sysattr_value(device, key))
            event.sysattrs.insert(QLatin1String(key), QString::fromUtf8(value));
    }
    return event;
}

} // namespace

QString usbDeviceUuid(const QString& path, const QString& fallback)
{
    static const QRegularExpression pattern(QStringLiteral("VID_\\w+&PID_\\w+"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The match ends at the first character that is not a letter, digit or underscore:
    // "USB#VID_1A2B&PID_00FF#5" gives "vid_1a2b&pid_00ff".
    const QRegularExpressionMatch match = pattern.match(path);
    if (!match.hasMatch()) {
        qWarning() << "Impossible to retrieve usb camera uuid";
        return fallback;
    }
    return match.captured(0).toLower();
}

QString usbDeviceUuid(const UsbDeviceEvent& event)
{
    const QString vendor = firstHexId(event, "ID_VENDOR_ID", "idVendor");
    const QString product = firstHexId(event, "ID_MODEL_ID", "idProduct");
    // Both ids are needed; if either is missing the path is searched instead, and the result is
    // empty when the path holds no such text.
    if (!vendor.isEmpty() && !product.isEmpty())
        return QStringLiteral("vid_%1&pid_%2").arg(vendor, product);
    return usbDeviceUuid(event.syspath.isEmpty() ? event.devpath : event.syspath, QString());
}

UsbWatcher& UsbWatcher::instance()
{
    static UsbWatcher watcher;
    // The monitor must close while the event dispatcher still exists.
    static const bool stopAtExit = [] {
        qAddPostRoutine([] { UsbWatcher::instance().stop(); });
        return true;
    }();
    Q_UNUSED(stopAtExit);
    return watcher;
}

UsbWatcher::UsbWatcher(QObject* parent)
    : QObject(parent)
{
    // The socket notifier belongs to the GUI thread's event loop.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        qWarning() << "USB device watcher inactive: no application object";
        return;
    }
    // An object made on another thread moves itself and queues start(), so the notifier is created
    // in the thread that serves it. isActive() stays false until that call has run.
    if (thread() != app->thread()) {
        moveToThread(app->thread());
        QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
    } else {
        start();
    }
}

UsbWatcher::~UsbWatcher()
{
    stop();
}

void UsbWatcher::start()
{
    m_udev = udev_new();
    // The "udev" source delivers events after udev's rules have run, which is when properties such
    // as ID_VENDOR_ID are filled in.
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // The order matters: the filter is added before receiving is enabled, and the first failure
    // skips the remaining calls.
    const bool ready = m_monitor
        && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") >= 0
        && udev_monitor_enable_receiving(m_monitor) >= 0 && udev_monitor_get_fd(m_monitor) >= 0;
    if (!ready) {
        qWarning() << "USB device watcher inactive: udev is not available";
        // Releases whatever was opened before the failure.
        stop();
        return;
    }

    m_notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

void UsbWatcher::stop()
{
    // The notifier goes first because it watches a descriptor that the monitor owns. Nulling the
    // pointers makes a second call harmless, as when the destructor follows the exit routine.
    m_notifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
    m_monitor = nullptr;
    m_udev = nullptr;
}

bool UsbWatcher::isActive() const
{
    return m_notifier != nullptr;
}

// The monitor is checked on each round because a receiver of deviceAdded may call stop() in
// between.
void UsbWatcher::readEvents()
{
    // The monitor socket is non-blocking: read until it is empty.
    while (m_monitor) {
        struct udev_device* device = udev_monitor_receive_device(m_monitor);
        if (!device)
            break;
        const UsbDeviceEvent event = readDevice(device);
        udev_device_unref(device);
        handleEvent(event);
    }
}

bool UsbWatcher::handleEvent(const UsbDeviceEvent& event)
{
    // Plugging in one device also produces events for its interfaces; asking for "usb_device"
    // announces the device itself and not those.
    if (event.action != QLatin1String("add") || event.subsystem != QLatin1String("usb")
        || event.devtype != QLatin1String("usb_device"))
        return false;
    const QString location = event.syspath.isEmpty() ? event.devpath : event.syspath;
    emit deviceAdded(usbDeviceUuid(event), location);
    return true;
}

} // namespace OV2
