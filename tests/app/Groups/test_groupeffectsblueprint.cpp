// The group effects blueprint: a detached copy of a group's effects (copies
// share their sets until one is changed) and its XML form (order-sensitive,
// every set required, the activated effects anywhere).

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/structureeffectparameters.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/support_groupeffects.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace OV2::test {
namespace {

// Writes a record, reads it back and writes it again, then makes the trip once more with no effect
// activated.
TEST(GroupEffectsBlueprint, WritesWhatItReads)
{
    auto blueprint = GroupEffectsBlueprint::makeDefault({Effect::Border, Effect::PlainColorNormal, Effect::Snake});
    // Strokes and line are not among the activated effects, so these two edits also show that the
    // sets of inactive effects are written.
    blueprint->parametersAs<StructStrokesEffectParameters>(Effect::StructStrokes)->setStrokes(4.0f, {});
    blueprint->parametersAs<LineEffectParameters>(Effect::Line)->setDirection(LEFT, {});
    const QByteArray text = blueprint->toXml(QStringLiteral("groupEffects"));
    EXPECT_TRUE(text.contains("<activatedEffects>0;3;22</activatedEffects>"));
    std::unique_ptr<GroupEffectsBlueprint> read = GroupEffectsBlueprint::fromXml(text);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isComplete());
    EXPECT_EQ(read->activatedEffects, blueprint->activatedEffects);
    EXPECT_EQ(read->parametersAs<StructStrokesEffectParameters>(Effect::StructStrokes)->strokes, 4u);
    // Comparing the whole text covers values that have no check of their own, such as the line
    // direction.
    EXPECT_EQ(read->toXml(QStringLiteral("groupEffects")), text);

    auto none = GroupEffectsBlueprint::makeDefault({});
    // The root is named effects here and the text still reads, so the reader does not insist on
    // the root name used above.
    const QByteArray empty = none->toXml(QStringLiteral("effects"));
    EXPECT_TRUE(empty.contains("<activatedEffects></activatedEffects>") || empty.contains("<activatedEffects/>"));
    EXPECT_TRUE(GroupEffectsBlueprint::fromXml(empty)->activatedEffects.empty());
}

TEST(GroupEffectsBlueprint, AMissingOrMisplacedSetFailsTheRead)
{
    const QByteArray text = GroupEffectsBlueprint::makeDefault({})->toXml(QStringLiteral("groupEffects"));
    // Must exist before the first failing read, since the messages are looked up only after both
    // failures.
    MessageCapture log;

    QByteArray withoutSnake = text;
    const int at = withoutSnake.indexOf("<snakeEffectParameters>");
    // The cut ends behind the closing tag, whose 24 characters are added to its position.
    withoutSnake.remove(at, withoutSnake.indexOf("</snakeEffectParameters>") + 24 - at);
    EXPECT_EQ(GroupEffectsBlueprint::fromXml(withoutSnake), nullptr);

    // The line set before the border set.
    QByteArray swapped = text;
    const int line = swapped.indexOf("<lineEffectParameters>");
    const QByteArray lineSet = swapped.mid(line, swapped.indexOf("</lineEffectParameters>") + 23 - line);
    swapped.remove(line, lineSet.size());
    // The line set is still there once, only too early, so nothing but the order can fail this
    // read.
    swapped.insert(swapped.indexOf("<borderEffectParameters>"), lineSet);
    EXPECT_EQ(GroupEffectsBlueprint::fromXml(swapped), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("failed to find")));

    // The activated effects may stand first.
    QByteArray first = text;
    // An empty list has two spellings, and a replace that finds nothing changes nothing, so the
    // insertion below leaves exactly one list.
    first.replace("<activatedEffects></activatedEffects>", "");
    first.replace("<activatedEffects/>", "");
    first.insert(first.indexOf("<borderEffectParameters>"), "<activatedEffects>1;23</activatedEffects>");
    auto read = GroupEffectsBlueprint::fromXml(first);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->activatedEffects, (std::vector<Effect>{Effect::Line, Effect::Rotation}));
}

TEST(GroupEffectsBlueprint, ACaptureIsDetachedFromItsGroup)
{
    EffectsGroupFixture f(1);
    f.toggle(Effect::Border, true);
    f.backend->setBorderThickness(0.1f);
    GroupEffectsBlueprint capture(*f.backend);
    // Edited after the capture: the record must still hold 0.1.
    f.backend->setBorderThickness(0.3f);
    EXPECT_FLOAT_EQ(capture.parametersAs<BorderEffectParameters>(Effect::Border)->thickness.floatValue(), 0.1f);
    EXPECT_EQ(capture.activatedEffects, std::vector<Effect>{Effect::Border});
    GroupEffectsBlueprint copy(capture);
    EXPECT_NE(copy.parameters(Effect::Border), capture.parameters(Effect::Border));

    // Line stands twice. Removing it drops only its first entry, which leaves border, line, and
    // hasEffect still answers true.
    copy.activatedEffects = {Effect::Line, Effect::Border, Effect::Line};
    copy.removeEffect(Effect::Line);
    EXPECT_TRUE(copy.hasEffect(Effect::Line));
    EXPECT_EQ(copy.activatedEffects, (std::vector<Effect>{Effect::Border, Effect::Line}));
    // Snake is not in the list, so the removal must leave both entries alone.
    copy.removeEffect(Effect::Snake);
    EXPECT_EQ(copy.activatedEffects.size(), 2u);
}

TEST(GroupEffectsBlueprint, CopiesShareTheirSetsUntilOneIsChanged)
{
    auto original = GroupEffectsBlueprint::makeDefault({Effect::Border});
    const QByteArray before = original->toXml(QStringLiteral("groupEffects"));
    GroupEffectsBlueprint copy(*original);
    // sharedParameters compares which set object the records hold and does not split them, unlike
    // the writable access below.
    EXPECT_EQ(copy.sharedParameters(Effect::Border), original->sharedParameters(Effect::Border));

    copy.parametersAs<BorderEffectParameters>(Effect::Border)->setField<&BorderEffectParameters::thickness>(0.3f, {});
    EXPECT_NE(copy.sharedParameters(Effect::Border), original->sharedParameters(Effect::Border));
    EXPECT_FLOAT_EQ(copy.parametersAs<BorderEffectParameters>(Effect::Border)->thickness.floatValue(), 0.3f);
    // Neither the original nor the defaults every new record starts from
    // saw the change.
    EXPECT_EQ(original->toXml(QStringLiteral("groupEffects")), before);
    EXPECT_EQ(GroupEffectsBlueprint::makeDefault({Effect::Border})->toXml(QStringLiteral("groupEffects")), before);
    // Only the border set was split off; the untouched line set is still common to both records.
    EXPECT_EQ(copy.sharedParameters(Effect::Line), original->sharedParameters(Effect::Line));
}

TEST(GroupEffectsBlueprint, AnAppliedRecordStandsForTheSetsNobodyAskedFor)
{
    EffectsGroupFixture f(2);
    auto record = GroupEffectsBlueprint::makeDefault({Effect::Line});
    // Changes a set whose effect the record leaves off, with a value that is easy to recognise
    // later.
    record->parametersAs<FillMosaicEffectParameters>(Effect::FillMosaic)->frequency.applyValue(0.73f, {}, 0);
    int calls = 0;
    f.backend->applyBlueprint(record, [&calls](bool) { ++calls; });
    // The callback is counted after the flush and must have run once for the whole group, not once
    // for each of the two shapes.
    f.side->flush();
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(f.backend->hasMadeParameters(Effect::Line));
    EXPECT_FALSE(f.backend->hasMadeParameters(Effect::FillMosaic));

    // A capture hands the record on as it is.
    GroupEffectsBlueprint capture(*f.backend);
    EXPECT_EQ(capture.sharedParameters(Effect::FillMosaic), record->sharedParameters(Effect::FillMosaic));
    // Line is on, so the backend made a set of its own, and the capture holds that one instead of
    // the record's.
    EXPECT_NE(capture.sharedParameters(Effect::Line), record->sharedParameters(Effect::Line));

    // Asked for, the set is made from the record and changes alone.
    EXPECT_FLOAT_EQ(f.backend->fillMosaic().frequency.floatValue(), 0.73f);
    // Checked only now because the fillMosaic() call above is what makes the set.
    EXPECT_TRUE(f.backend->hasMadeParameters(Effect::FillMosaic));
    f.backend->setFillMosaicFrequency(0.21f);
    EXPECT_FLOAT_EQ(f.backend->fillMosaic().frequency.floatValue(), 0.21f);
    // The backend's edit to 0.21 must reach neither the applied record nor the earlier capture.
    // Both are read through const pointers.
    for (const GroupEffectsBlueprint* kept : {record.get(), &capture})
        EXPECT_FLOAT_EQ(kept->parametersAs<FillMosaicEffectParameters>(Effect::FillMosaic)->frequency.floatValue(),
                        0.73f);
}

} // namespace
} // namespace OV2::test
