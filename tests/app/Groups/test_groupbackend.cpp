// The group's QML face: setters that notify only changes, states computed
// from the objects, the names and descriptions of its bindable actions
// (following the sequence's and the group's names), the Select action's
// feedback, the blend-mode preview and its presets menus.

#include "support_groupfixture.h"

#include "app/presets/grouppresetsprovider.h"
#include "app/presets/presetsmenu.h"
#include "app/presets/presetsmenuopener.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/ov_groupcolorchoice.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/sharedconstants.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/assignableaction.h"

#include <QMenu>

#include <thread>

using namespace OV2;
using namespace OV2::test;

namespace {

using GroupBackendTest = OneGroupFixture;

// Each switch of the current group sends one message to each of the two groups' Select commands, 1
// to the group that becomes current and 0 to the other.
TEST_F(GroupBackendTest, ControlsBoundToSelectShowWhichGroupIsCurrent)
{
    // One recorded feedback message. The equality operator lets the whole recording be compared
    // with a literal list, so the order of the messages counts as well as their values.
    struct Sent
    {
        int command;
        int value;
        bool operator==(const Sent& o) const { return command == o.command && value == o.value; }
    };
    std::vector<Sent> sent;
    // Stands in as the current binding controller while it lives. It is declared after the vector
    // it refers to, so it is destroyed first and cannot write into a dead list.
    struct Recording : BindingControllerBase
    {
        // The former controller is read in the initialiser list, before the body installs this
        // one. Read afterwards, it would be this object itself and the destructor would put back a
        // dying controller.
        explicit Recording(std::vector<Sent>& sent) : sent(sent), former(&current()) { install(this); }
        ~Recording() override
        {
            uninstall(this);
            install(former);
        }
        // Feedback is kept and not passed on, so the former controller hears nothing meanwhile.
        // The value is stored as an int, which turns a true or false into 1 or 0.
        void feedback(int command, const QVariant& value) override { sent.push_back({command, value.toInt()}); }
        std::vector<Sent>& sent;
        BindingControllerBase* former;
    } recording(sent);

    OV_GroupContent* other = makeGroup(4);
    ASSERT_NE(other, nullptr);
    const int select = int(SharedConstants::GroupAction::Select);
    // The local id of Select is the same in both groups, while the command id has to differ, or a
    // controller could not tell whose button to light.
    const int mine = group->groupBackend()->assignableInterface()->commandId(select);
    const int theirs = other->groupBackend()->assignableInterface()->commandId(select);
    ASSERT_NE(mine, theirs);
    // Start from a known current group and drop what that first switch sent, so that only the next
    // two switches are compared.
    sequence->setCurrentGroupContent(other, other->renderGroupID());
    sent.clear();
    sequence->setCurrentGroupContent(group, group->renderGroupID());
    sequence->setCurrentGroupContent(other, other->renderGroupID());
    // The first pair comes from switching to group 3, the second from switching back to group 4.
    // In both pairs group 3 is told first, so the order follows the groups and not "on before
    // off".
    EXPECT_EQ(sent, (std::vector<Sent>{{mine, 1}, {theirs, 0}, {mine, 0}, {theirs, 1}}));
}


TEST_F(GroupBackendTest, TheGroupSettersNotifyOnlyChanges)
{
    GroupBackend* backend = group->groupBackend();
    QSignalSpy names(backend, &GroupBackend::nameChanged);
    QSignalSpy colours(backend, &GroupBackend::colorChanged);
    QSignalSpy orders(backend, &GroupBackend::orderChanged);
    // Writing back the values the group already has must stay silent. Order 0 is the one a new
    // group starts with.
    group->setName(group->name);
    group->setColor(group->color);
    group->setOrder(0, true);
    // Counts cannot be negative, so a sum of zero means that each of the three signals stayed
    // silent.
    EXPECT_EQ(names.count() + colours.count() + orders.count(), 0);
    backend->setName(QStringLiteral("Front"));
    backend->setColor(QColor(Qt::blue));
    backend->setOrder(2);
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(colours.count(), 1);
    ASSERT_EQ(orders.count(), 1);
    EXPECT_EQ(group->order, 2);
}


TEST_F(GroupBackendTest, LockAndVisibilityStatesAreComputedFromTheObjects)
{
    GroupBackend* backend = group->groupBackend();
    // An empty group counts as unlocked but visible: locked needs at least one locked object,
    // while visible only needs that nothing is hidden.
    EXPECT_FALSE(backend->locked());
    EXPECT_FALSE(backend->masksLocked());
    EXPECT_FALSE(backend->shapesLocked());
    EXPECT_TRUE(backend->visible());
    EXPECT_TRUE(backend->masksVisible());
    EXPECT_TRUE(backend->shapesVisible());
    for (MappingGeoObjectID s : {A, B}) {
        ASSERT_NE(add(*group, s), nullptr);
        // The lock is set on the map's shape and not on the group's object, so the group has to
        // look through its objects to the shapes to see it.
        map->mappingGeoObject(s)->setLocked(true);
    }
    EXPECT_TRUE(backend->locked());
    EXPECT_TRUE(backend->shapesLocked());
    // The empty mask list reports unlocked on its own, yet it does not keep the whole group from
    // being locked.
    EXPECT_FALSE(backend->masksLocked()) << "no masks";
    // One hidden shape out of two is enough to turn both the shapes' state and the group's state
    // to not visible.
    group->findGroupObject(A)->setVisible(false);
    EXPECT_FALSE(backend->shapesVisible());
    EXPECT_FALSE(backend->visible());
}


TEST_F(GroupBackendTest, BindableActionsAreDescribedInOrderAndFollowTheNames)
{
    GroupBackend* backend = group->groupBackend();
    sequence->assignName(QStringLiteral("Intro"));
    backend->setName(QStringLiteral("Main"));
    EXPECT_EQ(backend->learnablePrefix(), QStringLiteral("Intro / Main"));

    const std::vector<BindingDescription> described = backend->bindingDescriptions();
    const std::vector<BindingDescription> opacity = backend->opacity()->assignableInterface()->bindingDescriptions();
    ASSERT_FALSE(opacity.empty());
    // The list is made of the opacity parameter's descriptions followed by one for Select. The
    // size is asserted first because the loop below indexes both lists together.
    ASSERT_EQ(described.size(), opacity.size() + 1);
    for (std::size_t i = 0; i < opacity.size(); ++i) {
        EXPECT_EQ(described[i].commandId, opacity[i].commandId);
        EXPECT_TRUE(described[i].name.startsWith(QStringLiteral("Intro / Main"))) << described[i].name.toStdString();
    }
    const BindingDescription& select = described.back();
    EXPECT_EQ(select.localId, int(SharedConstants::GroupAction::Select));
    // The local id names the action within the group; the command id is what the assignable
    // interface maps it to, and the description must carry both consistently.
    EXPECT_EQ(select.commandId, backend->assignableInterface()->commandId(select.localId));
    EXPECT_EQ(select.name, QStringLiteral("Intro / Main / Select"));

    // Renaming the group renames its actions, and tells them.
    AssignableAction* action = backend->assignableInterface()->action(select.localId);
    ASSERT_NE(action, nullptr);
    QSignalSpy renamed(action, &AssignableAction::nameChanged);
    backend->setName(QStringLiteral("Front"));
    // One rename gives exactly one signal, which carries the full new name with its prefix and not
    // just the part that changed.
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toString(), QStringLiteral("Intro / Front / Select"));
    EXPECT_EQ(backend->bindingDescriptions().back().name, QStringLiteral("Intro / Front / Select"));

    // Another thread (a controller's feedback on the render thread) reads
    // the names the GUI thread knows, and follows both renames.
    auto elsewhere = [action] {
        // The GUI thread is blocked in join while the reader runs, so the name must be readable
        // without any help from the GUI event loop. A read that waited for that loop would hang
        // here.
        QString name;
        std::thread reader([&] { name = action->name(); });
        reader.join();
        return name;
    };
    EXPECT_EQ(elsewhere(), QStringLiteral("Intro / Front / Select"));
    // The action's name has to be refreshed when its sequence is renamed too, although neither the
    // group nor the action was touched.
    sequence->assignName(QStringLiteral("Outro"));
    EXPECT_EQ(elsewhere(), QStringLiteral("Outro / Front / Select"));
    backend->setName(QStringLiteral("Back"));
    EXPECT_EQ(elsewhere(), QStringLiteral("Outro / Back / Select"));
}

TEST_F(GroupBackendTest, EachPostShadersToggleIsAmongTheGroupsBindingsUntilItGoes)
{
    GroupBackend* backend = group->groupBackend();
    PostshaderListBackend* list = backend->postshadersListBackend();
    ASSERT_NE(list, nullptr);
    // Taken before any shader is added, so the checks below depend only on how many toggles come
    // and go.
    const std::size_t before = backend->bindingDescriptions().size();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(addPassthroughShader(*list));
    }
    const std::vector<BindingDescription> described = backend->bindingDescriptions();
    ASSERT_EQ(described.size(), before + 2);
    // The shaders' toggles come first, in list order; the Select action
    // stays last.
    for (int i = 0; i < 2; ++i) {
        const std::vector<BindingDescription> toggle = list->shaderAssignableInterface(i)->bindingDescriptions();
        ASSERT_EQ(toggle.size(), 1u);
        EXPECT_EQ(described[std::size_t(i)].commandId, toggle[0].commandId);
        EXPECT_EQ(described[std::size_t(i)].name, toggle[0].name);
        EXPECT_TRUE(described[std::size_t(i)].name.startsWith(list->learnablePrefix()));
        EXPECT_TRUE(described[std::size_t(i)].name.endsWith(QStringLiteral("/ Toggle")));
    }
    // Both entries come from the same shader file, so the command id must belong to the entry in
    // the list and not to the file.
    EXPECT_NE(described[0].commandId, described[1].commandId);
    EXPECT_EQ(described.back().localId, int(SharedConstants::GroupAction::Select));

    list->removeShader(0);
    const std::vector<BindingDescription> after = backend->bindingDescriptions();
    ASSERT_EQ(after.size(), before + 1);
    // The second shader moves from index 1 to index 0 but keeps its command id, so a control bound
    // to its toggle still works after the removal.
    EXPECT_EQ(after[0].commandId, described[1].commandId);
}

TEST_F(GroupBackendTest, TheGroupColourEntryColoursTheCurrentGroupWithThePickedSwatch)
{
    // The entry goes into the menu while the pop-up becomes a child of the window, which is why
    // the two are looked up by object name in different parents.
    QWidget window;
    QMenu menu;
    addGroupColourAction(&menu, &window);
    QAction* action = menu.findChild<QAction*>(QStringLiteral("actionGroupColor"));
    ASSERT_NE(action, nullptr);
    auto* choice = window.findChild<OV_GroupColorChoice*>(QStringLiteral("groupColourChoice"));
    ASSERT_NE(choice, nullptr);

    // Without a current group the pop-up stays closed.
    ASSERT_EQ(sequence->currentGroupContent(), nullptr);
    action->trigger();
    EXPECT_FALSE(choice->isVisible());

    sequence->setCurrentGroupContent(group, group->renderGroupID());
    QSignalSpy coloured(group->groupBackend(), &GroupBackend::colorChanged);
    action->trigger();
    EXPECT_TRUE(choice->isVisible());
    // Swatch 11 is the pure blue of the palette. Picking it closes the pop-up at once, while the
    // group's colour is waited for.
    choice->selectColor(11);
    EXPECT_FALSE(choice->isVisible());
    ASSERT_TRUE(spinUntil([&] { return coloured.count() == 1; }));
    EXPECT_EQ(group->groupBackend()->color(), QColor("#0000FF"));
}

TEST_F(GroupBackendTest, ThePreviewedBlendModeReachesTheRenderGroupWithoutASignal)
{
    GroupBackend* backend = group->groupBackend();
    // Counts only real writes of the blend mode; a preview must change the drawn mode without
    // adding to it.
    QSignalSpy written(backend, &GroupBackend::blendModeChanged);
    backend->previewBlendMode(3);
    settle();
    ASSERT_TRUE(spinUntil([&] { return backend->blendMode() == 3; }));
    EXPECT_EQ(written.count(), 0);

    // Without an edited sequence the preview does nothing.
    sequences->setEditedSequence(SceneID());
    backend->previewBlendMode(6);
    settle();
    // Mode 6 was dropped and the earlier preview of 3 is still in place.
    EXPECT_EQ(backend->blendMode(), 3);

    // Still without an edited sequence: a real write does not depend on one, and unlike the
    // preview it signals.
    backend->setBlendMode(4);
    ASSERT_TRUE(spinUntil([&] { return written.count() == 1; }));
    EXPECT_EQ(backend->blendMode(), 4);
}

TEST_F(GroupBackendTest, ThePresetButtonsOpenTheMenusOfTheGroupKinds)
{
    // The views' menu, as the main window installs it.
    OV2::setPresetsMenuOpener([](const QPoint& at, PresetType type, OV2::PresetTarget* target) {
        PresetsMenu::open(at, type, target);
    });
    struct RemoveOpener
    {
        ~RemoveOpener() { OV2::setPresetsMenuOpener({}); }
    } removeOpener;
    // The targets, as the presets manager provides them.
    GroupPresetsProvider presets;
    GroupBackend* backend = group->groupBackend();
    struct Case
    {
        // A pointer to member lets one loop drive both buttons' methods and pair each with the
        // preset type its menu must show.
        void (GroupBackend::*open)(QPoint);
        PresetType type;
    };
    for (const Case& c : {Case{&GroupBackend::openGlobalPresetsMenuAt, PresetType::GroupPreset},
                          Case{&GroupBackend::openPropertiesPresetsMenuAt, PresetType::GroupPropertiesPreset}}) {
        (backend->*c.open)(QPoint(10, 10));
        PresetsMenu* menu = PresetsMenu::current();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->presetType(), c.type);
        EXPECT_TRUE(menu->actions().contains(menu->saveAction()));
        EXPECT_FALSE(menu->actions().contains(menu->randomizeAction())) << "group targets do not randomize";
        // Deleting the menu clears the current one, so the next round cannot mistake this menu for
        // its own.
        delete menu;
        EXPECT_EQ(PresetsMenu::current(), nullptr);
    }
}

} // namespace
