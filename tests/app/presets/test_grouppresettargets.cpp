// Group presets and group-properties presets on a group: captured, written
// and read back, applied (undoably: one step that undoes to the saved state
// and completes once), reset, refused for other kinds and unreadable files,
// and completing when their group is gone.

#include "app/Groups/support_groupfixture.h"

#include "app/presets/grouppreset.h"
#include "app/presets/grouppresetsprovider.h"
#include "app/presets/presettargetgroup.h"
#include "app/Groups/groupcontentblueprint.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"

#include <QTemporaryDir>

using namespace OV2;
using namespace OV2::test;

namespace {

// What a test can see of a group's effects state, gathered so that one comparison covers it. The
// active effects are compared in order, so the same effects listed the other way round make two
// different looks.
struct Look
{
    int blendMode;
    bool msaa;
    bool effectsClipped;
    std::vector<Effect> active;
    bool operator==(const Look& o) const
    {
        return blendMode == o.blendMode && msaa == o.msaa && effectsClipped == o.effectsClipped && active == o.active;
    }
};

// Lets a failed comparison print both looks in words instead of raw bytes. Flags come out as 1 or
// 0 and effects as their numbers, so `first` starts with "blend 2 msaa 1 clip 0 active".
std::ostream& operator<<(std::ostream& out, const Look& l)
{
    out << "blend " << l.blendMode << " msaa " << l.msaa << " clip " << l.effectsClipped << " active";
    for (Effect e : l.active)
        out << ' ' << int(e);
    return out;
}

class GroupPresetTargets : public GroupFixture
{
protected:
    // The provider is a member, so it is built before SetUp runs and is already installed when the
    // group is made and asked for its targets. A fatal failure here keeps the test body from
    // running, which is why the tests use the group and both targets without checking them again.
    void SetUp() override
    {
        GroupFixture::SetUp();
        group = makeGroup(4);
        ASSERT_NE(group, nullptr);
        ASSERT_NE(add(*group, A), nullptr);
        ASSERT_NE(group->groupPresetTarget(), nullptr);
        ASSERT_NE(group->propertiesPresetTarget(), nullptr);
    }
    // The group's targets, as the presets manager provides them.
    GroupPresetsProvider presets;
    GroupEffectsBackend& effects() { return *group->groupEffectsBackend(); }
    // Read from the live backend on each call and never cached, so it can serve as the condition
    // of a wait. The values must stay in the order of Look's fields, since they are matched by
    // position.
    Look look() { return {effects().blendMode(), effects().msaaCorrection(), effects().effectsClipped(), effects().activeEffects()}; }
    // Gives the group that look and waits until the render side has it.
    void setLook(const Look& l)
    {
        effects().setBlendMode(l.blendMode);
        effects().setMsaaCorrection(l.msaa);
        effects().setEffectsClipped(l.effectsClipped);
        // The blueprint starts from the backend as it is and has just its list of activated
        // effects replaced.
        auto blueprint = std::make_shared<GroupEffectsBlueprint>(effects());
        blueprint->activatedEffects = l.active;
        // The success flag is dropped here; the wait on the next line is what proves that the look
        // arrived.
        runOnce([&](std::function<void()> done) { effects().applyBlueprint(blueprint, [done](bool) { done(); }); });
        ASSERT_TRUE(spinUntil([&] { return look() == l; })) << look();
    }
    // Not owned here. A test that removes the group from the sequence must set this to null, since
    // the pointer would otherwise dangle.
    OV_GroupContent* group = nullptr;
    // The two looks differ in every field (2 and 5, true and false, false and true, two effects
    // and another one), so a field that is not carried over always shows in a comparison.
    const Look first{2, true, false, {Effect::Border, Effect::Line}};
    const Look second{5, false, true, {Effect::PlainColorNormal}};
};

// Goes the whole way round: capture, save, change the group, load the file into a fresh preset and
// apply that without an undo step.
TEST_F(GroupPresetTargets, AGroupPresetIsWrittenReadAndAppliedWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setLook(first);
    std::unique_ptr<GroupPreset> captured = group->groupPresetTarget()->createPresetFrom();
    ASSERT_TRUE(captured && captured->blueprint() && captured->blueprint()->effects && captured->blueprint()->properties);
    const QString path = dir.filePath(QStringLiteral("Stage left"));
    ASSERT_TRUE(captured->saveToFile(path));
    const QByteArray text = readAll(path);
    // The separator is followed directly by the closing bracket, so the file has the user form; a
    // built-in file has its mark between the two.
    EXPECT_TRUE(text.contains("<Orvane2-groupPresetFile_xmlTagNameBuiltInSeparator_>"));
    EXPECT_TRUE(text.contains("<effects>"));
    EXPECT_TRUE(text.contains("<properties>"));

    // With the group moved to the other look first, getting `first` back can come from the loaded
    // file alone.
    setLook(second);
    GroupPreset read;
    ASSERT_TRUE(read.initFromFile(path));
    runOnce([&](std::function<void()> done) { group->groupPresetTarget()->applyPreset(&read, false, done); });
    EXPECT_EQ(look(), first);
    EXPECT_NE(read.blueprint(), nullptr) << "the preset reloads itself for its next use";
}

// The same round trip for the smaller kind, where the effects have to stay as the group had them.
TEST_F(GroupPresetTargets, APropertiesPresetChangesThePropertiesOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setLook(first);
    std::unique_ptr<GroupPropertiesPreset> captured = group->propertiesPresetTarget()->createPresetFrom();
    ASSERT_TRUE(captured && captured->blueprint());
    const QString path = dir.filePath(QStringLiteral("Dim"));
    ASSERT_TRUE(captured->saveToFile(path));
    const QByteArray text = readAll(path);
    EXPECT_TRUE(text.contains("<Orvane2-groupPropertiesPresetFile_xmlTagNameBuiltInSeparator_>"));
    EXPECT_TRUE(text.contains("<blendMode>2</blendMode>"));
    // The file holds no effects at all, so whatever is active after the application must have come
    // from the group.
    EXPECT_FALSE(text.contains("<effects>"));

    setLook(second);
    GroupPropertiesPreset read;
    ASSERT_TRUE(read.initFromFile(path));
    runOnce([&](std::function<void()> done) { group->propertiesPresetTarget()->applyPreset(&read, false, done); });
    // Blend 2, correction on and clipping off come from the file, while PlainColorNormal stays
    // from the look set just before.
    EXPECT_EQ(look(), (Look{first.blendMode, first.msaa, first.effectsClipped, second.active}));
}

// Runs both targets through save, apply, undo, redo and restore, counting undo steps and
// completions on the way.
TEST_F(GroupPresetTargets, AnUndoableApplicationIsOneStepBackToTheSavedState)
{
    struct Case
    {
        const char* name;
        PresetTarget* target;
        // Held by shared pointer to the base class, so one table keeps both kinds alive for as
        // long as the undo stack is exercised in the loop.
        std::shared_ptr<Preset> preset;
        Look applied;
    };
    setLook(first);
    // Both presets are captured while the group shows `first`; the loop switches to `second`
    // before it applies them.
    auto groupPreset = std::shared_ptr<GroupPreset>(group->groupPresetTarget()->createPresetFrom());
    auto propertiesPreset = std::shared_ptr<GroupPropertiesPreset>(group->propertiesPresetTarget()->createPresetFrom());
    const Case cases[] = {
        {"group", group->groupPresetTarget(), groupPreset, first},
        {"properties", group->propertiesPresetTarget(), propertiesPreset,
         Look{first.blendMode, first.msaa, first.effectsClipped, second.active}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLook(second);
        // The state saved here is `second`, and it is what both the undo and the later restore
        // must bring back.
        c.target->saveCurrentState();
        // Taken after the look is set and saved, so the difference measures what the application
        // alone adds.
        const std::size_t steps = undo->doneCount();
        // A counter and not a flag, declared outside the callback, because it has to notice a
        // second completion as late as the redo.
        int calls = 0;
        c.target->applyPreset(c.preset.get(), true, [&calls] { ++calls; });
        ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
        settle();
        EXPECT_EQ(look(), c.applied);
        EXPECT_EQ(undo->doneCount(), steps + 1);

        // The undo takes effect some time after the call, so the look is waited for and not
        // compared at once.
        undo->undoLastDoneAction();
        ASSERT_TRUE(spinUntil([&] { return look() == second; })) << look();
        undo->redoLastUndoneAction();
        ASSERT_TRUE(spinUntil([&] { return look() == c.applied; })) << look();
        settle();
        EXPECT_EQ(calls, 1) << "a redo does not complete the application again";

        // Restoring puts the saved state back without a step.
        runOnce([&](std::function<void()> done) { c.target->restoreSavedState(done); });
        EXPECT_EQ(look(), second);
        // The redo has brought the count back to one above `steps`, and the restore leaves it
        // there.
        EXPECT_EQ(undo->doneCount(), steps + 1);
    }
}

// Resets the properties target first and the group target second, so that the first half can show
// the effects untouched before the second half replaces them.
TEST_F(GroupPresetTargets, ResettingGivesTheDefaultPropertiesAndNeitherRandomizes)
{
    setLook(first);
    // The expected values come from a default-built blueprint, so a change of the defaults needs
    // no change here.
    const GroupPropertiesBlueprint defaults;
    runOnce([&](std::function<void()> done) { group->propertiesPresetTarget()->resetToDefaults(false, done); });
    EXPECT_EQ(effects().blendMode(), defaults.blendMode);
    EXPECT_EQ(effects().msaaCorrection(), defaults.msaaCorrection);
    EXPECT_EQ(effects().effectsClipped(), defaults.effectsClipping);
    EXPECT_EQ(effects().activeEffects(), first.active) << "the properties target leaves the effects";

    const std::shared_ptr<GroupEffectsBlueprint> defaultEffects = makeDefaultGroupEffectsBlueprint();
    ASSERT_NE(defaultEffects, nullptr);
    runOnce([&](std::function<void()> done) { group->groupPresetTarget()->resetToDefaults(false, done); });
    EXPECT_EQ(effects().activeEffects(), defaultEffects->activatedEffects);

    // The list names its element type because the two targets have different classes, from which
    // the loop could not deduce a common one.
    for (PresetTarget* target : std::initializer_list<PresetTarget*>{group->groupPresetTarget(), group->propertiesPresetTarget()}) {
        EXPECT_FALSE(target->canRandomize());
        // Made anew for each target, so a message from the first cannot satisfy the check for the
        // second.
        MessageCapture log;
        const Look before = look();
        // Randomizing does nothing but log, yet it must still call `done`, or the caller would
        // wait forever.
        runOnce([&](std::function<void()> done) { target->randomize(true, done); });
        EXPECT_TRUE(log.contains(QStringLiteral("Not yet implemented")));
        EXPECT_EQ(look(), before);
    }
}

// Covers refusal at both ends: a readable preset of the wrong kind, and files that never become a
// preset.
TEST_F(GroupPresetTargets, OtherKindsAndUnreadableFilesAreRefused)
{
    // The contents of these presets hardly matter, as the ones that match a target are never
    // applied here.
    GroupPreset groupPreset(std::make_shared<GroupPresetBlueprint>());
    GroupPropertiesPreset propertiesPreset(std::make_shared<GroupPropertiesBlueprint>());
    EffectPreset effectPreset(PresetType::GroupEffectsPreset, GroupEffectsBlueprint::makeDefault());
    struct Case
    {
        PresetTarget* target;
        Preset* preset;
        bool compatible;
    };
    const Case cases[] = {
        {group->groupPresetTarget(), &groupPreset, true},
        {group->groupPresetTarget(), &propertiesPreset, false},
        {group->groupPresetTarget(), &effectPreset, false},
        {group->propertiesPresetTarget(), &propertiesPreset, true},
        {group->propertiesPresetTarget(), &groupPreset, false},
        {group->propertiesPresetTarget(), &effectPreset, false},
    };
    setLook(first);
    for (const Case& c : cases) {
        EXPECT_EQ(c.target->isCompatibleWithPreset(*c.preset), c.compatible)
            << c.target->metaObject()->className() << " / " << c.preset->metaObject()->className();
        // A matching preset is not applied, since that would change the look the remaining cases
        // compare with.
        if (c.compatible)
            continue;
        // Another kind only completes.
        runOnce([&](std::function<void()> done) { c.target->applyPreset(c.preset, true, done); });
        EXPECT_EQ(look(), first);
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString effectsFile = dir.filePath(QStringLiteral("effects"));
    ASSERT_TRUE(effectPreset.saveToFile(effectsFile));
    const QString broken = dir.filePath(QStringLiteral("broken"));
    // Cut off inside the opening tag, so it is not even well-formed XML.
    writeAll(broken, "<Orvane2-groupPresetFile_x");
    const QString badProperty = dir.filePath(QStringLiteral("bad postshader"));
    // Well formed and with the right root, but its one postshader element is empty, which makes
    // the whole file unreadable.
    writeAll(badProperty, "<Orvane2-groupPropertiesPresetFile_xmlTagNameBuiltInSeparator_>"
                          "<postshaders><postshader/></postshaders></Orvane2-groupPropertiesPresetFile_xmlTagNameBuiltInSeparator_>");
    const QString noEffects = dir.filePath(QStringLiteral("no effects"));
    // The right root and a properties part but no effects: half a group preset is refused, not
    // filled up with defaults.
    writeAll(noEffects, "<Orvane2-groupPresetFile_xmlTagNameBuiltInSeparator_><properties/></Orvane2-groupPresetFile_xmlTagNameBuiltInSeparator_>");
    // In turn: a file of another kind, a truncated one, one lacking a part, and a path where there
    // is no file.
    for (const QString& path : {effectsFile, broken, noEffects, dir.filePath(QStringLiteral("none"))}) {
        GroupPreset preset;
        EXPECT_FALSE(preset.initFromFile(path)) << path.toStdString();
        // A preset whose file does not read applies nothing and completes.
        runOnce([&](std::function<void()> done) { group->groupPresetTarget()->applyPreset(&preset, true, done); });
        EXPECT_EQ(look(), first);
    }
    GroupPropertiesPreset properties;
    EXPECT_FALSE(properties.initFromFile(badProperty));
    EXPECT_FALSE(properties.initFromFile(broken));
}

// Checks that the two wrapper elements are optional when reading, although saving writes them.
TEST_F(GroupPresetTargets, AGroupPresetBodyWithoutWrappersReadsFromTheRoot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setLook(first);
    std::unique_ptr<GroupPreset> captured = group->groupPresetTarget()->createPresetFrom();
    const QString wrapped = dir.filePath(QStringLiteral("wrapped"));
    ASSERT_TRUE(captured->saveToFile(wrapped));
    QByteArray text = readAll(wrapped);
    // Removing just the tags leaves their children directly under the root, so blend 2 and the
    // Border and Line effects must now be found there.
    for (const char* tag : {"<effects>", "</effects>", "<properties>", "</properties>"})
        text.replace(tag, "");
    const QString flat = dir.filePath(QStringLiteral("flat"));
    writeAll(flat, text);
    GroupPreset read;
    ASSERT_TRUE(read.initFromFile(flat));
    ASSERT_TRUE(read.blueprint()->effects && read.blueprint()->properties);
    EXPECT_EQ(read.blueprint()->properties->blendMode, first.blendMode);
    EXPECT_EQ(read.blueprint()->effects->activatedEffects, first.active);
}

// Callers wait for the completion, so each operation has to call back even when there is nothing
// left to work on.
TEST_F(GroupPresetTargets, AnApplicationForAGroupThatIsGoneStillCompletes)
{
    // Captured while the group still exists; afterwards a capture gives null, as the last line
    // checks.
    GroupPreset preset(group->groupPresetTarget()->captureBlueprint());
    // Separate targets on the stack, so that they outlive the group they were made for.
    GroupPresetTarget orphan(group);
    GroupPropertiesPresetTarget orphanProperties(group);
    sequence->removeGroupContent(4);
    group = nullptr;
    settle();
    for (bool undoable : {false, true}) {
        runOnce([&](std::function<void()> done) { orphan.applyPreset(&preset, undoable, done); });
        runOnce([&](std::function<void()> done) { orphanProperties.resetToDefaults(undoable, done); });
        runOnce([&](std::function<void()> done) { orphan.restoreSavedState(done); });
    }
    EXPECT_EQ(orphan.captureBlueprint(), nullptr);
}

} // namespace
