// USB arrival: the uuid parsing, the handling of one udev event, and the
// watcher's state without real hardware.
#include "app/usbwatcher.h"
#include "support/testsupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace OV2;

namespace {

// Both parsing tests search the captured messages for this text, so it has to match the wording
// the parser logs.
const QString noUuid = QStringLiteral("Impossible to retrieve usb camera uuid");

TEST(UsbWatcher, UuidFromADevicePath)
{
    // The first row also pins the lower-casing: VID_1A2B&PID_3C4D comes back as vid_1a2b&pid_3c4d.
    // In the last row a space stands where the & belongs, so nothing matches and the empty
    // fallback is returned.
    const struct { const char* path; const char* fallback; const char* expected; } cases[] = {
        {"\\\\?\\USB#VID_1A2B&PID_3C4D#5&2F3C&0&2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", "", "vid_1a2b&pid_3c4d"},
        {"usb-vid_046d&pid_0825-video", "x", "vid_046d&pid_0825"},
        {"/dev/video0", "/dev/video0", "/dev/video0"}, // no match: the fallback, unchanged
        {"", "Camera One", "Camera One"},
        {"VID_1A2B PID_3C4D", "", ""},
    };
    for (const auto& c : cases) {
        // A new capture for each row keeps a message logged by one row from satisfying the next.
        test::MessageCapture capture;
        const QString expected = QString::fromLatin1(c.expected);
        EXPECT_EQ(usbDeviceUuid(QString::fromLatin1(c.path), QString::fromLatin1(c.fallback)), expected) << c.path;
        // The message is expected whenever no ids were found, even if a usable fallback such as
        // "Camera One" was returned.
        EXPECT_EQ(capture.contains(noUuid), !expected.startsWith(QLatin1String("vid_"))) << c.path;
    }
}

TEST(UsbWatcher, UuidFromUdevProperties)
{
    const QString syspath = QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2");
    // In the malformed row only the vendor id comes from the sysattr; 0825 is still read from the
    // property, so each id is looked up separately.
    const struct
    {
        QHash<QString, QString> properties;
        QHash<QString, QString> sysattrs;
        const char* expected;
    } cases[] = {
        {{{"ID_VENDOR_ID", "046D"}, {"ID_MODEL_ID", "0825"}}, {}, "vid_046d&pid_0825"},
        {{}, {{"idVendor", "1a2b"}, {"idProduct", "3C4D"}}, "vid_1a2b&pid_3c4d"},
        // A malformed property gives way to the sysattr.
        {{{"ID_VENDOR_ID", "04 6d;rm"}, {"ID_MODEL_ID", "0825"}}, {{"idVendor", "046d"}}, "vid_046d&pid_0825"},
        {{{"ID_VENDOR_ID", "046d"}}, {}, ""}, // no product id
        {{}, {}, ""},
    };
    for (const auto& c : cases) {
        UsbDeviceEvent event;
        event.syspath = syspath;
        event.properties = c.properties;
        event.sysattrs = c.sysattrs;
        test::MessageCapture capture;
        EXPECT_EQ(usbDeviceUuid(event), QString::fromLatin1(c.expected));
        // An empty expected string starts with the terminating zero. The syspath is set on these
        // events too, yet it does not stand in for missing ids.
        EXPECT_EQ(capture.contains(noUuid), *c.expected == 0);
    }
}

TEST(UsbWatcher, OnlyUsbDeviceArrivalsAreReported)
{
    UsbWatcher watcher;
    QSignalSpy spy(&watcher, &UsbWatcher::deviceAdded);
    const struct { const char* action; const char* subsystem; const char* devtype; bool reported; } cases[] = {
        {"add", "usb", "usb_device", true},
        {"remove", "usb", "usb_device", false},
        {"bind", "usb", "usb_device", false},
        {"add", "usb", "usb_interface", false},
        {"add", "block", "disk", false},
    };
    int expectedCount = 0;
    for (const auto& c : cases) {
        UsbDeviceEvent event;
        event.action = QString::fromLatin1(c.action);
        event.subsystem = QString::fromLatin1(c.subsystem);
        event.devtype = QString::fromLatin1(c.devtype);
        event.syspath = QStringLiteral("/sys/devices/usb1/1-2");
        event.devpath = QStringLiteral("/devices/usb1/1-2");
        // The ids are valid in each row, so a refusal can only come from the action, subsystem or
        // devtype.
        event.properties = {{QStringLiteral("ID_VENDOR_ID"), QStringLiteral("046D")},
                            {QStringLiteral("ID_MODEL_ID"), QStringLiteral("0825")}};
        EXPECT_EQ(watcher.handleEvent(event), c.reported) << c.action << " " << c.devtype;
        expectedCount += c.reported ? 1 : 0;
        // Checked right after each call with no event loop run between, so the signal has to be
        // emitted inside handleEvent, and a stray one is caught at its own row.
        ASSERT_EQ(spy.count(), expectedCount);
    }
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("vid_046d&pid_0825"));
    // The second argument is the syspath, with its /sys prefix, not the devpath.
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("/sys/devices/usb1/1-2"));
}

TEST(UsbWatcher, InactiveOnlyWhenUdevIsMissingAndThenSaysSo)
{
    // Made before the watcher so that a message logged during its construction is caught.
    test::MessageCapture capture;
    UsbWatcher watcher;
    // Comparing the two lets the test hold on machines with and without udev.
    EXPECT_EQ(watcher.isActive(), !capture.contains(QStringLiteral("USB device watcher inactive")));
    watcher.stop();
    EXPECT_FALSE(watcher.isActive());
    EXPECT_EQ(&UsbWatcher::instance(), &UsbWatcher::instance());
}

} // namespace
