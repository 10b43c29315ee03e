// The group effects backend: switching effects on and off over the group's
// shapes, attaching a new shape, applying a snapshot, and each operation
// completing exactly once, also when the render side refuses a step or
// answers out of order.

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/support_groupeffects.h"
#include "src/ressource/support_animationhost.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QSignalSpy>

#include <algorithm>
#include <map>

namespace OV2::test {
namespace {

TEST(GroupEffectsBackend, SwitchingAnEffectGivesEveryShapeButPlayersItsLook)
{
    EffectsGroupFixture f;
    // Kind 3 is a player. It sits between two ordinary shapes, so the loop over the shapes has to
    // go on after skipping it.
    f.owned[1]->shapeKind = 3;
    bool ok = false;
    EXPECT_EQ(f.toggle(Effect::FillHypno, true, &ok), 1);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(f.backend->hasEffect(Effect::FillHypno));
    EXPECT_TRUE(f.owned[0]->hasEffect(12));
    EXPECT_FALSE(f.owned[1]->hasEffect(12));
    EXPECT_TRUE(f.owned[2]->hasEffect(12));
    // Three shapes less the player leave two looks.
    EXPECT_EQ(f.side->lookCount, 2);
    // The set's values reached the new looks.
    EXPECT_NE(f.side->lastSent("bandsNb", f.owned[0]->getAppearanceID(12)), nullptr);

    // Already on: at once, nothing made or sent.
    f.side->clearRecords();
    // The completion still has to run when there is nothing to do, or a caller waiting for it
    // would hang.
    EXPECT_EQ(f.toggle(Effect::FillHypno, true), 1);
    EXPECT_TRUE(f.side->sent.empty());
    EXPECT_EQ(f.side->lookCount, 2);

    EXPECT_EQ(f.toggle(Effect::FillHypno, false), 1);
    EXPECT_EQ(f.side->lookCount, 0);
    EXPECT_FALSE(f.owned[0]->hasEffect(12));
}

TEST(GroupEffectsBackend, CompletionsRunOnceWhenAnswersComeLateAndOutOfOrder)
{
    EffectsGroupFixture f(5);
    // The side now holds its answers back until flush(), which lets the test look at the state in
    // between.
    f.side->deferred = true;
    int calls = 0;
    bool ok = false;
    f.backend->toggleEffect(Effect::Border, true, [&](bool success) {
        // Counted instead of flagged, so a completion that runs twice is noticed as well.
        ++calls;
        ok = success;
    });
    // The state shows at once; the looks follow.
    EXPECT_TRUE(f.backend->hasEffect(Effect::Border));
    EXPECT_EQ(calls, 0);
    f.side->flush(true);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);

    // A removal the render side refuses still completes, reporting it.
    f.side->refuseRemovals = true;
    calls = 0;
    f.backend->toggleEffect(Effect::Border, false, [&](bool success) {
        ++calls;
        ok = success;
    });
    f.side->flush();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ok);
    // The shape drops its entry even though the removal failed, so the effect counts as off for
    // it.
    EXPECT_FALSE(f.owned[0]->hasEffect(0));
}

TEST(GroupEffectsBackend, AShapeThatLeavesWhileItsLookIsMadeIsSkipped)
{
    EffectsGroupFixture f(2);
    f.side->deferred = true;
    int calls = 0;
    f.backend->toggleEffect(Effect::FillInside, true, [&](bool) { ++calls; });
    // The pointer leaves the group's list before the shape is destroyed, so the list never holds a
    // dangling one. The answer for that shape's look is still due and arrives in flush(), when the
    // backend must no longer touch the shape.
    f.group.objects.pop_back();
    f.owned.pop_back();
    f.side->flush();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(f.owned[0]->hasEffect(6));
}

TEST(GroupEffectsBackend, ALookTheRenderSideRefusesCompletesWithFailure)
{
    EffectsGroupFixture f(2);
    f.side->refuseLooks = true;
    bool ok = true;
    EXPECT_EQ(f.toggle(Effect::Line, true, &ok), 1);
    EXPECT_FALSE(ok);
    // Recorded as 0: a later switch-off makes no render-side call.
    EXPECT_TRUE(f.owned[0]->hasEffect(1));
    EXPECT_EQ(f.toggle(Effect::Line, false, &ok), 1);
    EXPECT_TRUE(f.side->removedLooks.empty());
}

TEST(GroupEffectsBackend, AttachingAShapeGivesItTheActiveEffectsInIdentifierOrder)
{
    EffectsGroupFixture f(2);
    // Switched on in the order 23, 0, 22 and listed as 0, 22, 23: the order of switching is not
    // kept.
    f.toggle(Effect::Rotation, true);
    f.toggle(Effect::Border, true);
    f.toggle(Effect::Snake, true);
    const std::vector<Effect> active = f.backend->activeEffects();
    EXPECT_EQ(active, (std::vector<Effect>{Effect::Border, Effect::Snake, Effect::Rotation}));
    // Switching the snake on makes no entry.
    EXPECT_FALSE(f.owned[0]->hasEffect(22));

    FakeGroupObject& added = f.addShape();
    f.side->clearRecords();
    int calls = 0;
    f.backend->attachGroupObject(added, [&](bool) { ++calls; });
    // The side answers at once here, so the completion has already run when attachGroupObject()
    // returns.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(added.hasEffect(0));
    EXPECT_TRUE(added.hasEffect(22));
    // The snake has no look of its own, so attaching records an empty one, unlike switching it on.
    EXPECT_TRUE(added.getAppearanceID(22).isNull());
    EXPECT_TRUE(added.hasEffect(23));
    // The border looks of every shape restart together, once, when the
    // shapes attached in this turn of the event loop are in.
    EXPECT_TRUE(f.side->resetLooks.empty());
    // Two earlier shapes and the new one make three looks. The events processed afterwards would
    // bring in a second restart if one were queued, and the exact count would then fail.
    EXPECT_TRUE(spinUntil([&] { return f.side->resetLooks.size() >= 3u; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.side->resetLooks.size(), 3u);
    // The new shape joins the group's shape region; the others stay in it.
    using Switch = std::pair<SceneObjectID, bool>;
    // Just one entry, for the new shape: the earlier ones are not sent again.
    EXPECT_EQ(f.side->clipShapes, (std::vector<Switch>{{added.sceneObjectID, true}}));

    FakeGroupObject& mask = f.addShape();
    mask.mask = true;
    // The reference to the mask stays valid although another shape is added, as the fixture holds
    // its shapes through pointers.
    FakeGroupObject& player = f.addShape();
    player.shapeKind = 3;
    f.side->clearRecords();
    calls = 0;
    f.backend->attachGroupObject(mask, [&](bool) { ++calls; });
    f.backend->attachGroupObject(player, [&](bool) { ++calls; });
    // Both attachments complete although the mask gets no effect, so a caller need not know what
    // kind of shape it attaches.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(mask.hasEffect(0));
    EXPECT_TRUE(f.side->clipShapes.empty()) << "masks and players mark no region";
}

TEST(GroupEffectsBackend, CategoriesAndPhaseIndices)
{
    EffectsGroupFixture f(3);
    f.toggle(Effect::FillSwipeGlobal, true);
    EXPECT_TRUE(f.backend->isCategoryActive(EffectType::Special));
    EXPECT_FALSE(f.backend->isCategoryActive(EffectType::Color));
    f.toggle(Effect::Snake, true);
    EXPECT_FALSE(f.backend->isCategoryActive(EffectType::Color));
    EXPECT_TRUE(f.backend->isCategoryActive(EffectType::Snake));
    // Phases count from the back: of three shapes the first has 2 and the last has 0. A shape
    // outside the group also gets 0, so 0 does not prove that a shape belongs to it.
    EXPECT_EQ(f.backend->phaseIndexOf(*f.owned[0]), 2u);
    EXPECT_EQ(f.backend->phaseIndexOf(*f.owned[2]), 0u);
    FakeGroupObject stranger(9);
    EXPECT_EQ(f.backend->phaseIndexOf(stranger), 0u);
    // Identifier 2 has no parameter set although it lies inside the range, and 24 lies past its
    // end. Both give null, so a loop over identifiers has to check the result.
    EXPECT_EQ(f.backend->effectParameters(2), nullptr);
    EXPECT_EQ(f.backend->effectParameters(24), nullptr);
    EXPECT_NE(f.backend->effectParameters(Effect::Rotation), nullptr);
}

TEST(GroupEffectsBackend, ASnapshotReplacesTheSetsAndSwitchesItsEffectsOnOnce)
{
    // QSignalSpy can only record arguments whose types are known to Qt's meta-type system, so they
    // are registered before the spy is made.
    qRegisterMetaType<SceneID>();
    qRegisterMetaType<RenderGroupID>();
    EffectsGroupFixture f(3);
    f.toggle(Effect::Border, true);
    f.toggle(Effect::FillInside, true);
    auto blueprint = GroupEffectsBlueprint::makeDefault({Effect::PlainColorNormal, Effect::Line});
    blueprint->parametersAs<PlainColorNormalEffectParameters>(Effect::PlainColorNormal)
        ->setField<&PlainColorNormalEffectParameters::color>(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), {});
    QSignalSpy applied(&GroupEffectsNotifier::instance(), &GroupEffectsNotifier::groupEffectsApplied);
    // The second pass applies the snapshot to a group that already shows it, this time with late
    // answers. The result must be the same, with one completion and one signal per pass.
    for (bool deferred : {false, true}) {
        SCOPED_TRACE(deferred);
        f.side->deferred = deferred;
        applied.clear();
        int calls = 0;
        bool ok = false;
        f.backend->applyBlueprint(blueprint, [&](bool success) {
            ++calls;
            ok = success;
        });
        f.side->flush(true);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(ok);
        EXPECT_EQ(applied.count(), 1);
        // Border and FillInside, on before, are gone, because a snapshot replaces the active
        // effects and does not add to them.
        EXPECT_EQ(f.backend->activeEffects(), (std::vector<Effect>{Effect::Line, Effect::PlainColorNormal}));
        EXPECT_FALSE(f.owned[0]->hasEffect(0));
        EXPECT_TRUE(f.owned[0]->hasEffect(3));
        // Two effects on three shapes make six looks. Looks left over from the earlier effects or
        // from the first pass would raise the count.
        EXPECT_EQ(f.side->lookCount, 6);
        const SentParameter* colour = f.side->lastSent("plainColor");
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->asColor(), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    }
    // A copy: the snapshot's sets stay its own.
    EXPECT_NE(f.backend->effectParameters(Effect::PlainColorNormal),
              blueprint->parameters(Effect::PlainColorNormal));

    // An empty list switches everything off and still completes once.
    auto none = GroupEffectsBlueprint::makeDefault({});
    int calls = 0;
    f.backend->applyBlueprint(none, [&](bool) { ++calls; });
    // The last pass left the side deferring, so the removals are answered only here.
    f.side->flush();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(f.backend->activeEffects().empty());
    EXPECT_EQ(f.side->lookCount, 0);
}

TEST(GroupEffectsBackend, ASnapshotOnAGroupWithoutShapesTakesItsSetsWithoutMakingThem)
{
    EffectsGroupFixture f(0);
    f.toggle(Effect::Border, true);
    auto blueprint = GroupEffectsBlueprint::makeDefault({Effect::Line, Effect::FillInside});
    blueprint->parametersAs<LineEffectParameters>(Effect::Line)->setField<&LineEffectParameters::linesNumber>(7, {});
    QSignalSpy applied(&GroupEffectsNotifier::instance(), &GroupEffectsNotifier::groupEffectsApplied);
    int calls = 0;
    f.backend->applyBlueprint(blueprint, [&](bool ok) {
        ++calls;
        EXPECT_TRUE(ok);
    });
    // No flush is needed: without shapes there is no look to wait for.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(f.backend->activeEffects(), (std::vector<Effect>{Effect::Line, Effect::FillInside}));
    // Covers Border too, which was switched on before the snapshot. Neither that nor applying the
    // snapshot may make a set while the group is empty.
    for (int id = 0; id <= 23; ++id)
        EXPECT_FALSE(f.backend->hasMadeParameters(toEffect(id))) << id;
    EXPECT_EQ(f.side->lookCount, 0);
    // The record is what a capture gives back, and a shape that joins
    // later draws with it.
    EXPECT_EQ(std::static_pointer_cast<LineEffectParameters>(f.backend->parametersRecord(Effect::Line))->linesNumber, 7);
    EXPECT_EQ(f.backend->line().linesNumber, 7);
}

TEST(GroupEffectsBackend, ASnapshotKeepsTheLooksOfEffectsThatStayOnWhenTheyDrawTheSame)
{
    struct Case
    {
        const char* name;
        std::vector<Effect> before;
        std::vector<Effect> snapshot;
        // Whether effects that are on both before and after keep their look identifiers. If not,
        // the looks made before are all removed and made anew.
        bool looksKept;
    };
    // The last two cases hold the same effects in a different order. The snapshot's own order
    // decides whether the random colour's look can stay, although the active effects are listed by
    // identifier in both.
    const Case cases[] = {
        {"same effects", {Effect::Border, Effect::FillInside}, {Effect::Border, Effect::FillInside}, true},
        {"one more, one less", {Effect::Border, Effect::FillInside}, {Effect::FillInside, Effect::Line}, true},
        // Plain and random colour share a look type: looks of one type draw
        // in the order they were made.
        {"a new look before a kept one of its type", {Effect::PlainColorRandom},
         {Effect::PlainColorNormal, Effect::PlainColorRandom}, false},
        {"a new look after a kept one of its type", {Effect::PlainColorRandom},
         {Effect::PlainColorRandom, Effect::PlainColorNormal}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectsGroupFixture f(3);
        for (Effect e : c.before)
            f.toggle(e, true);
        std::map<int, GLAppearanceID> looksBefore;
        for (Effect e : c.before)
            looksBefore[toInt(e)] = f.owned[0]->getAppearanceID(toInt(e));
        auto blueprint = GroupEffectsBlueprint::makeDefault(c.snapshot);
        const glm::vec4 red(1.0f, 0.0f, 0.0f, 1.0f);
        // The snapshot has a border set even in the cases that do not list Border, so this line
        // serves them all.
        blueprint->parametersAs<BorderEffectParameters>(Effect::Border)
            ->setField<&BorderEffectParameters::color>(red, {});
        // Forgets what the switching above recorded, so the removals counted below come from the
        // snapshot alone.
        f.side->clearRecords();
        f.side->deferred = true;
        int calls = 0;
        f.backend->applyBlueprint(blueprint, [&](bool ok) {
            ++calls;
            EXPECT_TRUE(ok);
        });
        f.side->flush(true);
        EXPECT_EQ(calls, 1);
        std::vector<Effect> expected = c.snapshot;
        // The active effects come back in identifier order, the snapshot's list in its own.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(f.backend->activeEffects(), expected);
        EXPECT_EQ(f.side->lookCount, int(3 * c.snapshot.size()));
        for (Effect e : c.snapshot) {
            // Has to be read before looksBefore[] is used below, which inserts an empty identifier
            // for an effect that was off. Such an effect is expected to differ from that empty
            // value, meaning that it got a look.
            const bool wasOn = looksBefore.count(toInt(e)) != 0;
            EXPECT_EQ(wasOn && c.looksKept, f.owned[0]->getAppearanceID(toInt(e)) == looksBefore[toInt(e)]) << toInt(e);
        }
        if (c.looksKept) {
            // Only the looks of effects switched off went away.
            std::size_t off = 0;
            // Three looks go for each effect the snapshot lacks: none in the first case, and three
            // in the second, where Border goes off.
            for (Effect e : c.before)
                off += std::count(c.snapshot.begin(), c.snapshot.end(), e) == 0 ? 3 : 0;
            EXPECT_EQ(f.side->removedLooks.size(), off);
        } else {
            EXPECT_EQ(f.side->removedLooks.size(), 3 * c.before.size());
        }
        // The kept border took the snapshot's values and restarted.
        if (f.backend->hasEffect(Effect::Border)) {
            const SentParameter* colour = f.side->lastSent("borderColor", f.owned[1]->getAppearanceID(0));
            ASSERT_NE(colour, nullptr);
            EXPECT_EQ(colour->asColor(), red);
            EXPECT_NE(std::find(f.side->resetLooks.begin(), f.side->resetLooks.end(),
                                f.owned[1]->getAppearanceID(0)),
                      f.side->resetLooks.end());
        }
    }
}

TEST(GroupEffectsBackend, ARefusedRemovalInsideASnapshotStillEndsIt)
{
    EffectsGroupFixture f(2);
    f.toggle(Effect::Border, true);
    f.side->refuseRemovals = true;
    f.side->deferred = true;
    int calls = 0;
    // Starts as true, so the false expected below can only come from the completion.
    bool ok = true;
    f.backend->applyBlueprint(GroupEffectsBlueprint::makeDefault({Effect::Line}), [&](bool success) {
        ++calls;
        ok = success;
    });
    f.side->flush();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ok);
    // The failed removal does not stop the snapshot: the effects that follow are still switched
    // on, and only the reported result tells of the failure.
    EXPECT_TRUE(f.backend->hasEffect(Effect::Line));
}

TEST(GroupEffectsBackend, ApplyingAPresetAThousandTimesLeavesTheSourcesFlat)
{
    auto host = std::make_shared<ManagerHost>();
    // Set before the backend exists, so the animation sources made from here on are counted by
    // this manager.
    setAnimationHost(host);
    EffectsGroupFixture f(3);
    auto blueprint = GroupEffectsBlueprint::makeDefault(
        {Effect::Border, Effect::PlainColorRandom, Effect::FillInside, Effect::Snake, Effect::Rotation});
    blueprint->parametersAs<FillInsideEffectParameters>(Effect::FillInside)->fillPercentage.storeAnimationMode(1);
    blueprint->parametersAs<BorderEffectParameters>(Effect::Border)->color.storeAnimationMode(2);
    // The blueprint is detached: nothing made yet.
    EXPECT_EQ(host->manager.size(), 0u);
    auto applyOnce = [&] {
        int calls = 0;
        f.backend->applyBlueprint(blueprint, [&](bool) { ++calls; });
        // The completion does not cover the animated values, whose sources may still be changing
        // when it runs. Waiting for both as well keeps one round from overlapping the next and
        // blurring the counts.
        EXPECT_TRUE(spinUntil([&] {
            return calls == 1 && !f.backend->fillInside().fillPercentage.isChangingSource()
                && !f.backend->border().color.isChangingSource();
        }));
    };
    // The first application makes the sources, so the counts to compare with are taken after it
    // and not before.
    applyOnce();
    const std::size_t lfos = host->manager.size();
    const int sources = f.side->ressourceCount();
    EXPECT_GT(lfos, 0u);
    EXPECT_GT(sources, 0);
    for (int i = 0; i < 1000; ++i)
        applyOnce();
    // The condition never holds, so this just runs events until the time limit, giving late
    // removals their chance before the counts are compared.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(host->manager.size(), lfos);
    EXPECT_EQ(f.side->ressourceCount(), sources);
    // The backend gives up its sources when it is destroyed, so the side must end with none.
    f.backend.reset();
    EXPECT_EQ(f.side->ressourceCount(), 0);
    resetAnimationHost(host.get());
}

TEST(GroupEffectsBackend, SnakeRestartsWhenAnEffectItDrivesIsSwitchedOn)
{
    EffectsGroupFixture f(2);
    f.toggle(Effect::Snake, true);
    // The path names shapes by identifier, and 7 belongs to none of the two shapes, so it is
    // dropped. The others keep the path's order: 2 comes first, which is the second shape.
    std::vector<MappingGeoObjectID> path{MappingGeoObjectID(2), MappingGeoObjectID(1), MappingGeoObjectID(7)};
    f.backend->setSnakePath(path);
    EXPECT_EQ(f.backend->snake().pathObjects().size(), 2u);
    EXPECT_EQ(f.backend->snake().pathObjects().front(), f.owned[1].get());
    f.side->clearRecords();
    EXPECT_EQ(f.toggle(Effect::PlainColorGradient, true), 1);
    // Bound again after the new looks exist: the snake takes them in.
    ASSERT_EQ(f.side->bound.size(), 2u);
    // The new looks are bound along the path and not in the group's order, so the second shape
    // leads.
    EXPECT_EQ(f.side->bound[0].name, "mainOpacity");
    EXPECT_EQ(f.side->bound[0].appearance, f.owned[1]->getAppearanceID(4));
}

TEST(GroupEffectsBackend, RenderGroupPropertiesCompareBeforeTheyChange)
{
    EffectsGroupFixture f(1);
    f.backend->setEffectsClipped(false);
    EXPECT_EQ(f.side->propertyCalls, 0);
    f.backend->setEffectsClipped(true);
    EXPECT_EQ(f.side->propertyCalls, 1);
    EXPECT_TRUE(f.backend->effectsClipped());
    // The blend mode the render group shows is final only until a mode is
    // sent: from then on each one is sent, as an earlier one may be on its way.
    int shown = 0;
    // Mode 0 is already shown and none was sent yet, so nothing goes out and the callback runs at
    // once.
    f.backend->setBlendMode(0, [&shown] { ++shown; });
    EXPECT_EQ(f.side->propertyCalls, 1);
    f.side->deferred = true;
    f.backend->setBlendMode(2, [&shown] { ++shown; });
    f.backend->setBlendMode(2, [&shown] { ++shown; });
    f.backend->setBlendMode(0, [&shown] { ++shown; });
    // One call from the clipping and three blend modes. The repeated 2 is sent as well, and so is
    // the 0 that was skipped before.
    EXPECT_EQ(f.side->propertyCalls, 4);
    // Still only the callback from the skipped mode; the other three wait for their answers.
    EXPECT_EQ(shown, 1);
    f.side->flush(true);
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(f.side->renderGroupProperty(SceneID(), RenderGroupID(), 0, -1), 0);

    StandaloneEffectsGroup nowhere{SceneID(), RenderGroupID()};
    std::list<AbstractGroupObject*> none;
    GroupEffectsBackend lost(&nowhere, none);
    {
        // Nothing was sent to it: it shows the defaults without asking.
        MessageCapture quiet;
        EXPECT_FALSE(lost.msaaCorrection());
        EXPECT_FALSE(quiet.contains(QStringLiteral("invalid IDs")));
    }
    // Changed elsewhere, it asks the render side, which knows no such group.
    lost.renderGroupChangedElsewhere();
    MessageCapture log;
    EXPECT_FALSE(lost.msaaCorrection());
    EXPECT_TRUE(log.contains(QStringLiteral("getRenderGroupProperty: invalid IDs")));
}

// The default snapshot is made of fresh sets: the first group built, whose
// values a project load may already have changed, leaves it as it is.
TEST(GroupEffectsBackend, TheDefaultSnapshotIsFreshSetsWhateverTheFirstGroupHolds)
{
    // Taken from a set of its own, so the expected value does not depend on either group.
    const float defaultThickness = BorderEffectParameters().thickness.floatValue();
    EffectsGroupFixture first(1);
    // Changed before the defaults are switched on, so a default snapshot that shared or copied
    // this group's sets would show the added 0.2.
    first.backend->border().setField<&BorderEffectParameters::thickness>(defaultThickness + 0.2f, {});
    first.backend->switchOnDefaultEffects({});
    EffectsGroupFixture second(1);
    second.backend->switchOnDefaultEffects({});
    auto copy = makeDefaultGroupEffectsBlueprint();
    EXPECT_NE(copy.get(), &defaultGroupEffectsBlueprint());
    EXPECT_EQ(copy->activatedEffects, std::vector<Effect>{Effect::Border});
    EXPECT_FLOAT_EQ(copy->parametersAs<BorderEffectParameters>(Effect::Border)->thickness.floatValue(),
                    defaultThickness);
    // A change to the copy stays in the copy.
    copy->parametersAs<BorderEffectParameters>(Effect::Border)
        ->setField<&BorderEffectParameters::thickness>(defaultThickness + 0.1f, {});
    // A second copy is made after the first was raised by 0.1, which would show if both shared
    // their sets.
    EXPECT_FLOAT_EQ(makeDefaultGroupEffectsBlueprint()->parametersAs<BorderEffectParameters>(Effect::Border)
                        ->thickness.floatValue(),
                    defaultThickness);
}

TEST(GroupEffectsBackend, CreateEffectAppearanceMakesTheLookOfEachEffect)
{
    // Identifier 2 is among them: it has a look although it has no parameter set. The caller owns
    // the returned look, so it goes straight into a unique_ptr.
    for (int e = 0; e < 22; ++e) {
        std::unique_ptr<GLAppearance> look(createEffectAppearance(toEffect(e)));
        EXPECT_NE(look, nullptr) << e;
    }
    // The snake (22) and the rotation (23) act without a look of their own; 24 and -1 are outside
    // the range. All four give null instead of failing.
    for (int e : {22, 23, 24, -1})
        EXPECT_EQ(createEffectAppearance(toEffect(e)), nullptr) << e;
}

} // namespace
} // namespace OV2::test
