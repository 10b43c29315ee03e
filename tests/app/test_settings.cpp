// The settings store: its cached flags, don't-show keys, recent projects,
// colour swatches, auto-reload mirror, the session autostart entry, and the
// controllers' keys (their stored names, defaults and ranges) and how a key
// reads.
#include "app/SaveLoad/autoreloader.h"
#include "app/artnetsettings.h"
#include "app/midisettings.h"
#include "app/oscsettings.h"
#include "app/settings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

using OV2::ArtnetSettings;
using OV2::MidiSettings;
using OV2::OscSettings;
using OV2::Settings;

namespace {

// Gives each test an empty settings store under names used by this suite alone. Tests seed raw
// values, build a Settings over them through open(), and check the result through fresh QSettings
// objects. Those see the same data, because QSettings objects on one file within a process share
// their contents.
class SettingsTest : public ::testing::Test
{
protected:
    // A store of its own: the program-wide fallback store another test may
    // have handed the auto-reloader would write into the same file.
    static void SetUpTestSuite()
    {
        // These names are global to the process, so the old ones are kept for the suites that run
        // after this one. The change has to come before the first QSettings() of the suite,
        // because the default constructor picks its file from them.
        s_organization = QCoreApplication::organizationName();
        s_application = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName(QStringLiteral("Norvik"));
        QCoreApplication::setApplicationName(QStringLiteral("OrvaneSettingsTest"));
    }

    // Without this, every later suite in the same program would read and write this suite's store.
    static void TearDownTestSuite()
    {
        QCoreApplication::setOrganizationName(s_organization);
        QCoreApplication::setApplicationName(s_application);
    }

    // Static because SetUpTestSuite and TearDownTestSuite run without a fixture object; inline so
    // that they can be defined inside the class.
    static inline QString s_organization;
    static inline QString s_application;

    void SetUp() override
    {
        // All tests of the suite share one file, so whatever the previous test stored has to go
        // before the next one seeds its own values.
        QSettings().clear();
        QFile::remove(Settings::autostartEntryPath());
    }

    // A store as the program opens it, after seed wrote older values.
    std::unique_ptr<Settings> open(const QVariantMap& seed = {})
    {
        {
            // The inner block matters: raw writes its pending changes when it is destroyed, so the
            // seed is in place before Settings is constructed. Settings reads its mode flags and
            // drops an obsolete key in the constructor, and values written afterwards would miss
            // both.
            QSettings raw;
            for (auto it = seed.cbegin(); it != seed.cend(); ++it)
                raw.setValue(it.key(), it.value());
        }
        return std::make_unique<Settings>();
    }

    // Puts each project into a folder of its own under a common "projects" folder, for example
    // projects/show3/show3.ov. The file must really exist, since addRecentProject ignores a path
    // that does not, and the common parent is what the savedDir check expects. The local QFile
    // closes the file on return.
    QString makeProject(const QString& name)
    {
        const QString folder = m_dir.path() + QStringLiteral("/projects/") + name;
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".ov");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Orvane2-project-file/>");
        return path;
    }

    // GoogleTest builds a new fixture for each test, so this folder is new each time and is
    // deleted with its projects when the test ends.
    QTemporaryDir m_dir;
};

// Runs every stored form of a flag through a fresh Settings, then changes the key behind its back
// and finally through the setter, to tell the cached value from the stored one.
TEST_F(SettingsTest, CachedModeFlagsReadOnceAtConstruction)
{
    struct Case
    {
        // An invalid QVariant stands for a key that is not stored at all.
        QVariant stored;
        bool expected;
    };
    // The "banana" row fixes a stricter reading than QVariant::toBool, which takes any text other
    // than empty, "0" or "false" as true. Here unknown text has to read as false, while the number
    // 1 still reads as true.
    const Case cases[] = {
        {QVariant(), false}, {true, true}, {false, false}, {QStringLiteral("true"), true},
        {QStringLiteral("false"), false}, {QStringLiteral("banana"), false}, {1, true},
    };
    for (const Case& c : cases) {
        // SetUp runs once per test and not once per row, and the previous row has left its own
        // singleThreaded value behind.
        QSettings().clear();
        QVariantMap seed;
        if (c.stored.isValid())
            seed = {{QStringLiteral("headless"), c.stored}, {QStringLiteral("singleThreaded"), c.stored}};
        auto settings = open(seed);
        EXPECT_EQ(settings->headless(), c.expected) << c.stored.toString().toStdString();
        EXPECT_EQ(settings->singleThreaded(), c.expected) << c.stored.toString().toStdString();

        // Later writes to the key itself do not touch the cached value...
        settings->store().setValue(QStringLiteral("singleThreaded"), !c.expected);
        // In the row that stores true, the key now holds false but the getter still answers true,
        // because it does not go back to the store.
        EXPECT_EQ(settings->singleThreaded(), c.expected);
        // ...the setter updates both.
        settings->setSingleThreaded(!c.expected);
        EXPECT_EQ(settings->singleThreaded(), !c.expected);
        EXPECT_EQ(QSettings().value(QStringLiteral("singleThreaded")).toBool(), !c.expected);
    }
}

TEST_F(SettingsTest, DontShowKeysByIndexAndNothingOutsideTheMap)
{
    // The position in this array is the index callers pass, so the order is part of what is
    // tested. The names are the stored keys letter for letter; a different spelling would look up
    // a different key and lose the choice a user has made.
    const char* const keys[] = {
        "dontShowPresetsOverwriteWarningAgain", "askedForCollectAndSaved",
        "dontShowThisSnapshotExportDialogAgainKey", "dontShowMultithreadGraphicsPopupAgain",
        "dontShowTutorialAtStartup", "dontShowMacOsCatalinaWarning", "dontShowSupobtimalGraphicsPopupAgain",
    };
    auto settings = open();
    for (int index = 0; index < 7; ++index) {
        EXPECT_EQ(settings->dontShowAgainKey(index), QLatin1String(keys[index]));
        EXPECT_FALSE(settings->dontShowAgain(index));
        settings->setDontShowAgain(index, true);
        EXPECT_TRUE(settings->dontShowAgain(index));
        EXPECT_TRUE(QSettings().value(QLatin1String(keys[index])).toBool());
    }

    // Taken after all seven choices are stored, so the comparison at the end shows whether an
    // index outside the map created a key, even one with an odd or empty name.
    const QStringList before = settings->store().allKeys();
    // 7 is the first index past the last key, -1 lies just below the first, and 100 is far
    // outside.
    for (int outside : {7, -1, 100}) {
        EXPECT_TRUE(settings->dontShowAgainKey(outside).isEmpty());
        settings->setDontShowAgain(outside, true);
        EXPECT_FALSE(settings->dontShowAgain(outside));
    }
    EXPECT_EQ(settings->store().allKeys(), before);
}

TEST_F(SettingsTest, ResetWarningsClearsEveryChoiceAndReenablesPrompts)
{
    // Both prompts start as false in the store. A key that is absent would also read as false
    // below, so the two checks for true pass only if resetWarnings leaves a stored true.
    auto settings = open({{QStringLiteral("showWelcomeWindowAtStartup"), false},
                          {QStringLiteral("automaticReviewPrompting"), false}});
    for (int index = 0; index < 7; ++index)
        settings->setDontShowAgain(index, true);

    settings->resetWarnings();

    for (int index = 0; index < 7; ++index) {
        EXPECT_FALSE(settings->dontShowAgain(index)) << index;
    }
    QSettings raw;
    EXPECT_TRUE(raw.value(QStringLiteral("showWelcomeWindowAtStartup")).toBool());
    EXPECT_TRUE(raw.value(QStringLiteral("automaticReviewPrompting")).toBool());
}

TEST_F(SettingsTest, ObsoleteClipModeRemovedAtStartOthersKept)
{
    // Opening the store is all it takes to remove clipMode; no other call is made. The OSC port is
    // there as a witness that the clean-up does not touch its neighbours.
    auto settings = open({{QStringLiteral("clipMode"), 2}, {QStringLiteral("osc/inputPort"), 7000}});
    EXPECT_FALSE(QSettings().contains(QStringLiteral("clipMode")));
    EXPECT_EQ(QSettings().value(QStringLiteral("osc/inputPort")).toInt(), 7000);
}

TEST_F(SettingsTest, RecentProjectsNewestFirstAtMostTenWithoutDuplicates)
{
    // Eleven projects are made, one more than the list holds, and the eleventh is kept back until
    // the list is full and has been reordered.
    auto settings = open();
    QStringList projects;
    for (int i = 0; i < 11; ++i)
        projects << makeProject(QStringLiteral("show%1").arg(i));

    for (int i = 0; i < 10; ++i)
        settings->addRecentProject(projects[i]);
    // After show0 to show9 the list is exactly full, running from show9 at the front to show0 at
    // the back.
    QStringList recent = QSettings().value(QStringLiteral("recentProjects")).toStringList();
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), projects[9]);
    EXPECT_EQ(recent.last(), projects[0]);

    // Re-adding one that is listed moves it to the front and drops nothing.
    settings->addRecentProject(projects[4]);
    // The list is now show4, show9, show8 and so on down to show0. If the list were cut to ten
    // before the old show4 entry was taken out, show0 would be lost here although only ten
    // distinct projects exist.
    recent = QSettings().value(QStringLiteral("recentProjects")).toStringList();
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), projects[4]);
    EXPECT_EQ(recent.count(projects[4]), 1);
    EXPECT_TRUE(recent.contains(projects[0]));

    // An eleventh distinct one drops the oldest.
    settings->addRecentProject(projects[10]);
    // With show10 in front there would be eleven entries, so show0 at the back goes. show4 moves
    // from first to second place, which shows that the earlier reordering was kept.
    recent = QSettings().value(QStringLiteral("recentProjects")).toStringList();
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), projects[10]);
    EXPECT_FALSE(recent.contains(projects[0]));
    EXPECT_EQ(recent.at(1), projects[4]);

    // File dialogs start in the folder that holds the project folders.
    EXPECT_EQ(QSettings().value(QStringLiteral("savedDir")).toString(),
              QFileInfo(m_dir.path() + QStringLiteral("/projects")).absoluteFilePath());
}

// Each write of the store syncs its file to disk (a temporary file renamed
// over it): a project saved again, already the newest, leaves the file alone.
TEST_F(SettingsTest, TheNewestRecentProjectAddedAgainWritesNothing)
{
    auto settings = open();
    const QString first = makeProject(QStringLiteral("first"));
    const QString second = makeProject(QStringLiteral("second"));
    // Tells whether the file was rewritten by looking at its inode number. A rewrite renames a new
    // file over the old one and so changes the number; an unchanged number means the file was left
    // alone. The sync comes first so that a pending change cannot reach the disk after the number
    // was read.
    auto fileIdentity = [&] {
        settings->store().sync();
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(settings->store().fileName()).constData(), &info), 0);
        return info.st_ino;
    };
    settings->addRecentProject(first);
    const ino_t written = fileIdentity();
    settings->addRecentProject(first);
    EXPECT_EQ(fileIdentity(), written);
    // Another project is written, and so is the first again once it is not
    // the newest any more.
    settings->addRecentProject(second);
    // The list is now second, first. Adding first again changes the order, so it has to be written
    // even though the same two projects stay listed.
    const ino_t withSecond = fileIdentity();
    EXPECT_NE(withSecond, written);
    settings->addRecentProject(first);
    EXPECT_NE(fileIdentity(), withSecond);
    EXPECT_EQ(QSettings().value(QStringLiteral("recentProjects")).toStringList(), (QStringList{first, second}));
}

TEST_F(SettingsTest, RecentProjectThatDoesNotExistIsIgnored)
{
    // One real project is added first, so the test also shows that a missing path and an empty one
    // leave the existing entries as they were.
    auto settings = open();
    const QString real = makeProject(QStringLiteral("real"));
    settings->addRecentProject(real);
    settings->addRecentProject(m_dir.path() + QStringLiteral("/missing/missing.ov"));
    settings->addRecentProject(QString());
    EXPECT_EQ(QSettings().value(QStringLiteral("recentProjects")).toStringList(), QStringList{real});
}

// An ActivatedSaved key marks a swatch of the older form, whose opacity is held apart from its
// colour. Reading the swatches folds that opacity into the alpha, or removes the swatch if it was
// switched off. A colour without the flag is taken as it stands.
TEST_F(SettingsTest, SwatchesOfOlderStoresConvertedOrDropped)
{
    const QColor red(255, 0, 0);
    auto settings = open({
        // 2: an old swatch switched on, at 50 % opacity
        {QStringLiteral("ColorSaved/2"), red},
        {QStringLiteral("ActivatedSaved/2"), true},
        {QStringLiteral("OpacitySaved/2"), 50.0},
        // 3: an old swatch switched off
        {QStringLiteral("ColorSaved/3"), QColor(Qt::green)},
        {QStringLiteral("ActivatedSaved/3"), false},
        {QStringLiteral("OpacitySaved/3"), 20.0},
        // 4: an old swatch switched on without opacity (fully opaque)
        {QStringLiteral("ColorSaved/4"), QColor(10, 20, 30, 40)},
        {QStringLiteral("ActivatedSaved/4"), true},
        // 5: a swatch of this version
        {QStringLiteral("ColorSaved/5"), QColor(1, 2, 3, 128)},
    });

    // The list has one entry per swatch position, with an invalid variant for an empty one, so an
    // index in the list is also the index in the store.
    const QVariantList colors = settings->savedColors();
    ASSERT_EQ(colors.size(), Settings::savedColorCount);
    // Swatches 0, 1, 6 and 19 were never stored; 3 was stored but switched off, and has to look
    // just as empty.
    for (int index : {0, 1, 3, 6, 19}) {
        EXPECT_FALSE(colors[index].isValid()) << index;
    }

    const QColor converted = colors[2].value<QColor>();
    EXPECT_EQ(converted.rgb(), red.rgb());
    // Half of 255 is 127.5, which no 8-bit alpha can hold, so a difference of one step is allowed.
    EXPECT_NEAR(converted.alphaF(), 0.5, 1.0 / 255);
    // The converted colour is also written back under its key, so the store and the returned list
    // agree.
    EXPECT_EQ(QSettings().value(QStringLiteral("ColorSaved/2")).value<QColor>(), converted);

    // All three keys of the switched-off swatch have to go, not only the colour.
    for (const char* key : {"ColorSaved/3", "ActivatedSaved/3", "OpacitySaved/3"}) {
        EXPECT_FALSE(QSettings().contains(QLatin1String(key))) << key;
    }

    // Without a stored opacity the old swatch becomes fully opaque: its own alpha of 40 gives way
    // to 255. Swatch 5 has no old flag and keeps its 128.
    EXPECT_EQ(colors[4].value<QColor>(), QColor(10, 20, 30, 255));
    EXPECT_EQ(colors[5].value<QColor>(), QColor(1, 2, 3, 128));

    // Reading again gives the same colours.
    EXPECT_EQ(settings->savedColors(), colors);
}

TEST_F(SettingsTest, SwatchOfThisVersionSurvivesEveryReadAndWrite)
{
    auto settings = open({{QStringLiteral("ColorSaved/7"), QColor(9, 9, 9, 99)},
                          {QStringLiteral("ColorSaved/8"), QColor(Qt::blue)},
                          {QStringLiteral("ActivatedSaved/8"), true},
                          {QStringLiteral("OpacitySaved/8"), 10.0}});

    // A direct read of a swatch without the old flag keeps it.
    EXPECT_EQ(settings->savedColor(7).value<QColor>(), QColor(9, 9, 9, 99));
    EXPECT_TRUE(QSettings().contains(QStringLiteral("ColorSaved/7")));

    // A colour stored over an old swatch keeps its own alpha afterwards.
    settings->storeSavedColor(8, QColor(200, 100, 50, 255));
    // Swatch 8 was seeded as an old one at 10 % opacity. If its old flag and opacity still counted
    // after the new colour was stored, this read would convert it again and the alpha would drop
    // from 255 to about 25.
    EXPECT_EQ(settings->savedColors()[8].value<QColor>(), QColor(200, 100, 50, 255));

    settings->removeSavedColor(8);
    EXPECT_FALSE(settings->savedColors()[8].isValid());
    EXPECT_FALSE(settings->savedColor(8).isValid());
    EXPECT_FALSE(QSettings().contains(QStringLiteral("ColorSaved/8")));
}

TEST_F(SettingsTest, ReviewsCounterCountsFromWhatIsStored)
{
    struct Case
    {
        QVariant stored;
        int expected;
    };
    // A missing value and text that is no number both count as 0, so the first increment gives 1;
    // a stored 5 gives 6.
    const Case cases[] = {{QVariant(), 1}, {5, 6}, {QStringLiteral("junk"), 1}};
    for (const Case& c : cases) {
        QSettings().clear();
        QVariantMap seed;
        if (c.stored.isValid())
            seed.insert(QStringLiteral("reviewsCounter"), c.stored);
        auto settings = open(seed);
        settings->incrementReviewsCounter();
        EXPECT_EQ(QSettings().value(QStringLiteral("reviewsCounter")).toInt(), c.expected);
    }
}

// The reloader is reached through instance() and is not owned by the test. Each of its setters has
// to show up in the store it was given, under a key of its own.
TEST_F(SettingsTest, AutoReloaderChangesAreStored)
{
    auto settings = open();
    OV2::AutoReloader* reloader = OV2::AutoReloader::instance();
    reloader->storeChangesIn(settings.get());

    reloader->setAutoReloadToggled(true);
    reloader->setReloadPeriodUnit(1);
    reloader->setReloadPeriodValue(3);
    reloader->setReloadTime(QTime(6, 30));
    reloader->setReloadFromDate(QDate(2026, 3, 14));
    // Seven different-looking positions rather than all equal ones, so that a reversed or shifted
    // list would be noticed in the loop below.
    reloader->setReloadWeekDays({true, false, true, false, false, false, true});

    QSettings raw;
    EXPECT_TRUE(raw.value(QStringLiteral("autoreload")).toBool());
    EXPECT_EQ(raw.value(QStringLiteral("autoreloadUnit")).toInt(), 1);
    EXPECT_EQ(raw.value(QStringLiteral("autoreloadPeriod")).toInt(), 3);
    EXPECT_EQ(raw.value(QStringLiteral("autoreloadTime")).toTime(), QTime(6, 30));
    EXPECT_EQ(raw.value(QStringLiteral("autoreloadDate")).toDate(), QDate(2026, 3, 14));
    const QVariantList days = raw.value(QStringLiteral("autoreloadDays")).toList();
    ASSERT_EQ(days.size(), 7);
    const bool expectedDays[] = {true, false, true, false, false, false, true};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(days[i].toBool(), expectedDays[i]) << i;
    }

    // Once the store is gone, changes are no longer written.
    settings.reset();
    reloader->setReloadPeriodValue(9);
    // Still the 3 from before. The reloader was given a plain pointer and lives on after the store
    // is destroyed, so it has to let go of the store by then instead of writing through a dangling
    // pointer.
    EXPECT_EQ(QSettings().value(QStringLiteral("autoreloadPeriod")).toInt(), 3);
}

TEST_F(SettingsTest, AutostartEntryWrittenAndRemoved)
{
    auto settings = open();
    const QString entry = Settings::autostartEntryPath();
    EXPECT_EQ(entry, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/autostart/orvane.desktop"));

    // Off when it was never on: nothing is created.
    const QString folder = QFileInfo(entry).absolutePath();
    QDir(folder).removeRecursively();
    settings->setStartWithWindows(false);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(settings->startsWithSession());

    settings->setStartWithWindows(true);
    // An assertion that ends the test on failure, since the rest opens and reads the entry.
    ASSERT_TRUE(settings->startsWithSession());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // The group header has to be the first line. The checks after it begin and end with a line
    // break, so they match whole lines and not part of a longer one.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + QCoreApplication::applicationFilePath()
                              + QStringLiteral("\"\n")));
    // No temporary file stays beside the entry.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("orvane.desktop")});

    settings->setStartWithWindows(true); // again: replaced, still one entry
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("orvane.desktop")});

    settings->setStartWithWindows(false);
    EXPECT_FALSE(settings->startsWithSession());
}

// The path passes through two layers of escaping. Quoting puts a backslash before a dollar sign,
// double quote, backquote or backslash, and the desktop file's string rules then double each
// backslash. So $HOME ends up behind two backslashes and a single backslash becomes four. A
// percent sign is doubled because it starts a field code in an Exec line. The literals below show
// twice as many backslashes again, because C++ escapes them too.
TEST_F(SettingsTest, AutostartExecLineQuotesAwkwardPaths)
{
    struct Case
    {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/opt/orvane/Orvane", "Exec=\"/opt/orvane/Orvane\""},
        {"/home/a b/Orvane", "Exec=\"/home/a b/Orvane\""},
        {"/x/$HOME/O", "Exec=\"/x/\\\\$HOME/O\""},
        {"/x/\"q\"/O", "Exec=\"/x/\\\\\"q\\\\\"/O\""},
        {"/x/`id`/O", "Exec=\"/x/\\\\`id\\\\`/O\""},
        {"/x/50%/O", "Exec=\"/x/50%%/O\""},
        {"/x/back\\slash", "Exec=\"/x/back\\\\\\\\slash\""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(Settings::autostartEntryContents(QString::fromUtf8(c.path)));
        // The line breaks on both sides make the whole Exec line match, so extra text after the
        // closing quote fails the case.
        EXPECT_TRUE(text.contains(QLatin1Char('\n') + QString::fromUtf8(c.exec) + QLatin1Char('\n')))
            << c.path << "\n" << text.toStdString();
    }
}

} // namespace

// Stored names, defaults and ranges are checked against literal values, because users' stores
// already hold these names: a renamed key would leave the saved value behind and silently fall
// back to the default.
TEST_F(SettingsTest, ControllerKeysKeepTheirStoredNamesDefaultsAndRanges)
{
    const struct
    {
        const Settings::ControllerKey& key;
        const char* name;
        QVariant defaultValue;
        // The flag and text rows carry {0, 0}; the number rows carry bounds such as 0 to 127 for
        // artnet/net.
        Settings::Range range;
    } table[] = {
        {MidiSettings::lastUsedDeviceKey, "midi/lastUsedDevice", QString(), {0, 0}},
        {MidiSettings::feedbackEnabledKey, "midi/feedbackEnabled", true, {0, 0}},
        {OscSettings::enabledKey, "osc/enabled", false, {0, 0}},
        {OscSettings::inputPortKey, "osc/inputPort", 7000, {7000, 10000}},
        {OscSettings::outputPortKey, "osc/outputPort", 7001, {7000, 10000}},
        {OscSettings::outputIpKey, "osc/outputIp", QString(), {0, 0}},
        {OscSettings::listenAddressKey, "osc/listenAddress", QStringLiteral("127.0.0.1"), {0, 0}},
        {ArtnetSettings::enabledKey, "artnet/enabled", false, {0, 0}},
        {ArtnetSettings::networkIpKey, "artnet/networkIp", QString(), {0, 0}},
        {ArtnetSettings::netKey, "artnet/net", 0, {0, 127}},
        {ArtnetSettings::subnetKey, "artnet/subnet", 0, {0, 15}},
        {ArtnetSettings::universeKey, "artnet/universe", 0, {0, 15}},
        {ArtnetSettings::listenOnAllInterfacesKey, "artnet/listenOnAllInterfaces", false, {0, 0}},
    };
    auto settings = open();
    for (const auto& row : table) {
        EXPECT_EQ(row.key.keyName(), QLatin1String(row.name));
        EXPECT_EQ(row.key.defaultValue, row.defaultValue) << row.name;
        EXPECT_EQ(row.key.range.lowest, row.range.lowest) << row.name;
        EXPECT_EQ(row.key.range.highest, row.range.highest) << row.name;
        // The key is absent, yet value() in the next check still answers with the key's default.
        EXPECT_FALSE(settings->contains(row.key)) << row.name;
        EXPECT_EQ(settings->value(row.key), row.defaultValue) << row.name << " read without a stored value";
    }
    settings->setValue(OscSettings::inputPortKey, 7100);
    EXPECT_EQ(QSettings().value("osc/inputPort").toInt(), 7100);
    EXPECT_TRUE(settings->contains(OscSettings::inputPortKey));
}

// A controller's value written again as the store already holds it (as the
// OSC page does with the feedback address at every start) leaves the file
// alone: each write of the store rewrites and syncs the whole file.
TEST_F(SettingsTest, AControllerValueTheStoreHoldsAlreadyWritesNothing)
{
    // What counts is the value and not its type. A stored 7100 may come back as the text "7100"
    // and still equals the number 7100, 7101 equals 7101u, and a null string equals a stored empty
    // one. In the last row the default 7001 is written because the store holds nothing yet: a
    // match with the default is no reason to skip the write.
    const struct
    {
        const char* what;
        QVariantMap stored;
        const Settings::ControllerKey& key;
        QVariant written;
        bool rewritten;
    } cases[] = {
        {"the address it holds", {{"osc/outputIp", "10.0.0.2"}}, OscSettings::outputIpKey, QStringLiteral("10.0.0.2"),
         false},
        {"an empty address it holds", {{"osc/outputIp", ""}}, OscSettings::outputIpKey, QString(), false},
        {"a number read back as text", {{"osc/inputPort", 7100}}, OscSettings::inputPortKey, 7100, false},
        {"the same number unsigned", {{"osc/outputPort", 7101}}, OscSettings::outputPortKey, 7101u, false},
        {"a flag read back as text", {{"osc/enabled", true}}, OscSettings::enabledKey, true, false},
        {"another address", {{"osc/outputIp", "10.0.0.2"}}, OscSettings::outputIpKey, QStringLiteral("10.0.0.3"),
         true},
        {"another number", {{"osc/inputPort", 7100}}, OscSettings::inputPortKey, 7102, true},
        {"another flag", {{"osc/enabled", true}}, OscSettings::enabledKey, false, true},
        {"nothing stored, the default written", {}, OscSettings::outputPortKey, 7001, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QSettings().clear();
        auto settings = open(c.stored);
        auto fileIdentity = [&] {
            settings->store().sync();
            struct stat info {};
            EXPECT_EQ(::stat(QFile::encodeName(settings->store().fileName()).constData(), &info), 0);
            return info.st_ino;
        };
        // Read after the store is open, so that anything written while opening it is not blamed on
        // setValue.
        const ino_t before = fileIdentity();
        settings->setValue(c.key, c.written);
        EXPECT_EQ(fileIdentity() != before, c.rewritten);
        // Compared as text, because the types may differ between the stored and the written value;
        // 7101u and a stored 7101 both give "7101".
        EXPECT_EQ(QSettings().value(c.key.keyName()).toString(), c.written.toString());
    }
}

TEST_F(SettingsTest, AControllerKeyReadsAsAFlagOrAWholeNumberInItsRange)
{
    // The flag defaults to true, so a false result below must come from the stored text and not
    // from the default.
    const Settings::ControllerKey on{"test/on", true};
    // Default 4 in a range of 1 to 9, so the default differs from both bounds: a stored 12 reads
    // as 9, -3 as 1, and "many" as 4.
    const Settings::ControllerKey level{"test/level", 4, {1, 9}};
    const struct
    {
        const char* what;
        QVariantMap stored;
        bool flag;
        int number;
    } cases[] = {
        {"nothing stored: the defaults", {}, true, 4},
        {"as the INI format hands them back", {{"test/on", "false"}, {"test/level", "7"}}, false, 7},
        {"\"1\" is true, a number above the range is its top", {{"test/on", "1"}, {"test/level", 12}}, true, 9},
        {"other text is false, below the range is its bottom", {{"test/on", "yes"}, {"test/level", -3}}, false, 1},
        {"text that is no number reads as the default", {{"test/on", " TRUE "}, {"test/level", "many"}}, true, 4},
    };
    // The two readers treat unknown text differently: flag() reads "yes" as false even though the
    // default is true, while number() goes back to its default. Spaces and capitals around a true,
    // as in " TRUE ", do not matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QSettings().clear();
        auto settings = open(c.stored);
        EXPECT_EQ(settings->flag(on), c.flag);
        EXPECT_EQ(settings->number(level), c.number);
    }
}

