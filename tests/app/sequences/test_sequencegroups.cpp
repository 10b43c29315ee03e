// The groups of a sequence and the manager's edits on them: identifiers,
// colours and order of new groups, the group limit, the hand-over of the
// current group, damaged records, and the undo and redo of additions (with
// the selected shapes carried along), deletions, moves of groups and moves
// of shapes between groups.

#include "app/Groups/support_groupfixture.h"

#include "app/Actions/movetogroupsequenceaction.h"
#include "app/sequences/sequenceblueprint.h"
#include "app/sharedconstants.h"

#include <QMenu>

#include <functional>
#include <ostream>
#include <tuple>

using namespace OV2;
using namespace OV2::test;

namespace {

// Edits the groups of one sequence, either directly or through the sequence manager, and compares
// the result with what is expected on the sequence, the map, the undo stack and the render side.
// Groups are listed front to back, and a new one goes in front, so three additions read 3, 2, 1.
// Adding a group or moving shapes is finished on the render side, so tests wait for a callback or
// a state and then settle before they compare. Refusals are answered within the call and are
// checked without waiting. Undo tests copy identifiers beforehand, because a group's object does
// not survive its removal.
class SequenceGroups : public GroupFixture
{
protected:
    // Returns a copy in list order, front to back, so a caller may remove groups while going
    // through it.
    std::vector<GroupID> ids() const
    {
        std::vector<GroupID> out;
        for (OV_GroupContent* g : sequence->groupContents())
            out.push_back(g->groupId);
        return out;
    }
    // Each group's own order field, read in list order. It should equal the position, so the
    // expected result is 0, 1, 2 and so on without gaps, also after a removal or a move.
    std::vector<int> orders() const
    {
        std::vector<int> out;
        for (OV_GroupContent* g : sequence->groupContents())
            out.push_back(g->order);
        return out;
    }
    // The group must exist, as its pointer is used unchecked. A wait that runs while a group may
    // be missing has to test the group count first.
    std::vector<MappingGeoObjectID> shapesOf(GroupID id) const
    {
        return idsOf(sequence->getGroupContent(id)->shapes);
    }
    bool renderGroupExists(RenderGroupID rid)
    {
        bool exists = false;
        // The scene belongs to the render side and is looked at there. The last argument makes
        // post() wait, which is needed because the job writes to a local that is returned right
        // after. A missing scene counts as a missing group.
        gl->post([&] {
            Scene* scene = gl->sceneManager()->scene(sceneId);
            exists = scene && scene->renderGroups().contains(rid);
        }, true);
        return exists;
    }
};

TEST_F(SequenceGroups, NewGroupsTakeTheSmallestFreeIdAndTheNextColourAndGoInFront)
{
    OV_GroupContent* g1 = addGroup();
    OV_GroupContent* g2 = addGroup();
    OV_GroupContent* g3 = addGroup();
    ASSERT_TRUE(g1 && g2 && g3);
    EXPECT_EQ(ids(), (std::vector<GroupID> {3, 2, 1}));
    EXPECT_EQ(orders(), (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(sequence->currentGroupContent(), g3);
    const QStringList& palette = SharedConstants::groupColorList;
    EXPECT_EQ(g1->color, QColor(palette.at(0)));
    EXPECT_EQ(g2->color, QColor(palette.at(1)));
    EXPECT_EQ(g3->color, QColor(palette.at(2)));
    EXPECT_NE(g1->renderGroupID(), g2->renderGroupID());

    // A removed group's id and colour are the next ones handed out.
    const RenderGroupID removedRid = g2->renderGroupID();
    sequence->removeGroup(2);
    settle();
    EXPECT_FALSE(renderGroupExists(removedRid));
    EXPECT_EQ(orders(), (std::vector<int> {0, 1}));
    // With 3 and 1 in use the smallest free identifier is 2, not 4, and the second colour is free
    // again too. The position does not follow the identifier: the new group is in front, which
    // gives 2, 3, 1.
    OV_GroupContent* again = addGroup();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->groupId, 2u);
    EXPECT_EQ(again->color, QColor(palette.at(1)));
    EXPECT_EQ(ids(), (std::vector<GroupID> {2, 3, 1}));
}

TEST_F(SequenceGroups, TheSceneBaseHoldsTheGroupsInTheirOrder)
{
    OV_GroupContent* back = addGroup();
    OV_GroupContent* front = addGroup();
    ASSERT_TRUE(back && front);
    // Going through QObject makes this a run-time cast, which works only if the meta-object of the
    // sequence names AbstractScene as a base. The static cast gives the address to compare with.
    AbstractScene* scene = qobject_cast<AbstractScene*>(static_cast<QObject*>(sequence));
    ASSERT_EQ(scene, static_cast<AbstractScene*>(sequence));
    std::vector<AbstractGroup*> held;
    // The base owns the groups through unique pointers, so only their addresses are collected.
    for (const std::unique_ptr<AbstractGroup>& g : scene->groups())
        held.push_back(g.get());
    EXPECT_EQ(held, (std::vector<AbstractGroup*> {front, back}));
    // The second argument is the target position: the front group goes to position 1, which leaves
    // the back group at position 0.
    sequence->moveGroup(front->groupId, 1);
    ASSERT_EQ(scene->groups().size(), 2u);
    EXPECT_EQ(scene->groups().front().get(), static_cast<AbstractGroup*>(back)) << "moves reorder the base's list";
    sequence->removeGroup(back->groupId);
    settle();
    ASSERT_EQ(scene->groups().size(), 1u);
    EXPECT_EQ(scene->groups().front().get(), static_cast<AbstractGroup*>(front));
}

TEST_F(SequenceGroups, AdditionsInFlightCountTowardsTheLimit)
{
    int made = 0;
    int refused = 0;
    // One addition more than the limit is asked for without waiting in between. A limit that
    // counted only finished groups would let the last one through, because the earlier ones may
    // still be on their way.
    for (int i = 0; i < SequenceBlueprint::maxGroups + 1; ++i)
        sequence->addGroup([&](OV_GroupContent* g) { ++(g ? made : refused); });
    // The one over the limit is refused before any render group exists.
    EXPECT_EQ(refused, 1);
    // Every request is answered exactly once, with a group or with null, so the two counters
    // together must reach the number of requests.
    ASSERT_TRUE(spinUntil([&] { return made + refused == SequenceBlueprint::maxGroups + 1; }));
    settle();
    EXPECT_EQ(made, SequenceBlueprint::maxGroups);
    EXPECT_EQ(sequence->groupCount(), SequenceBlueprint::maxGroups);
    // With nothing in flight any more, the plain count alone must refuse as well.
    EXPECT_EQ(addGroup(), nullptr);
}

TEST_F(SequenceGroups, ARequestedIdInUseIsRefusedNotFatal)
{
    ASSERT_NE(addGroup(), nullptr);
    MessageCapture capture;
    // The first group took identifier 1, the smallest free one. Asking for 1 again gives null and
    // a message, and leaves the first group alone.
    EXPECT_EQ(addGroup(1), nullptr);
    EXPECT_TRUE(capture.contains(QStringLiteral("Trying to add a group with already-existing groupID 1")));
    EXPECT_EQ(sequence->groupCount(), 1);
    // A free requested id and render group are honoured.
    OV_GroupContent* forced = addGroup(7, RenderGroupID(77));
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->groupId, 7u);
    EXPECT_EQ(forced->renderGroupID(), RenderGroupID(77));
}

TEST_F(SequenceGroups, RemovingTheCurrentGroupHandsOverToTheFrontOrTheSecond)
{
    struct Case
    {
        GroupID current;
        GroupID expected;
    };
    // Groups 3, 2, 1 front to back.
    for (const Case c : {Case {3, 2}, Case {1, 3}, Case {2, 3}}) {
        SCOPED_TRACE(c.current);
        // The sequence itself lets go of its last group too, unlike the manager's deletion. With
        // none left, the three additions get the identifiers 1 to 3 again in each case.
        for (GroupID id : ids())
            sequence->removeGroup(id);
        settle();
        addGroup();
        addGroup();
        addGroup();
        sequence->setCurrentGroup(c.current);
        const RenderGroupID before = sequence->currentGroupId();
        // The spy is made after setCurrentGroup(), so it counts only the hand-over. The signal
        // carries the old and the new render group, not the group identifiers.
        QSignalSpy changed(sequence, &SequenceBackend::currentGroupChanged);
        sequence->removeGroup(c.current);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).value<RenderGroupID>(), before);
        EXPECT_EQ(sequence->currentGroupContent()->groupId, c.expected);
        EXPECT_EQ(changed.at(0).at(1).value<RenderGroupID>(), sequence->currentGroupId());
    }
}

TEST_F(SequenceGroups, DamagedRecordsAreLoadingErrors)
{
    auto group = [](int id) {
        auto g = std::make_shared<GroupContentBlueprint>();
        g->groupId = id;
        return g;
    };
    struct Case
    {
        std::vector<int> ids;
        QString error;
    };
    std::vector<int> tooMany;
    // One group over the limit, with identifiers that are all different and valid, so that the
    // number of groups is the only thing wrong with the record.
    for (int i = 1; i <= SequenceBlueprint::maxGroups + 1; ++i)
        tooMany.push_back(i);
    // An empty error means the record must be accepted, which includes a record without groups.
    // Otherwise the text only has to occur somewhere in the reported error.
    const std::vector<Case> cases = {
        {{1, 2, 3}, QString()},
        {{}, QString()},
        {{1, 2, 1}, QStringLiteral("two groups with the identifier 1")},
        {{0}, QStringLiteral("invalid identifier 0")},
        {tooMany, QStringLiteral("more than 30")},
    };
    for (const Case& c : cases) {
        SequenceBlueprint record;
        record.name = QStringLiteral("S");
        for (int id : c.ids)
            record.groups.push_back(group(id));
        const QString error = record.loadingError();
        SCOPED_TRACE(error.toStdString());
        if (c.error.isEmpty())
            EXPECT_TRUE(error.isEmpty());
        else
            EXPECT_TRUE(error.contains(c.error));
    }
}

TEST_F(SequenceGroups, ARecordWithARepeatedIdRebuildsEachIdOnce)
{
    OV_GroupContent* g = addGroup();
    ASSERT_NE(g, nullptr);
    add(*g, A);
    std::shared_ptr<SequenceBlueprint> record = sequence->blueprint();
    ASSERT_EQ(record->groups.size(), 1u);
    // The same group twice, the second under another render group.
    auto copy = std::make_shared<GroupContentBlueprint>(*record->groups.front());
    // The other render group tells the two entries apart: the rebuilt group must have the first
    // one's render group, not 99.
    copy->renderGroupID = RenderGroupID(99);
    record->groups.push_back(copy);
    EXPECT_FALSE(record->loadingError().isEmpty());

    SceneID other;
    // A sequence is added for a scene that exists on the render side, so the scene is made first
    // and the call waits for its identifier.
    gl->post([&] { other = gl->sceneManager()->addScene(SceneID()); }, true);
    SequenceBackend* rebuilt = sequences->addSequence(other);
    ASSERT_NE(rebuilt, nullptr);
    // The record still names the scene it was taken from; it is pointed at the new one before the
    // rebuild.
    record->sceneId = other;
    MessageCapture capture;
    bool ready = false;
    rebuilt->initializeFromBlueprint(*record, [&] { ready = true; });
    ASSERT_TRUE(spinUntil([&] { return ready; }));
    settle();
    // The damage is reported but does not stop the rebuild: the first entry becomes a group, the
    // second is left out, and shape A is in the group once.
    EXPECT_TRUE(capture.contains(QStringLiteral("Loading error:")));
    ASSERT_EQ(rebuilt->groupCount(), 1);
    OV_GroupContent* back = rebuilt->groupContents().front();
    EXPECT_EQ(back->groupId, g->groupId);
    EXPECT_EQ(back->renderGroupID(), g->renderGroupID());
    EXPECT_EQ(idsOf(back->shapes), std::vector<MappingGeoObjectID> {A});
}

TEST_F(SequenceGroups, ARecordRebuildsItsGroupsInItsOrderOnBothSides)
{
    // Three groups; the back one moved to the front.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(addGroup(), nullptr);
    // This turns 3, 2, 1 into 1, 3, 2. The order now follows neither rising nor falling
    // identifiers, so a rebuild that sorted by them or added the groups the wrong way round would
    // show.
    sequence->moveGroup(sequence->groupContents().back()->groupId, 0);
    std::shared_ptr<SequenceBlueprint> record = sequence->blueprint();
    ASSERT_EQ(record->groups.size(), 3u);

    SceneID other;
    gl->post([&] { other = gl->sceneManager()->addScene(SceneID()); }, true);
    SequenceBackend* rebuilt = sequences->addSequence(other);
    ASSERT_NE(rebuilt, nullptr);
    record->sceneId = other;
    bool ready = false;
    rebuilt->initializeFromBlueprint(*record, [&] { ready = true; });
    ASSERT_TRUE(spinUntil([&] { return ready; }));
    settle();

    std::vector<GroupID> recordIds;
    for (const auto& g : record->groups)
        recordIds.push_back(GroupID(g->groupId));
    std::vector<GroupID> rebuiltIds;
    std::vector<int> rebuiltOrders;
    std::vector<RenderGroupID> renderGroups;
    for (OV_GroupContent* g : rebuilt->groupContents()) {
        rebuiltIds.push_back(g->groupId);
        rebuiltOrders.push_back(g->order);
        renderGroups.push_back(g->renderGroupID());
    }
    EXPECT_EQ(rebuiltIds, recordIds);
    EXPECT_EQ(rebuiltOrders, (std::vector<int> {0, 1, 2}));
    // The scene draws them in the same order.
    std::vector<unsigned> positions;
    // The positions are looked up on the render side in the order of the rebuilt list, so 0, 1, 2
    // means that both sides agree. The call waits because the result is used right after it.
    gl->post([&] {
        Scene* scene = gl->sceneManager()->scene(other);
        for (RenderGroupID id : renderGroups)
            positions.push_back(scene->renderGroups().indexOf(id));
    }, true);
    EXPECT_EQ(positions, (std::vector<unsigned> {0, 1, 2}));
}

TEST_F(SequenceGroups, RecordsAddedTogetherAnswerEachAndRefuseWhatAddGroupRefuses)
{
    ASSERT_NE(addGroup(), nullptr);
    auto record = [](int id) {
        auto g = std::make_shared<GroupContentBlueprint>();
        g->groupId = id;
        g->name = QStringLiteral("G%1").arg(id);
        return g;
    };
    struct Case
    {
        std::vector<int> ids; // 0: no record
        int groupsBefore;
        std::vector<GroupID> made;
    };
    // Group 1 exists; the last record that fits ends in front.
    const std::vector<Case> cases = {
        {{5, 0, 1, 6}, 1, {5, 6}},
        {{40, 41, 42}, SequenceBlueprint::maxGroups - 1, {40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groupsBefore);
        // The cases share one sequence: the first leaves three groups, and the second fills up
        // from there to 29.
        while (sequence->groupCount() < c.groupsBefore)
            ASSERT_NE(addGroup(), nullptr);
        std::vector<std::shared_ptr<GroupContentBlueprint>> records;
        for (int id : c.ids)
            records.push_back(id ? record(id) : nullptr);
        std::vector<GroupID> answered;
        int refused = 0;
        MessageCapture capture;
        sequence->addGroupsFromBlueprints(records, [&](OV_GroupContent* g) {
            if (g)
                answered.push_back(g->groupId);
            else
                ++refused;
        });
        // Refusals are answered before the render side is asked.
        EXPECT_EQ(refused, int(c.ids.size() - c.made.size()));
        // Made and refused records together must account for each entry, the missing record
        // included.
        ASSERT_TRUE(spinUntil([&] { return answered.size() + std::size_t(refused) == c.ids.size(); }));
        settle();
        EXPECT_EQ(answered, c.made);
        EXPECT_EQ(sequence->groupCount(), c.groupsBefore + int(c.made.size()));
        const std::vector<GroupID> all = ids();
        // Each new group goes in front of the one before it, so the records 5 and 6 stand as 6, 5
        // at the front, and the last one made is the current group.
        const std::vector<GroupID> front(all.begin(), all.begin() + std::ptrdiff_t(c.made.size()));
        EXPECT_EQ(front, std::vector<GroupID>(c.made.rbegin(), c.made.rend()));
        EXPECT_EQ(sequence->currentGroupContent()->groupId, c.made.back());
        EXPECT_EQ(sequence->getGroupContent(c.made.back())->name, QStringLiteral("G%1").arg(c.made.back()));
        for (OV_GroupContent* g : sequence->groupContents())
            EXPECT_TRUE(renderGroupExists(g->renderGroupID()));
    }
}

TEST_F(SequenceGroups, AddingWithTheSelectionCarriesItAndUndoCarriesItBack)
{
    OV_GroupContent* g1 = addGroup();
    add(*g1, A);
    OV_GroupContent* g2 = addGroup();
    add(*g2, B);
    add(*g2, C);
    // One shape from group 1 and one of the two in group 2 are selected, so the undo has to return
    // them to different groups while C stays where it is throughout.
    map->setMappingGeoObjectSelected(A, true, true, true);
    map->setMappingGeoObjectSelected(B, true, true, true);

    int callbacks = 0;
    OV_GroupContent* added = nullptr;
    // The flags ask for the selection to be carried along and for an undo step; -1 and the empty
    // render group leave both identifiers to be chosen.
    sequences->addGroupInSeq(sceneId, true, true, -1, RenderGroupID(), [&](OV_GroupContent* g) {
        added = g;
        ++callbacks;
    });
    ASSERT_TRUE(spinUntil([&] { return callbacks > 0; }));
    settle();
    ASSERT_NE(added, nullptr);
    // Copied because the undo removes this group and the redo makes a new object for it.
    const GroupID newId = added->groupId;
    const RenderGroupID newRid = added->renderGroupID();
    EXPECT_EQ(newId, 3u);
    EXPECT_EQ(ids(), (std::vector<GroupID> {3, 2, 1}));
    EXPECT_EQ(shapesOf(3).size(), 2u);
    EXPECT_TRUE(shapesOf(1).empty());
    EXPECT_EQ(shapesOf(2), std::vector<MappingGeoObjectID> {C});
    EXPECT_TRUE(sequences->objectsInTransit().empty());

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return sequence->groupCount() == 2; }));
    settle();
    EXPECT_EQ(ids(), (std::vector<GroupID> {2, 1}));
    EXPECT_EQ(shapesOf(1), std::vector<MappingGeoObjectID> {A});
    EXPECT_EQ(shapesOf(2).size(), 2u);
    EXPECT_FALSE(renderGroupExists(newRid));

    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return sequence->groupCount() == 3; }));
    settle();
    // The redone group must come back under the same identifier and the same render group, since
    // other undo steps may refer to it by them.
    OV_GroupContent* redone = sequence->getGroupContent(newId);
    ASSERT_NE(redone, nullptr);
    EXPECT_EQ(redone->renderGroupID(), newRid);
    EXPECT_EQ(shapesOf(newId).size(), 2u);
    // The caller heard of the first addition only.
    EXPECT_EQ(callbacks, 1);
}

TEST_F(SequenceGroups, AFullSequenceStillRunsTheCallback)
{
    // Filled through the sequence directly, without callbacks and without undo steps, so that
    // canUndo() below tells about the refused addition alone.
    for (int i = 0; i < SequenceBlueprint::maxGroups; ++i)
        sequence->addGroup({});
    ASSERT_TRUE(spinUntil([&] { return sequence->groupCount() == SequenceBlueprint::maxGroups; }));
    settle();
    int calls = 0;
    // Starts as an address that is not null and is never followed. Only a callback that really
    // passed null can make the check below hold.
    OV_GroupContent* got = reinterpret_cast<OV_GroupContent*>(1);
    sequences->addGroupInSeq(sceneId, true, false, -1, RenderGroupID(), [&](OV_GroupContent* g) {
        got = g;
        ++calls;
    });
    // Checked without waiting: the refusal runs the callback before the call returns.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(sequence->groupCount(), SequenceBlueprint::maxGroups);
    EXPECT_FALSE(undo->canUndo());
}

// The slot's callback takes nothing; its shorter meta-object entries take
// the defaults (the selection carried, a new identifier, one undo step).
TEST_F(SequenceGroups, TheSlotFormAddsAGroupAndRunsItsPlainCallbackOnce)
{
    OV_GroupContent* g1 = addGroup();
    add(*g1, A);
    map->setMappingGeoObjectSelected(A, true, true, true);
    int calls = 0;
    // The explicit std::function without parameters picks the slot form; a bare lambda could leave
    // the choice between the two forms unclear.
    sequences->addGroupInSeq(sceneId, false, false, -1, RenderGroupID(), std::function<void()>([&] { ++calls; }));
    ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ids(), (std::vector<GroupID> {2, 1}));
    EXPECT_EQ(shapesOf(1), std::vector<MappingGeoObjectID> {A}) << "nothing carried when asked not to";
    EXPECT_FALSE(undo->canUndo());

    // Only the scene is given, so this finds the shortest entry in the meta-object. It has no
    // callback, which is why the group count is waited for and calls stays at 1.
    ASSERT_TRUE(QMetaObject::invokeMethod(sequences.get(), "addGroupInSeq", Q_ARG(SceneID, sceneId)));
    ASSERT_TRUE(spinUntil([&] { return sequence->groupCount() == 3; }));
    settle();
    EXPECT_EQ(ids(), (std::vector<GroupID> {3, 2, 1}));
    EXPECT_EQ(shapesOf(3), std::vector<MappingGeoObjectID> {A}) << "the selection is carried by default";
    EXPECT_TRUE(undo->canUndo());
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return sequence->groupCount() == 2; }));
    settle();
    EXPECT_EQ(shapesOf(1), std::vector<MappingGeoObjectID> {A});

    // A full sequence still runs it.
    for (int i = int(sequence->groupCount()); i < SequenceBlueprint::maxGroups; ++i)
        sequence->addGroup({});
    ASSERT_TRUE(spinUntil([&] { return sequence->groupCount() == SequenceBlueprint::maxGroups; }));
    settle();
    sequences->addGroupInSeq(sceneId, true, false, -1, RenderGroupID(), std::function<void()>([&] { ++calls; }));
    // One call from the first addition and one from this refused one, which again comes before the
    // function returns.
    EXPECT_EQ(calls, 2);
}

// The sequence holding a player's group object, each sequence of the map
// holding one of its own; anything but a player is refused with a message.
TEST_F(SequenceGroups, ThePlayerObjectIsFoundInTheSequenceHoldingIt)
{
    OV_GroupContent* g1 = addGroup();
    GroupObject* player = add(*g1, P);
    GroupObject* curve = add(*g1, A);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(curve, nullptr);
    SceneID secondId;
    gl->post([&] { secondId = gl->sceneManager()->addScene(SceneID()); }, true);
    SequenceBackend* second = sequences->addSequence(secondId);
    ASSERT_NE(second, nullptr);
    // This sequence is not built from a record, so the test ties it to the map and marks it as
    // initialized itself.
    second->setMappingId(mid);
    second->setInitialized(true);
    OV_GroupContent* g2 = nullptr;
    second->createGroupContent(1, QColor(Qt::blue), [&](OV_GroupContent* g) { g2 = g; });
    ASSERT_TRUE(spinUntil([&] { return g2 != nullptr; }));
    settle();
    // The same shape of the map gets a group object of its own in each sequence. The search
    // therefore has to go by the object; going by the shape would fit both sequences.
    GroupObject* secondPlayer = add(*g2, P);
    ASSERT_NE(secondPlayer, nullptr);
    ASSERT_NE(secondPlayer, player);

    struct Case
    {
        const char* name;
        const GroupObject* object;
        SequenceBackend* holder;
        const char* message;
    };
    const Case cases[] = {
        {"the first sequence's player", player, sequence, nullptr},
        {"the second sequence's player", secondPlayer, second, nullptr},
        {"a curve", curve, nullptr, "The object asked for is not a player"},
        {"nothing", nullptr, nullptr, "The object asked for is not a player"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message from the curve's case cannot stand in for the
        // one expected for null.
        MessageCapture capture;
        EXPECT_EQ(sequences->sequenceWithPlayer(c.object), c.holder) << c.name;
        if (c.message)
            EXPECT_TRUE(capture.contains(QLatin1String(c.message))) << c.name;
    }
    // The slot makes the same check.
    MessageCapture capture;
    ASSERT_TRUE(QMetaObject::invokeMethod(sequences.get(), "findSequenceWithPlayer", Q_ARG(const GroupObject*, curve)));
    EXPECT_TRUE(capture.contains(QStringLiteral("The object asked for is not a player")));
}

TEST_F(SequenceGroups, DeletingKeepsTheLastGroupAndUndoRestoresTheGroupWhole)
{
    OV_GroupContent* g1 = addGroup();
    add(*g1, A);
    // Group 1 is the only one, so nothing is deleted and no undo step is left behind.
    sequences->deleteGroupInSeq(sceneId, 1, true);
    EXPECT_EQ(sequence->groupCount(), 1);
    EXPECT_FALSE(undo->canUndo());
    {
        MessageCapture capture;
        sequences->deleteGroupInSeq(sceneId, 9, true);
        EXPECT_TRUE(capture.contains(QStringLiteral("Trying to delete a non-existent group. GroupID: 9")));
    }

    OV_GroupContent* g2 = addGroup();
    add(*g2, B);
    add(*g2, C);
    g2->setName(QStringLiteral("Faces"));
    // A third group puts group 2 in the middle, so the undo has to restore its position and not
    // just add it at an end.
    addGroup();
    const RenderGroupID rid = g2->renderGroupID();
    const std::vector<MappingGeoObjectID> shapesBefore = shapesOf(2);
    ASSERT_EQ(ids(), (std::vector<GroupID> {3, 2, 1}));
    sequences->deleteGroupInSeq(sceneId, 2, true);
    settle();
    EXPECT_EQ(ids(), (std::vector<GroupID> {3, 1}));
    // The group's shapes left the map with it; the others stayed.
    EXPECT_EQ(map->mappingGeoObject(B), nullptr);
    EXPECT_EQ(map->mappingGeoObject(C), nullptr);
    EXPECT_NE(map->mappingGeoObject(A), nullptr);

    // One step undoes both: the shapes are back under their identifiers,
    // their objects in the group, in their order.
    undo->undoLastDoneAction();
    // The count is tested first: until the group is back, shapesOf(2) would follow a null pointer.
    // The shapes may return after the group, so their number is waited for too.
    ASSERT_TRUE(spinUntil([&] { return sequence->groupCount() == 3 && shapesOf(2).size() == 2; }));
    settle();
    EXPECT_EQ(ids(), (std::vector<GroupID> {3, 2, 1}));
    OV_GroupContent* back = sequence->getGroupContent(2);
    EXPECT_EQ(back->renderGroupID(), rid);
    EXPECT_EQ(back->name, QStringLiteral("Faces"));
    EXPECT_NE(map->mappingGeoObject(B), nullptr);
    EXPECT_NE(map->mappingGeoObject(C), nullptr);
    // Compared with the list taken before the deletion, so the order of the shapes counts as well
    // as their number.
    EXPECT_EQ(shapesOf(2), shapesBefore);
    EXPECT_FALSE(undo->canUndo()) << "the shapes and the group were one step";

    undo->redoLastUndoneAction();
    settle();
    EXPECT_EQ(ids(), (std::vector<GroupID> {3, 1}));
    EXPECT_EQ(map->mappingGeoObject(B), nullptr);
}

TEST_F(SequenceGroups, MovingAGroupAndUndoingPutsItBack)
{
    addGroup();
    addGroup();
    addGroup();
    ASSERT_EQ(ids(), (std::vector<GroupID> {3, 2, 1}));
    int completions = 0;
    // Group 3 goes to position 2, the last of three, and the others move up to give 2, 1, 3. The
    // move is complete when the call returns, so nothing is waited for.
    sequences->moveGroupInSequence(sceneId, 3, 2, [&] { ++completions; }, true);
    EXPECT_EQ(ids(), (std::vector<GroupID> {2, 1, 3}));
    EXPECT_EQ(orders(), (std::vector<int> {0, 1, 2}));
    undo->undoLastDoneAction();
    EXPECT_EQ(ids(), (std::vector<GroupID> {3, 2, 1}));
    undo->redoLastUndoneAction();
    EXPECT_EQ(ids(), (std::vector<GroupID> {2, 1, 3}));
    // The callback belongs to the first move alone; the undo and the redo do not run it again.
    EXPECT_EQ(completions, 1);
}

TEST_F(SequenceGroups, AShapeInTransitIsNotCollectedAgain)
{
    OV_GroupContent* g1 = addGroup();
    add(*g1, A);
    add(*g1, B);
    map->setMappingGeoObjectSelected(A, true, true, true);
    map->setMappingGeoObjectSelected(B, true, true, true);
    OV_GroupContent* g2 = addGroup();
    std::vector<TransferedObject> collected;
    sequences->collectSelectedObjects(sceneId, collected);
    ASSERT_EQ(collected.size(), 2u);
    // B is in front of A in group 1: A (the back one) is carried first.
    EXPECT_EQ(collected[0], (TransferedObject {1, A}));
    EXPECT_EQ(collected[1], (TransferedObject {1, B}));

    bool moved = false;
    // Only A is moved although B is selected too, so one selected shape is on its way while the
    // other can still be collected.
    sequences->moveObjectsToGroup(sceneId, g2->groupId, {collected[0]}, [&] { moved = true; });
    // Until the new group has the object (its scene object is made on the
    // render side), the shape is between groups.
    ASSERT_FALSE(moved);
    EXPECT_EQ(sequences->objectsInTransit(), std::vector<MappingGeoObjectID> {A});
    // The vector still holds both shapes from the first call. That only B is in it afterwards
    // shows that collecting replaces the contents instead of adding to them.
    sequences->collectSelectedObjects(sceneId, collected);
    EXPECT_EQ(collected, (std::vector<TransferedObject> {{1, B}}));
    ASSERT_TRUE(spinUntil([&] { return moved; }));
    settle();
    EXPECT_TRUE(sequences->objectsInTransit().empty());
    sequences->collectSelectedObjects(sceneId, collected);
    // The back group's shapes come first.
    EXPECT_EQ(collected, (std::vector<TransferedObject> {{1, B}, {2, A}}));
}

TEST_F(SequenceGroups, AShapeMadeFromARecordJoinsTheSequencesOfItsMap)
{
    OV_GroupContent* g1 = addGroup();
    OV_GroupContent* g2 = addGroup();
    ASSERT_NE(g1, nullptr);
    ASSERT_NE(g2, nullptr);
    int notified = 0;
    SequenceManager::setPlayerShapeNotifier([&] { ++notified; });
    // The notifier is static and refers to the local counter. This object is declared after the
    // counter and so dies before it, also when an ASSERT ends the test early.
    struct Restore
    {
        ~Restore() { SequenceManager::setPlayerShapeNotifier({}); }
    } restore;

    struct Case
    {
        const char* what;
        bool player;
        bool knownMap;
        bool chooseFirstGroup;
    };
    for (const Case& c : {Case {"a face in the current group", false, true, false},
                          Case {"a player in the chosen group", true, true, true},
                          Case {"a map that does not exist", false, false, false}}) {
        SCOPED_TRACE(c.what);
        // A is selected anew in each pass, since a successful addition clears the selection and
        // the check at the end needs something to clear.
        map->setMappingGeoObjectSelected(A, true, true, true);
        std::unique_ptr<MappingGeoObjectBlueprint> record = polygon(square(0.2f, -0.5f, 0.2f));
        if (c.player)
            record->type = MappingGeoObjectBlueprint::PlayerFromCorners;
        // Maps a scene to the group its shape should join. Left empty, the shape goes to the
        // current group, here g2, the last one added.
        SequenceManager::GroupChoice choice;
        if (c.chooseFirstGroup)
            choice[sceneId] = g1->groupId;
        // The counter runs on through all the cases, so only the difference within one pass is
        // compared.
        const int notifiedBefore = notified;
        std::vector<MappingGeoObjectID> reported;
        sequences->addMappingGeoObjectFromBlueprint(c.knownMap ? mid : MappingID(999), *record, choice,
                                                    [&](MappingGeoObjectID shape) { reported.push_back(shape); });
        ASSERT_TRUE(spinUntil([&] { return !reported.empty(); }));
        settle();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(notified - notifiedBefore, c.player && c.knownMap ? 1 : 0);
        // An unknown map is still answered, with identifier 0. The caller always hears back, and
        // no notice of a new player is given.
        if (!c.knownMap) {
            EXPECT_EQ(reported[0].value(), 0u);
            continue;
        }
        const MappingGeoObjectID made = reported[0];
        ASSERT_NE(map->mappingGeoObject(made), nullptr);
        OV_GroupContent* target = c.chooseFirstGroup ? g1 : g2;
        OV_GroupContent* other = c.chooseFirstGroup ? g2 : g1;
        EXPECT_NE(target->findGroupObject(made), nullptr);
        EXPECT_EQ(other->findGroupObject(made), nullptr);
        EXPECT_TRUE(map->mappingGeoObject(made)->selected());
        EXPECT_FALSE(map->mappingGeoObject(A)->selected()) << "the selection was cleared first";
        // Nothing may be left waiting once the shape has been reported. The locker is local to the
        // pass and is gone before the next addition starts.
        ThreadAwareLocker pending;
        EXPECT_TRUE(sequences->lockPendingShapeCreations(pending).empty());
    }
}

} // namespace

TEST_F(SequenceGroups, MovingTheSelectionToAGroupAndUndoingReturnsEachShapeToItsOwnGroup)
{
    OV_GroupContent* g1 = addGroup();
    add(*g1, A);
    OV_GroupContent* g2 = addGroup();
    add(*g2, B);
    add(*g2, C);
    addGroup();
    // The two selected shapes sit in different groups, and group 3 is empty, so the undo must
    // remember for each shape where it came from.
    map->setMappingGeoObjectSelected(A, true, true, true);
    map->setMappingGeoObjectSelected(B, true, true, true);
    int reports = 0;
    std::vector<TransferedObject> reported;
    // The moved shapes arrive by reference and are copied, so that they can be checked after the
    // call is over.
    auto onMoved = [&](std::vector<TransferedObject>& moved) {
        ++reports;
        reported = moved;
    };
    ASSERT_TRUE(MoveToGroupSequenceAction::moveSelectedObjectsToGroup(3, onMoved));
    ASSERT_TRUE(spinUntil([&] { return reports == 1; }));
    settle();
    EXPECT_EQ(shapesOf(3).size(), 2u);
    EXPECT_TRUE(shapesOf(1).empty());
    EXPECT_EQ(shapesOf(2), std::vector<MappingGeoObjectID> {C});
    EXPECT_EQ(sequence->currentGroupContent()->groupId, 3u);
    EXPECT_EQ(reported.size(), 2u);

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return shapesOf(3).empty(); }));
    settle();
    // Two shapes from two groups were moved, yet one undo empties the stack.
    EXPECT_EQ(undo->doneCount(), 0u) << "one step";
    EXPECT_EQ(shapesOf(1), std::vector<MappingGeoObjectID> {A});
    EXPECT_EQ(shapesOf(2).size(), 2u);
    EXPECT_EQ(map->selectedMappingGeoObjectIDs().size(), 2u) << "the moved shapes stay selected";

    // A selection that is all in the target already moves nothing.
    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return shapesOf(3).size() == 2u; }));
    settle();
    // Taken here so that the check below counts only the report of the refused move, whatever the
    // redo did before it.
    const int before = reports;
    const std::size_t steps = undo->doneCount();
    // False means that no move was started, yet the report still comes, within the call, with the
    // two shapes that are already there. No undo step is added.
    EXPECT_FALSE(MoveToGroupSequenceAction::moveSelectedObjectsToGroup(3, onMoved));
    EXPECT_EQ(reports, before + 1);
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_EQ(undo->doneCount(), steps);
}

TEST_F(SequenceGroups, TheMoveToGroupMenuListsTheGroupsAndMovesTheSelection)
{
    OV_GroupContent* g1 = addGroup();
    add(*g1, A);
    OV_GroupContent* g2 = addGroup();
    g2->setName(QStringLiteral("Faces"));
    QMenu parent;
    QMenu* menu = addMoveSelectionToGroupMenu(&parent);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("Move Selection to Group"));
    auto entries = [&] {
        // The entries are filled in when the menu is about to show, so the signal is sent by hand
        // and no menu has to open.
        emit menu->aboutToShow();
        std::vector<std::pair<QString, quint32>> out;
        for (QAction* a : menu->actions())
            out.emplace_back(a->text(), a->data().toUInt());
        return out;
    };
    using Entries = std::vector<std::pair<QString, quint32>>;
    // The list runs front to back, and each entry carries its group's identifier as data. A group
    // without a name is listed by its number, as Group 1.
    EXPECT_EQ(entries(), (Entries {{QStringLiteral("Faces"), 2u}, {g1->name.isEmpty() ? QStringLiteral("Group 1") : g1->name, 1u}}));
    // Opened again it lists the groups as they are then, once each.
    addGroup();
    EXPECT_EQ(entries().size(), 3u);

    map->setMappingGeoObjectSelected(A, true, true, true);
    emit menu->aboutToShow();
    // The groups are now 3, 2, 1, so Faces is the second entry. The action is fetched after the
    // signal, because filling the menu again may replace the earlier ones.
    QAction* toFaces = menu->actions().at(1);
    ASSERT_EQ(toFaces->data().toUInt(), 2u);
    toFaces->trigger();
    ASSERT_TRUE(spinUntil([&] { return shapesOf(2) == std::vector<MappingGeoObjectID> {A}; }));
    settle();
    EXPECT_TRUE(shapesOf(1).empty());
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return shapesOf(1) == std::vector<MappingGeoObjectID> {A}; }));
    EXPECT_FALSE(undo->canUndo());
}

namespace {

// What an undo of a group or shape edit must give back: the sequence's groups
// front to back, each with its render group and its shapes front to back,
// and the shapes the map holds.
struct GroupsState
{
    // Group identifier, render group and shapes. The render group is part of the state, so an undo
    // that rebuilt a group under another one would not pass.
    std::vector<std::tuple<GroupID, quint32, std::vector<quint32>>> groups;
    std::vector<quint32> shapes;
    bool operator==(const GroupsState& o) const { return groups == o.groups && shapes == o.shapes; }
};

// GoogleTest finds this by the type's namespace and uses it when a comparison fails. Group 2 on
// render group 8 holding shapes 5 and 6 prints as [group 2 rg 8: 5 6] followed by map: 5 6.
void PrintTo(const GroupsState& st, std::ostream* os)
{
    for (const auto& [group, renderGroup, shapes] : st.groups) {
        *os << "[group " << group << " rg " << renderGroup << ":";
        for (quint32 s : shapes)
            *os << ' ' << s;
        *os << "] ";
    }
    *os << "map:";
    for (quint32 s : st.shapes)
        *os << ' ' << s;
}

} // namespace

// Every undoable edit of groups and of the shapes in them: undo gives back
// the state before it, redo the state after it, as one step each.
TEST_F(SequenceGroups, UndoThenRedoOfEveryGroupAndShapeEditGivesBackTheSameState)
{
    OV_GroupContent* g1 = addGroup();
    add(*g1, A);
    OV_GroupContent* g2 = addGroup();
    add(*g2, B);
    add(*g2, C);
    addGroup();
    ASSERT_EQ(ids(), (std::vector<GroupID> {3, 2, 1}));
    // Builds a plain copy without pointers, so a state taken before an edit stays valid after the
    // groups in it are gone.
    auto state = [&] {
        GroupsState st;
        for (OV_GroupContent* g : sequence->groupContents()) {
            std::vector<quint32> shapes;
            for (MappingGeoObjectID id : idsOf(g->shapes))
                shapes.push_back(id.value());
            st.groups.emplace_back(g->groupId, g->renderGroupID().value(), shapes);
        }
        // Asks for the fixture's shapes in a fixed order, so two states compare equal whatever
        // order the map keeps them in.
        for (MappingGeoObjectID id : {A, B, C, P})
            if (map->mappingGeoObject(id))
                st.shapes.push_back(id.value());
        return st;
    };
    // B, the back shape of group 2 (C came after it, in front), is the one
    // selected.
    auto selectB = [&] {
        map->setMappingGeoObjectSelected(B, true, true, true);
        sequence->setCurrentGroup(2);
    };
    // The edits share one sequence, and each expects groups 3, 2, 1 with B and C in group 2. That
    // holds because the loop undoes each edit before the next begins.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"add a group with the selection", [&] { sequences->addGroupInSeq(sceneId, true, true); }},
        {"delete a group with its shapes", [&] { sequences->deleteGroupInSeq(sceneId, 2, true); }},
        {"move a group", [&] { sequences->moveGroupInSequence(sceneId, 3, 2, {}, true); }},
        {"move the selection to another group",
         [&] { EXPECT_TRUE(MoveToGroupSequenceAction::moveSelectedObjectsToGroup(1, {})); }},
    };
    for (const auto& [name, run] : edits) {
        SCOPED_TRACE(name);
        selectB();
        settle();
        const GroupsState before = state();
        const std::size_t done = undo->doneCount();
        run();
        settle();
        // Without a new step the undo below would take back something older, so the test stops
        // here.
        ASSERT_GT(undo->doneCount(), done);
        const GroupsState after = state();
        // An edit that changed nothing would pass the undo and redo checks without proving
        // anything.
        EXPECT_FALSE(after == before);
        undo->undoLastDoneAction();
        // The result of the wait is ignored on purpose: on a timeout the comparison that follows
        // fails and prints both states.
        spinUntil([&] { return state() == before; });
        EXPECT_EQ(state(), before);
        EXPECT_EQ(undo->doneCount(), done) << "one undoable step";
        undo->redoLastUndoneAction();
        spinUntil([&] { return state() == after; });
        EXPECT_EQ(state(), after);
        // A second undo checks that the redone step can be undone too, and gives the next edit its
        // starting state. It is an ASSERT because the later edits would make no sense from any
        // other state.
        undo->undoLastDoneAction();
        spinUntil([&] { return state() == before; });
        ASSERT_EQ(state(), before);
        settle();
    }
}
