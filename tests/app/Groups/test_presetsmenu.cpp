// The presets menu of a group: lists the presets of its kind (an unreadable
// file shown disabled and named in the log), applies a chosen one or the
// defaults as one undo step, and saves the current values under a safe name.

#include "support_groupfixture.h"

#include "app/Effects/grouppreset.h"
#include "app/Effects/grouppresetactions.h"
#include "app/Effects/presetsmenu.h"
#include "app/Effects/presettargetgroup.h"
#include "app/Groups/groupcontentblueprint.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/groupeffectsbackend.h"

#include <QMenu>
#include <QPointer>
#include <QSignalSpy>

#include <QDir>
#include <QTemporaryDir>

using namespace OV2;
using namespace OV2::test;

namespace {

// Drives a group's presets menu against a temporary folder that holds one readable and one
// unreadable preset. SetUp creates the group and both files before a test builds a menu, so that
// the menu finds them when it reads the folder. Tests trigger the menu's actions and then watch
// the group's blend mode, the undo stack, the log or the saved files. Changes may land after the
// call that asks for them, so the tests wait with spinUntil where a change is expected and with
// settle where none is.
class PresetsMenuTest : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        group = makeGroup(2);
        ASSERT_NE(group, nullptr);
        // A preset of blend mode 7, then the group back to mode 1.
        setBlendMode(7);
        // The preset takes the group's values as they are now, so mode 7 must have arrived first;
        // setBlendMode waits for that. folder() ends in a slash, so the name can simply be
        // appended.
        ASSERT_TRUE(group->propertiesPresetTarget()->createPresetFrom()->saveToFile(folder() + QStringLiteral("Seven")));
        setBlendMode(1);
        // The tag is opened but never closed, so the file exists and is found, yet cannot be read
        // as a preset.
        writeAll(folder() + QStringLiteral("Broken"), "<Orvane2-groupPropertiesPresetFile_x");
    }
    // Returns once the backend reports the mode. A timeout marks the test as failed but leaves
    // only this helper, so the caller's next lines still run.
    void setBlendMode(int mode)
    {
        group->groupEffectsBackend()->setBlendMode(mode);
        ASSERT_TRUE(spinUntil([&] { return group->groupEffectsBackend()->blendMode() == mode; }));
    }
    int blendMode() const { return group->groupEffectsBackend()->blendMode(); }
    QString folder() const { return dir.path() + QStringLiteral("/user/"); }
    // Searches the user folder and a factory folder, which the fixture leaves without files. Each
    // call builds a new menu, so a test that adds a file does so before calling this.
    std::unique_ptr<PresetsMenu> propertiesMenu()
    {
        return std::make_unique<PresetsMenu>(PresetType::GroupPropertiesPreset, group->propertiesPresetTarget(),
                                             QStringList{folder(), dir.path() + QStringLiteral("/factory/")});
    }
    QTemporaryDir dir;
    OV_GroupContent* group = nullptr;
};

TEST_F(PresetsMenuTest, AChosenPresetOrTheDefaultsAreOneUndoStep)
{
    // Made before the menu, so that what is logged while the folder is read is caught too.
    MessageCapture log;
    std::unique_ptr<PresetsMenu> menu = propertiesMenu();
    QAction* broken = menu->presetAction(QStringLiteral("Broken"));
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->isEnabled());
    EXPECT_TRUE(log.contains(QStringLiteral("Broken cannot be read")));
    QAction* seven = menu->presetAction(QStringLiteral("Seven"));
    ASSERT_NE(seven, nullptr);
    ASSERT_TRUE(seven->isEnabled());

    struct Case
    {
        QAction* entry;
        int applied;
    };
    // Seven must lead to mode 7; the reset entry must lead to whatever mode a default-constructed
    // blueprint holds, so a new default needs no change here.
    for (const Case& c : {Case{seven, 7}, Case{menu->resetAction(), GroupPropertiesBlueprint().blendMode}}) {
        setBlendMode(1);
        // Saved once mode 1 is back, the value to which the undo at the end of the round must
        // return.
        group->propertiesPresetTarget()->saveCurrentState();
        const std::size_t steps = undo->doneCount();
        c.entry->trigger();
        // The step count is needed besides the mode: if the default mode were 1, the mode would
        // match before anything was applied. With 4 steps done before the click, exactly 5 must
        // follow.
        ASSERT_TRUE(spinUntil([&] { return blendMode() == c.applied && undo->doneCount() == steps + 1; }))
            << blendMode();
        settle();
        undo->undoLastDoneAction();
        ASSERT_TRUE(spinUntil([&] { return blendMode() == 1; })) << blendMode();
    }
}

TEST_F(PresetsMenuTest, ThePresetFileThatNoLongerReadsIsNotApplied)
{
    std::unique_ptr<PresetsMenu> menu = propertiesMenu();
    QAction* seven = menu->presetAction(QStringLiteral("Seven"));
    ASSERT_NE(seven, nullptr);
    // Overwritten after the menu was built, so the entry is still enabled and the bad content can
    // only be noticed when the preset is applied.
    writeAll(folder() + QStringLiteral("Seven"), "not a preset");
    MessageCapture log;
    const std::size_t steps = undo->doneCount();
    seven->trigger();
    // No change is expected, so there is nothing to wait for; settling gives a wrongly applied
    // preset time to show up before the checks.
    settle();
    EXPECT_TRUE(log.contains(QStringLiteral("was not applied")));
    EXPECT_EQ(undo->doneCount(), steps);
    EXPECT_EQ(blendMode(), 1);
}

TEST_F(PresetsMenuTest, CurrentValuesAreSavedUnderASafeName)
{
    std::unique_ptr<PresetsMenu> menu = propertiesMenu();
    setBlendMode(5);
    // The name asker is static and would outlive this test. The destructor clears it on each way
    // out, including the early return of a failed ASSERT.
    struct Installed
    {
        ~Installed() { PresetsMenu::setNameAsker({}); }
    } installed;
    PresetsMenu::setNameAsker([](QWidget*) { return QStringLiteral("Five"); });
    menu->saveAction()->trigger();
    GroupPropertiesPreset saved;
    ASSERT_TRUE(saved.initFromFile(folder() + QStringLiteral("Five")));
    EXPECT_EQ(saved.blueprint()->blendMode, 5);

    // Empty, blank, climbing out of the folder, containing a separator, and the parent folder
    // itself. From the user folder, "../Five" would land directly in the temporary directory,
    // which is checked after the loop.
    for (const QString& name : {QString(), QStringLiteral("  "), QStringLiteral("../Five"), QStringLiteral("a/b"),
                                QStringLiteral("..")}) {
        MessageCapture log;
        EXPECT_FALSE(menu->saveCurrentValuesAs(name)) << name.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("is not a preset name")));
    }
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Five")));
    // Seven and Broken from SetUp plus Five saved above make three; a refused name must not have
    // added a file.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 3);
}

TEST_F(PresetsMenuTest, OnlyTargetsThatRandomizeOfferIt)
{
    auto* effects = dynamic_cast<EffectPresetTarget*>(
        group->groupEffectsBackend()->presetTarget(int(PresetType::BorderEffectPreset)));
    ASSERT_NE(effects, nullptr);
    PresetsMenu effectMenu(PresetType::BorderEffectPreset, effects, {folder()});
    EXPECT_TRUE(effectMenu.actions().contains(effectMenu.randomizeAction()));
    // A border menu reads the folder as border presets: the group presets
    // there do not read as such.
    ASSERT_NE(effectMenu.presetAction(QStringLiteral("Seven")), nullptr);
    EXPECT_FALSE(effectMenu.presetAction(QStringLiteral("Seven"))->isEnabled());
    std::unique_ptr<PresetsMenu> menu = propertiesMenu();
    EXPECT_FALSE(menu->actions().contains(menu->randomizeAction()));
}

TEST_F(PresetsMenuTest, TheMainMenusEffectsEntryOffersRandomEffectsForTheCurrentGroup)
{
    QMenu menu;
    addGroupEffectsPresetActions(&menu, nullptr);
    QAction* open = menu.findChild<QAction*>(QStringLiteral("actionGroupEffectsPresetsMenu"));
    ASSERT_NE(open, nullptr);

    // No current group yet: no menu.
    ASSERT_EQ(sequence->currentGroupContent(), nullptr);
    // May be null or a menu left by earlier code, so the test compares with it instead of
    // expecting null.
    PresetsMenu* before = PresetsMenu::current();
    MessageCapture log;
    open->trigger();
    EXPECT_EQ(PresetsMenu::current(), before);
    EXPECT_TRUE(log.contains(QStringLiteral("no current group")));

    sequence->setCurrentGroupContent(group, group->renderGroupID());
    open->trigger();
    // Becomes null if the menu is deleted meanwhile, which keeps the delete at the end harmless.
    QPointer<PresetsMenu> shown = PresetsMenu::current();
    ASSERT_FALSE(shown.isNull());
    ASSERT_NE(shown, before);
    ASSERT_TRUE(shown->actions().contains(shown->randomizeAction()));
    // The notifier is shared by all groups, so the signal's second argument is compared with this
    // group's id below.
    QSignalSpy applied(&GroupEffectsNotifier::instance(), &GroupEffectsNotifier::groupEffectsApplied);
    shown->randomizeAction()->trigger();
    ASSERT_TRUE(spinUntil([&] { return applied.count() > 0; }));
    // The wait above ends at the first signal; settling lets a second one arrive, so that the
    // count of 1 means applied once.
    settle();
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(1).value<RenderGroupID>(), group->renderGroupID());
    delete shown.data();
}

} // namespace

// The tags are opened 40000 times and never closed, far past the 256 levels named in the log.
// Reading must give up with a message, and one such file must not keep Seven from being listed and
// enabled.
TEST_F(PresetsMenuTest, APresetNestedFortyThousandLevelsDeepIsListedDisabled)
{
    QByteArray deep = "<Orvane2-groupPropertiesPresetFile_x>";
    for (int i = 0; i < 40000; ++i)
        deep += "<a>";
    writeAll(folder() + QStringLiteral("Deep"), deep);
    MessageCapture log;
    std::unique_ptr<PresetsMenu> menu = propertiesMenu();
    QAction* entry = menu->presetAction(QStringLiteral("Deep"));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isEnabled());
    EXPECT_TRUE(log.contains(QStringLiteral("nested deeper than 256")));
    EXPECT_TRUE(log.contains(QStringLiteral("Deep cannot be read")));
    QAction* seven = menu->presetAction(QStringLiteral("Seven"));
    ASSERT_NE(seven, nullptr);
    EXPECT_TRUE(seven->isEnabled());
}
