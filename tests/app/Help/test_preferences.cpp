// The preferences: the first-start state and what building the dialog
// writes back and pushes, the auto-play toggle, the cursor swatch's
// tolerance, the performance mode notice, the overflow keys' spelling, the
// start-up project row, the start-at-login box that shows the autostart
// entry as it is, the reload schedule mirrored both ways with the
// auto-reloader it is given (and no reloader reached without one); its look
// on screen (QScreen::grabWindow); the named slots that fold the sections
// and store each control's setting; each title bar folding its section
// under the mouse.
#include "app/Help/ov_preferences.h"
#include "app/Help/windowcompositing.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/SaveLoad/autoreloader.h"
#include "app/layers/sceneviewcontroller.h"
#include "app/layersviewoptions.h"
#include "app/qml/calendarwidget.h"
#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "support/testsupport.h"
#include "tests/app/Help/support_dialogpixels.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QWindow>

#include <optional>

namespace {

using OV2::AutoReloader;

// The tests build OV_Preferences on known settings, work its controls or slots, and read the
// outcome from the settings store, the AutoReloader singleton and the layers controller. The store
// and the reloader live on between tests, so the fixture sets them up before each one and resets
// them after it. Building the dialog already writes to the store and pushes to the controller,
// whereas the controls of the later pages appear with their page. A starting value is therefore
// stored before the dialog is made, and controls are reached through the page that holds them.
QSettings& store() { return OV2::currentSettings().store(); }

// Removed before and after each test, so that a dialog starts from its defaults. The spelling
// "Clippping" is that of the stored keys and has to match them letter for letter, or the removal
// misses them. The reloader's date, stored under "autoreloadDate", is not listed; SetUp sets it
// again through the reloader.
const char* const keys[] = {
    "SubgroupsShown", "AutoScrollEnabled", "AutoExpandEnabled", "askConfirmationBeforeQuitting",
    "automaticReviewPrompting", "automaticallyCheckUpdates", "showStartupWarning", "openProjectAtStartup",
    "startupProjectPath", "autoPlayAfterLoad", "autoPlayMode", "cursorColor", "cursorOpacity", "cursorThickness",
    "defaultGroupEffectsClippping", "defaultGroupShadersClippping", "defaultSequenceTransitionClippping",
    "defaultSequenceShadersClippping", "ClipGroupEnabled", "ClipOutputEnabled", "singleThreaded", "videoHWAccel",
    "msaa", "fxaa", "fendralSyncAtStartup", "hwAccelMDKDecoders"};

class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* key : keys)
            store().remove(key);
        AutoReloader* r = AutoReloader::instance();
        // The program's store, as the main window hands it over.
        r->storeChangesIn(&OV2::currentSettings());
        // Monday 2 March 2026 at 08:00, an hour and a half before the reload time set below. A
        // fixed clock keeps the next reload from depending on the day the tests run.
        r->setClock([] { return QDateTime(QDate(2026, 3, 2), QTime(8, 0)); });
        // An opener that does nothing and does not call its callback, so a reload falling due
        // would load no project.
        r->setProjectOpener([](const QString&, std::function<void()>) {});
        // Off while the schedule below is changed one value at a time.
        r->setAutoReloadToggled(false);
        r->setReloadPeriodUnit(AutoReloader::Days);
        r->setReloadPeriodValue(1);
        r->setReloadTime(QTime(9, 30));
        r->setReloadFromDate(QDate(2026, 3, 2));
        // The seven flags run from Monday to Sunday, so this is the working week. pb_sun turns on
        // the last one in the reload test.
        r->setReloadWeekDays({true, true, true, true, true, false, false});
    }
    void TearDown() override
    {
        // Drops the override made by the test of the shadow. TearDown also runs after a fatal
        // assertion, so the override does not reach the next test.
        OV2::overrideWindowsCompose(std::nullopt);
        for (const char* key : keys)
            store().remove(key);
        // Turned off before the fixed clock and the empty opener are taken away, so no schedule is
        // running when they go.
        AutoReloader::instance()->setAutoReloadToggled(false);
        AutoReloader::instance()->setClock({});
        AutoReloader::instance()->setProjectOpener({});
        AutoReloader::instance()->storeChangesIn(nullptr);
    }
    template<class T>
    static T* child(const QWidget& w, const char* name)
    {
        // Searches the whole dialog but finds only what has been built, so a control of a later
        // page needs its tab clicked or its page asked for first. The check is not a fatal one
        // because GoogleTest allows those only in functions returning void; a missing widget is
        // reported by name and null is returned.
        T* found = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // A control on `page`, reached through the page's accessor, which builds
    // the page as its first showing would.
    template<class T>
    static T* control(OV_Preferences& dialog, OV_Preferences::Page page, const char* name)
    {
        // The search is limited to the page given, so a control that sits on another page is
        // reported as missing.
        T* found = dialog.page(page)->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // A main window made earlier in the program leaves its own.
    std::unique_ptr<OV2::SceneViewController> ownLayers{
        OV2::SceneViewController::exists() ? nullptr : new OV2::SceneViewController};
    // Has to stay below ownLayers: members are initialised in the order they are declared, so a
    // controller exists by the time this reference is bound.
    OV2::SceneViewController& layers = *OV2::SceneViewController::instance();
};

TEST_F(PreferencesTest, FirstStartShowsTheDefaultsAndWritesBackWhatItPushes)
{
    // The opposite of the default, set beforehand, so that the false read from the controller
    // further down must have been pushed by the dialog.
    layers.setAutoScroll(true);
    OV_Preferences dialog(nullptr);
    // Written back and pushed by the building alone, before any page but
    // the first has its controls.
    for (const auto page : {OV_Preferences::StartupPage, OV_Preferences::OutputPage, OV_Preferences::DefaultsPage,
                            OV_Preferences::GraphicsPage})
        EXPECT_FALSE(dialog.isPageBuilt(page)) << page;
    for (const char* key : {"SubgroupsShown", "AutoExpandEnabled", "AutoScrollEnabled"}) {
        // Checked before the value, because a missing key would read as false too.
        ASSERT_TRUE(store().contains(key)) << key;
        EXPECT_FALSE(store().value(key).toBool()) << key;
    }
    EXPECT_TRUE(store().value("msaa").toBool());
    EXPECT_TRUE(store().value("fxaa").toBool());
    EXPECT_EQ(store().value("autoPlayMode").toInt(), 0);
    EXPECT_EQ(store().value("cursorColor").value<QColor>(), QColor(255, 255, 255));
    // Pushed into the layers panel, not only stored.
    EXPECT_FALSE(layers.autoScroll());

    using P = OV_Preferences;
    // Boxes of three pages with their state on an empty store. Reading them through control()
    // builds the Startup and Graphics pages, which is why the check that those were not yet built
    // stands above.
    const struct { P::Page page; const char* box; bool checked; } boxes[] = {
        {P::GeneralPage, "cb_subgroups", false}, {P::GeneralPage, "cb_autoScroll", false},
        {P::GeneralPage, "cb_autoExpand", false}, {P::GeneralPage, "cb_askBeforeQuitting", true},
        {P::GeneralPage, "cb_satisfactionSurveys", true}, {P::GeneralPage, "cb_checkUpdates", true},
        {P::GeneralPage, "cb_showStartupWarning", true}, {P::StartupPage, "cb_openProjectAtStartup", false},
        {P::StartupPage, "cb_autoPlayAfterLoad", false}, {P::GraphicsPage, "cb_videoRendering_hw_accel", false},
        {P::GraphicsPage, "cb_msaa", true}, {P::GraphicsPage, "cb_fxaa", true},
    };
    for (const auto& b : boxes)
        EXPECT_EQ(control<QCheckBox>(dialog, b.page, b.box)->isChecked(), b.checked) << b.box;
    EXPECT_EQ(dialog.autoPlayModeChoices()->checkedId(), 0);
    EXPECT_EQ(dialog.autoPlayModeChoices()->button(0)->text(), "Timeline");
    EXPECT_TRUE(control<QPushButton>(dialog, OV_Preferences::OutputPage, "pb_white")->isChecked());
    EXPECT_EQ(control<QSlider>(dialog, OV_Preferences::OutputPage, "slider_opacity")->value(), 100);
    // An empty store gives full opacity, 100, and the thickness 1.
    EXPECT_EQ(control<QSlider>(dialog, OV_Preferences::OutputPage, "slider_thickness")->value(), 1);
    for (const char* combo : {"cb_defaultGroupEffectsClipping", "cb_defaultGroupShadersClipping",
                              "cb_defaultSequenceTransitionsClipping", "cb_defaultSequenceShadersClipping"})
        EXPECT_EQ(control<QComboBox>(dialog, OV_Preferences::DefaultsPage, combo)->currentIndex(), 0) << combo;
    // "singleThreaded" is not stored here, which gives the "advanced" entry; "balanced" is the
    // single-threaded one.
    EXPECT_EQ(control<QComboBox>(dialog, OV_Preferences::GraphicsPage, "cb_perfMode")->currentText(), "advanced");
    // The dialog is not shown in this test, so isVisible() would be false for any control.
    // isHidden() tells whether the label itself was hidden.
    EXPECT_TRUE(control<QLabel>(dialog, OV_Preferences::GraphicsPage, "label_restartAppPerf")->isHidden());
    EXPECT_FALSE(store().contains("askConfirmationBeforeQuitting")); // clicked boxes write on clicks only

    control<QCheckBox>(dialog, OV_Preferences::GeneralPage, "cb_subgroups")->click();
    // One click has two effects, the push to the controller and the stored flag.
    EXPECT_TRUE(layers.showSubLists());
    EXPECT_TRUE(store().value("SubgroupsShown").toBool());
    control<QCheckBox>(dialog, OV_Preferences::GeneralPage, "cb_askBeforeQuitting")->click();
    // The fallback is true, so a false result can come only from a stored value.
    EXPECT_FALSE(store().value("askConfirmationBeforeQuitting", true).toBool());
}

TEST_F(PreferencesTest, EachPageIsBuiltWhenItsTabIsFirstShown)
{
    OV_Preferences dialog(nullptr);
    dialog.show();
    // Stored after the dialog was built, read when the page is.
    store().setValue("cursorOpacity", 42);
    const struct { const char* tab; OV_Preferences::Page page; const char* control; } tabs[] = {
        {"pb_startupTab", OV_Preferences::StartupPage, "cb_timeUnit"},
        {"pb_outputTab", OV_Preferences::OutputPage, "slider_opacity"},
        {"pb_defaultsTab", OV_Preferences::DefaultsPage, "cb_defaultGroupEffectsClipping"},
        {"pb_graphicsTab", OV_Preferences::GraphicsPage, "cb_msaa"},
    };
    // The first page has its controls from the start, without a click on a tab.
    ASSERT_TRUE(dialog.findChild<QWidget*>("cb_subgroups"));
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.tab);
        EXPECT_FALSE(dialog.findChild<QWidget*>(t.control));
        child<QPushButton>(dialog, t.tab)->click();
        auto* control = dialog.findChild<QWidget*>(t.control);
        ASSERT_TRUE(control);
        // The new control belongs to the dialog's widget tree and is not a window of its own.
        EXPECT_EQ(control->window(), &dialog);
        EXPECT_TRUE(dialog.isPageBuilt(t.page));
        EXPECT_TRUE(OV2::test::spinUntil([&] { return control->isVisible(); }));
    }
    EXPECT_EQ(dialog.findChild<QSlider*>("slider_opacity")->value(), 42);
    // Shown again, a page keeps the controls it has.
    for (const auto& t : tabs) {
        child<QPushButton>(dialog, t.tab)->click();
        // Building the page a second time would leave two controls of this name, or a new one in
        // place of the one already changed.
        EXPECT_EQ(dialog.findChildren<QWidget*>(t.control).size(), 1) << t.tab;
    }
}

TEST_F(PreferencesTest, AutoPlayModeFiveShowsAutopilotAndIsRewrittenOne)
{
    // 5 is an older or foreign spelling of no special concern to the choices, whose ids run from 0
    // to 2; the dialog shows it as id 2 and stores 1.
    store().setValue("autoPlayMode", 5);
    {
        OV_Preferences dialog(nullptr);
        EXPECT_EQ(dialog.autoPlayModeChoices()->checkedId(), 2);
        EXPECT_EQ(dialog.autoPlayModeChoices()->button(2)->text(), "Autopilot");
        EXPECT_EQ(store().value("autoPlayMode").toInt(), 1);
        EXPECT_EQ(static_cast<OV2::AutoPlayMode>(store().value("autoPlayMode").toInt()), OV2::AutopilotPlayback);
        // The blank middle choice is autopilot too.
        dialog.show();
        dialog.autoPlayModeChoices()->button(0)->click();
        EXPECT_EQ(store().value("autoPlayMode").toInt(), 0);
        // Ids 1 and 2 both stand for autopilot: a click on id 1 stores 1, the same number that the
        // dialog wrote for the stored 5.
        dialog.autoPlayModeChoices()->button(1)->click();
        EXPECT_EQ(store().value("autoPlayMode").toInt(), 1);
    }
    OV_Preferences next(nullptr);
    // The stored 1 comes back as id 2, the button with the text, and not as the blank one that was
    // clicked. Button id and stored number are therefore not interchangeable.
    EXPECT_EQ(next.autoPlayModeChoices()->checkedId(), 2);
}

// The settings file's identity: a save writes a new file and renames it over
// the old one.
ino_t settingsFileId()
{
    struct stat st {};
    // encodeName() gives the path in the form the system call takes. If stat() fails, the failure
    // is recorded and the number returned is the 0 that the braces above put there.
    EXPECT_EQ(::stat(QFile::encodeName(store().fileName()).constData(), &st), 0);
    return st.st_ino;
}

TEST_F(PreferencesTest, BuildingAgainWithNothingToNormaliseSavesNothing)
{
    { OV_Preferences first(nullptr); }
    // Saved and read back: the values come back from the file as text.
    store().sync();
    // The key and value are put into the store before the dialog is built, and the flag tells
    // whether that building should write the file. The first row has a null key and leaves the
    // store as the first dialog left it.
    const struct { const char* stored; const char* key; QVariant value; bool saved; } cases[] = {
        {"as written", nullptr, {}, false},
        {"autopilot stored as 5", "autoPlayMode", 5, true},
        {"a layers flag stored as text", "SubgroupsShown", QStringLiteral("yes"), true},
        {"a colour as text", "cursorColor", QStringLiteral("#ff6600"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.key)
            store().setValue(c.key, c.value);
        // Writes the row's own value out before the file's identity is taken, so that a new
        // identity afterwards can come only from the dialog.
        store().sync();
        const ino_t before = settingsFileId();
        { OV_Preferences again(nullptr); }
        store().sync();
        // sync() writes the file when changes are pending, so the same identity means that the
        // dialog set nothing. For the row with 5 the dialog stores 1, the file is replaced and the
        // two numbers differ.
        EXPECT_EQ(settingsFileId() != before, c.saved);
        // Saved once normalised: the next building saves nothing.
        const ino_t after = settingsFileId();
        { OV_Preferences third(nullptr); }
        store().sync();
        // Guards against a value that is normalised at each building without ever settling, which
        // would rewrite the file each time the dialog is opened.
        EXPECT_EQ(settingsFileId(), after);
    }
    // Compared as text, because a value read back from the file is a string: the 5 has become "1"
    // and the "yes" below has become "true".
    EXPECT_EQ(store().value("autoPlayMode").toString(), "1");
    EXPECT_EQ(store().value("SubgroupsShown").toString(), "true");
    // "#ff6600" is 255, 102, 0: the colour kept its value and only its stored form changed.
    EXPECT_EQ(store().value("cursorColor").value<QColor>(), QColor(255, 102, 0));
}

TEST_F(PreferencesTest, CursorColourMatchesASwatchWithinASumOfFour)
{
    // The differences of the three channels are added up. pb_red is 254, 0, 2, so 254, 2, 1 is 0 +
    // 2 + 1 = 3 away and 250, 0, 2 is exactly 4 away; both match. 249, 0, 2 is 5 away, matches
    // nothing and falls back to white. 1, 111, 193 is 1 away from blue.
    const struct { QColor stored; const char* checked; } cases[] = {
        {QColor(254, 2, 1), "pb_red"},
        {QColor(250, 0, 2), "pb_red"},
        {QColor(249, 0, 2), "pb_white"},
        {QColor(1, 111, 193), "pb_blue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.name().toStdString());
        store().setValue("cursorColor", c.stored);
        OV_Preferences dialog(nullptr);
        EXPECT_TRUE(control<QPushButton>(dialog, OV_Preferences::OutputPage, c.checked)->isChecked());
        EXPECT_EQ(store().value("cursorColor").value<QColor>(), c.stored); // written back unchanged
        // A swatch clicked stores its own colour, opaque.
        dialog.show();
        // Orange is the nearest swatch in none of the cases, so the click is a real change each
        // time.
        control<QPushButton>(dialog, OV_Preferences::OutputPage, "pb_orange")->click();
        EXPECT_EQ(store().value("cursorColor").value<QColor>(), QColor(255, 102, 0, 255));
    }
}

TEST_F(PreferencesTest, SlidersSpinBoxesAndComboKeys)
{
    OV_Preferences dialog(nullptr);
    dialog.show();
    // From the spin box to the slider and the store; the thickness below goes the other way, from
    // the slider to the spin box, so both directions of the pairing are covered.
    control<OV2::OV_CustomSpinBox>(dialog, OV_Preferences::OutputPage, "sb_opacity")->setValue(37);
    EXPECT_EQ(control<QSlider>(dialog, OV_Preferences::OutputPage, "slider_opacity")->value(), 37);
    EXPECT_EQ(store().value("cursorOpacity").toInt(), 37);
    control<QSlider>(dialog, OV_Preferences::OutputPage, "slider_thickness")->setValue(6);
    EXPECT_EQ(control<OV2::OV_CustomSpinBox>(dialog, OV_Preferences::OutputPage, "sb_thickness")->value(), 6);
    EXPECT_EQ(store().value("cursorThickness").toInt(), 6);

    const struct { const char* combo; const char* key; } combos[] = {
        {"cb_defaultGroupEffectsClipping", "defaultGroupEffectsClippping"},
        {"cb_defaultGroupShadersClipping", "defaultGroupShadersClippping"},
        {"cb_defaultSequenceTransitionsClipping", "defaultSequenceTransitionClippping"},
        {"cb_defaultSequenceShadersClipping", "defaultSequenceShadersClippping"},
    };
    for (const auto& c : combos) {
        QComboBox* combo = control<QComboBox>(dialog, OV_Preferences::DefaultsPage, c.combo);
        // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the
        // test sends it by hand. Entry 1 is stored as true and entry 0 as false.
        emit combo->activated(1);
        EXPECT_TRUE(store().value(c.key).toBool()) << c.key;
        // With the key gone, its return after the next signal shows that the slot writes without
        // comparing against the entry chosen before.
        store().remove(c.key);
        emit combo->activated(1); // the same item again still writes
        EXPECT_TRUE(store().contains(c.key)) << c.key;
        emit combo->activated(0);
        EXPECT_FALSE(store().value(c.key).toBool()) << c.key;
    }

    // "balanced" is the single-threaded mode: stored for the next start,
    // with the notice, which stays.
    child<QPushButton>(dialog, "pb_graphicsTab")->click();
    QComboBox* perf = child<QComboBox>(dialog, "cb_perfMode");
    perf->setCurrentIndex(0);
    // setCurrentIndex() has moved the box, but the stored value waits for this signal.
    emit perf->activated(0);
    EXPECT_TRUE(store().value("singleThreaded").toBool());
    QLabel* notice = child<QLabel>(dialog, "label_restartAppPerf");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains("Restart app to apply changes"));
    // The box itself still stands at entry 0, so what turns "singleThreaded" back to false is the
    // signal's argument, not the current index.
    emit perf->activated(1);
    EXPECT_FALSE(store().value("singleThreaded").toBool());
    // The mode is back where it began, yet the notice remains: it reports that a choice was made,
    // not that the value differs from the one at start.
    EXPECT_TRUE(notice->isVisible());
}

TEST_F(PreferencesTest, OlderClipKeysGiveTheDefaults)
{
    // The newer keys were removed by SetUp, so this older one decides for both group boxes,
    // effects and shaders. "ClipOutputEnabled" is not stored, so the sequence box checked below
    // stays at entry 0.
    store().setValue("ClipGroupEnabled", true);
    OV_Preferences dialog(nullptr);
    EXPECT_EQ(control<QComboBox>(dialog, OV_Preferences::DefaultsPage, "cb_defaultGroupEffectsClipping")->currentIndex(), 1);
    EXPECT_EQ(control<QComboBox>(dialog, OV_Preferences::DefaultsPage, "cb_defaultGroupShadersClipping")->currentIndex(), 1);
    EXPECT_EQ(control<QComboBox>(dialog, OV_Preferences::DefaultsPage, "cb_defaultSequenceShadersClipping")->currentIndex(), 0);
}

TEST_F(PreferencesTest, StartAtLoginShowsWhetherTheAutostartEntryExists)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // The autostart entry is looked for under this directory, so the test neither sees nor changes
    // the one of the user running it. It has to be set before the first call that writes the
    // entry.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    OV2::Settings& settings = OV2::currentSettings();
    settings.setStartWithWindows(true);
    // Fatal, since without an entry the box below would be unchecked for the wrong reason.
    ASSERT_TRUE(settings.startsWithSession());
    {
        OV_Preferences dialog(nullptr);
        QCheckBox* box = control<QCheckBox>(dialog, OV_Preferences::StartupPage, "cb_startAtStartup");
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(box->text(), "Start Orvane at computer startup");
        dialog.show();
        box->click();
        EXPECT_FALSE(settings.startsWithSession());
    }
    // A second dialog, built after the click removed the entry, shows that the box takes its state
    // from the entry.
    OV_Preferences dialog(nullptr);
    EXPECT_FALSE(control<QCheckBox>(dialog, OV_Preferences::StartupPage, "cb_startAtStartup")->isChecked());
    // qgetenv() gives an empty array for a variable that is not set, so that case is restored by
    // unsetting it rather than by setting it to nothing.
    if (previous.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previous);
}

TEST_F(PreferencesTest, TheStartupProjectRowShowsAMissingFileAndTheEndOfALongPath)
{
    QTemporaryDir dir;
    // Two directories with names of 20 and 30 letters make the path too long for the row, and
    // since neither is created the file is missing as well. One path thus serves both checks.
    const QString path = dir.filePath(QString(20, 'd') + "/" + QString(30, 'e') + "/the-show-of-the-year.ov");
    store().setValue("startupProjectPath", path);
    OV_Preferences dialog(nullptr);
    child<QPushButton>(dialog, "pb_startupTab")->click();
    dialog.show();
    QLabel* label = child<QLabel>(dialog, "label_startupProject");
    // Refreshed through the event loop once the row has its width.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return label->text().startsWith(QChar(0x2026)) && label->text().endsWith("year.ov"); }))
        << label->text().toStdString();
    EXPECT_TRUE(child<QLabel>(dialog, "label_startupFileNotFound")->isVisible());
    // The same state as the label beside it, held as a property that a style sheet can select on.
    EXPECT_FALSE(label->property("fileFound").toBool());
    // The row shows the path's end behind an ellipsis; the whole path is left to the tool tip.
    EXPECT_EQ(label->toolTip(), path);

    store().remove("startupProjectPath");
    // Removing the key tells the dialog nothing. Hiding and showing it makes the row read the
    // store again.
    dialog.hide();
    dialog.show();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return label->text() == "(none)"; }));
    // Having no project counts as found, so an empty setting does not bring up the message about a
    // missing file.
    EXPECT_TRUE(label->property("fileFound").toBool());
    EXPECT_TRUE(child<QLabel>(dialog, "label_startupFileNotFound")->isHidden());
}

TEST_F(PreferencesTest, TheReloadControlsFollowTheAutoReloaderBothWays)
{
    AutoReloader* r = AutoReloader::instance();
    // The reloader is handed in as the third argument. A dialog made without it leaves the
    // singleton alone, as a later test shows.
    OV_Preferences dialog(nullptr, nullptr, r);
    dialog.show();
    auto* unit = control<QComboBox>(dialog, OV_Preferences::StartupPage, "cb_timeUnit");
    auto* pages = control<QStackedWidget>(dialog, OV_Preferences::StartupPage, "widget_time");
    EXPECT_EQ(unit->count(), 3);
    // The entries and the stacked pages share their numbers: 0 for days, 1 for weeks, 2 for
    // months. SetUp chose days.
    EXPECT_EQ(unit->currentIndex(), 0);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(control<QLabel>(dialog, OV_Preferences::StartupPage, "label_date")->text(), "March 2, 2026");
    // "openProjectAtStartup" is not stored, so the block starts disabled; the click on its box
    // further down enables it.
    EXPECT_FALSE(control<QWidget>(dialog, OV_Preferences::StartupPage, "widget_scheduledReload")->isEnabled());
    // "Open a project at startup:" enables the block without touching it.
    child<QPushButton>(dialog, "pb_startupTab")->click();
    control<QCheckBox>(dialog, OV_Preferences::StartupPage, "cb_openProjectAtStartup")->click();
    EXPECT_TRUE(control<QWidget>(dialog, OV_Preferences::StartupPage, "widget_scheduledReload")->isEnabled());
    EXPECT_TRUE(store().value("openProjectAtStartup").toBool());

    // The unit switches the page; the time follows across the pages.
    control<QTimeEdit>(dialog, OV_Preferences::StartupPage, "timeEdit_daily")->setTime(QTime(21, 15));
    EXPECT_EQ(r->reloadTime(), QTime(21, 15));
    unit->setCurrentIndex(2);
    EXPECT_EQ(r->reloadPeriodUnit(), AutoReloader::Months);
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(control<QTimeEdit>(dialog, OV_Preferences::StartupPage, "timeEdit_monthly")->time(), QTime(21, 15));
    EXPECT_EQ(control<QTimeEdit>(dialog, OV_Preferences::StartupPage, "timeEdit_weekly")->time(), QTime(21, 15));

    // One day button sends all seven.
    unit->setCurrentIndex(1);
    EXPECT_EQ(pages->currentIndex(), 1);
    control<QPushButton>(dialog, OV_Preferences::StartupPage, "pb_sun")->click();
    // Monday to Friday from SetUp plus Sunday from the click; Saturday stays off. Sending the one
    // changed day alone would have lost the other five.
    const AutoReloader::WeekDays expected{true, true, true, true, true, false, true};
    EXPECT_EQ(r->reloadWeekDays(), expected);

    // The period spin box keeps to 1..365 and reaches the reloader.
    auto* period = control<OV2::OV_CustomSpinBox>(dialog, OV_Preferences::StartupPage, "sb_period");
    EXPECT_EQ(period->minimum(), 1);
    EXPECT_EQ(period->maximum(), 365);
    period->setValue(3);
    EXPECT_EQ(r->reloadPeriodValue(), 3);

    // No next reload (weekly without a day) hides the line.
    r->setReloadWeekDays({});
    EXPECT_FALSE(r->nextReloadDateTime());
    EXPECT_TRUE(control<QWidget>(dialog, OV_Preferences::StartupPage, "widget_nextReloadInfo")->isHidden());
    // The buttons followed the reloader to no day at all, so this click switches Monday on, which
    // is enough to give a next date and bring the line back.
    control<QPushButton>(dialog, OV_Preferences::StartupPage, "pb_mon")->click();
    ASSERT_TRUE(r->nextReloadDateTime());
    EXPECT_FALSE(control<QWidget>(dialog, OV_Preferences::StartupPage, "widget_nextReloadInfo")->isHidden());
    EXPECT_TRUE(control<QLabel>(dialog, OV_Preferences::StartupPage, "label_nextReload")->text().startsWith("Next reload: "));

    // The reloader's own changes show in the controls.
    r->setAutoReloadToggled(true);
    EXPECT_TRUE(control<QCheckBox>(dialog, OV_Preferences::StartupPage, "cb_autoreload")->isChecked());

    // The calendar's date reaches "autoreloadDate".
    OV2::CalendarWidget* calendar = dialog.calendarPopup();
    control<QPushButton>(dialog, OV_Preferences::StartupPage, "pb_calendar")->click();
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->size(), QSize(350, 240));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    // The calendar marks the real current day; the clock fixed in SetUp belongs to the reloader
    // and has no part in it.
    EXPECT_EQ(calendar->dateTextFormat(QDate::currentDate()).fontWeight(), QFont::Bold) << "today is marked";
    QSignalSpy selected(calendar, &OV2::CalendarWidget::dateSelected);
    // Sent by hand in place of a double click or Enter on a day. One signal closes the popup,
    // emits dateSelected once, and carries the date to the reloader, the store and the label.
    emit calendar->activated(QDate(2026, 4, 10));
    EXPECT_FALSE(calendar->isVisible());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toDate(), QDate(2026, 4, 10));
    EXPECT_EQ(r->reloadFromDate(), QDate(2026, 4, 10));
    EXPECT_EQ(store().value("autoreloadDate").toDate(), QDate(2026, 4, 10));
    EXPECT_EQ(control<QLabel>(dialog, OV_Preferences::StartupPage, "label_date")->text(), "April 10, 2026");

    // Unchecked again, the block greys out and the schedule stays as it is.
    control<QCheckBox>(dialog, OV_Preferences::StartupPage, "cb_openProjectAtStartup")->click();
    EXPECT_FALSE(control<QWidget>(dialog, OV_Preferences::StartupPage, "widget_scheduledReload")->isEnabled());
    // Disabling the block is a matter of the controls. The reloader's own switch and date are not
    // touched, so checking the box again finds the same schedule.
    EXPECT_TRUE(r->isAutoReloadToggled());
    EXPECT_EQ(r->reloadFromDate(), QDate(2026, 4, 10));
}

TEST_F(PreferencesTest, TheLayersOptionsReachTheControllerOnlyWhileItLives)
{
    EXPECT_EQ(OV2::LayersViewOptions::installed(), &layers);
    // A null pointer means that SetUp found a controller made by someone else, and this test may
    // not destroy that one.
    if (!ownLayers)
        GTEST_SKIP() << "the controller belongs to a main window made earlier";
    // From here on the reference `layers` refers to a destroyed object and must not be used. The
    // controller also takes itself out as the installed options, as the next check shows.
    ownLayers.reset();
    EXPECT_EQ(OV2::LayersViewOptions::installed(), nullptr);
    // Building pushes the stored flags, now into nothing, and keeps them.
    store().setValue("SubgroupsShown", true);
    OV_Preferences dialog(nullptr);
    // With no controller the click still has to store its flag, just as the building above has to
    // keep the stored one.
    control<QCheckBox>(dialog, OV_Preferences::GeneralPage, "cb_autoScroll")->click();
    EXPECT_TRUE(store().value("SubgroupsShown").toBool());
    EXPECT_TRUE(store().value("AutoScrollEnabled").toBool());
}

TEST_F(PreferencesTest, WithoutAScheduleTheReloadControlsReachNothing)
{
    AutoReloader* r = AutoReloader::instance();
    // Neither the 1 from SetUp nor the 9 set below, so a value that crossed over in either
    // direction would be seen.
    r->setReloadPeriodValue(4);
    // No reloader is given, although the singleton exists and holds a schedule. The dialog must
    // not reach for it by itself.
    OV_Preferences dialog(nullptr);
    dialog.show();
    child<QPushButton>(dialog, "pb_startupTab")->click();
    control<QCheckBox>(dialog, OV_Preferences::StartupPage, "cb_openProjectAtStartup")->click();
    auto* period = control<OV2::OV_CustomSpinBox>(dialog, OV_Preferences::StartupPage, "sb_period");
    EXPECT_NE(period->value(), 4) << "the reloader's value is not read";
    auto* box = control<QCheckBox>(dialog, OV_Preferences::StartupPage, "cb_autoreload");
    box->click();
    // The page's own controls go on working; the three checks below find the reloader still off,
    // at 4, and counting in days.
    period->setValue(9);
    control<QComboBox>(dialog, OV_Preferences::StartupPage, "cb_timeUnit")->setCurrentIndex(2);
    EXPECT_FALSE(r->isAutoReloadToggled());
    EXPECT_EQ(r->reloadPeriodValue(), 4);
    EXPECT_EQ(r->reloadPeriodUnit(), AutoReloader::Days);
    // Nor do the reloader's own changes reach the page.
    r->setAutoReloadToggled(true);
    // On and then off again: a box that followed the reloader would end unchecked, so the checked
    // box below has kept the state of its own click.
    r->setAutoReloadToggled(false);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(period->value(), 9);
}

TEST_F(PreferencesTest, TabsSectionsAndLook)
{
    // The shadow is checked in the dialog's own pixels, as a screen that
    // composes windows shows it.
    OV2::overrideWindowsCompose(true);
    OV_Preferences dialog(nullptr);
    dialog.move(100, 80);
    dialog.show();
    auto* pages = child<QStackedWidget>(dialog, "stackedWidget");
    child<QPushButton>(dialog, "pb_graphicsTab")->click();
    // The pages are numbered in the order of the tabs: start-up is 1 and graphics, the last of the
    // five, is 4.
    EXPECT_EQ(pages->currentIndex(), 4);
    child<QPushButton>(dialog, "pb_startupTab")->click();
    EXPECT_EQ(pages->currentIndex(), 1);

    auto* bar = child<OV_SettingsSectionTitleBar>(dialog, "widget_titleBarAuto");
    auto* body = child<QWidget>(dialog, "widget_settingsToHideAuto");
    QTest::mouseClick(bar, Qt::LeftButton);
    EXPECT_TRUE(body->isHidden());
    // The second click undoes the first, and the section is left open for the pixel checks below.
    QTest::mouseClick(bar, Qt::LeftButton);
    EXPECT_FALSE(body->isHidden());

    const QWidget* panel = child<QWidget>(dialog, "frame_settings");
    const QWidget* strip = child<QWidget>(dialog, "frame_titleBar");
    EXPECT_TRUE(OV2::test::waitForColourAt(panel, QPoint(panel->width() - 4, panel->height() - 4), QColor("#2c2c2c")));
    EXPECT_TRUE(OV2::test::waitForColourAt(strip, QPoint(strip->width() / 2, 5), QColor("#343434")));
    // The looks the dialog's one sheet gives by name and by property.
    const QWidget* rule = bar->doubleLine();
    // The strip is sampled in its top row, y = 0, as it is a thin line.
    EXPECT_TRUE(OV2::test::waitForColourAt(rule, QPoint(rule->width() / 2, 0), QColor("#111111")));
    const QWidget* dot = child<QWidget>(dialog, "pb_infoIcon");
    EXPECT_TRUE(OV2::test::waitForColourAt(dot, QPoint(10, 5), QColor("#bbbbbb")));
    auto* modes = child<QPushButton>(dialog, "pb_choice0");
    EXPECT_TRUE(OV2::test::waitForColourAt(modes, QPoint(3, modes->height() / 2), QColor("#ffb11b")));
    // The swatch is on another page, which must be in front before its pixels can be read from the
    // screen.
    child<QPushButton>(dialog, "pb_outputTab")->click();
    const QWidget* purple = child<QWidget>(dialog, "pb_purple");
    EXPECT_TRUE(OV2::test::waitForColourAt(purple, purple->rect().center(), QColor("#7030a2")));

    // The shadow round the content panel: black, most opaque at its edge
    // and fading out towards the window's.
    const QImage image = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The shadow is measured on the row through the panel's middle, away from the corners: once
    // just outside its left edge and once in the window's first column.
    const QRect content = child<QWidget>(dialog, "frame_content")->geometry();
    // Leaves room for the shadow to fade, and keeps left() - 1 inside the image.
    ASSERT_GE(content.left(), 4);
    const QRgb nearPanel = image.pixel(content.left() - 1, content.center().y());
    const QRgb nearEdge = image.pixel(0, content.center().y());
    EXPECT_GT(qAlpha(nearPanel), qAlpha(nearEdge));
    // The shadow is faint but not gone at the window's border.
    EXPECT_GT(qAlpha(nearEdge), 0);
    // No channel can be negative, so a sum of 0 means pure black; the fading is in the alpha
    // alone.
    EXPECT_EQ(qRed(nearPanel) + qGreen(nearPanel) + qBlue(nearPanel), 0);
}

TEST_F(PreferencesTest, EachSectionSlotFoldsItsOwnSection)
{
    OV_Preferences dialog(nullptr);
    // All pages are built first, because each slot is checked against the sections of all of them,
    // and child() finds nothing on a page still to be built.
    for (int page = 0; page < OV_Preferences::PageCount; ++page)
        dialog.page(OV_Preferences::Page(page));
    const struct { const char* slot; const char* section; } sections[] = {
        {"hideOrShowInterface", "Interface"},
        {"hideOrShowMisc", "Misc"},
        {"hideOrShowCursor", "Cursor"},
        {"hideOrShowAuto", "Auto"},
        {"hideOrShowAntialiasingSection", "Antialiasing"},
        {"hideOrShowGlobalGraphicsSection", "GlobalGraphics"},
        {"hideOrShowVideoDecodingSection", "VideoDecoding"},
        {"hideOrShowOverflowSection", "Overflow"},
    };
    // Puts the widget's name together from the section's: "Cursor" gives
    // "widget_settingsToHideCursor".
    auto body = [&](const char* section) {
        return child<QWidget>(dialog, ("widget_settingsToHide" + QByteArray(section)).constData());
    };
    for (const auto& s : sections) {
        // The slots are called by name, and invokeMethod() returns false if there is none of that
        // name and signature, so a renamed slot fails here and not at compile time.
        ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, s.slot)) << s.slot;
        // Both loops run over the same array by reference, so the addresses are equal for just one
        // row: the section of the slot called must be hidden and the other seven must not.
        for (const auto& other : sections)
            EXPECT_EQ(body(other.section)->isHidden(), &other == &s) << s.slot << " / " << other.section;
        ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, s.slot)) << s.slot;
        EXPECT_FALSE(body(s.section)->isHidden()) << s.slot;
    }
    // The title bar's click reaches the same slot; the arrow shows the
    // section's state.
    auto* bar = child<OV_SettingsSectionTitleBar>(dialog, "widget_titleBarCursor");
    emit bar->TitleBarClicked();
    EXPECT_TRUE(body("Cursor")->isHidden());
    // arrow0 stands for a folded section and arrow90 for an open one, whether the change came from
    // the bar or from the slot.
    EXPECT_EQ(bar->iconFrame()->styleSheet(), QStringLiteral("image : url(:/icones/arrows/arrow0_32x32.png);"));
    QMetaObject::invokeMethod(&dialog, "hideOrShowCursor");
    EXPECT_FALSE(body("Cursor")->isHidden());
    EXPECT_EQ(bar->iconFrame()->styleSheet(), QStringLiteral("image : url(:/icones/arrows/arrow90_32x32.png);"));
}

TEST_F(PreferencesTest, EachTitleBarFoldsAndUnfoldsItsSectionUnderTheMouse)
{
    // Which tab holds which section, and the title its bar carries. The title can differ from the
    // name used in the widgets, as with "Auto" and "Auto-launch".
    const struct
    {
        const char* tab;
        const char* section;
        const char* title;
    } sections[] = {
        {"pb_generalTab", "Interface", "Interface"},
        {"pb_generalTab", "Misc", "Misc"},
        {"pb_startupTab", "Auto", "Auto-launch"},
        {"pb_outputTab", "Cursor", "Cursor"},
        {"pb_defaultsTab", "Overflow", "Overflow"},
        {"pb_graphicsTab", "GlobalGraphics", "Global"},
        {"pb_graphicsTab", "VideoDecoding", "Video decoding"},
        {"pb_graphicsTab", "Antialiasing", "Antialiasing"},
    };
    const QString open = QStringLiteral("image : url(:/icones/arrows/arrow90_32x32.png);");
    const QString folded = QStringLiteral("image : url(:/icones/arrows/arrow0_32x32.png);");
    OV_Preferences dialog(nullptr);
    for (int page = 0; page < OV_Preferences::PageCount; ++page)
        dialog.page(OV_Preferences::Page(page));
    dialog.show();
    // The native window has to be on screen before the mouse events below can be sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QWindow* window = dialog.windowHandle();
    ASSERT_NE(window, nullptr);
    auto section = [&](const char* name) {
        return child<QWidget>(dialog, ("widget_settingsToHide" + QByteArray(name)).constData());
    };
    for (const auto& s : sections) {
        SCOPED_TRACE(s.section);
        child<QPushButton>(dialog, s.tab)->click();
        const QByteArray n(s.section);
        auto* bar = child<OV_SettingsSectionTitleBar>(dialog, ("widget_titleBar" + n).constData());
        QWidget* body = section(s.section);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(bar->parentWidget(), child<QWidget>(dialog, ("widget_title" + n).constData()));
        EXPECT_EQ(bar->title(), QLatin1String(s.title));
        EXPECT_EQ(bar->iconFrame()->styleSheet(), open);
        // Clicking the tab brings the page forward, and its layout may need the event loop. The
        // position computed below is of use only once the bar has its place.
        ASSERT_TRUE(OV2::test::spinUntil([&] { return bar->isVisible() && body->isVisible(); }));
        // A press and release on the bar's title, through the window as
        // the operator's mouse comes.
        const QWidget* title = bar->findChild<QLabel*>(QStringLiteral("label_title"));
        ASSERT_NE(title, nullptr);
        // The dialog is a top-level widget, so a point in its coordinates is also a point in its
        // window.
        const QPoint at = title->mapTo(&dialog, title->rect().center());
        // childAt() gives the topmost widget at the point. If something else covered the title,
        // the click would go to that and the failure would be hard to read, so this is checked
        // first.
        ASSERT_EQ(dialog.childAt(at), title) << "the title is on top where it is drawn";
        // Sent to the window and not to the bar, so that Qt itself finds the widget under the
        // mouse and passes the event on. A click sent straight to the bar would work even if
        // something lay over it.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(body->isHidden());
        EXPECT_EQ(bar->iconFrame()->styleSheet(), folded);
        // isHidden() is about the widget itself and not its page, so sections on pages that are
        // not in front still count as open.
        for (const auto& other : sections)
            EXPECT_EQ(section(other.section)->isHidden(), &other == &s) << other.section;
        // The same point again, which also requires the bar to stay in its place when the section
        // below it folds.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_FALSE(body->isHidden());
        EXPECT_EQ(bar->iconFrame()->styleSheet(), open);
    }
}

TEST_F(PreferencesTest, NamedSlotsStoreTheirSettings)
{
    OV_Preferences dialog(nullptr);
    for (int page = 0; page < OV_Preferences::PageCount; ++page)
        dialog.page(OV_Preferences::Page(page));
    const struct { const char* slot; const char* key; bool defaultValue; } flags[] = {
        {"on_cb_subgroups_toggled", "SubgroupsShown", false},
        {"on_cb_autoScroll_toggled", "AutoScrollEnabled", false},
        {"on_cb_autoExpand_toggled", "AutoExpandEnabled", false},
        {"on_cb_msaa_toggled", "msaa", true},
        {"on_cb_fxaa_toggled", "fxaa", true},
        {"on_cb_openProjectAtStartup_clicked", "openProjectAtStartup", false},
        {"on_cb_autoPlayAfterLoad_clicked", "autoPlayAfterLoad", false},
        {"on_cb_askBeforeQuitting_clicked", "askConfirmationBeforeQuitting", true},
        {"on_cb_checkUpdates_clicked", "automaticallyCheckUpdates", true},
        {"on_cb_showStartupWarning_clicked", "showStartupWarning", true},
        {"on_cb_fendralSyncAtStartup_clicked", "fendralSyncAtStartup", false},
        {"on_cb_videoRendering_hw_accel_toggled", "videoHWAccel", false},
        {"on_cb_satisfactionSurveys_clicked", "automaticReviewPrompting", true},
    };
    for (const auto& f : flags) {
        // The value that differs from the default comes first, then the default: for "msaa" that
        // is false, then true. The key is removed each time, so a slot that left out writing its
        // default would fail.
        for (const bool on : {!f.defaultValue, f.defaultValue}) {
            store().remove(f.key);
            // The slot gets its value directly and the box on the page does not move, so what is
            // stored comes from the argument.
            ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, f.slot, Q_ARG(bool, on))) << f.slot;
            ASSERT_TRUE(store().contains(f.key)) << f.slot;
            EXPECT_EQ(store().value(f.key).toBool(), on) << f.slot;
        }
    }
    // Pushed, not only stored.
    QMetaObject::invokeMethod(&dialog, "on_cb_autoExpand_toggled", Q_ARG(bool, true));
    // The controller is asked as well, since the loop above looks at the store alone.
    EXPECT_TRUE(layers.expandOnClick());
    QMetaObject::invokeMethod(&dialog, "on_cb_autoExpand_toggled", Q_ARG(bool, false));
    EXPECT_FALSE(layers.expandOnClick());

    // White stands last for a reason: building the dialog stores white on an empty store, so as
    // the first row it would fail the check that unchecking stores nothing. In this order the
    // store holds another colour whenever a row begins.
    const struct { const char* slot; QColor colour; } swatches[] = {
        {"on_pb_purple_toggled", QColor(112, 48, 162)}, {"on_pb_blue_toggled", QColor(1, 112, 193)},
        {"on_pb_green_toggled", QColor(0, 175, 82)},    {"on_pb_orange_toggled", QColor(255, 102, 0)},
        {"on_pb_red_toggled", QColor(254, 0, 2)},       {"on_pb_white_toggled", QColor(255, 255, 255)},
    };
    for (const auto& w : swatches) {
        // When one swatch is chosen the one before it is unchecked, and that also calls a slot. If
        // false stored a colour, the old one could overwrite the new.
        QMetaObject::invokeMethod(&dialog, w.slot, Q_ARG(bool, false));
        EXPECT_NE(store().value("cursorColor").value<QColor>(), w.colour) << w.slot << ": unchecking stored";
        QMetaObject::invokeMethod(&dialog, w.slot, Q_ARG(bool, true));
        EXPECT_EQ(store().value("cursorColor").value<QColor>(), w.colour) << w.slot;
    }
    // A swatch clicked stores through its slot.
    control<QPushButton>(dialog, OV_Preferences::OutputPage, "pb_green")->click();
    EXPECT_EQ(store().value("cursorColor").value<QColor>(), QColor(0, 175, 82));

    // Sync at start-up: a box of the Auto-launch section, written on clicks.
    auto* sync = control<QCheckBox>(dialog, OV_Preferences::StartupPage, "cb_fendralSyncAtStartup");
    EXPECT_TRUE(child<QWidget>(dialog, "widget_settingsToHideAuto")->isAncestorOf(sync));
    store().remove("fendralSyncAtStartup");
    // setChecked() emits toggled() but not clicked(), so a change made by the program does not
    // store anything.
    sync->setChecked(true);
    EXPECT_FALSE(store().contains("fendralSyncAtStartup"));
    // The box was checked by the line above, so this click unchecks it. The fallback of true makes
    // sure that the false below was really stored.
    sync->click();
    EXPECT_FALSE(store().value("fendralSyncAtStartup", true).toBool());
    sync->click();
    EXPECT_TRUE(store().value("fendralSyncAtStartup").toBool());
}

TEST_F(PreferencesTest, TheDecodersLineShowsAndStoresTheListAsTyped)
{
    {
        OV_Preferences dialog(nullptr);
        auto* line = control<QLineEdit>(dialog, OV_Preferences::GraphicsPage, "lineEdit_decoders");
        EXPECT_EQ(line->text(), "FFmpeg:hwaccel=vaapi,FFmpeg");
        // The line shows its default without having written it.
        EXPECT_FALSE(store().contains("hwAccelMDKDecoders"));
        line->setText("FFmpeg:hwaccel=cuda,, FFmpeg");
        // QLineEdit does not emit editingFinished() for setText(), so the end of the typing is
        // signalled by hand.
        emit line->editingFinished();
        // The text is split at its commas and nothing is tidied up: the two commas in a row give
        // an empty entry, and the space before the last name stays.
        EXPECT_EQ(store().value("hwAccelMDKDecoders").toStringList(),
                  (QStringList {"FFmpeg:hwaccel=cuda", "", " FFmpeg"}));
    }
    OV_Preferences again(nullptr);
    // Joining the three entries with commas gives back the text as it was typed, which works
    // because the empty entry and the space were kept.
    EXPECT_EQ(control<QLineEdit>(again, OV_Preferences::GraphicsPage, "lineEdit_decoders")->text(),
              "FFmpeg:hwaccel=cuda,, FFmpeg");
}

} // namespace

