#include "app/settings.h"

#include "app/Help/ov_orvane.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace OV2 {

namespace {

const char* const obsoleteKeys[] = {"clipMode"};

// "true"/"false" are what the INI format hands back; any other text, or a
// missing value, counts as false.
bool readBool(const QSettings& store, const QString& key)
{
    const QVariant value = store.value(key);
    if (!value.isValid())
        return false;
    if (value.type() == QVariant::String || value.type() == QVariant::ByteArray) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("1");
    }
    return value.canConvert<bool>() && value.toBool();
}

QString swatchKey(const char* name, int index)
{
    return QString::fromLatin1(name) + QLatin1Char('/') + QString::number(index);
}

// One argument of an Exec line: double-quoted with the reserved characters
// escaped, '%' doubled (field codes), then escaped as a desktop-entry string.
QString execArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');

    QString escaped;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

struct ControllerKeyEntry
{
    Settings::ControllerKey key;
    const char* name;
    QVariant defaultValue;
    Settings::Range range = {0, 0};
};

const ControllerKeyEntry& controllerKeyEntry(Settings::ControllerKey key)
{
    using K = Settings::ControllerKey;
    static const ControllerKeyEntry entries[] = {
        {K::MidiLastUsedDevice, "midi/lastUsedDevice", QString()},
        {K::MidiFeedbackEnabled, "midi/feedbackEnabled", true},
        {K::OscEnabled, "osc/enabled", false},
        {K::OscInputPort, "osc/inputPort", 7000, {Settings::oscPortMin, Settings::oscPortMax}},
        {K::OscOutputPort, "osc/outputPort", 7001, {Settings::oscPortMin, Settings::oscPortMax}},
        {K::OscOutputIp, "osc/outputIp", QString()},
        {K::OscListenAddress, "osc/listenAddress", QStringLiteral("127.0.0.1")},
        {K::ArtnetEnabled, "artnet/enabled", false},
        {K::ArtnetNetworkIp, "artnet/networkIp", QString()},
        // The port address: a seven-bit Net, a four-bit sub-net and universe.
        {K::ArtnetNet, "artnet/net", 0, {0, 127}},
        {K::ArtnetSubnet, "artnet/subnet", 0, {0, 15}},
        {K::ArtnetUniverse, "artnet/universe", 0, {0, 15}},
        {K::ArtnetListenOnAllInterfaces, "artnet/listenOnAllInterfaces", false},
    };
    const ControllerKeyEntry& entry = entries[static_cast<int>(key)];
    Q_ASSERT(entry.key == key);
    return entry;
}

// A whole number stored under the key, or its default when the text is none.
int readInt(const QSettings& store, Settings::ControllerKey key)
{
    const ControllerKeyEntry& entry = controllerKeyEntry(key);
    bool ok = false;
    const int value = store.value(QLatin1String(entry.name), entry.defaultValue).toInt(&ok);
    return ok ? value : entry.defaultValue.toInt();
}

bool readBool(const QSettings& store, Settings::ControllerKey key)
{
    const ControllerKeyEntry& entry = controllerKeyEntry(key);
    const QString name = QLatin1String(entry.name);
    return store.contains(name) ? readBool(store, name) : entry.defaultValue.toBool();
}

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

QString Settings::keyName(ControllerKey key)
{
    return QLatin1String(controllerKeyEntry(key).name);
}

QVariant Settings::defaultValue(ControllerKey key)
{
    return controllerKeyEntry(key).defaultValue;
}

Settings::Range Settings::range(ControllerKey key)
{
    return controllerKeyEntry(key).range;
}

QVariant Settings::value(ControllerKey key) const
{
    const ControllerKeyEntry& entry = controllerKeyEntry(key);
    return m_store->value(QLatin1String(entry.name), entry.defaultValue);
}

void Settings::setValue(ControllerKey key, const QVariant& value)
{
    m_store->setValue(keyName(key), value);
}

Settings::MidiInput Settings::midiInput() const
{
    MidiInput input;
    input.lastUsedDevice = value(ControllerKey::MidiLastUsedDevice).toString();
    input.feedbackEnabled = readBool(*m_store, ControllerKey::MidiFeedbackEnabled);
    return input;
}

void Settings::setMidiInput(const MidiInput& input)
{
    setValue(ControllerKey::MidiLastUsedDevice, input.lastUsedDevice);
    setValue(ControllerKey::MidiFeedbackEnabled, input.feedbackEnabled);
}

Settings::OscInput Settings::boundedOscInput(OscInput input)
{
    input.inputPort = range(ControllerKey::OscInputPort).bounded(input.inputPort);
    input.outputPort = range(ControllerKey::OscOutputPort).bounded(input.outputPort);
    // One port cannot be both: the output moves next to the input.
    if (input.outputPort == input.inputPort)
        input.outputPort = input.inputPort == oscPortMax ? input.inputPort - 1 : input.inputPort + 1;
    input.outputIp = addressOr(input.outputIp, defaultValue(ControllerKey::OscOutputIp).toString());
    input.listenAddress = addressOr(input.listenAddress, defaultValue(ControllerKey::OscListenAddress).toString());
    return input;
}

Settings::OscInput Settings::oscInput() const
{
    OscInput input;
    input.enabled = readBool(*m_store, ControllerKey::OscEnabled);
    input.inputPort = readInt(*m_store, ControllerKey::OscInputPort);
    input.outputPort = readInt(*m_store, ControllerKey::OscOutputPort);
    input.outputIp = value(ControllerKey::OscOutputIp).toString();
    input.listenAddress = value(ControllerKey::OscListenAddress).toString();
    return boundedOscInput(input);
}

void Settings::setOscInput(const OscInput& given)
{
    const OscInput input = boundedOscInput(given);
    setValue(ControllerKey::OscEnabled, input.enabled);
    setValue(ControllerKey::OscInputPort, input.inputPort);
    setValue(ControllerKey::OscOutputPort, input.outputPort);
    setValue(ControllerKey::OscOutputIp, input.outputIp);
    setValue(ControllerKey::OscListenAddress, input.listenAddress);
}

Settings::Settings()
    : m_store(std::make_unique<QSettings>())
{
    m_headless = readBool(*m_store, QStringLiteral("headless"));
    m_singleThreaded = readBool(*m_store, QStringLiteral("singleThreaded"));

    for (const char* key : obsoleteKeys) {
        if (m_store->contains(QLatin1String(key)))
            m_store->remove(QLatin1String(key));
    }

    m_dontShowKeys = {
        {PresetsOverwriteWarning, QStringLiteral("dontShowPresetsOverwriteWarningAgain")},
        {CollectAndSaveAsked, QStringLiteral("askedForCollectAndSaved")},
        {SnapshotExportDialog, QStringLiteral("dontShowThisSnapshotExportDialogAgainKey")},
        {MultithreadGraphicsPopup, QStringLiteral("dontShowMultithreadGraphicsPopupAgain")},
        {TutorialAtStartup, QStringLiteral("dontShowTutorialAtStartup")},
        {MacOsCatalinaWarning, QStringLiteral("dontShowMacOsCatalinaWarning")},
        {SuboptimalGraphicsPopup, QStringLiteral("dontShowSupobtimalGraphicsPopupAgain")},
    };
}

Settings::~Settings() = default;

void Settings::setSingleThreaded(bool on)
{
    m_store->setValue(QStringLiteral("singleThreaded"), on);
    m_singleThreaded = on;
}

QString Settings::dontShowAgainKey(int index) const
{
    return m_dontShowKeys.value(index);
}

bool Settings::dontShowAgain(int index) const
{
    const QString key = dontShowAgainKey(index);
    return !key.isEmpty() && readBool(*m_store, key);
}

void Settings::setDontShowAgain(int index, bool value)
{
    const QString key = dontShowAgainKey(index);
    if (!key.isEmpty())
        m_store->setValue(key, value);
}

void Settings::resetWarnings()
{
    for (int index = PresetsOverwriteWarning; index <= SuboptimalGraphicsPopup; ++index)
        m_store->setValue(m_dontShowKeys.value(index), false);
    m_store->setValue(QStringLiteral("showWelcomeWindowAtStartup"), true);
    m_store->setValue(QStringLiteral("automaticReviewPrompting"), true);
}

void Settings::addRecentProject(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return;

    const QStringList before = m_store->value(QStringLiteral("recentProjects")).toStringList();
    QStringList recent = before;
    const int existing = recent.indexOf(path);
    if (existing >= 0)
        recent.removeAt(existing);
    while (recent.size() >= recentProjectsMax)
        recent.removeLast();
    recent.prepend(path);
    // File dialogs start beside the project's folder, not inside it.
    const QString savedDir = QFileInfo(file.absolutePath()).absolutePath();

    // Every value written syncs the whole store to disk soon after, on this
    // (the GUI) thread: a project saved again, already first, writes nothing.
    if (recent != before)
        m_store->setValue(QStringLiteral("recentProjects"), recent);
    if (m_store->value(QStringLiteral("savedDir")).toString() != savedDir)
        m_store->setValue(QStringLiteral("savedDir"), savedDir);
}

QVariantList Settings::savedColors()
{
    QVariantList colors;
    colors.reserve(savedColorCount);
    for (int index = 0; index < savedColorCount; ++index) {
        const QVariant stored = m_store->value(swatchKey("ColorSaved", index));
        if (!stored.isValid())
            colors.append(QVariant());
        else if (m_store->contains(swatchKey("ActivatedSaved", index)))
            colors.append(savedColor(index));
        else
            colors.append(stored);
    }
    return colors;
}

QVariant Settings::savedColor(int index)
{
    const QString colorKey = swatchKey("ColorSaved", index);
    const QString activatedKey = swatchKey("ActivatedSaved", index);

    // A swatch written by this version has no activation flag: it is read as is.
    if (!m_store->contains(activatedKey))
        return m_store->value(colorKey);

    if (readBool(*m_store, activatedKey)) {
        QColor color = m_store->value(colorKey).value<QColor>();
        if (color.isValid()) {
            bool ok = false;
            double opacity = m_store->value(swatchKey("OpacitySaved", index), 100.0).toDouble(&ok);
            if (!ok)
                opacity = 100.0;
            color.setAlphaF(qBound(0.0, opacity * 0.01, 1.0));
            m_store->setValue(colorKey, color);
            return color;
        }
    }
    // Switched off, or nothing usable left: the old swatch is dropped.
    m_store->remove(colorKey);
    removeLegacySwatchKeys(index);
    return QVariant();
}

void Settings::storeSavedColor(int index, const QColor& color)
{
    // A colour stored now is complete; old flags would rewrite its alpha.
    removeLegacySwatchKeys(index);
    m_store->setValue(swatchKey("ColorSaved", index), color);
}

void Settings::removeSavedColor(int index)
{
    m_store->remove(swatchKey("ColorSaved", index));
    removeLegacySwatchKeys(index);
}

void Settings::removeLegacySwatchKeys(int index)
{
    m_store->remove(swatchKey("ActivatedSaved", index));
    m_store->remove(swatchKey("OpacitySaved", index));
}

void Settings::incrementReviewsCounter()
{
    bool ok = false;
    int counter = m_store->value(QStringLiteral("reviewsCounter")).toInt(&ok);
    if (!ok)
        counter = 0;
    m_store->setValue(QStringLiteral("reviewsCounter"), counter + 1);
}

Settings::ArtnetInput Settings::artnetInput() const
{
    const auto number = [this](ControllerKey key) { return range(key).bounded(readInt(*m_store, key)); };
    ArtnetInput input;
    input.networkIp = value(ControllerKey::ArtnetNetworkIp).toString().trimmed();
    // An address chosen before the switch existed keeps listening.
    input.enabled = m_store->contains(keyName(ControllerKey::ArtnetEnabled))
                        ? readBool(*m_store, ControllerKey::ArtnetEnabled)
                        : !input.networkIp.isEmpty();
    input.net = number(ControllerKey::ArtnetNet);
    input.subnet = number(ControllerKey::ArtnetSubnet);
    input.universe = number(ControllerKey::ArtnetUniverse);
    return input;
}

void Settings::setArtnetInput(const ArtnetInput& input)
{
    setValue(ControllerKey::ArtnetEnabled, input.enabled);
    setValue(ControllerKey::ArtnetNetworkIp, input.networkIp.trimmed());
    for (const auto& [key, value] : {std::pair(ControllerKey::ArtnetNet, input.net),
                                     std::pair(ControllerKey::ArtnetSubnet, input.subnet),
                                     std::pair(ControllerKey::ArtnetUniverse, input.universe)})
        setValue(key, range(key).bounded(value));
}

QString Settings::autostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/") + productName().toLower() + QStringLiteral(".desktop");
}

QByteArray Settings::autostartEntryContents(const QString& executablePath)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + productName() + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + execArgument(executablePath) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

void Settings::setStartWithWindows(bool on)
{
    const QString path = autostartEntryPath();
    if (!on) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            qWarning().noquote() << "Could not remove the autostart entry" << path;
        return;
    }

    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qWarning().noquote() << "Could not create the autostart folder for" << path;
        return;
    }
    // QSaveFile writes a temporary file and renames it over the entry.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(autostartEntryContents(QCoreApplication::applicationFilePath())) < 0
        || !file.commit()) {
        qWarning().noquote() << "Could not write the autostart entry" << path << ":" << file.errorString();
    }
}

bool Settings::startsWithSession() const
{
    return QFileInfo::exists(autostartEntryPath());
}

void Settings::setAutoReloadEnabled(bool on)
{
    m_store->setValue(QStringLiteral("autoreload"), on);
}

void Settings::setAutoReloadUnit(int unit)
{
    m_store->setValue(QStringLiteral("autoreloadUnit"), unit);
}

void Settings::setAutoReloadPeriod(int period)
{
    m_store->setValue(QStringLiteral("autoreloadPeriod"), period);
}

void Settings::setAutoReloadDays(const QVariantList& days)
{
    m_store->setValue(QStringLiteral("autoreloadDays"), days);
}

void Settings::setAutoReloadTime(const QTime& time)
{
    m_store->setValue(QStringLiteral("autoreloadTime"), time);
}

void Settings::setAutoReloadDate(const QDate& date)
{
    m_store->setValue(QStringLiteral("autoreloadDate"), date);
}

Settings& currentSettings()
{
    if (auto* app = qobject_cast<OV_Orvane*>(QCoreApplication::instance()))
        return app->settings();
    // Never destroyed: callers may still reach it while the process ends.
    static Settings* fallback = [] {
        if (QCoreApplication::organizationName().isEmpty()) {
            QCoreApplication::setOrganizationName(QStringLiteral("Norvik"));
            QCoreApplication::setApplicationName(productName());
        }
        return new Settings;
    }();
    return *fallback;
}

} // namespace OV2
