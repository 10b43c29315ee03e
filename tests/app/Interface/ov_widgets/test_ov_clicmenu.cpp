// The canvas menu on a real canvas: what it shows for each kind of
// selection, its "Move to" list, its keys with the menu closed and the
// entries the layers panel's controller carries out, checked in the map
// model.

#include "app/Canevas/test_gleventfixture.h"
#include "app/Canevas/selectionmenu.h"
#include "app/Groups/groupbackend.h"
#include "app/Interface/ov_widgets/movetogroupqwidgetaction.h"
#include "app/Interface/ov_widgets/ov_clicmenu.h"
#include "app/Interface/ov_widgets/rotationmenu.h"
#include "app/layers/sceneviewcontroller.h"
#include "support/testsupport.h"
#include "src/geometry/maps/mappinggeoobject.h"

#include <QShortcut>

#include <functional>

#include <map>
#include <optional>
#include <set>

namespace OV2::test {
namespace {

// Drives the menu that belongs to the canvas, with the edits installed as commands. The map starts
// with four shapes, A, B, C and the player P, which is why the tests wait for 5 after making one
// shape and for 3 after deleting one.
class ClicMenuTest : public GLEventFixture
{
protected:
    void SetUp() override
    {
        GLEventFixture::SetUp();
        // The undo stack refuses to undo while a button is held.
        ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton) << "a button left held";
        installAllEdits();
        // Borrowed from the canvas, which keeps it. The cast gives null for a menu of another
        // class, and the assertion then skips the test body.
        menu = qobject_cast<OV_ClicMenu*>(canvas->contextMenu());
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, so the menu may be null here.
        if (menu && menu->isVisible())
            closeMenu();
        CanvasEditActions::install({});
        GLEventFixture::TearDown();
    }
    // The press selects what lies under it and the release opens the menu. An assertion that fails
    // in a helper like this one ends only the helper; the calling test goes on.
    void openMenuAt(QPointF at)
    {
        QTest::mousePress(canvas.get(), Qt::RightButton, Qt::NoModifier, at.toPoint());
        QTest::mouseRelease(canvas.get(), Qt::RightButton, Qt::NoModifier, at.toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 10000));
    }
    // Opened by the canvas at the pointer, as its right-button release
    // does, without the press's selection.
    void openMenuHere()
    {
        // The pointer is moved to the same pixel first, so that the pointer and the menu's
        // position agree.
        const QPoint at = empty().toPoint();
        pointerTo(at);
        canvas->openContextMenu(at, canvas->mapToGlobal(at));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 10000));
    }
    void closeMenu()
    {
        menu->hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 10000));
    }
    // A text that matches no entry fails the test instead of passing as hidden, so a misspelt name
    // cannot go unnoticed. enabled() has no such check and only answers false.
    bool shown(const char* text) const
    {
        QAction* a = menu->entry(QString::fromUtf8(text));
        EXPECT_NE(a, nullptr) << text;
        return a && a->isVisible();
    }
    bool enabled(const char* text) const
    {
        QAction* a = menu->entry(QString::fromUtf8(text));
        return a && a->isEnabled();
    }
    // Where no object lies, so that "Select" stays hidden.
    QPointF empty() const { return pixel({0.0f, -0.6f}); }
    // The shape's first vertex alone.
    void selectPoint(MappingGeoObjectID shape)
    {
        // Selects the point and not its shape. Points of other kinds are skipped, and the loop
        // ends at the first vertex.
        for (MappingPoint* p : map->mappingGeoObject(shape)->points())
            if (p->kind() == MappingPointKind::Vertex) {
                maps->setMappingPointSelected(mid, p->handleId, true, [](MappingPoint*) { return true; }, false);
                return;
            }
    }
    void pointerTo(QPointF at) { moveTo(at, Qt::NoModifier, Qt::NoButton); }
    void keys(int key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(canvas.get(), Qt::Key(key), m);
        settle();
    }
    void waitShapes(std::size_t count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return map->mappingGeoObjects().size() == count; }, 10000))
            << map->mappingGeoObjects().size() << " shapes";
    }
    // The "Move to" list, opened as the pointer opens it.
    std::vector<int> moveToGroups() const
    {
        // Opens the list only when it is closed, so that a wait can call this again and again. An
        // entry of another class, such as "New Group", fails the cast and is left out.
        if (!menu->moveToMenu()->isVisible()) {
            menu->moveToMenu()->popup(menu->geometry().topRight());
            EXPECT_TRUE(QTest::qWaitFor([&] { return menu->moveToMenu()->isVisible(); }, 10000));
        }
        std::vector<int> ids;
        for (QAction* a : menu->moveToMenu()->actions())
            if (auto* g = qobject_cast<MoveToGroupQWidgetAction*>(a))
                ids.push_back(g->groupId());
        return ids;
    }
    // The middle of the bounding box, not the mean of the vertices: x values of 0, 0 and 0.6 give
    // 0.3 and not 0.2.
    Coordinates centreOf(MappingGeoObjectID shape)
    {
        const std::vector<Coordinates> v = verticesOf(shape);
        BoundingBox box = BoundingBox::startBox();
        for (const Coordinates& c : v)
            box.extend(c);
        return Coordinates((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2);
    }

    OV_ClicMenu* menu = nullptr;
};

// The lookup goes by the exact text, so the ampersands and the trailing spaces of "&Lock All " and
// "Arrange " are part of the names.
const char* const allEntries[] = {"Add Shape", "&Select All", "&Cut", "&Copy", "&Paste Here", "&Paste in Place",
                                  "&Duplicate", "&Delete", "&Hide", "&Hide All", "&Show All", "&Lock", "&UnLock",
                                  "&Lock All ", "&Unlock All", "Arrange ", "Move to", "&Transform", "Rotation",
                                  "Symmetry", "&Edit", "&Exit Edit", "Display Mode", "Use as Mask", "Unmask"};

// The entries each selection shows (all others hidden), and those shown
// disabled.
TEST_F(ClicMenuTest, ShowsAndEnablesTheEntriesOfEachKindOfSelection)
{
    struct Case
    {
        const char* name;
        std::function<void()> select;
        // Right-clicked there (a right click selects what it lands on),
        // else opened by the canvas where the pointer is, as its release does.
        std::optional<QPointF> click;
        // Entries left out of this set must be hidden. The disabled set only counts for entries
        // that are also listed here, as hidden ones are not tested for it.
        std::set<std::string> visible;
        std::set<std::string> disabled;
    };
    const std::vector<Case> cases{
        {"nothing selected", [] {}, empty(),
         {"Add Shape", "&Select All", "&Hide All", "&Show All", "&Lock All "}, {}},
        // No shape selected: the whole map's entries stay, and "&Delete" shows
        // greyed.
        {"points only", [this] { selectPoint(A); }, std::nullopt,
         {"Add Shape", "&Select All", "&Hide All", "&Show All", "&Lock All ", "&Delete"}, {"&Delete"}},
        {"players only", [] {}, pixel(centreOf(P)),
         {"&Cut", "&Copy", "&Duplicate", "&Delete", "&Hide", "&Lock", "Arrange ", "Move to", "&Transform",
          "Rotation", "Symmetry", "Display Mode"},
         {}},
        {"all selected locked",
         [this] {
             // The locks outlast the case, so the loop below takes them off again after each one.
             map->mappingGeoObject(A)->setLocked(true);
             map->mappingGeoObject(B)->setLocked(true);
             selectOnly(A);
             maps->setMappingGeoObjectSelected(mid, B, true);
         },
         std::nullopt,
         {"&Cut", "&Copy", "&Duplicate", "&Delete", "&Hide", "&UnLock", "Arrange ", "Move to", "&Transform",
          "Rotation", "Symmetry", "&Edit", "Use as Mask"},
         {"&Cut", "&Delete", "&Edit", "Rotation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before it selected; the menu's content depends on nothing else but
        // the click.
        maps->setAllSelected(mid, false, false);
        c.select();
        if (c.click) {
            openMenuAt(*c.click);
        } else {
            openMenuHere();
        }
        for (const char* text : allEntries) {
            EXPECT_EQ(shown(text), c.visible.count(text) == 1) << text;
            if (c.visible.count(text))
                EXPECT_EQ(enabled(text), c.disabled.count(text) == 0) << text;
        }
        // True for the player case only: the others either click on the empty spot or open without
        // a click.
        EXPECT_EQ(menu->selectionMenu()->menuAction()->isVisible(), c.click && *c.click != empty())
            << "\"Select\" only on an object";
        closeMenu();
        map->mappingGeoObject(A)->setLocked(false);
        map->mappingGeoObject(B)->setLocked(false);
    }
}

// Open, it follows a selection made elsewhere (the layers panel, a key), both
// ways.
TEST_F(ClicMenuTest, WhileOpenItShowsTheEntriesOfEachNewSelection)
{
    maps->setAllSelected(mid, false, false);
    openMenuHere();
    ASSERT_TRUE(shown("&Select All"));
    ASSERT_FALSE(shown("&Cut"));
    selectOnly(A);
    // The menu is not reopened: the entries must change in place, so the check waits for both
    // sides of the change together.
    EXPECT_TRUE(spinUntil([&] { return shown("&Cut") && !shown("&Select All"); }));
    maps->setAllSelected(mid, false, false);
    EXPECT_TRUE(spinUntil([&] { return !shown("&Cut") && shown("&Select All"); }));
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(ClicMenuTest, OnAnEmptyMapWithAnEmptyClipboardOnlyAddShapeRemains)
{
    ev->setAllSelected(true);
    ev->deleteSelection();
    waitShapes(0);
    // A filled clipboard would bring the paste entries into play, so this is made sure of first.
    ASSERT_TRUE(maps->copyBuffer(0).blueprints.empty());
    openMenuAt(empty());
    for (const char* text : allEntries)
        EXPECT_EQ(shown(text), std::string(text) == "Add Shape") << text;
}

TEST_F(ClicMenuTest, MoveToListsTheOtherGroupsAndTheCurrentOneOnceTheSelectionSpansGroups)
{
    OV_GroupContent* second = makeGroup(2);
    OV_GroupContent* third = makeGroup(3);
    ASSERT_TRUE(second && third);
    add(*second, C);
    // A's group is current again after the others were made and filled. The list then leaves out
    // id 1, as moving A there would change nothing.
    sequence->setCurrentGroup(group->groupId);
    selectOnly(A);
    openMenuHere();
    EXPECT_EQ(moveToGroups(), (std::vector<int>{2, 3}));
    EXPECT_EQ(menu->moveToMenu()->actions().front()->text(), QStringLiteral("New Group"));
    // The selection changes while the menu is open: the list follows.
    maps->setMappingGeoObjectSelected(mid, C, true);
    // A is in group 1 and C in group 2, so the selection now spans two groups and moving all of it
    // into group 1 has a meaning. The open list is read again at each try.
    ASSERT_TRUE(QTest::qWaitFor([&] { return moveToGroups().size() == 3; }, 10000));
    EXPECT_EQ(moveToGroups(), (std::vector<int>{1, 2, 3}));
    closeMenu();

    // The list keeps its entries while the same groups show; a renamed
    // group shows its new name.
    second->groupBackend()->setName(QStringLiteral("Backdrop"));
    selectOnly(A);
    openMenuHere();
    EXPECT_EQ(moveToGroups(), (std::vector<int>{2, 3}));
    QStringList names;
    for (QAction* a : menu->moveToMenu()->actions())
        if (auto* g = qobject_cast<MoveToGroupQWidgetAction*>(a))
            names << g->name();
    // value() gives an empty string when the list is empty, so a missing entry fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(names.value(0), QStringLiteral("Backdrop"));
    closeMenu();

    // Choosing a group moves the selection into it, undone in one step.
    selectOnly(A);
    openMenuHere();
    for (QAction* a : menu->moveToMenu()->actions())
        if (auto* g = qobject_cast<MoveToGroupQWidgetAction*>(a); g && g->groupId() == 3)
            g->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return third->findGroupObject(A) != nullptr; }, 10000));
    EXPECT_EQ(group->findGroupObject(A), nullptr);
    undo->undoLastDoneAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return group->findGroupObject(A) != nullptr; }, 10000));
    EXPECT_EQ(third->findGroupObject(A), nullptr);
}

TEST_F(ClicMenuTest, ShiftTMakesATriangleUnderThePointerWithTheMenuClosed)
{
    // Mouse events carry whole pixels here. The rounded position is used for the pointer and for
    // the expected points alike, or the two would differ by part of a pixel.
    const QPointF at = pixel({0.2f, -0.4f}).toPoint();
    pointerTo(at);
    keys(Qt::Key_T, Qt::ShiftModifier);
    waitShapes(5);
    EXPECT_FALSE(menu->isVisible());
    const std::vector<Coordinates> expected = OV_GLEvent::shapePoints(0, canvasAt(at), 3, 1.0f);
    const std::vector<Coordinates> made = verticesOf(newestShape());
    ASSERT_EQ(made.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(made[i].x, expected[i].x, 1e-4f);
        EXPECT_NEAR(made[i].y, expected[i].y, 1e-4f);
    }
}

// A shape made by its key is the one selected shape, so that what acts on the
// selection (a new player's "Attach source to selected player(s)") reaches it.
TEST_F(ClicMenuTest, AShapeMadeByItsKeyIsTheOneSelectedShape)
{
    const struct
    {
        int key;
        bool player;
    } cases[] = {{Qt::Key_P, true}, {Qt::Key_T, false}};
    std::size_t shapes = map->mappingGeoObjects().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player ? "Shift+P" : "Shift+T");
        // Starts from a selected player, so the checks below also show that the new shape replaces
        // the old selection: after Shift+T no player may be left in it.
        selectOnly(P);
        // Keeps the two new shapes apart: with 4 shapes x is -0.3, with 5 it is -0.3 + 0.4 = 0.1.
        pointerTo(pixel({-0.3f + 0.4f * float(shapes - 4), -0.4f}).toPoint());
        keys(c.key, Qt::ShiftModifier);
        waitShapes(++shapes);
        const MappingGeoObjectID made = newestShape();
        ASSERT_TRUE(QTest::qWaitFor([&] { return map->selectedMappingGeoObjectIDs().size() == 1; }, 10000));
        EXPECT_EQ(map->selectedMappingGeoObjectIDs().front(), made);
        EXPECT_EQ(map->mappingGeoObject(made)->isPlayer(), c.player);
        const std::vector<GroupObject*> players = sequences->selectedPlayersOfEditedSequence();
        ASSERT_EQ(players.size(), c.player ? 1u : 0u);
        if (c.player)
            EXPECT_EQ(players.front()->shapeID(), made);
    }
}

TEST_F(ClicMenuTest, CtrlVPastesAtThePointerAndPasteHereWhereTheMenuOpened)
{
    selectOnly(A);
    keys(Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(maps->copyBuffer(0).blueprints.size(), 1u);
    const QPointF pointer = pixel({0.3f, -0.3f}).toPoint();
    pointerTo(pointer);
    keys(Qt::Key_V, Qt::ControlModifier);
    waitShapes(5);
    const Coordinates c1 = centreOf(newestShape());
    EXPECT_NEAR(c1.x, canvasAt(pointer).x, 2e-3f);
    EXPECT_NEAR(c1.y, canvasAt(pointer).y, 2e-3f);

    // A different spot from the one used for Ctrl+V, so that pasting at the earlier position would
    // be noticed.
    const QPointF click = pixel({-0.5f, -0.5f}).toPoint();
    openMenuAt(click);
    ASSERT_TRUE(shown("&Paste Here"));
    menu->entry(QStringLiteral("&Paste Here"))->trigger();
    waitShapes(6);
    const Coordinates c2 = centreOf(newestShape());
    EXPECT_NEAR(c2.x, canvasAt(click).x, 2e-3f);
    EXPECT_NEAR(c2.y, canvasAt(click).y, 2e-3f);
}

TEST_F(ClicMenuTest, CtrlDDuplicatesAndNeverDeletes)
{
    selectOnly(A);
    const std::size_t steps = undo->doneCount();
    keys(Qt::Key_D, Qt::ControlModifier);
    waitShapes(5);
    EXPECT_NE(map->mappingGeoObject(A), nullptr);
    // Exactly one undo step: the copy and its placing must not count as two.
    EXPECT_EQ(undo->doneCount(), steps + 1);
}

TEST_F(ClicMenuTest, DeleteAndBackspaceDeleteShapesAndPointsButNeverALockedShape)
{
    for (int key : {int(Qt::Key_Delete), int(Qt::Key_Backspace)}) {
        SCOPED_TRACE(key);
        selectOnly(A);
        keys(key);
        waitShapes(3);
        EXPECT_EQ(map->mappingGeoObject(A), nullptr);
        // The undo has to bring the shape back under its old ID, since the second round selects A
        // again.
        undo->undoLastDoneAction();
        waitShapes(4);
    }
    // A point alone: the menu shows the entry greyed, the key still deletes.
    maps->setAllSelected(mid, false, false);
    const std::size_t before = verticesOf(B).size();
    selectPoint(B);
    keys(Qt::Key_Backspace);
    // One vertex fewer shows that only the selected point went and the shape stayed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return verticesOf(B).size() == before - 1; }, 10000));

    // Locked: neither delete nor cut removes it; cut still copies it.
    map->mappingGeoObject(C)->setLocked(true);
    selectOnly(C);
    const std::size_t steps = undo->doneCount();
    keys(Qt::Key_Delete);
    keys(Qt::Key_X, Qt::ControlModifier);
    // Nothing is expected to change, so there is no condition to wait for; this gives a wrong
    // deletion more time to appear.
    settle();
    EXPECT_NE(map->mappingGeoObject(C), nullptr);
    EXPECT_EQ(undo->doneCount(), steps);
    // Nothing earlier in this test copies or cuts, so the one blueprint comes from Ctrl+X on the
    // locked shape.
    EXPECT_EQ(maps->copyBuffer(0).blueprints.size(), 1u);
}

TEST_F(ClicMenuTest, CtrlUpAndDownReorderTheSelectionInItsGroup)
{
    auto orderOf = [this](MappingGeoObjectID id) { return int(group->findGroupObject(id)->order); };
    selectOnly(B);
    const int start = orderOf(B);
    keys(Qt::Key_Up, Qt::ControlModifier);
    // Up lowers the order number by one. This needs B to start above the lowest place in its
    // group.
    ASSERT_TRUE(QTest::qWaitFor([&] { return orderOf(B) == start - 1; }, 10000)) << orderOf(B);
    keys(Qt::Key_Down, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return orderOf(B) == start; }, 10000)) << orderOf(B);
}

TEST_F(ClicMenuTest, CtrlShiftLeftMirrorsToTheLeftAndRightToTheRight)
{
    auto xRange = [this](MappingGeoObjectID id) {
        // Starts with the limits crossed over, so the first vertex sets both of them.
        float lo = 1e9f, hi = -1e9f;
        for (const Coordinates& c : verticesOf(id)) {
            lo = std::min(lo, c.x);
            hi = std::max(hi, c.x);
        }
        return std::make_pair(lo, hi);
    };
    selectOnly(B);
    const auto b = xRange(B);
    keys(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    waitShapes(5);
    // Mirroring adds a copy. If B ran from 0.2 to 0.4, the copy would have to end at 0.2 or
    // further left, give or take the tolerance.
    EXPECT_LE(xRange(newestShape()).second, b.first + 1e-4f) << "mirrored to the left (direction 3)";
    // Selects B again so that the second mirroring starts from it and not from the first copy.
    selectOnly(B);
    keys(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    waitShapes(6);
    EXPECT_GE(xRange(newestShape()).first, b.second - 1e-4f) << "mirrored to the right (direction 1)";
}

TEST_F(ClicMenuTest, RotateMinus90PassesMinusAQuarterTurnToTheSelection)
{
    // Degrees times pi / 180, compared exactly: -90 gives -1.5707964.
    EXPECT_EQ(RotationMenu::radians(-90), -1.5707964f);
    EXPECT_EQ(RotationMenu::radians(180), 3.1415927f);
    EXPECT_EQ(RotationMenu::radians(45), 0.7853982f);
    const QStringList order{QStringLiteral("Rotate +180°"), QStringLiteral("Rotate +90°"),
                            QStringLiteral("Rotate +45°"), QStringLiteral("Rotate -45°"),
                            QStringLiteral("Rotate -90°")};
    QStringList texts;
    for (QAction* a : menu->rotationMenu()->actions())
        texts << a->text();
    // The order is checked because the last action is triggered below as the -90 one.
    EXPECT_EQ(texts, order);

    // Positive angles turn clockwise on the screen (as "Rotate 90° Clockwise"
    // of the Edit menu): -90 turns each side counter-clockwise, (x, y) -> (-y, x).
    selectOnly(P);
    const std::vector<Coordinates> before = verticesOf(P);
    menu->rotationMenu()->actions().last()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return verticesOf(P) != before; }, 10000));
    const std::vector<Coordinates> after = verticesOf(P);
    ASSERT_EQ(after.size(), before.size());
    // Compares sides instead of vertices, so the point turned about drops out: a side (1, 0) must
    // become (0, 1). Writing i + 1 < size avoids the wrap-around of size - 1 on an empty list.
    for (std::size_t i = 0; i + 1 < before.size(); ++i) {
        const Coordinates side = before[i + 1] - before[i];
        const Coordinates turned = after[i + 1] - after[i];
        EXPECT_NEAR(turned.x, -side.y, 1e-4f) << i;
        EXPECT_NEAR(turned.y, side.x, 1e-4f) << i;
    }
}

// The entries whose commands the layers panel's controller carries out:
// each reaches it, on the selection or on every group object.
TEST_F(ClicMenuTest, TheLayersEntriesReachTheLayersController)
{
    struct Case
    {
        const char* entry;
        std::function<bool()> done;
    };
    auto object = [this](MappingGeoObjectID id) { return group->findGroupObject(id); };
    // Holds only when every one of the four objects exists and has the wanted state. With some
    // shown and some hidden it is false for both values of on.
    auto allVisible = [&](bool on) {
        for (MappingGeoObjectID id : {A, B, C, P})
            if (!object(id) || object(id)->visible != on)
                return false;
        return true;
    };
    // The order matters: "Unmask" needs the mask set by the case before it, and "&Show All" needs
    // everything hidden first.
    const Case cases[] = {
        {"Use as Mask", [&] { return object(A) && object(A)->isMask(); }},
        {"Unmask", [&] { return object(A) && !object(A)->isMask(); }},
        {"&Hide All", [&] { return allVisible(false); }},
        {"&Show All", [&] { return allVisible(true); }},
    };
    for (const Case& c : cases) {
        selectOnly(A);
        QAction* entry = menu->entry(QString::fromUtf8(c.entry));
        ASSERT_NE(entry, nullptr) << c.entry;
        // A state that already held would let the wait below succeed without the entry having done
        // anything.
        ASSERT_FALSE(c.done()) << c.entry << " already done";
        entry->trigger();
        EXPECT_TRUE(QTest::qWaitFor(c.done, 10000)) << c.entry;
    }
}

// Every key of the canvas is bound once: its own shortcuts and the actions
// that act on it.
TEST_F(ClicMenuTest, EveryKeyOfTheCanvasIsBoundOnce)
{
    std::map<QString, int> bound;
    // Counts under the portable key text, which is the same on each platform. The search includes
    // shortcuts of widgets nested inside the canvas.
    for (QShortcut* s : canvas->findChildren<QShortcut*>())
        ++bound[s->key().toString(QKeySequence::PortableText)];
    for (QAction* a : canvas->actions())
        for (const QKeySequence& k : a->shortcuts())
            ++bound[k.toString(QKeySequence::PortableText)];
    for (const auto& [key, count] : bound)
        EXPECT_EQ(count, 1) << key.toStdString();
    // The loop above sees only keys that are bound at all, so the expected ones are looked up by
    // name here.
    for (const char* key : {"Del", "Backspace", "Ctrl+D", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+Shift+V", "Shift+T",
                            "Ctrl+Up", "Ctrl+Down", "Ctrl+Shift+Left", "Ctrl+Shift+Right", "Ctrl+A", "Ctrl+H"})
        EXPECT_EQ(bound.count(QString::fromLatin1(key)), 1u) << key;
}

} // namespace
} // namespace OV2::test
