#pragma once

// Tells the sources panel when a USB device arrives (a camera plugged in
// again), from a udev monitor read on the GUI thread.

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace OV2 {

// One udev event, as the monitor hands it over (or a test builds it).
struct UsbDeviceEvent
{
    QString action;    // "add", "remove", ...
    QString subsystem; // "usb"
    QString devtype;   // "usb_device"
    QString syspath;
    QString devpath;
    QHash<QString, QString> properties; // ID_VENDOR_ID, ID_MODEL_ID, ...
    QHash<QString, QString> sysattrs;   // idVendor, idProduct
};

// The first "VID_xxx&PID_yyy" part of a device path, in lower case; without
// one, logs "Impossible to retrieve usb camera uuid" and returns fallback.
QString usbDeviceUuid(const QString& path, const QString& fallback);
// "vid_xxxx&pid_yyyy" from the event's vendor and product ids (properties,
// then sysattrs); otherwise what usbDeviceUuid finds in its paths (or empty).
QString usbDeviceUuid(const UsbDeviceEvent& event);

class UsbWatcher : public QObject
{
    Q_OBJECT
public:
    static UsbWatcher& instance();

    explicit UsbWatcher(QObject* parent = nullptr);
    ~UsbWatcher() override;

    // False when udev could not be opened (containers): the watcher stays silent.
    bool isActive() const;
    // Emits deviceAdded for the arrival of a USB device; true when it did.
    bool handleEvent(const UsbDeviceEvent& event);
    // Closes the monitor; no event is read afterwards.
    void stop();

signals:
    // uuid as usbDeviceUuid(event); location the device's sysfs path.
    void deviceAdded(QString uuid, QString location);

private:
    void start();
    void readEvents();

    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace OV2
