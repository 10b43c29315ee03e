// The presets menu: a hover previews without an undo step and leaving the
// menu restores; a choice made while an application is in flight runs once
// it completes (completions come later, from another thread); the reset,
// randomise, manage and save entries; sub-folders as submenus.

#include "support_presetfiles.h"

#include "app/Groups/support_groupfixture.h"

#include "app/Groups/groupeffectsbackend.h"
#include "app/presets/presettargetgroup.h"

#include "app/Actions/undoredostack.h"
#include "app/presets/managepresetsdialog.h"
#include "app/presets/presetsmanager.h"
#include "app/presets/presetsmenu.h"
#include "app/presets/presettarget.h"
#include "app/qmlregistration.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

#include <thread>

using namespace OV2;
using namespace OV2::test;

namespace {

// A target whose value is the preset's blend mode (0 for the defaults);
// every change completes only when the test lets it, on a thread of its own.
class LaterTarget : public PresetTarget
{
public:
    int value = 0;
    // No test sets the value to -1, so a -1 here means that nothing was saved yet.
    int saved = -1;
    int undoableChanges = 0;
    int restores = 0;
    // The values asked for, in order. Restores are not recorded here but counted in restores,
    // which keeps previews and choices apart from the way back.
    std::vector<int> applied;
    // Callbacks of changes already made but not yet reported as complete. While the menu waits for
    // one of them, its application counts as in flight.
    std::vector<Done> waiting;
    bool randomizes = true;

    bool canRandomize() const override { return randomizes; }
    // 77 matches no preset of these tests, nor the start value 5 or the default 0.
    void randomize(bool undoable, Done done) override { change(77, undoable, std::move(done)); }
    void applyPreset(Preset* preset, bool undoable, Done done) override
    {
        auto properties = dynamic_cast<GroupPropertiesPreset*>(preset);
        // A preset of another kind, or one without a blueprint, shows up as -1 in applied.
        change(properties && properties->blueprint() ? properties->blueprint()->blendMode : -1, undoable,
               std::move(done));
    }
    void saveCurrentState() override { saved = value; }
    // The old value is back at once but the completion waits, so a test can look at the time
    // between the two.
    void restoreSavedState(Done done) override
    {
        ++restores;
        value = saved;
        waiting.push_back(std::move(done));
    }
    void resetToDefaults(bool undoable, Done done) override { change(0, undoable, std::move(done)); }
    bool isCompatibleWithPreset(const Preset& preset) const override
    {
        return dynamic_cast<const GroupPropertiesPreset*>(&preset) != nullptr;
    }

    // Completes what waits, from another thread.
    void completeElsewhere()
    {
        // The list is moved out before any callback runs. A completion may make the menu start the
        // next change, and that change's callback then waits for the next call of this function.
        std::vector<Done> now = std::move(waiting);
        waiting.clear();
        // The join means that all callbacks have been called on return. The menu may still react
        // later through the event loop, which is why the tests spin until they see the effect.
        std::thread([now] {
            for (const Done& done : now)
                if (done)
                    done();
        }).join();
    }

private:
    // The value changes before completion, so the tests can check it right after a hover or a
    // trigger.
    void change(int to, bool undoable, Done done)
    {
        value = to;
        applied.push_back(to);
        undoableChanges += undoable ? 1 : 0;
        waiting.push_back(std::move(done));
    }
};

class PresetsMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearUserLibrary();
        const QString user = PresetsManager::libraryFolder(PresetType::GroupPropertiesPreset);
        ASSERT_TRUE(writePropertiesPreset(user, {}, QStringLiteral("A"), 1));
        ASSERT_TRUE(writePropertiesPreset(user, {}, QStringLiteral("B"), 2));
        ASSERT_TRUE(writePropertiesPreset(user, {QStringLiteral("Warm")}, QStringLiteral("Pink"), 3));
        ASSERT_TRUE(writePropertiesPreset(user, {QStringLiteral("Warm"), QStringLiteral("Soft")}, QStringLiteral("Rose"), 4));
        manager = std::make_unique<PresetsManager>();
        undo = std::make_unique<UndoRedoStack>();
        // None of the presets above holds 5, so finding 5 again proves a restore.
        target.value = 5;
    }
    PresetsMenu* open()
    {
        // The menu is not given the manager, so the one made in SetUp has to exist by now. The
        // test does not own the returned menu: it deletes itself after closing, and tests that
        // outlast it watch it through a QPointer.
        PresetsMenu* menu = PresetsMenu::open(QPoint(200, 200), PresetType::GroupPropertiesPreset, &target);
        EXPECT_NE(menu, nullptr);
        EXPECT_TRUE(spinUntil([menu] { return menu->isVisible(); }));
        return menu;
    }
    // Needed between two steps that both start an application, because a hover made while one is
    // in flight is dropped.
    void completeAndSettle(PresetsMenu* menu)
    {
        target.completeElsewhere();
        ASSERT_TRUE(spinUntil([&] { return !menu->applyInFlight(); }));
    }

    std::unique_ptr<PresetsManager> manager;
    std::unique_ptr<UndoRedoStack> undo;
    LaterTarget target;
};

TEST_F(PresetsMenuTest, AHoverPreviewsAndEscapeRestores)
{
    PresetsMenu* menu = open();
    EXPECT_EQ(target.saved, 5) << "the state is saved when the menu opens";
    QPointer<PresetsMenu> alive(menu);
    menu->presetAction(QStringLiteral("A"))->hover();
    EXPECT_EQ(target.value, 1);
    menu->presetAction(QStringLiteral("A"))->hover();
    // Hovering the entry that is already previewed starts nothing, so moving the mouse within an
    // entry does not apply its preset again.
    EXPECT_EQ(target.applied.size(), 1u) << "the same entry previews once";
    completeAndSettle(menu);
    // Completing a preview does not end it. The flag stays set until the state is restored or a
    // choice is made, and it tells Escape that there is something to put back.
    EXPECT_TRUE(menu->previewActive());

    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return alive.isNull(); }));
    EXPECT_EQ(target.restores, 1);
    EXPECT_EQ(target.value, 5);
    // Neither the preview nor the restore may leave an undo step, since in the end nothing
    // changed.
    EXPECT_EQ(target.undoableChanges, 0);
    // The restore's callback is still waiting although the menu is gone; it must be able to run
    // without the menu.
    target.completeElsewhere();
}

TEST_F(PresetsMenuTest, AChoiceWhileAPreviewIsInFlightRunsAfterIt)
{
    PresetsMenu* menu = open();
    QPointer<PresetsMenu> alive(menu);
    menu->presetAction(QStringLiteral("A"))->hover();
    menu->presetAction(QStringLiteral("B"))->hover();
    EXPECT_EQ(target.applied, std::vector<int>{1}) << "a hover in flight is dropped";
    // A hover can be dropped because another one follows easily, but a click is a decision and has
    // to be kept until A completes.
    menu->presetAction(QStringLiteral("B"))->trigger();
    EXPECT_EQ(target.applied, std::vector<int>{1}) << "B waits for A";
    // Closing comes before the choice has run, so the menu must neither restore the old state nor
    // delete itself yet.
    menu->close();
    // This completes A only. The menu then applies B, whose own callback waits for the later call.
    target.completeElsewhere();
    ASSERT_TRUE(spinUntil([&] { return target.applied.size() == 2; }));
    EXPECT_EQ(target.applied, (std::vector<int>{1, 2}));
    // Of the two applications only B, the choice, may be undone; A was a preview.
    EXPECT_EQ(target.undoableChanges, 1);
    ASSERT_TRUE(spinUntil([&] { return alive.isNull(); }));
    target.completeElsewhere();
    EXPECT_EQ(target.restores, 0) << "a committed choice is not undone";
    EXPECT_EQ(target.value, 2);
}

TEST_F(PresetsMenuTest, EntriesFollowTheFoldersAndTheTarget)
{
    PresetsMenu* menu = open();
    // Submenus are found by a folder path that starts with the root's marker and is joined by
    // plain slashes, while presets are found by their display name with spaces around the slash.
    EXPECT_NE(menu->submenu(QStringLiteral("_____root_____/Warm")), nullptr);
    QMenu* soft = menu->submenu(QStringLiteral("_____root_____/Warm/Soft"));
    ASSERT_NE(soft, nullptr);
    EXPECT_TRUE(soft->actions().contains(menu->presetAction(QStringLiteral("Warm / Soft / Rose"))));
    EXPECT_EQ(menu->manageAction()->text(), QStringLiteral("Manage Group Properties presets..."));
    EXPECT_TRUE(menu->actions().contains(menu->randomizeAction()));
    menu->close();

    target.randomizes = false;
    // A new menu is opened because the entries follow the target as it was when the menu was
    // built.
    PresetsMenu* second = open();
    EXPECT_FALSE(second->actions().contains(second->randomizeAction()));
    second->resetAction()->hover();
    EXPECT_EQ(target.value, 0) << "the reset entry previews the defaults";
    completeAndSettle(second);
    // The action exists even when the menu does not show it, so its hover can still be sent. It
    // has no preview here and therefore ends the running one: the value goes from 0 back to the
    // saved 5.
    second->randomizeAction()->hover();
    EXPECT_EQ(target.value, 5) << "the other entries end the preview";
    second->close();
    target.completeElsewhere();
}

TEST_F(PresetsMenuTest, ManageAfterAPreviewOpensOnceRestored)
{
    // The dialog shows QML, so the types must be registered before the menu opens it.
    registerMetaTypes();
    registerQmlTypes();
    PresetsMenu* menu = open();
    menu->presetAction(QStringLiteral("A"))->hover();
    completeAndSettle(menu);
    menu->manageAction()->trigger();
    EXPECT_EQ(target.restores, 1);
    // The target already shows the old value, but the menu waits for the completion. A dialog
    // opened earlier could work on a state that is still changing.
    EXPECT_EQ(ManagePresetsDialog::existing(), nullptr) << "not before the restore completed";
    target.completeElsewhere();
    ASSERT_TRUE(spinUntil([] { return ManagePresetsDialog::existing() != nullptr; }));
    EXPECT_EQ(target.value, 5);
    ManagePresetsDialog::existing()->close();
}

// The same menu on a real group's properties, whose applications go
// through the render side.
class GroupPresetsMenuTest : public GroupFixture
{
protected:
    void SetUp() override
    {
        // The fixture's base provides the group machinery and the undo stack, so it is set up
        // before anything here uses them.
        GroupFixture::SetUp();
        registerMetaTypes();
        registerQmlTypes();
        clearUserLibrary();
        const QString user = PresetsManager::libraryFolder(PresetType::GroupPropertiesPreset);
        ASSERT_TRUE(writePropertiesPreset(user, {}, QStringLiteral("Seven"), 7));
        manager = std::make_unique<PresetsManager>();
        group = makeGroup(2);
        ASSERT_NE(group, nullptr);
        // Starting from 1 keeps the group's own value apart from the preset's 7. The change
        // arrives later through the render side, hence the wait before the test begins.
        group->groupEffectsBackend()->setBlendMode(1);
        ASSERT_TRUE(spinUntil([&] { return blendMode() == 1; }));
    }
    void TearDown() override
    {
        // The dialog is deleted first because it shows presets that the manager holds. The manager
        // then goes before the base takes down the groups.
        if (ManagePresetsDialog* dialog = ManagePresetsDialog::existing())
            delete dialog;
        manager.reset();
        GroupFixture::TearDown();
    }
    int blendMode() const { return group->groupEffectsBackend()->blendMode(); }
    PresetsMenu* open()
    {
        PresetsMenu* menu =
            PresetsMenu::open(QPoint(200, 200), PresetType::GroupPropertiesPreset, group->propertiesPresetTarget());
        EXPECT_TRUE(spinUntil([menu] { return menu->isVisible(); }));
        return menu;
    }

    std::unique_ptr<PresetsManager> manager;
    // Made by the base fixture and not deleted here.
    OV_GroupContent* group = nullptr;
};

TEST_F(GroupPresetsMenuTest, APreviewIsNoUndoStepAndEscapePutsTheGroupBack)
{
    PresetsMenu* menu = open();
    QPointer<PresetsMenu> alive(menu);
    EXPECT_FALSE(menu->actions().contains(menu->randomizeAction())) << "group targets do not randomize";
    menu->presetAction(QStringLiteral("Seven"))->hover();
    // Both conditions are needed: the value can arrive before the menu has heard that the
    // application is complete, and Escape is meant to meet a finished preview.
    ASSERT_TRUE(spinUntil([&] { return blendMode() == 7 && !menu->applyInFlight(); }));
    EXPECT_FALSE(undo->canUndo());
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return alive.isNull() && blendMode() == 1; }));
    EXPECT_FALSE(undo->canUndo());

    PresetsMenu* again = open();
    // Triggered without a hover, so the choice also works when no preview came before it.
    again->presetAction(QStringLiteral("Seven"))->trigger();
    ASSERT_TRUE(spinUntil([&] { return blendMode() == 7; }));
    // The preview and the restore in the first menu added nothing, so the choice is the only undo
    // step, and undoing it leads from 7 back to 1.
    EXPECT_EQ(undo->doneCount(), 1u);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return blendMode() == 1; }));
}

TEST_F(GroupPresetsMenuTest, SavingAfterAPreviewKeepsTheValuesBeforeItAndAsksForAName)
{
    PresetsMenu* menu = open();
    menu->presetAction(QStringLiteral("Seven"))->hover();
    ASSERT_TRUE(spinUntil([&] { return blendMode() == 7 && !menu->applyInFlight(); }));
    // Saving has to restore first and capture only after that has completed; a capture taken at
    // once would store the previewed 7.
    menu->saveAction()->trigger();
    ASSERT_TRUE(spinUntil([] { return ManagePresetsDialog::existing() != nullptr; }));
    EXPECT_EQ(blendMode(), 1);
    PresetsBackend* backend = manager->backend(PresetType::GroupPropertiesPreset);
    ASSERT_EQ(backend->entries().size(), 2u);
    // The entries are sorted by name, so "Preset 2" comes before "Seven". Its number is the one
    // user preset already there plus one.
    const Preset* saved = backend->entries()[0].preset.get();
    EXPECT_EQ(saved->name(), QStringLiteral("Preset 2"));
    EXPECT_EQ(blendModeOfFile(saved->filePath()), 1);
    QQuickItem* root = qobject_cast<QQuickWidget*>(ManagePresetsDialog::existing()->view())->rootObject();
    ASSERT_NE(root, nullptr);
    // The new preset's row has its name editor open.
    auto visibleEditor = [root]() -> QObject* {
        // The rows are children of the list's content item, not of the list itself. Each lookup
        // may still give null while the QML is being built, and the lambda then returns null so
        // that the caller tries again.
        auto* list = root->findChild<QQuickItem*>(QStringLiteral("presetsList"));
        auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
        for (QQuickItem* row : content ? content->childItems() : QList<QQuickItem*>())
            if (QObject* e = row->findChild<QObject*>(QStringLiteral("nameEditor")); e && e->property("visible").toBool())
                return e;
        return nullptr;
    };
    QObject* editor = nullptr;
    // Rows and editor appear only after the dialog has run through the event loop, so the search
    // is repeated until it finds a visible editor.
    ASSERT_TRUE(spinUntil([&] { return (editor = visibleEditor()) != nullptr; }));
    EXPECT_EQ(editor->property("text").toString(), QStringLiteral("Preset 2"));
    // The whole name is selected, so typing replaces the proposed name at once.
    EXPECT_EQ(editor->property("selectedText").toString(), QStringLiteral("Preset 2"));
}

} // namespace
