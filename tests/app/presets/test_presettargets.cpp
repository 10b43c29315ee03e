// Presets on a group's effects: a family target changes only its family's
// sets and activation, the whole-set target keeps the snake's shapes,
// randomizing switches the family on, an undoable application undoes to the
// saved state and completes once, and preset files are written and read
// back (other kinds and unreadable files refused).

#include "app/Groups/support_groupfixture.h"

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/presets/grouppreset.h"
#include "app/presets/grouppresetsprovider.h"
#include "app/presets/preset.h"
#include "app/presets/presettarget.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"

#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>

using namespace OV2;
using namespace OV2::test;

namespace {

class PresetTargets : public OneGroupFixture
{
protected:
    void SetUp() override
    {
        OneGroupFixture::SetUp();
        // A fatal failure in the base's SetUp returns only from that function, so it is checked
        // here before the group is used.
        if (HasFatalFailure())
            return;
        // Two shapes are enough to give a snake path an order that can be told from its reverse.
        for (MappingGeoObjectID s : {A, B})
            ASSERT_NE(add(*group, s), nullptr);
    }
    // The group's targets, as the presets manager provides them.
    GroupPresetsProvider presets;
    GroupEffectsBackend& effects() { return *group->groupEffectsBackend(); }
    // The backend looks its targets up by the kind's number and keeps them, so the tests work with
    // a reference. The cast gives access to family and createPresetFrom.
    EffectPresetTarget& target(PresetType type)
    {
        auto* t = dynamic_cast<EffectPresetTarget*>(effects().presetTarget(int(type)));
        EXPECT_NE(t, nullptr);
        return *t;
    }
    void setActive(std::vector<Effect> on)
    {
        // The blueprint starts as a copy of the group's current effects, so applying it changes
        // the active list and leaves the parameters alone.
        auto blueprint = std::make_shared<GroupEffectsBlueprint>(effects());
        blueprint->activatedEffects = std::move(on);
        // applyBlueprint reports with a bool and runOnce expects a callback without arguments, so
        // the lambda adapts one to the other. The effects are in place when runOnce returns.
        runOnce([&](std::function<void()> done) { effects().applyBlueprint(blueprint, [done](bool) { done(); }); });
    }
    static EffectPreset presetWith(PresetType type, std::vector<Effect> on)
    {
        return EffectPreset(type, GroupEffectsBlueprint::makeDefault(std::move(on)));
    }
};

TEST_F(PresetTargets, AFamilyPresetChangesOnlyItsFamily)
{
    struct Case
    {
        PresetType type;
        std::vector<Effect> groupActive;
        std::vector<Effect> presetActive;
        // The complete active list after the application, compared in order, with the effects of
        // other families included.
        std::vector<Effect> expected;
    };
    // In the last case FillInside belongs to the preset's family and is replaced, Line belongs to
    // another and stays, and both fills of the preset come on together.
    const Case cases[] = {
        // Colours: the preset's colour replaces the group's.
        {PresetType::ColorEffectPreset, {Effect::Border, Effect::PlainColorNormal}, {Effect::PlainColorGradient},
         {Effect::Border, Effect::PlainColorGradient}},
        // A single effect is never switched off by a preset.
        {PresetType::BorderEffectPreset, {Effect::Border}, {}, {Effect::Border}},
        {PresetType::LinesEffectPreset, {Effect::Border}, {Effect::Line}, {Effect::Border, Effect::Line}},
        {PresetType::SpecialEffectPreset, {Effect::FillInside, Effect::Line}, {Effect::FillHypno, Effect::FillMosaic},
         {Effect::Line, Effect::FillHypno, Effect::FillMosaic}},
    };
    for (const Case& c : cases) {
        setActive(c.groupActive);
        EffectPreset preset = presetWith(c.type, c.presetActive);
        // The preset is passed by pointer and is a local, so waiting here also keeps it alive
        // until the application completes.
        runOnce([&](std::function<void()> done) { target(c.type).applyPreset(&preset, false, done); });
        EXPECT_EQ(effects().activeEffects(), c.expected) << int(c.type);
    }

    // The line set comes from a lines preset, the border's does not.
    auto blueprint = GroupEffectsBlueprint::makeDefault({Effect::Line});
    // Both sets in the preset get thicknesses of their own, so the checks can tell which set
    // reached the group: 0.0456 must arrive and 0.0123 must not.
    blueprint->parametersAs<BorderEffectParameters>(Effect::Border)->thickness.applyValue(0.0123f, {}, 0);
    blueprint->parametersAs<LineEffectParameters>(Effect::Line)->thickness.applyValue(0.0456f, {}, 0);
    EffectPreset lines(PresetType::LinesEffectPreset, blueprint);
    runOnce([&](std::function<void()> done) { target(PresetType::LinesEffectPreset).applyPreset(&lines, false, done); });
    EXPECT_FLOAT_EQ(anyCast<float>(effects().line().thickness.value()), 0.0456f);
    EXPECT_NE(anyCast<float>(effects().border().thickness.value()), 0.0123f);
    EXPECT_TRUE(lines.blueprint() != nullptr) << "the preset keeps a record for the next use";
}

TEST_F(PresetTargets, TheWholeSetPresetKeepsTheSnakeShapesAndTakesItsActiveList)
{
    // The path runs from B to A, the reverse of the order in which the shapes were added, so a
    // snake rebuilt in that order would be noticed.
    effects().setSnakePath({B, A});
    ASSERT_EQ(effects().snake().snakeObjects, (std::vector<quint32>{B.value(), A.value()}));
    EffectPreset preset = presetWith(PresetType::GroupEffectsPreset, {Effect::Line, Effect::Snake});
    // The preset has a snake list of its own. If it were taken over, the group's snake would hold
    // 99 in place of B and A.
    preset.blueprint()->parametersAs<SnakeEffectParameters>(Effect::Snake)->setSnakeObjects({99});
    runOnce([&](std::function<void()> done) {
        target(PresetType::GroupEffectsPreset).applyPreset(&preset, false, done);
    });
    EXPECT_EQ(effects().activeEffects(), (std::vector<Effect>{Effect::Line, Effect::Snake}));
    EXPECT_EQ(effects().snake().snakeObjects, (std::vector<quint32>{B.value(), A.value()}));
}

TEST_F(PresetTargets, RandomizingSwitchesTheFamilyOn)
{
    // The border starts out off, so finding it on afterwards is the work of randomize, and Line
    // shows that other families are left alone.
    setActive({Effect::Line});
    runOnce([&](std::function<void()> done) { target(PresetType::BorderEffectPreset).randomize(false, done); });
    EXPECT_TRUE(effects().hasEffect(Effect::Border));
    EXPECT_TRUE(effects().hasEffect(Effect::Line));
    const std::vector<Effect>& fills = target(PresetType::SpecialEffectPreset).family();
    // From the second round on a fill is already active. A count of exactly 1 then shows that the
    // old fill was switched off, whichever one the random choice picked.
    for (int round = 0; round < 3; ++round) {
        runOnce([&](std::function<void()> done) { target(PresetType::SpecialEffectPreset).randomize(false, done); });
        const long on = std::count_if(fills.begin(), fills.end(), [&](Effect e) { return effects().hasEffect(e); });
        EXPECT_EQ(on, 1) << "round " << round;
    }
}

TEST_F(PresetTargets, AnUndoableApplicationUndoesToTheSavedStateAndCompletesOnce)
{
    setActive({Effect::Border});
    EffectPresetTarget& colours = target(PresetType::ColorEffectPreset);
    // Saved before the preview, because this is the state that undoing the choice goes back to.
    // The active list starts as Border, gains the random colour in the preview, changes to the
    // gradient with the choice, and is Border alone again after the undo.
    colours.saveCurrentState();
    // A preview, then the choice.
    EffectPreset preview = presetWith(PresetType::ColorEffectPreset, {Effect::PlainColorRandom});
    runOnce([&](std::function<void()> done) { colours.applyPreset(&preview, false, done); });
    EffectPreset chosen = presetWith(PresetType::ColorEffectPreset, {Effect::PlainColorGradient});
    int calls = 0;
    // Counted by hand and not through runOnce, so that a second completion would be seen.
    colours.applyPreset(&chosen, true, [&calls] { ++calls; });
    ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
    // Gives a surplus completion time to arrive before the test goes on.
    settle();
    EXPECT_EQ(effects().activeEffects(), (std::vector<Effect>{Effect::Border, Effect::PlainColorGradient}));

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return effects().activeEffects() == std::vector<Effect>{Effect::Border}; }));
    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return effects().hasEffect(Effect::PlainColorGradient); }));
    settle();
    EXPECT_EQ(calls, 1) << "a redo after an undo does not complete the application again";

    // Restoring twice gives the saved state twice.
    for (int i = 0; i < 2; ++i) {
        // A restore must not use up the saved state, since a menu may restore more than once.
        runOnce([&](std::function<void()> done) { colours.restoreSavedState(done); });
        EXPECT_EQ(effects().activeEffects(), (std::vector<Effect>{Effect::Border}));
    }
}

TEST_F(PresetTargets, PresetFilesAreWrittenAndReadBackAndOtherFilesRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setActive({Effect::Border, Effect::FillStripes});
    // The capture takes the group as it stands, with the border in its active list although the
    // preset is for special effects.
    std::unique_ptr<EffectPreset> captured = target(PresetType::SpecialEffectPreset).createPresetFrom();
    ASSERT_TRUE(captured && captured->blueprint());
    const QString path = dir.filePath(QStringLiteral("Warm stripes"));
    ASSERT_TRUE(captured->saveToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("standalone=\"yes\""));
    EXPECT_TRUE(text.contains("<!DOCTYPE SMData>"));
    // The root tag carries the kind, which is how a reader tells the kinds apart. Nothing follows
    // the separator for a user's preset, where a factory preset has "builtIn".
    EXPECT_TRUE(text.contains("<Orvane2-specialEffectPresetFile_xmlTagNameBuiltInSeparator_>"));

    EffectPreset read(PresetType::SpecialEffectPreset);
    ASSERT_TRUE(read.initFromFile(path));
    // The name is that of the file, space included.
    EXPECT_EQ(read.name(), QStringLiteral("Warm stripes"));
    EXPECT_FALSE(read.isBuiltInPreset());
    // The file keeps the whole active list, Border included. Limiting it to the family happens
    // when the preset is applied, not when it is read.
    EXPECT_EQ(read.blueprint()->activatedEffects, (std::vector<Effect>{Effect::Border, Effect::FillStripes}));

    // Another kind, a missing file, a file that is no XML, a body that is
    // not an effects record.
    EffectPreset border(PresetType::BorderEffectPreset);
    // The file itself is good; only the kind in its root tag does not match.
    EXPECT_FALSE(border.initFromFile(path));
    EXPECT_FALSE(border.initFromFile(dir.filePath(QStringLiteral("none"))));
    const QString broken = dir.filePath(QStringLiteral("broken"));
    const QString empty = dir.filePath(QStringLiteral("empty"));
    // The first file is cut off inside its tag and is not XML. The second has the right root but
    // no body, so it passes the check of the kind and fails on the missing effects record.
    for (const auto& [where, content] :
         {std::pair<QString, QByteArray>{broken, "<Orvane2-specialEffectPresetFile_x"},
          std::pair<QString, QByteArray>{empty, "<Orvane2-specialEffectPresetFile_xmlTagNameBuiltInSeparator_/>"}}) {
        QFile f(where);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    EXPECT_FALSE(read.initFromFile(broken));
    EXPECT_FALSE(read.initFromFile(empty));
    // A preset whose file no longer reads hands out nothing; applying it
    // still completes, leaving the group as it was.
    EXPECT_EQ(read.takeBlueprint(), nullptr);
    const std::vector<Effect> before = effects().activeEffects();
    // runOnce waits for the callback, so this also checks that an application with nothing to
    // apply still reports completion; a menu waiting for it would otherwise stay in flight.
    runOnce([&](std::function<void()> done) { target(PresetType::SpecialEffectPreset).applyPreset(&read, false, done); });
    EXPECT_EQ(effects().activeEffects(), before);
}

// Each effect kind's target and preset are of the kind's own class and share
// one meta-object; the compatibility slot invoked by name (as QML and queued
// calls do) runs the target's override.
TEST_F(PresetTargets, EachKindHasItsClassesAndTheSlotRunsTheOverrideByName)
{
    struct Kind
    {
        PresetType type;
        bool (*isTarget)(PresetTarget&);
        bool (*isPreset)(Preset&);
    };
// The target's class name is made by adding "Target" to the preset's name, so a kind fits this
// table only if its two classes follow that pattern.
#define OV_KIND(Type)                                                                                                  \
    Kind{PresetType::Type, [](PresetTarget& t) { return dynamic_cast<Type##Target*>(&t) != nullptr; },                 \
         [](Preset& p) { return dynamic_cast<Type*>(&p) != nullptr; }}
    const Kind kinds[] = {OV_KIND(GroupEffectsPreset), OV_KIND(BorderEffectPreset),   OV_KIND(LinesEffectPreset),
                          OV_KIND(ColorEffectPreset),  OV_KIND(SpecialEffectPreset),  OV_KIND(SnakeEffectPreset),
                          OV_KIND(RotationEffectPreset), OV_KIND(StructureEffectPreset)};
#undef OV_KIND
    // A preset of a kind that no effect target accepts, used as the counterexample for each of
    // them.
    GroupPreset other;
    for (const Kind& kind : kinds) {
        EffectPresetTarget& t = target(kind.type);
        EXPECT_TRUE(kind.isTarget(t)) << int(kind.type);
        // The meta-object names the shared base, so only the dynamic_cast above can tell the kinds
        // apart.
        EXPECT_STREQ(t.metaObject()->className(), "OV2::EffectPresetTarget");
        std::unique_ptr<EffectPreset> captured = t.createPresetFrom();
        ASSERT_NE(captured, nullptr);
        EXPECT_TRUE(kind.isPreset(*captured)) << int(kind.type);
        EXPECT_STREQ(captured->metaObject()->className(), "OV2::Preset");
        for (const auto& [preset, expected] : {std::pair<Preset*, bool>{captured.get(), true}, {&other, false}}) {
            // Starts as the opposite of what is expected, so a call that leaves the answer
            // untouched fails the check.
            bool answer = !expected;
            // The slot is found by its name and the argument type as text, so renaming it or
            // changing its parameter makes this fail at run time and not when compiling. The
            // preset is handed over by reference and not copied.
            ASSERT_TRUE(QMetaObject::invokeMethod(&t, "isCompatibleWithPreset", Q_RETURN_ARG(bool, answer),
                                                  Q_ARG(Preset, *preset)));
            EXPECT_EQ(answer, expected) << int(kind.type);
        }
    }
}

} // namespace
