// The layers panel's controller on a real main window: the view's life cycle
// builds its rows from the controller's signals, every command is undone back
// to the same scene, deferred commands run in the order they were asked, and
// the header follows the edited sequence's objects.

#include "app/layers/support_layersfixture.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_glevent.h"
#include "app/Effects/effect.h"
#include "app/Groups/groupobject.h"
#include "app/SaveLoad/projectmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QTemporaryDir>

#include <functional>
#include <set>

namespace OV2::test {
namespace {

using SceneViewControllerTest = LayersTest;

TEST_F(SceneViewControllerTest, ViewLifeCycleAnnouncesScenesGroupsAndObjects)
{
    // The raw number is kept because the controller's signals carry scene, group and object ids as
    // plain unsigned integers.
    const uint scene = edited().id().value();
    // A QSignalSpy records only what is emitted after it is made, so here and below the spy comes
    // before the call that triggers the signal.
    QSignalSpy scenes(&layers(), &SceneViewController::sceneAdded);
    layers().onViewIsInitialized();
    ASSERT_TRUE(spinUntil([&] { return !scenes.isEmpty(); }));
    std::vector<uint> announced;
    for (const QList<QVariant>& s : scenes)
        announced.push_back(s.at(0).toUInt());
    // Presence is checked, not position, since other scenes may be announced as well.
    EXPECT_NE(std::find(announced.begin(), announced.end(), scene), announced.end());

    // A second group gives the order comparison below something to compare.
    addGroup();
    QSignalSpy added(&layers(), &SceneViewController::groupAdded);
    layers().fillScene(scene);
    // The count is read without spinning, so fillScene must emit its signals before it returns. It
    // is an ASSERT because the loop indexes groups() by the signal's position, and a surplus
    // signal would read past the end.
    ASSERT_EQ(added.size(), int(groups().size()));
    for (int i = 0; i < added.size(); ++i)
        EXPECT_EQ(qvariant_cast<GroupBackend*>(added.at(i).at(1)), groups().at(size_t(i))->groupBackend());

    QSignalSpy objects(&layers(), &SceneViewController::groupObjectAdded);
    const MappingGeoObjectID face = addFace(groupIdAt(0), 0.1f, 0.1f);
    ASSERT_TRUE(spinUntil([&] { return !objects.isEmpty(); }));
    // Arguments 0 and 1 place the row, in its scene and group; 2 is the object's id and 3 its
    // kind.
    EXPECT_EQ(objects.last().at(2).toUInt(), face.value());
    EXPECT_EQ(objects.last().at(3).toString(), QStringLiteral("face"));

    // updateScene sends the five states of each object, in order.
    QSignalSpy locked(&layers(), &SceneViewController::groupObjectIsLockedChanged);
    QSignalSpy selected(&layers(), &SceneViewController::groupObjectIsSelectedChanged);
    QSignalSpy names(&layers(), &SceneViewController::groupObjectNameChanged);
    // The scene holds a single object, so one pass gives one signal of each kind, again before the
    // call returns.
    layers().updateScene(scene);
    EXPECT_EQ(locked.size(), 1);
    EXPECT_EQ(selected.size(), 1);
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names.at(0).at(4).toString(), map().mappingGeoObject(face)->name());

    // A relay reads the object's state when it changes, once per change
    // even when the object was announced again (a view filled anew).
    const QList<QVariant> a = objects.last();
    // The signal is emitted by hand with the recorded arguments, as a refilled view would cause.
    // If each announcement connected the relay again, the visibility change below would be told
    // twice.
    emit layers().groupObjectAdded(a.at(0).toUInt(), a.at(1).toUInt(), a.at(2).toUInt(), a.at(3).toString(),
                                   a.at(4).toUInt(), a.at(5).toUInt(), a.at(6).toString(), a.at(7).toBool(),
                                   a.at(8).toBool(), a.at(9).toBool(), a.at(10).toBool());
    // Made after the repeated announcement, so the count of one covers only the change that
    // follows.
    QSignalSpy visible(&layers(), &SceneViewController::groupObjectIsVisibleChanged);
    layers().setIsVisibleGroupObject(face.value(), false);
    ASSERT_TRUE(spinUntil([&] { return !visible.isEmpty(); }));
    EXPECT_EQ(visible.size(), 1);
    EXPECT_FALSE(visible.last().at(4).toBool());
}

// The objects of an opened project tell their changes as drawn ones do: a
// selection on the canvas reaches the rows and whatever follows the
// selection (the sources' attach buttons), and so does a visibility change.
TEST_F(SceneViewControllerTest, TheObjectsOfAnOpenedProjectTellTheirChanges)
{
    const MappingGeoObjectID face = addFace(groupIdAt(0), 0.1f, 0.1f);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProjectManager* projects = window->projectManager();
    ProjectManager::Services services;
    // Answers with a path in place of a file dialog. The project gets a folder of its own name,
    // which is why the file opened below is Gala/Gala.ov.
    services.chooseFileToSave = [&](const QString&, const QString&, const QString&) {
        return dir.filePath(QStringLiteral("Gala"));
    };
    projects->setServices(services);
    QSignalSpy saved(projects, &ProjectManager::projectSaved);
    projects->saveProject({});
    // The signal alone is not enough: writing must also have ended before the same project is read
    // back.
    ASSERT_TRUE(spinUntil([&] { return saved.count() == 1 && !projects->isWriting(); }));
    QSignalSpy loaded(projects, &ProjectManager::projectLoaded);
    projects->openProject(dir.filePath(QStringLiteral("Gala/Gala.ov")), {});
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1 && !projects->isLoading(); }));
    // The face is looked up again by its id, which the saved project keeps. Nothing obtained
    // before the load is reused except that id.
    ASSERT_TRUE(spinUntil([&] { return map().mappingGeoObject(face) != nullptr && idle(); }));
    // Read only after the load, so the signals are compared with the sequence of the opened
    // project.
    const uint scene = edited().id().value();

    QSignalSpy selected(&layers(), &SceneViewController::groupObjectIsSelectedChanged);
    QSignalSpy visible(&layers(), &SceneViewController::groupObjectIsVisibleChanged);
    // Each row names the spy that should hear its change, so one loop checks both signals. The
    // order matters: the face can only be deselected because the row before selected it.
    const struct
    {
        const char* change;
        std::function<void()> make;
        QSignalSpy& told;
        bool value;
    } changes[] = {
        {"selected", [&] { select({face}); }, selected, true},
        {"deselected", [&] { select({}); }, selected, false},
        {"hidden", [&] { layers().setIsVisibleGroupObject(face.value(), false); }, visible, false},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        // Two rows share the selection spy. Without the clear, the wait for "deselected" would end
        // at once on the signal left by "selected".
        c.told.clear();
        c.make();
        ASSERT_TRUE(spinUntil([&] { return !c.told.isEmpty() && idle(); }));
        // The last signal is read, not the number of them, because only the final state matters
        // here.
        EXPECT_EQ(c.told.last().at(0).toUInt(), scene);
        EXPECT_EQ(c.told.last().at(4).toBool(), c.value);
    }
}

TEST_F(SceneViewControllerTest, HeaderFollowsObjectsAndLeavesTheRemovedOneOut)
{
    const uint scene = edited().id().value();
    const MappingGeoObjectID face = addFace(groupIdAt(0), 0.1f, 0.1f);
    QSignalSpy header(&layers(), &SceneViewController::headerIsVisibleChanged);
    layers().setIsVisibleGroupObject(face.value(), false);
    // Waits for a last value of false rather than for a first signal, so an earlier announcement
    // of a visible header does not end the wait.
    ASSERT_TRUE(spinUntil([&] { return !header.isEmpty() && !header.last().at(1).toBool(); }));
    EXPECT_EQ(header.last().at(0).toUInt(), scene);
    // The only hidden object goes: the sequence left is all visible (an
    // empty one counts as visible and locked).
    QSignalSpy lockedHeader(&layers(), &SceneViewController::headerIsLockedChanged);
    // Drops the "not visible" signal from above; the next wait can then end only on a signal sent
    // from here on.
    header.clear();
    select({face});
    layers().removeSelection();
    ASSERT_TRUE(spinUntil([&] { return !header.isEmpty() && idle(); }));
    EXPECT_TRUE(header.last().at(1).toBool());
    ASSERT_FALSE(lockedHeader.isEmpty());
    EXPECT_TRUE(lockedHeader.last().at(1).toBool());
}

TEST_F(SceneViewControllerTest, EveryCommandIsUndoneToTheSameScene)
{
    // The first group gets two faces and the second gets one, so that moves in both directions,
    // masks, reordering and a removal all have something to change.
    addGroup();
    const quint32 g0 = groupIdAt(0);
    const quint32 g1 = groupIdAt(1);
    const MappingGeoObjectID a = addFace(g0, 0.1f, 0.1f);
    const MappingGeoObjectID b = addFace(g0, -0.3f, 0.1f);
    const MappingGeoObjectID c = addFace(g1, 0.1f, -0.3f);
    struct Command
    {
        const char* name;
        std::function<void()> run;
    };
    SceneViewController& c_ = layers();
    // Each command starts from the same scene because the loop undoes the one before. The ids
    // captured here must therefore survive an undo, even that of a group's removal. Commands that
    // need a selection make it themselves.
    const std::vector<Command> commands = {
        {"hide a group", [&] { c_.setGroupVisible(g0, false); }},
        {"lock a group", [&] { c_.setGroupLocked(g1, true); }},
        {"hide the shapes section", [&] { c_.setShapesVisible(g0, false); }},
        {"hide every group", [&] { c_.hideAllObjectsOfAllGroups(); }},
        {"lock every group", [&] { c_.lockAllObjectsOfAllGroups(); }},
        {"hide one object", [&] { c_.setIsVisibleGroupObject(a.value(), false); }},
        {"lock one object", [&] { c_.setIsLockedGroupObject(b.value(), true); }},
        {"hide the selection", [&] { select({a, c}); c_.hideSelection(); }},
        {"lock the selection", [&] { select({b}); c_.lockSelection(); }},
        {"move the selection to a group", [&] { select({a}); c_.moveSelectionToGroup(g1); }},
        {"move the selection below an object", [&] { select({c}); c_.moveSelectionToGroupBelow(g0, int(b.value())); }},
        {"move all of a group's objects", [&] { c_.moveAllGroupObjects(g0, g1); }},
        {"use the selection as mask", [&] { select({b}); c_.useSelectionAsMask(); }},
        {"reorder the groups", [&] { c_.changeGroupOrder(g1, 0); }},
        {"move a group forward", [&] { c_.moveGroupForward(g1); }},
        {"remove a group", [&] { c_.removeGroup(g1); }},
        {"add an empty group", [&] { select({}); c_.addNewGroup(); }},
        {"a new group from the selection", [&] { select({a, b}); c_.addNewGroup(); }},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        // A selection left by the previous command would otherwise take part in this one. The
        // snapshot is taken only once this has settled.
        select({});
        ASSERT_TRUE(spinUntil(idle));
        const auto before = model();
        const size_t done = undo().doneCount();
        command.run();
        // Commands may finish in a later turn of the event loop. The scene is compared only when
        // the action count has grown and nothing is pending.
        ASSERT_TRUE(spinUntil([&] { return idle() && undo().doneCount() > done; }));
        // Guards the undo check: a command that changed nothing would pass it without proving
        // anything.
        EXPECT_NE(model(), before);
        // One command may record several actions and one undo may take back several, so the loop
        // runs until the count is back instead of undoing a fixed number of times.
        while (undo().doneCount() > done) {
            const size_t left = undo().doneCount();
            undo().undoLastDoneAction();
            // The count can drop after the call has returned, so each undo is awaited before the
            // next is asked for.
            ASSERT_TRUE(spinUntil([&] { return undo().doneCount() < left && idle(); }));
        }
        EXPECT_EQ(model(), before);
    }
}

// The undo steps back to that many done actions.
int undoStepsBackTo(UndoRedoStack& undo, size_t done)
{
    // Counts the undo calls, not the actions: five actions recorded as one step disappear in one
    // call and give 1.
    int steps = 0;
    while (undo.doneCount() > done) {
        const size_t left = undo.doneCount();
        undo.undoLastDoneAction();
        // A wait that fails ends the loop with -1, which no real count can equal, so the caller's
        // comparison fails instead of looping on.
        if (!spinUntil([&] { return undo.doneCount() < left && !undo.isWaiting(); }))
            return -1;
        ++steps;
    }
    return steps;
}

TEST_F(SceneViewControllerTest, ShowAllAndResetAllAreOneStepEach)
{
    // The fixture starts with one group, so four more make five.
    for (int i = 0; i < 4; ++i)
        addGroup();
    ASSERT_EQ(groups().size(), 5u);
    size_t done = undo().doneCount();
    layers().showAllObjectsOfAllGroups();
    ASSERT_TRUE(spinUntil(idle));
    EXPECT_EQ(undo().doneCount(), done + 5) << "one action per group";
    // The five actions must go in a single undo, otherwise the user would have to undo once per
    // group.
    EXPECT_EQ(undoStepsBackTo(undo(), done), 1);
    done = undo().doneCount();
    layers().resetAllGroupEffects();
    ASSERT_TRUE(spinUntil(idle));
    // How many actions the reset records is left open; what must hold is that one undo takes them
    // all back.
    EXPECT_GE(undo().doneCount(), done + 1);
    EXPECT_EQ(undoStepsBackTo(undo(), done), 1);
    // Nothing to move: no step.
    done = undo().doneCount();
    // Index 0 is the front and index 4 the back of the five groups, so neither can go further in
    // the direction asked.
    layers().moveGroupForward(groupIdAt(0));
    layers().moveGroupBackward(groupIdAt(4));
    ASSERT_TRUE(spinUntil(idle));
    EXPECT_EQ(undo().doneCount(), done);
}

TEST_F(SceneViewControllerTest, DeferredCommandsOfOneTurnAllRunInOrder)
{
    for (int i = 0; i < 3; ++i)
        addGroup();
    // The id is kept, since the group's index changes with every move: 3, 2, 1, then 0.
    const quint32 last = groupIdAt(3);
    // A burst (a controller's repeated messages) within one turn.
    layers().moveGroupForward(last);
    layers().moveGroupForward(last);
    layers().moveGroupForward(last);
    ASSERT_TRUE(spinUntil(idle));
    // Had the burst been merged or a message dropped, the group would have stopped at index 1 or
    // 2.
    EXPECT_EQ(groupIdAt(0), last);

    std::vector<int> ran;
    // The first action pushes 1, runs the nested one at once for 2, then pushes 3; the second
    // action adds 4. If the nested action were queued like the others, the result would be 1, 3,
    // 4, 2.
    layers().deferAction([&] {
        ran.push_back(1);
        // Asked for by a running command: at once.
        layers().deferAction([&] { ran.push_back(2); });
        ran.push_back(3);
    });
    layers().deferAction([&] { ran.push_back(4); });
    // Nothing may run inside deferAction when it is called from outside a running command; the
    // actions wait for the event loop, which spinUntil turns.
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(spinUntil([&] { return ran.size() == 4; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(SceneViewControllerTest, RangeSelectionIsSymmetricWithMasksFirst)
{
    const quint32 g = groupIdAt(0);
    const MappingGeoObjectID m = addFace(g, -0.5f, -0.5f);
    const MappingGeoObjectID s1 = addFace(g, 0.0f, 0.0f);
    const MappingGeoObjectID s2 = addFace(g, 0.3f, 0.3f);
    const MappingGeoObjectID s3 = addFace(g, 0.6f, 0.0f);
    select({m});
    layers().useSelectionAsMask();
    // The face must have left the shapes for the masks before the rows are read below, where
    // exactly three shapes are expected.
    ASSERT_TRUE(spinUntil([&] { return idle() && edited().getGroupContent(g)->masks.size() == 1; }));
    // The ids are sorted so that two selections compare equal whatever order the map lists them
    // in.
    auto selection = [] {
        std::vector<quint32> ids;
        for (const MappingGeoObject* shape : map().selectedMappingGeoObjects())
            ids.push_back(shape->id().value());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // The shape rows in their list order; the mask comes before all of them.
    std::vector<quint32> shapeRows;
    // The order is read from the group and not assumed to be that of creation.
    for (const AbstractGroupObject* o : edited().getGroupContent(g)->shapes)
        shapeRows.push_back(o->shapeID().value());
    ASSERT_EQ(shapeRows.size(), 3u);
    // The range runs from the mask to the second shape row, so it takes the mask and rows 0 and 1
    // and leaves row 2 out. The same range is then asked from its other end.
    layers().selectToObject(g, m.value(), shapeRows[1]);
    const auto forward = selection();
    layers().selectToObject(g, shapeRows[1], m.value());
    EXPECT_EQ(selection(), forward);
    std::vector<quint32> expected{m.value(), shapeRows[0], shapeRows[1]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(forward, expected);
    (void)s1;
    (void)s2;
    (void)s3;
}

TEST_F(SceneViewControllerTest, ASequenceHoldsAtMostThirtyGroups)
{
    // Starting from one group, 32 additions would make 33, so the last ones already meet the
    // limit.
    for (int i = 0; i < 32; ++i) {
        layers().addNewGroup();
        ASSERT_TRUE(spinUntil(idle));
    }
    EXPECT_TRUE(spinUntil([] { return groups().size() == size_t(SceneViewController::maximumGroups); }));
    // One more request at the limit must leave the count as it is.
    layers().addNewGroup();
    ASSERT_TRUE(spinUntil(idle));
    EXPECT_EQ(groups().size(), size_t(SceneViewController::maximumGroups));
}

// The tool switch and the hover of a row reach the window's canvas; both
// forms of the mirror make the same shape.
TEST_F(SceneViewControllerTest, CanvasCommandsReachTheWindowsCanvas)
{
    OV_CanvasDrawWidget* canvas = window->canvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->glEvent(), nullptr);
    // Whatever mode the canvas starts in, this sequence switches it both ways.
    for (bool edit : {true, false, true}) {
        layers().toggleEditMode(edit);
        EXPECT_EQ(canvas->isEditMode(), edit);
    }

    const quint32 group = groupIdAt(0);
    const MappingGeoObjectID face = addFace(group, 0.1f, 0.1f);
    GroupObject* object = nullptr;
    // The content is fetched anew on each try, and a missing group or an object of another type
    // counts as not ready yet.
    ASSERT_TRUE(spinUntil([&] {
        OV_GroupContent* g = edited().getGroupContent(group);
        object = g ? dynamic_cast<GroupObject*>(g->findGroupObject(face)) : nullptr;
        return object != nullptr;
    }));
    // The row is named by its scene object id while the canvas reports the shape's own id, so this
    // also checks the translation between the two.
    layers().hoverGroupObjectInCanvas(group, object->sceneObjectID.value(), true);
    ASSERT_TRUE(canvas->glEvent()->highlightedItem().has_value());
    EXPECT_EQ(canvas->glEvent()->highlightedItem()->shape, face);
    layers().hoverGroupObjectInCanvas(group, object->sceneObjectID.value(), false);
    EXPECT_FALSE(canvas->glEvent()->highlightedItem().has_value());

    // The mirror's new shape: the leftmost x of each shape made.
    std::vector<float> mirrored;
    // The new shape is recognised as the one whose id was not in the map before the run. The face
    // is selected again each time, so the second run mirrors the face and not the first mirror
    // image.
    const auto mirror = [&](const std::function<void()>& run) {
        std::set<MappingGeoObjectID> before;
        for (const MappingGeoObject* shape : map().mappingGeoObjects())
            before.insert(shape->id());
        select({face});
        run();
        const MappingGeoObject* made = nullptr;
        // A failed ASSERT leaves only this lambda. Nothing is then added to the results, and the
        // size check after both runs stops the test.
        ASSERT_TRUE(spinUntil([&] {
            for (const MappingGeoObject* shape : map().mappingGeoObjects())
                if (!before.count(shape->id()))
                    made = shape;
            return made && idle();
        }));
        // Starts far above the coordinates in use, so the first point replaces it.
        float left = 1e9f;
        for (const MappingPoint* p : made->points())
            left = std::min(left, p->coordinates().x);
        mirrored.push_back(left);
    };
    mirror([] { layers().createSymmetryFromSelection(1u); });
    mirror([] { layers().createSymmetryFromSelection(Direction::RIGHT); });
    ASSERT_EQ(mirrored.size(), 2u);
    // The bound is needed besides the equality, which would also hold if both forms mirrored to
    // the same wrong side.
    EXPECT_GT(mirrored.at(0), 0.2f) << "mirrored to the right of the face";
    EXPECT_FLOAT_EQ(mirrored.at(0), mirrored.at(1));
}

TEST_F(SceneViewControllerTest, PropertiesNotifyOnlyOnChange)
{
    QSignalSpy reduced(&layers(), &SceneViewController::isReducedChanged);
    QSignalSpy scroll(&layers(), &SceneViewController::autoScrollChanged);
    // The first call changes the value and the second repeats it, so one signal is expected. The
    // auto scroll is set to the value it already has and must stay silent.
    layers().setIsReduced(true);
    layers().setIsReduced(true);
    layers().setAutoScroll(layers().autoScroll());
    EXPECT_EQ(reduced.size(), 1);
    EXPECT_EQ(scroll.size(), 0);
}

} // namespace
} // namespace OV2::test

ORVANE_LAYERS_TEST_MAIN
