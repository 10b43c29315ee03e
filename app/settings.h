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

    // A controller's stored key: its name, its default and, for a whole
    // number, the values it may hold. Each protocol declares its keys beside
    // its settings record (app/<protocol>settings.h), which reads and
    // writes them here; its dialogs take their boxes' ranges from them.
    struct Range
    {
        int lowest;
        int highest;
        int bounded(int value) const { return value < lowest ? lowest : value > highest ? highest : value; }
    };
    struct ControllerKey
    {
        const char* name;
        QVariant defaultValue;
        Range range = {0, 0}; // both 0 for a key that is not a whole number
        QString keyName() const { return QLatin1String(name); }
    };
    // The stored value, or the key's default when none is stored.
    QVariant value(const ControllerKey& key) const;
    void setValue(const ControllerKey& key, const QVariant& value);
    bool contains(const ControllerKey& key) const;
    // The stored flag ("true" or "1" as text; any other text is false), or
    // the default when none is stored.
    bool flag(const ControllerKey& key) const;
    // The stored whole number brought into the key's range, or the default
    // when the stored text is none.
    int number(const ControllerKey& key) const;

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

// The application object's settings store, installed by the application
// object while it lives (installCurrentSettings(nullptr) takes it back); a
// program that runs without one (a tool, a test) gets one process-wide store
// of its own.
Settings& currentSettings();
void installCurrentSettings(Settings* settings);

} // namespace OV2
