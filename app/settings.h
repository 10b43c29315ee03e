#pragma once

// The program's one persistent key-value store.

#include <QColor>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QSettings>
#include <QTime>
#include <QVariant>

#include <atomic>
#include <memory>

namespace OV2 {

class Settings : public QObject
{
    Q_OBJECT
public:
    // Indices of the "Don't show this again" keys.
    enum DontShowKey {
        PresetsOverwriteWarning = 0,
        CollectAndSaveAsked = 1,
        SnapshotExportDialog = 2,
        MultithreadGraphicsPopup = 3,
        TutorialAtStartup = 4,
        MacOsCatalinaWarning = 5,
        SuboptimalGraphicsPopup = 6,
    };

    static constexpr int savedColorCount = 20;
    static constexpr int recentProjectsMax = 10;

    Settings();
    ~Settings() override;

    // The underlying store; subsystems read and write their own keys here.
    QSettings& store() { return *m_store; }
    const QSettings& store() const { return *m_store; }

    // Cached at construction; read from any thread.
    bool headless() const { return m_headless.load(); }
    bool singleThreaded() const { return m_singleThreaded.load(); }
    void setSingleThreaded(bool on);

    bool dontShowAgain(int index) const;
    void setDontShowAgain(int index, bool value);
    QString dontShowAgainKey(int index) const; // empty outside the map
    void resetWarnings();

    void addRecentProject(const QString& path);

    QVariantList savedColors();
    QVariant savedColor(int index);
    void storeSavedColor(int index, const QColor& color);
    void removeSavedColor(int index);

    void incrementReviewsCounter();

    // The controllers' keys: each named once, with its default and, for a
    // whole number, its range, in one table (settings.cpp). The records
    // below read and write them; the dialogs take their boxes' ranges from
    // the table.
    enum class ControllerKey {
        MidiLastUsedDevice,
        MidiFeedbackEnabled,
        OscEnabled,
        OscInputPort,
        OscOutputPort,
        OscOutputIp,
        OscListenAddress,
        ArtnetEnabled,
        ArtnetNetworkIp,
        ArtnetNet,
        ArtnetSubnet,
        ArtnetUniverse,
        ArtnetListenOnAllInterfaces,
    };
    static QString keyName(ControllerKey key);
    static QVariant defaultValue(ControllerKey key);
    // The values a whole-number key may hold (both 0 for another key).
    struct Range
    {
        int lowest;
        int highest;
        int bounded(int value) const { return value < lowest ? lowest : value > highest ? highest : value; }
    };
    static Range range(ControllerKey key);
    // The stored value, or the key's default when none is stored.
    QVariant value(ControllerKey key) const;
    void setValue(ControllerKey key, const QVariant& value);

    // The MIDI input: the device last chosen (its port name) and whether the
    // device's lights follow the bound values.
    struct MidiInput
    {
        QString lastUsedDevice;
        bool feedbackEnabled = true;
        bool operator==(const MidiInput& o) const
        {
            return lastUsedDevice == o.lastUsedDevice && feedbackEnabled == o.feedbackEnabled;
        }
    };
    MidiInput midiInput() const;
    void setMidiInput(const MidiInput& input);

    // The OSC input and feedback: whether OSC is on, the port it listens on
    // and the address it listens at, and where feedback goes. Ports lie in
    // oscPortMin..oscPortMax and the two are never equal; read values
    // outside are brought back (an unusable address reads as its default).
    // Without a feedback address nothing is sent.
    static constexpr int oscPortMin = 7000;
    static constexpr int oscPortMax = 10000;
    struct OscInput
    {
        bool enabled = false;
        int inputPort = 7000;
        int outputPort = 7001;
        QString outputIp;
        QString listenAddress = QStringLiteral("127.0.0.1");
        bool operator==(const OscInput& o) const
        {
            return enabled == o.enabled && inputPort == o.inputPort && outputPort == o.outputPort
                   && outputIp == o.outputIp && listenAddress == o.listenAddress;
        }
    };
    OscInput oscInput() const;
    void setOscInput(const OscInput& input);
    // The record brought into range as oscInput() reads it.
    static OscInput boundedOscInput(OscInput input);

    // The Art-Net input: whether it listens, the address of the interface it
    // listens on, and the port address (Net, sub-net, universe) a packet
    // must carry. Read values outside their range are brought into it.
    struct ArtnetInput
    {
        bool enabled = false;
        QString networkIp;
        int net = 0;      // 0 to 127
        int subnet = 0;   // 0 to 15
        int universe = 0; // 0 to 15
        bool operator==(const ArtnetInput& o) const
        {
            return enabled == o.enabled && networkIp == o.networkIp && net == o.net && subnet == o.subnet
                   && universe == o.universe;
        }
    };
    ArtnetInput artnetInput() const;
    void setArtnetInput(const ArtnetInput& input);

    // Start of the program with the session (an XDG autostart entry).
    void setStartWithWindows(bool on);
    bool startsWithSession() const;
    // "<generic config folder>/autostart/orvane.desktop"
    static QString autostartEntryPath();
    // The desktop entry that starts the program at the given path.
    static QByteArray autostartEntryContents(const QString& executablePath);

private slots:
    // The auto-reload schedule; the auto-reloader invokes them.
    void setAutoReloadEnabled(bool value);
    void setAutoReloadUnit(int value);
    void setAutoReloadPeriod(int value);
    void setAutoReloadDays(const QVariantList& value);
    void setAutoReloadTime(const QTime& value);
    void setAutoReloadDate(const QDate& value);

private:
    void removeLegacySwatchKeys(int index);

    std::unique_ptr<QSettings> m_store;
    std::atomic<bool> m_headless{false};
    std::atomic<bool> m_singleThreaded{false};
    QHash<int, QString> m_dontShowKeys;
};

// The application object's settings store; a program that runs without the
// application object (a tool, a test) gets one process-wide store of its own.
Settings& currentSettings();

} // namespace OV2
