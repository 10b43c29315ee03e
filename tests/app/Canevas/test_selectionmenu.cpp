// The canvas's "Select" menu: the objects of the edited sequence under the
// cursor, hidden ones left out, each entry checked with its shape's
// selection and selecting it when chosen, hovering it highlighting its
// object on the canvas.
#include "test_gleventfixture.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/selectionmenu.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupobject.h"
#include "app/Interface/ov_widgets/selectfaceqwidgetaction.h"
#include "app/support_sequencemanagerfixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

namespace OV2::test {
namespace {

using CanvasSelectionMenu = SequenceManagerTest;

std::vector<AbstractGroupObject*> entriesOf(const QMenu& menu)
{
    std::vector<AbstractGroupObject*> objects;
    for (QAction* action : menu.actions())
        if (auto* entry = qobject_cast<SelectFaceQWidgetAction*>(action))
            objects.push_back(entry->object());
    return objects;
}

TEST_F(CanvasSelectionMenu, ListsVisibleObjectsAndFollowsTheirSelection)
{
    OV_CanvasDrawWidget canvas;
    SelectionMenu& menu = *canvas.selectionMenu();
    EXPECT_EQ(menu.title(), QStringLiteral("Select"));
    QMenu context;
    context.addMenu(&menu);
    shape(A).setName(QStringLiteral("left"));
    GroupObjectView* a = show(A, S1, G1, true);
    GroupObjectView* b = show(B, S2, G2, true);
    GroupObjectView* hidden = show(P, S1, G1, false);

    menu.refreshWith({a, b, hidden});
    EXPECT_TRUE(menu.menuAction()->isVisible());
    EXPECT_EQ(entriesOf(menu), (std::vector<AbstractGroupObject*>{a, b}));
    EXPECT_EQ(menu.actions().front()->text(), QStringLiteral("left"));
    EXPECT_FALSE(menu.actions().front()->isChecked());

    // The shape's selection shows on the next refresh; choosing an entry
    // selects its shape.
    maps->setMappingGeoObjectSelected(mid, A, true);
    menu.refreshWith({a, b, hidden});
    EXPECT_TRUE(menu.actions().front()->isChecked());
    menu.actions().back()->trigger();
    EXPECT_TRUE(shape(B).selected());

    // Shown again: listed; no longer under the cursor: gone.
    hidden->visible = true;
    menu.refreshWith({a, hidden});
    EXPECT_EQ(entriesOf(menu), (std::vector<AbstractGroupObject*>{a, hidden}));
    // Nothing under the cursor: empty, and its entry in the context menu hidden.
    menu.refreshWith({});
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(menu.menuAction()->isVisible());
}

TEST_F(CanvasSelectionMenu, ObjectsUnderThePositionInGroupOrder)
{
    SequenceBackend* sequence = addSequence(S1, mid);
    // Two groups of the sequence, objects placed by hand.
    OV_GroupContent* first =
        sequence->addGroupContent(std::make_unique<OV_GroupContent>(GroupID(1), Qt::red, S1, G1, mid));
    OV_GroupContent* second =
        sequence->addGroupContent(std::make_unique<OV_GroupContent>(GroupID(2), Qt::blue, S1, G2, mid));
    ASSERT_TRUE(first && second);
    GroupObjectView* a = show(A, S1, G1, true);
    GroupObjectView* b = show(B, S1, G2, false);
    GroupObjectView* p = show(P, S1, G2, true);
    // A again, drawn in the second group too.
    GroupObjectView* a2 = show(A, S1, G2, true);
    first->objects = {a};
    second->objects = {p, b, a2};
    struct Unplace
    {
        std::vector<OV_GroupContent*> groups;
        ~Unplace()
        {
            for (OV_GroupContent* g : groups)
                g->objects.clear();
        }
    } unplace {{first, second}};

    // A spans x -0.4..0, B 0..0.4 (both y -0.2..0.2); the player P spans
    // x 0.5..0.8, y -0.1..0.2. Hidden objects are found too.
    const struct
    {
        Coordinates at;
        std::vector<AbstractGroupObject*> found;
    } cases[] = {{{-0.2f, 0.0f}, {a, a2}}, {{0.2f, 0.0f}, {b}}, {{0.6f, 0.0f}, {p}}, {{0.0f, -0.9f}, {}}};
    Coordinates cursor(0.0f, 0.0f);
    SequenceBackend::setCanvasCursor([&cursor] { return glm::vec2(cursor); });
    struct Uninstall
    {
        ~Uninstall() { SequenceBackend::setCanvasCursor({}); }
    } uninstall;
    for (const auto& c : cases) {
        EXPECT_EQ(sequence->groupObjectsAt(c.at), c.found) << c.at.x << ", " << c.at.y;
        cursor = c.at;
        EXPECT_EQ(sequence->objectsUnderCursor(), c.found) << "under the cursor at " << c.at.x << ", " << c.at.y;
    }
}

using CanvasSelectionMenuHover = GLEventFixture;

TEST_F(CanvasSelectionMenuHover, HoveringAnEntryHighlightsItsObjectOnTheCanvas)
{
    GroupObject* object = group->findGroupObject(B);
    ASSERT_NE(object, nullptr);
    SelectionMenu& menu = *canvas->selectionMenu();
    menu.refreshWith({object});
    ASSERT_EQ(menu.actions().size(), 1);
    auto* entry = qobject_cast<SelectFaceQWidgetAction*>(menu.actions().front());
    ASSERT_NE(entry, nullptr);
    QWidget* row = entry->requestWidget(&menu);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(ev->highlightedItem().has_value());

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(row, &enter);
    ASSERT_TRUE(ev->highlightedItem().has_value()) << "the canvas of the menu highlights the entry's object";
    EXPECT_EQ(ev->highlightedItem()->shape, B);
    EXPECT_EQ(ev->highlightedItem()->sceneId, object->sceneID);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);
    EXPECT_FALSE(ev->highlightedItem().has_value());
    entry->releaseWidget(row);
}

} // namespace
} // namespace OV2::test
