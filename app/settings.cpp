/*
 * Keeps the application's settings in a QSettings store and gives typed access to them. Reads by
 * key fall back to the key's default, and writes through setValue are dropped when the store
 * already holds the value. Colour swatches in an older three-key form are converted or dropped as
 * they are read. Starting with the session is no stored setting: it is the presence of a desktop
 * entry file. currentSettings returns the installed object, or creates a lasting fallback when
 * none is installed.
 */
#include "app/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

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
    // Text is compared here because QVariant's own conversion is looser: it takes any text but an
    // empty one, "0" or "false" as true, so "no" would count as on.
    if (value.type() == QVariant::String || value.type() == QVariant::ByteArray) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("1");
    }
    return value.canConvert<bool>() && value.toBool();
}

// Whether the store holds value under name already. The file keeps whole
// numbers, flags and texts as their text, which is what a value read back
// from it is: such a value is the same when its text is.
bool holdsAlready(const QSettings& store, const QString& name, const QVariant& value)
{
    if (!store.contains(name))
        return false;
    const QVariant stored = store.value(name);
    if (stored.userType() == value.userType())
        return stored == value;
    const auto keptAsText = [](const QVariant& v) {
        switch (v.userType()) {
        case QMetaType::QString:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool: return true;
        default: return false;
        }
    };
    // A number read back as the text "42" equals the int 42 and is not written again. Types
    // outside the list, such as double, count as different unless the stored type matches, which
    // costs a write but loses nothing.
    return keptAsText(stored) && keptAsText(value) && stored.toString() == value.toString();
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

    // The second pass must follow the first, as it also doubles the backslashes just added: a$b
    // becomes a\$b, then a\\$b. A single backslash in the path ends up as four.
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

} // namespace

QVariant Settings::value(const ControllerKey& key) const
{
    return m_store->value(key.keyName(), key.defaultValue);
}

void Settings::setValue(const ControllerKey& key, const QVariant& value)
{
    // Every value written rewrites the whole store on disk soon after, on
    // this (the GUI) thread: a value the store already holds writes nothing.
    const QString name = key.keyName();
    if (!holdsAlready(*m_store, name, value))
        m_store->setValue(name, value);
}

bool Settings::contains(const ControllerKey& key) const
{
    return m_store->contains(key.keyName());
}

bool Settings::flag(const ControllerKey& key) const
{
    // The default counts only while the key is absent. A stored text that readBool does not know
    // gives false even when the default is true.
    return contains(key) ? readBool(*m_store, key.keyName()) : key.defaultValue.toBool();
}

int Settings::number(const ControllerKey& key) const
{
    bool ok = false;
    const int stored = value(key).toInt(&ok);
    // Text that is no number falls back to the default, and either value then goes through the
    // key's range.
    return key.range.bounded(ok ? stored : key.defaultValue.toInt());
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

    // These texts are the keys in the store, so changing one, even its spelling, forgets the
    // choice saved under it.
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
    // An unknown index gives an empty key, which dontShowAgain reads as false and setDontShowAgain
    // ignores.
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
    // Relies on the values from the first to the last name being contiguous and each having an
    // entry above; a gap would write under an empty key. A value added after the last one needs
    // the loop's end moved.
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
    // Taking the known entry out first means a full list loses nothing when one of its own
    // projects is opened again: A, B, C with C added becomes C, A, B.
    if (existing >= 0)
        recent.removeAt(existing);
    // Makes room for one more before the prepend; being a loop, it also shortens a stored list
    // that is longer than the limit.
    while (recent.size() >= recentProjectsMax)
        recent.removeLast();
    recent.prepend(path);
    // File dialogs start beside the project's folder, not inside it.
    const QString savedDir = QFileInfo(file.absolutePath()).absolutePath();

    // Every value written syncs the whole store to disk soon after, on this
    // (the GUI) thread: a project saved again, already first, writes nothing.
    if (recent != before)
        m_store->setValue(QStringLiteral("recentProjects"), recent);
    // For /work/show/a the folder kept is /work.
    if (m_store->value(QStringLiteral("savedDir")).toString() != savedDir)
        m_store->setValue(QStringLiteral("savedDir"), savedDir);
}

QVariantList Settings::savedColors()
{
    QVariantList colors;
    colors.reserve(savedColorCount);
    for (int index = 0; index < savedColorCount; ++index) {
        // The list has one entry per swatch, so positions match indexes and an empty swatch is an
        // invalid QVariant. A swatch with an activation flag goes through savedColor, which may
        // rewrite or remove it in the store.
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
            // The old form kept opacity apart, in percent: 50 becomes an alpha of 0.5. A missing
            // or unreadable value counts as 100, and the bounds keep the alpha within 0..1.
            double opacity = m_store->value(swatchKey("OpacitySaved", index), 100.0).toDouble(&ok);
            if (!ok)
                opacity = 100.0;
            color.setAlphaF(qBound(0.0, opacity * 0.01, 1.0));
            // The old keys stay, so the next read comes through here again. The result is the
            // same, because the alpha is set from the opacity and not multiplied by it.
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
    // A missing or unreadable counter starts from 0, so 1 is stored.
    int counter = m_store->value(QStringLiteral("reviewsCounter")).toInt(&ok);
    if (!ok)
        counter = 0;
    m_store->setValue(QStringLiteral("reviewsCounter"), counter + 1);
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
        // An entry that is already absent counts as removed and gives no warning.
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
    // The order matters: commit is reached only after a successful open and write. If any step
    // fails, the temporary file is discarded and an earlier entry stays as it was.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(autostartEntryContents(QCoreApplication::applicationFilePath())) < 0
        || !file.commit()) {
        qWarning().noquote() << "Could not write the autostart entry" << path << ":" << file.errorString();
    }
}

bool Settings::startsWithSession() const
{
    // Only the file's existence counts; its contents are not read, so an entry disabled by an edit
    // inside it still gives true.
    return QFileInfo::exists(autostartEntryPath());
}

void Settings::setAutoReloadEnabled(bool on)
{
    // This setter and the ones below write directly, without the comparison that setValue makes
    // first.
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

namespace {
std::atomic<Settings*> installedSettings{nullptr};
}

void installCurrentSettings(Settings* settings)
{
    // Only the pointer is kept, with no ownership: whoever installs an object must install another
    // or null before destroying it, or currentSettings would return a dangling reference.
    installedSettings.store(settings);
}

Settings& currentSettings()
{
    if (Settings* settings = installedSettings.load())
        return *settings;
    // Never destroyed: callers may still reach it while the process ends.
    static Settings* fallback = [] {
        // QSettings derives its storage place from these names, so they have to be set before the
        // object is made. Names the application has already set are left alone.
        if (QCoreApplication::organizationName().isEmpty()) {
            QCoreApplication::setOrganizationName(QStringLiteral("Norvik"));
            QCoreApplication::setApplicationName(productName());
        }
        return new Settings;
    }();
    return *fallback;
}

} // namespace OV2
