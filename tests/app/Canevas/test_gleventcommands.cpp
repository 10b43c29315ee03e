// Duplication by Alt-drag, drops and the editing keys of the canvas, checked
// in the map, with the application's own paste and creation actions.
#include "test_gleventfixture.h"

#include "app/Actions/undoredoaction.h"
#include "app/canvassnapshot.h"
#include "app/Interface/ov_widgets/ov_clicmenu.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/media/sourcekind.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mappinggeoobject.h"

#include <QAction>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

namespace OV2::test {
namespace {

// Adds the mime and drop helpers to the shared fixture and removes what its tests install. The map
// starts with four shapes, which is why the tests expect 4 when nothing was made and 5 after one
// copy.
class GLEventCommands : public GLEventFixture
{
protected:
    void TearDown() override
    {
        // Both settings belong to no single canvas and outlive the test, and the assigners set
        // below capture local variables by reference. Clearing them keeps a later drop from
        // writing to variables that are gone, and leaves no edit action behind for the test that
        // checks what happens without one.
        CanvasEditActions::install({});
        OV_GLEvent::setMediaAssigner({});
        GLEventFixture::TearDown();
    }
    QMimeData* mimeWith(const QList<QUrl>& urls, const QString& text = {})
    {
        // Created without a parent, so the caller owns it; the tests hold it in a unique_ptr.
        auto* mime = new QMimeData;
        if (!urls.isEmpty())
            mime->setUrls(urls);
        // isNull and not isEmpty: the default argument sets no text at all, while an empty but
        // non-null string would still be set.
        if (!text.isNull())
            mime->setText(text);
        return mime;
    }
    // Enters, moves over and drops at the position; the mime data is owned
    // by the caller.
    void dropAt(QMimeData* mime, QPointF at)
    {
        // The canvas goes through the order in which Qt delivers a real drag: enter, move, drop.
        // Enter and move carry whole pixels while the drop keeps its fraction, so the position can
        // shift by up to half a pixel at the last step. settle comes last so that work the drop
        // leaves queued can run before the caller looks at the map.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &enter);
        QDragMoveEvent over(at.toPoint(), Qt::CopyAction, mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &over);
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &drop);
        settle();
    }
};

TEST_F(GLEventCommands, AltDragLeavesTheShapeAndMovesACopyThatOneUndoRemoves)
{
    // The paste action has to be there before the press. The drag then has three stages: the press
    // and two short moves begin it, the copy is pasted from the event loop, and the moves from 15
    // to 80 pixels carry the copy.
    installPaste();
    selectOnly(A);
    const std::vector<Coordinates> before = verticesOf(A);
    const QPointF from = pixel({-0.8f, 0.42f});
    press(from, Qt::AltModifier);
    moveTo(from + QPointF(5, 0), Qt::AltModifier);
    moveTo(from + QPointF(10, 0), Qt::AltModifier);
    // The copy is pasted once the drag has begun; its catch-up waits for the
    // next move.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ev->pendingCallCount() > 0; }, 10000));
    // The record that took the shape back is freed with the completion of its
    // undo, not later on a timer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ev->liveDuplicationRecords(), 0);
    for (int i = 3; i <= 16; ++i)
        moveTo(from + QPointF(5.0 * i, 0), Qt::AltModifier);
    release(from + QPointF(80, 0), Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ev->liveDuplicationRecords() == 0; }, 10000));

    ASSERT_EQ(map->mappingGeoObjects().size(), 5u);
    EXPECT_EQ(verticesOf(A), before) << "the dragged shape stays where the drag began";
    // The newest shape is expected last in the ids. The check against A stops the test if it is
    // not, since everything below would then compare the original with itself.
    const MappingGeoObjectID copy = map->mappingGeoObjects().ids().back();
    ASSERT_NE(copy, A);
    // The copy is centred under the cursor and keeps the shape's form.
    const Coordinates cursor = canvasAt(from + QPointF(80, 0));
    const std::vector<Coordinates> copied = verticesOf(copy);
    ASSERT_EQ(copied.size(), before.size());
    BoundingBox box = BoundingBox::startBox();
    box.extend(copied);
    // The tolerance is two widget pixels expressed in canvas units. Position and form are checked
    // apart: the loop below compares offsets from the first vertex, so the copy's displacement
    // cancels out.
    EXPECT_NEAR((box.min.x + box.max.x) / 2, cursor.x, 2.0f / pixelsPerUnit());
    EXPECT_NEAR((box.min.y + box.max.y) / 2, cursor.y, 2.0f / pixelsPerUnit());
    for (size_t i = 1; i < copied.size(); ++i) {
        EXPECT_NEAR(copied[i].x - copied[0].x, before[i].x - before[0].x, 1e-5f) << i;
        EXPECT_NEAR(copied[i].y - copied[0].y, before[i].y - before[0].y, 1e-5f) << i;
    }
    // A single undo must be enough to lose the copy, so taking the dragged shape back to its place
    // must not have become a step of its own.
    undo->undoLastDoneAction();
    settle();
    EXPECT_EQ(map->mappingGeoObjects().size(), 4u);
    EXPECT_EQ(verticesOf(A), before);
}

TEST_F(GLEventCommands, AnEditWithoutItsActionChangesNothing)
{
    selectOnly(A);
    // The capture starts before the edits, since it can hold only what is logged while it exists.
    // No install call comes first: the edits have to report the missing action and return with the
    // map and the undo stack untouched.
    MessageCapture log;
    ev->deleteSelection();
    ev->lockSelection();
    ev->hideSelection();
    EXPECT_TRUE(log.contains(QStringLiteral("the deletion edit is not available")));
    EXPECT_TRUE(log.contains(QStringLiteral("the lock edit is not available")));
    EXPECT_EQ(map->mappingGeoObjects().size(), 4u);
    EXPECT_FALSE(map->mappingGeoObject(A)->locked());
    EXPECT_EQ(undo->doneCount(), 0u);
}

TEST_F(GLEventCommands, CopyKeysFillTheFirstBufferWithTheSelection)
{
    selectOnly(B);
    QTest::keyClick(canvas.get(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(maps->copyBuffer(0).blueprints.size(), 1u);
    // Compared exactly: a blueprint keeps its points where they were in the map, not relative to
    // an origin or to the shape's centre.
    EXPECT_EQ(maps->copyBuffer(0).blueprints.front()->pointsCoordinates.front(), Coordinates(-0.5f, 0.5f));
}

TEST_F(GLEventCommands, PasteKeysPasteTheBufferAtThePointer)
{
    installPaste();
    selectOnly(B);
    ev->copySelection(0);
    // A key event carries no position, so the paste has to use the place where the pointer was
    // last seen. The move is sent without a button, as a pressed one would make it a drag.
    moveTo(pixel({0.5f, -0.5f}), Qt::NoModifier, Qt::NoButton);
    QTest::keyClick(canvas.get(), Qt::Key_V, Qt::ControlModifier);
    settle();
    ASSERT_EQ(map->mappingGeoObjects().size(), 5u);
    const MappingGeoObjectID copy = map->mappingGeoObjects().ids().back();
    BoundingBox box = BoundingBox::startBox();
    box.extend(verticesOf(copy));
    EXPECT_NEAR((box.min.x + box.max.x) / 2, 0.5f, 1e-3f);
    EXPECT_NEAR((box.min.y + box.max.y) / 2, -0.5f, 1e-3f);
    undo->undoLastDoneAction();
    settle();
    EXPECT_EQ(map->mappingGeoObjects().size(), 4u);
}

// Each editing key on a selected shape, with the application's actions:
// checked in the map, then one undo gives the map back as it was.
TEST_F(GLEventCommands, EachEditingKeyIsOneStepThatUndoesToTheMapBefore)
{
    installAllEdits();
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // qWaitFor calls this repeatedly until it returns true, so it may only look at the map and
        // must change nothing.
        std::function<bool()> done;
    };
    auto shapes = [this] { return map->mappingGeoObjects().size(); };
    // Looked up afresh on each call: a deletion takes the object away and the undo brings one
    // back, so a pointer kept from before the key could dangle.
    auto objectOfA = [this] { return group->findGroupObject(A); };
    const std::vector<Case> cases{
        {"delete", Qt::Key_Delete, Qt::NoModifier, [&] { return shapes() == 3u && !map->mappingGeoObject(A); }},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, [&] { return shapes() == 3u; }},
        {"cut", Qt::Key_X, Qt::ControlModifier,
         [&] { return shapes() == 3u && maps->copyBuffer(0).blueprints.size() == 1u; }},
        {"hide", Qt::Key_H, Qt::ControlModifier, [&] { return objectOfA() && !objectOfA()->visible; }},
        {"lock", Qt::Key_L, Qt::ControlModifier, [&] { return map->mappingGeoObject(A)->locked(); }},
        {"mirror right", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, [&] { return shapes() == 5u; }},
        {"duplicate", Qt::Key_D, Qt::ControlModifier, [&] { return shapes() == 5u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selected again in each pass, because delete and cut remove the selected shape and the
        // undo is only checked to bring back the shape, not its selection.
        selectOnly(A);
        settle();
        const std::vector<Coordinates> before = verticesOf(A);
        QTest::keyClick(canvas.get(), Qt::Key(c.key), c.modifiers);
        settle();
        EXPECT_TRUE(QTest::qWaitFor(c.done, 10000));
        ASSERT_GE(undo->doneCount(), 1u);
        // One undo is the measure of one step. A key that recorded two would leave a done count of
        // 1 below and a map only half restored.
        undo->undoLastDoneAction();
        settle();
        EXPECT_EQ(shapes(), 4u);
        ASSERT_NE(map->mappingGeoObject(A), nullptr);
        EXPECT_EQ(verticesOf(A), before);
        EXPECT_FALSE(map->mappingGeoObject(A)->locked());
        ASSERT_NE(objectOfA(), nullptr);
        EXPECT_TRUE(objectOfA()->visible);
        EXPECT_EQ(undo->doneCount(), 0u) << "one step";
        // The undone action could still be redone; clearing drops it too, so the next key starts
        // from an empty history.
        undo->clear();
    }
}

// The window's mirror command reaches the canvas: each direction mirrors
// the selection in one step that one undo takes back.
TEST_F(GLEventCommands, CreateSymmetryMirrorsTheSelectionInOneStep)
{
    installAllEdits();
    auto shapes = [this] { return map->mappingGeoObjects().size(); };
    for (int direction : {0, 1, 2, 3}) {
        SCOPED_TRACE(direction);
        selectOnly(A);
        settle();
        canvas->createSymmetry(direction);
        settle();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shapes() == 5u; }, 10000));
        // Exactly 1 can be asked for because each pass ends by clearing the history, so nothing
        // carries over from the direction before.
        ASSERT_EQ(undo->doneCount(), 1u);
        undo->undoLastDoneAction();
        settle();
        EXPECT_EQ(shapes(), 4u);
        undo->clear();
    }
}

// Ctrl+D copies the selection into the second buffer and pastes it under the
// pointer: one step, a shape of the same form, the first buffer left alone.
TEST_F(GLEventCommands, CtrlDDuplicatesTheSelectionUnderThePointerInOneStep)
{
    installAllEdits();
    selectOnly(B);
    // Fills the first buffer with another shape before the one to duplicate is selected. If Ctrl+D
    // went through that buffer, its first point would no longer be (-0.5, 0.5) at the check below.
    ev->copySelection(0);
    selectOnly(A);
    const std::vector<Coordinates> before = verticesOf(A);
    const QPointF at = pixel({0.2f, -0.4f});
    moveTo(at, Qt::NoModifier, Qt::NoButton);
    QTest::keyClick(canvas.get(), Qt::Key_D, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->mappingGeoObjects().size() == 5u; }, 10000));
    EXPECT_EQ(undo->doneCount(), 1u);
    const MappingGeoObjectID copy = newestShape();
    const std::vector<Coordinates> copied = verticesOf(copy);
    ASSERT_EQ(copied.size(), before.size());
    BoundingBox box = BoundingBox::startBox();
    box.extend(copied);
    // The target is read back from the pixel instead of being taken as (0.2, -0.4), so both sides
    // of the comparison go through the same conversion.
    const Coordinates cursor = canvasAt(at);
    EXPECT_NEAR((box.min.x + box.max.x) / 2, cursor.x, 1e-3f);
    EXPECT_NEAR((box.min.y + box.max.y) / 2, cursor.y, 1e-3f);
    for (size_t i = 1; i < copied.size(); ++i) {
        EXPECT_NEAR(copied[i].x - copied[0].x, before[i].x - before[0].x, 1e-5f) << i;
        EXPECT_NEAR(copied[i].y - copied[0].y, before[i].y - before[0].y, 1e-5f) << i;
    }
    EXPECT_EQ(verticesOf(A), before);
    ASSERT_EQ(maps->copyBuffer(0).blueprints.size(), 1u);
    EXPECT_EQ(maps->copyBuffer(0).blueprints.front()->pointsCoordinates.front(), Coordinates(-0.5f, 0.5f))
        << "the clipboard the user copied stays";
    undo->undoLastDoneAction();
    settle();
    EXPECT_EQ(map->mappingGeoObjects().size(), 4u);
    EXPECT_EQ(map->mappingGeoObject(copy), nullptr);
}

// In edit mode a click on the middle of a selected face's side inserts a
// point there, as one step; a click away from every middle inserts nothing.
TEST_F(GLEventCommands, AnEditModeClickOnASideMiddleInsertsAPointInOneStep)
{
    installAllEdits();
    selectOnly(A);
    ev->setEditMode(true, false);
    ASSERT_TRUE(ev->isEditMode());
    const std::vector<Coordinates> before = verticesOf(A);
    ASSERT_EQ(before.size(), 4u);
    // The middle of the first side. The click that must miss aims halfway between the first corner
    // and this point, then 30 pixels lower: with the side running from 0 to 1, that is 0.25 along
    // it against 0.5.
    const Coordinates middle = 0.5f * (before[0] + before[1]);
    // Far from every side's middle: no insertion.
    click(pixel(0.5f * (before[0] + middle)) + QPointF(0, 30));
    settle();
    EXPECT_EQ(verticesOf(A).size(), 4u);
    EXPECT_EQ(undo->doneCount(), 0u);

    // The click before may have changed the selection, so it is made again. The next click lands 6
    // pixels beside the middle: near enough to count, yet far enough to tell a point put on the
    // middle from one put under the cursor.
    selectOnly(A);
    click(pixel(middle) + QPointF(6, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return verticesOf(A).size() == 5u; }, 10000));
    EXPECT_NE(vertexAt(A, middle), nullptr) << "inserted on the side, not under the cursor";
    EXPECT_EQ(undo->doneCount(), 1u);
    undo->undoLastDoneAction();
    settle();
    EXPECT_EQ(verticesOf(A), before);
    ev->setEditMode(false, false);
}

TEST_F(GLEventCommands, DroppedMediaGoesToThePlayerUnderTheMouse)
{
    struct Given
    {
        QStringList files;
        SceneObjectID object;
    };
    std::vector<Given> given;
    OV_GLEvent::setMediaAssigner(
        [&](const QStringList& files, SceneID scene, RenderGroupID rg, SceneObjectID object, bool newPlayer) {
            EXPECT_EQ(scene, sceneId);
            EXPECT_EQ(rg, group->renderGroupID());
            EXPECT_FALSE(newPlayer) << "the player was there";
            given.push_back({files, object});
        });
    // The upper-case suffix has to be recognised like a lower-case one. The drop lands on an
    // existing player, so no shape is made and the map still holds 4 at the end.
    std::unique_ptr<QMimeData> one(mimeWith({QUrl::fromLocalFile("/media/clip.MP4")}));
    dropAt(one.get(), pixel({0.6f, 0.3f}));
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].object, group->findGroupObject(P)->sceneObjectID);
    EXPECT_EQ(given[0].files, QStringList{"/media/clip.MP4"});
    std::unique_ptr<QMimeData> several(
        mimeWith({QUrl::fromLocalFile("/media/a.png"), QUrl::fromLocalFile("/media/b.jpg")}));
    dropAt(several.get(), pixel({0.5f, 0.4f}));
    ASSERT_EQ(given.size(), 2u);
    // Two files in one drop arrive in one call, in the order they were given. The outer
    // parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(given[1].files, (QStringList{"/media/a.png", "/media/b.jpg"}));
    EXPECT_EQ(map->mappingGeoObjects().size(), 4u);
}

// Each kind's files, their suffixes in any case, reach the player under the
// mouse exactly when the kind takes dropped files; the others make nothing.
TEST_F(GLEventCommands, EachKindsFilesReachThePlayerExactlyWhenTheKindTakesDroppedFiles)
{
    QStringList given;
    OV_GLEvent::setMediaAssigner(
        [&](const QStringList& files, SceneID, RenderGroupID, SceneObjectID, bool) { given << files; });
    // Counts the drops really made: if the tables matched nothing, the loops would check nothing
    // and the test would pass on no evidence, so the end asks for at least one.
    int dropped = 0;
    for (const SourceKindDescriptor& row : sourceKindDescriptors()) {
        if (!isFileSourceKind(row.kind))
            continue;
        for (const AssetKindDescriptor& asset : assetKindDescriptors()) {
            // The two tables are joined on the asset kind: the source kind names it and the asset
            // row holds its suffixes. Source kinds that share an asset kind drop the same files
            // here, so they must agree on whether dropped files are taken.
            if (asset.kind != row.assetKind)
                continue;
            for (const QString& suffix : asset.extensions) {
                const QString path = QStringLiteral("/media/file.") + suffix.toUpper();
                // Emptied before each drop, so that a path left by the previous one cannot satisfy
                // the check. A suffix of png, for example, is dropped as /media/file.PNG.
                given.clear();
                std::unique_ptr<QMimeData> mime(mimeWith({QUrl::fromLocalFile(path)}));
                dropAt(mime.get(), pixel({0.6f, 0.3f}));
                EXPECT_EQ(given, row.takesDroppedFiles ? QStringList{path} : QStringList()) << path.toStdString();
                ++dropped;
            }
        }
    }
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(map->mappingGeoObjects().size(), 4u);
    EXPECT_EQ(undo->doneCount(), 0u);
}

TEST_F(GLEventCommands, AProjectFileDropAsksTheApplicationAndAnUnknownNameCreatesNothing)
{
    QSignalSpy open(canvas.get(), &OV_CanvasDrawWidget::openFileRequest);
    std::unique_ptr<QMimeData> project(mimeWith({QUrl::fromLocalFile("/shows/night.ov")}));
    dropAt(project.get(), pixel({0.0f, -0.5f}));
    ASSERT_EQ(open.count(), 1);
    // The first argument of the first emission, which the spy keeps as a QVariant.
    EXPECT_EQ(open.at(0).at(0).toString(), QStringLiteral("/shows/night.ov"));
    std::unique_ptr<QMimeData> circle(mimeWith({}, QStringLiteral("circle")));
    dropAt(circle.get(), pixel({0.0f, -0.5f}));
    EXPECT_EQ(map->mappingGeoObjects().size(), 4u);
    EXPECT_EQ(undo->doneCount(), 0u);
}

TEST_F(GLEventCommands, ShapesForEachKindAndCount)
{
    const Coordinates at(0.1f, -0.2f);
    struct Case
    {
        quint8 kind;
        int count;
        size_t points;
    };
    // Each case reads as kind, count and expected number of points. For kind 0 the counts 3 and 10
    // still give a shape while 2 and 11 do not. A refusal is an empty list, not an error, and the
    // inner loop then has nothing to check.
    for (const Case c : {Case{0, 3, 3}, Case{0, 4, 4}, Case{0, 7, 7}, Case{0, 10, 10}, Case{0, 11, 0}, Case{0, 2, 0},
                         Case{1, 4, 4}, Case{3, 4, 4}, Case{5, 4, 0}}) {
        const auto points = OV_GLEvent::shapePoints(c.kind, at, c.count, 16.0f / 9.0f);
        ASSERT_EQ(points.size(), c.points) << int(c.kind) << " " << c.count;
        for (const Coordinates& p : points) {
            // Distance from the requested centre. Kind 0 with five points or more lies on a circle
            // of radius 0.15 whatever the count, while for 3 and 4 points only the number is
            // checked. Kind 3 is judged by height instead: each point is 0.33 above or below the
            // centre.
            const float r = std::hypot(p.x - at.x, p.y - at.y);
            if (c.kind == 3)
                EXPECT_NEAR(std::fabs(p.y - at.y), 0.33f, 1e-6f);
            else if (c.kind == 0 && c.count >= 5)
                EXPECT_NEAR(r, 0.15f, 1e-6f);
        }
    }
    // A player is 16:9, half-height 0.33.
    const auto player = OV_GLEvent::shapePoints(3, at, 4, 16.0f / 9.0f);
    // The ratio widens x alone: the full height of 0.66 gives a width of 0.66 * 16 / 9, about
    // 1.173.
    EXPECT_NEAR(player[1].x - player[0].x, 0.66f * 16.0f / 9.0f, 1e-5f);
}


// Shapes made on empty canvas, each by the real creation action: checked in
// the map, then one undo takes the shape away and a redo brings it back.
// A dragged shape name makes one shape, recorded where the drag ends: also
// when the drop comes before the map has reported the shape, and when the
// drag leaves the canvas and enters it again (the shape follows the pointer
// back in; no second shape is made).
TEST_F(GLEventCommands, ADraggedShapeNameMakesOneShapeRecordedWhereTheDragEnds)
{
    installCreateFace();
    // One mime object serves both cases. The events only borrow it, so it has to outlive every
    // send.
    std::unique_ptr<QMimeData> mime(mimeWith({}, QStringLiteral("square")));
    auto enter = [&](QPointF at) {
        QDragEnterEvent event(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &event);
    };
    auto over = [&](QPointF at) {
        QDragMoveEvent event(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &event);
    };
    auto leave = [&] {
        QDragLeaveEvent event;
        QApplication::sendEvent(canvas.get(), &event);
    };
    auto drop = [&](QPointF at) {
        QDropEvent event(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &event);
    };
    // Rounded to whole pixels because enter and move events carry integer points and a drop a
    // fractional one. Otherwise the place of the last move and the place of the drop could differ
    // by part of a pixel.
    const QPointF a = pixel({-0.2f, -0.3f}).toPoint(), b = pixel({0.3f, -0.5f}).toPoint();
    const QPointF c = pixel({0.6f, -0.1f}).toPoint(), d = pixel({0.2f, 0.1f}).toPoint();
    struct Case
    {
        const char* name;
        std::function<QPointF()> drag;
    };
    const std::vector<Case> cases{
        {"dropped before the shape is reported", [&] {
             // There is no settle between these calls on purpose: each event is handled before its
             // send returns and the test does not run the event loop in between, so the drop comes
             // while the creation is still under way.
             enter(a);
             over(b);
             drop(b);
             return b;
         }},
        {"left and entered again", [&] {
             enter(a);
             over(b);
             // Lets the shape be reported before the drag leaves, so the second enter meets one
             // that already exists and has to pick it up again instead of making another.
             settle();
             leave();
             enter(c);
             over(d);
             settle();
             drop(d);
             return d;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Counted in each pass and not taken as fixed numbers, so the checks below speak of this
        // drag alone.
        const std::size_t shapes = map->mappingGeoObjects().size();
        const std::size_t steps = undo->doneCount();
        const QPointF end = k.drag();
        ASSERT_TRUE(QTest::qWaitFor([&] { return undo->doneCount() == steps + 1; }, 10000)) << "one undo step";
        settle();
        ASSERT_EQ(map->mappingGeoObjects().size(), shapes + 1);
        const MappingGeoObjectID made = newestShape();
        const std::vector<Coordinates> expected = OV_GLEvent::shapePoints(0, canvasAt(end), 4, 16.0f / 9.0f);
        // The ASSERT returns from this lambda only: it keeps the loop from reading past a shorter
        // list, while the test itself goes on after the failure.
        auto expectAtTheEnd = [&](const char* when) {
            const std::vector<Coordinates> vertices = verticesOf(made);
            ASSERT_EQ(vertices.size(), expected.size()) << when;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_NEAR(vertices[i].x, expected[i].x, 1e-4f) << when << " " << i;
                EXPECT_NEAR(vertices[i].y, expected[i].y, 1e-4f) << when << " " << i;
            }
        };
        expectAtTheEnd("dropped");
        EXPECT_NE(group->findGroupObject(made), nullptr);
        undo->undoLastDoneAction();
        settle();
        EXPECT_EQ(map->mappingGeoObjects().size(), shapes);
        // The redo has to bring the shape back under the same id. One that built it under a new id
        // would run into the timeout here.
        undo->redoLastUndoneAction();
        ASSERT_TRUE(QTest::qWaitFor([&] { return map->mappingGeoObject(made) != nullptr; }, 10000));
        expectAtTheEnd("redone");
        undo->undoLastDoneAction();
        settle();
    }
}

TEST_F(GLEventCommands, ShapesMadeOnEmptyCanvasAreOneUndoStepEach)
{
    installCreateFace();
    QStringList assigned;
    SceneObjectID assignedTo;
    bool madeByTheDrop = false;
    // Keeps the last call only. The flag tells a player made by this very drop from one that was
    // already there, for which the earlier test expects false.
    OV_GLEvent::setMediaAssigner([&](const QStringList& files, SceneID, RenderGroupID, SceneObjectID object, bool newPlayer) {
        assigned = files;
        assignedTo = object;
        madeByTheDrop = newPlayer;
    });
    const float ratio = 16.0f / 9.0f;
    struct Case
    {
        const char* name;
        std::function<void(QPointF)> make;
        // Kind and count go to shapePoints for the expected corners, while made is what the map
        // must report. The two are not numbered alike: kinds 0 and 1 both end up as a Curve.
        quint8 kind;
        int count;
        MappingGeoObjectKind made;
    };
    const std::vector<Case> cases{
        {"menu square", [this](QPointF at) {
             // createSquare takes no position and uses the point where the menu was opened, so the
             // opening must come first. The menu is hidden afterwards because a popup left open
             // keeps hold of mouse and keyboard.
             canvas->openContextMenu(at.toPoint(), canvas->mapToGlobal(at.toPoint()));
             canvasMenu->createSquare();
             canvas->contextMenu()->hide();
         }, 0, 4, MappingGeoObjectKind::Curve},
        {"menu circle", [this](QPointF at) {
             canvas->openContextMenu(at.toPoint(), canvas->mapToGlobal(at.toPoint()));
             canvasMenu->createCircle();
             canvas->contextMenu()->hide();
         }, 1, 4, MappingGeoObjectKind::Curve /* a curve that knows it is an ellipse */},
        {"dragged name square", [this](QPointF at) {
             std::unique_ptr<QMimeData> mime(mimeWith({}, QStringLiteral("square")));
             dropAt(mime.get(), at);
         }, 0, 4, MappingGeoObjectKind::Curve},
        {"dragged name triangle", [this](QPointF at) {
             std::unique_ptr<QMimeData> mime(mimeWith({}, QStringLiteral("triangle")));
             dropAt(mime.get(), at);
         }, 0, 3, MappingGeoObjectKind::Curve},
        {"dropped image", [this](QPointF at) {
             // No player lies under this point, so the image makes one of its own instead of going
             // to one that exists.
             std::unique_ptr<QMimeData> mime(mimeWith({QUrl::fromLocalFile("/media/still.png")}));
             dropAt(mime.get(), at);
         }, 3, 4, MappingGeoObjectKind::Player},
    };
    const QPointF at = pixel({-0.4f, -0.45f}).toPoint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t shapes = map->mappingGeoObjects().size();
        const std::size_t steps = undo->doneCount();
        c.make(at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return map->mappingGeoObjects().size() == shapes + 1; }, 10000));
        // Waited for separately, since a shape can be in the map before its undo step is recorded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return undo->doneCount() == steps + 1; }, 10000));
        const MappingGeoObjectID made = map->mappingGeoObjects().ids().back();
        EXPECT_EQ(map->mappingGeoObject(made)->kind(), c.made);
        // The canvas draws every shape it makes, the circle too, as a curve
        // whose tangents show.
        EXPECT_FALSE(takeShapeData(*map->mappingGeoObject(made), *map, false).ellipse);
        const std::vector<Coordinates> expected = OV_GLEvent::shapePoints(c.kind, canvasAt(at), c.count, ratio);
        const std::vector<Coordinates> vertices = verticesOf(made);
        if (c.made != MappingGeoObjectKind::Player) {
            ASSERT_EQ(vertices.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_NEAR(vertices[i].x, expected[i].x, 1e-4f) << i;
                EXPECT_NEAR(vertices[i].y, expected[i].y, 1e-4f) << i;
            }
        } else {
            // The player's corners, whatever its grid inside.
            BoundingBox box = BoundingBox::startBox();
            box.extend(vertices);
            // The expected corners run clockwise from the top left with y pointing up: 0 gives the
            // left and top edges, 1 the right one and 2 the bottom one. Comparing vertex by
            // vertex, as for the curves, would trip over the grid points inside.
            EXPECT_NEAR(box.min.x, expected[0].x, 1e-4f);
            EXPECT_NEAR(box.max.x, expected[1].x, 1e-4f);
            EXPECT_NEAR(box.max.y, expected[0].y, 1e-4f);
            EXPECT_NEAR(box.min.y, expected[2].y, 1e-4f);
            EXPECT_EQ(assigned, QStringList{"/media/still.png"});
        }
        // Being in the map and being drawn by the group are two different things, so this needs a
        // wait of its own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return group->findGroupObject(made) != nullptr; }, 10000))
            << "drawn in the current group";
        if (c.made == MappingGeoObjectKind::Player) {
            EXPECT_EQ(assignedTo, group->findGroupObject(made)->sceneObjectID) << "the file goes to the new player";
            EXPECT_TRUE(madeByTheDrop) << "its media joins the step that made it";
        }

        undo->undoLastDoneAction();
        settle();
        EXPECT_EQ(map->mappingGeoObjects().size(), shapes);
        EXPECT_EQ(map->mappingGeoObject(made), nullptr);
        // A player's redo rebuilds it from its own record, which holds every
        // control point of its patch.
        undo->redoLastUndoneAction();
        ASSERT_TRUE(QTest::qWaitFor([&] { return map->mappingGeoObject(made) != nullptr; }, 10000));
        // Compared without tolerance: the redo has to restore the very same floats, not work the
        // shape out again from the view.
        EXPECT_EQ(verticesOf(made), vertices);
        EXPECT_EQ(map->mappingGeoObject(made)->isEllipse(), c.kind == 1) << "kept through undo and redo";
        // Every case uses the same point, so the shape has to go before the next one begins; left
        // behind, it would lie under the next drop.
        undo->undoLastDoneAction();
        settle();
        ASSERT_EQ(map->mappingGeoObjects().size(), shapes);
    }
}

} // namespace
} // namespace OV2::test
