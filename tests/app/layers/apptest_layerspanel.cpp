// The layers panel's document in a real QML engine on a real main window:
// its rows follow the scene, a drag of a group row reorders the groups by the
// half it is dropped on, the new-group button stops at 30 groups, and a
// project opened from its file lists its group's name and colour and its
// shapes with the icons of their kinds.

#include "app/layers/support_layersfixture.h"
#include "app/Groups/groupbackend.h"

#include "app/Canevas/ov_glevent.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/qml/leftpanel.h"

#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <array>

namespace OV2::test {
namespace {

class LayersPanelTest : public LayersTest
{
protected:
    void SetUp() override
    {
        LayersTest::SetUp();
        if (HasFatalFailure())
            return;
        view = std::make_unique<QQuickWidget>();
        view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        view->resize(263, 700);
        view->setSource(QUrl(QStringLiteral("qrc:/ui_qml/Panels/LayersPanel.qml")));
        ASSERT_TRUE(view->errors().isEmpty()) << view->errors().first().toString().toStdString();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), 30000));
        ASSERT_TRUE(spinUntil([this] { return groupRows().size() == groups().size(); }))
            << "scene " << view->rootObject()->property("sceneId").toUInt() << " shown, "
            << view->rootObject()->property("groupCount").toInt() << " group rows";
    }
    void TearDown() override
    {
        view.reset();
        LayersTest::TearDown();
    }
    // The items of the scene (the visual tree: list delegates have no
    // object parent).
    static void collect(QQuickItem* from, std::vector<QQuickItem*>& out)
    {
        out.push_back(from);
        for (QQuickItem* child : from->childItems())
            collect(child, out);
    }
    std::vector<QQuickItem*> items() const
    {
        std::vector<QQuickItem*> all;
        collect(view->rootObject(), all);
        return all;
    }
    QQuickItem* item(const QString& name) const
    {
        for (QQuickItem* i : items())
            if (i->objectName() == name)
                return i;
        return nullptr;
    }
    static QQuickItem* inside(QQuickItem* from, const QString& name)
    {
        std::vector<QQuickItem*> all;
        collect(from, all);
        for (QQuickItem* i : all)
            if (i->objectName() == name)
                return i;
        return nullptr;
    }
    // The group rows shown, top to bottom, as their group ids.
    std::vector<quint32> groupRows() const
    {
        std::vector<std::pair<qreal, quint32>> rows;
        for (QQuickItem* i : items())
            if (i->objectName().startsWith(QLatin1String("group_")) && i->isVisible())
                rows.emplace_back(i->y(), i->objectName().mid(6).toUInt());
        std::sort(rows.begin(), rows.end());
        std::vector<quint32> ids;
        for (const auto& r : rows)
            ids.push_back(r.second);
        return ids;
    }
    std::vector<quint32> sequenceOrder() const
    {
        std::vector<quint32> ids;
        for (OV_GroupContent* g : groups())
            ids.push_back(g->groupId);
        return ids;
    }
    QPoint at(QQuickItem* i, qreal fx, qreal fy) const
    {
        return i->mapToScene(QPointF(i->width() * fx, i->height() * fy)).toPoint();
    }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
        for (int s = 1; s <= 8; ++s) {
            const QPoint p = from + (to - from) * s / 8;
            QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view.get(), &move);
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, to);
    }
    QQuickItem* rowOfGroup(quint32 id) const
    {
        QQuickItem* group = item(QStringLiteral("group_%1").arg(id));
        return group ? inside(group, QStringLiteral("groupRow")) : nullptr;
    }

    // A shape drawn into the group as the canvas draws one: its kind (0
    // curve, 1 ellipse, 3 player) and vertex count at x; its id once the
    // group holds it.
    MappingGeoObjectID addShape(quint32 groupId, quint8 kind, int count, float x)
    {
        MappingGeoObjectID created;
        undo().pushAction(std::make_unique<CreateFaceAction>(
            mapId(), qint32(kind), OV_GLEvent::shapePoints(kind, {x, 0.0f}, count, 1.0f),
            CreateFaceAction::GroupAssignment{{edited().id(), groupId}}, MappingGeoObjectID(),
            [&created](MappingGeoObjectID id) { created = id; }, nullptr));
        EXPECT_TRUE(spinUntil([&] {
            OV_GroupContent* g = edited().getGroupContent(groupId);
            return !created.isNull() && g && g->containsMappingGeoObject(created);
        }));
        return created;
    }
    // The icons of the group's rows, one per object of the group (empty for
    // an object without its row under the group), sorted.
    std::vector<QString> iconsUnderGroup(quint32 groupId) const
    {
        std::vector<QString> icons;
        QQuickItem* group = item(QStringLiteral("group_%1").arg(groupId));
        OV_GroupContent* content = edited().getGroupContent(groupId);
        if (!group || !content)
            return icons;
        for (const AbstractGroupObject* o : content->allGroupObjects()) {
            QQuickItem* row = inside(group, QStringLiteral("object_%1").arg(o->shapeID().value()));
            QQuickItem* icon = row ? inside(row, QStringLiteral("objectIcon")) : nullptr;
            icons.push_back(icon ? icon->property("text").toString() : QString());
        }
        std::sort(icons.begin(), icons.end());
        return icons;
    }

    // The name and colour bar of a group's row, as the panel shows them:
    // this test's panel, or the one of the main window's left panel.
    std::pair<QString, QColor> rowLook(quint32 groupId, bool inWindow = false) const
    {
        QQuickItem* row = nullptr;
        if (!inWindow) {
            row = rowOfGroup(groupId);
        } else if (LeftPanel* left = window->leftPanel(); left && left->rootObject()) {
            QQuickItem* group = inside(left->rootObject(), QStringLiteral("group_%1").arg(groupId));
            row = group ? inside(group, QStringLiteral("groupRow")) : nullptr;
        }
        QQuickItem* name = row ? inside(row, QStringLiteral("groupName")) : nullptr;
        QQuickItem* bar = row ? inside(row, QStringLiteral("groupColor")) : nullptr;
        if (!name || !bar)
            return {};
        return {name->property("text").toString(), bar->property("color").value<QColor>()};
    }
    bool groupRowShows(const OV_GroupContent& group) const
    {
        for (bool inWindow : {false, true}) {
            const auto [name, colour] = rowLook(group.groupId, inWindow);
            if (group.name.isEmpty() || name != group.name || colour != group.groupBackend()->color())
                return false;
        }
        return true;
    }
    std::string rowText(quint32 groupId) const
    {
        std::string text;
        for (bool inWindow : {false, true}) {
            const auto [name, colour] = rowLook(groupId, inWindow);
            text += (QString(inWindow ? QStringLiteral("window's row \"") : QStringLiteral("row \"")) + name
                     + "\" " + colour.name() + "; ").toStdString();
        }
        return text;
    }

    std::unique_ptr<QQuickWidget> view;
};

TEST_F(LayersPanelTest, RowsFollowTheScene)
{
    addGroup();
    ASSERT_TRUE(spinUntil([this] { return groupRows() == sequenceOrder(); }));
    const MappingGeoObjectID face = addFace(groupIdAt(1), 0.1f, 0.1f);
    ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("object_%1").arg(face.value())) != nullptr; }));
    // Turned into a mask it leaves the shape list for the mask list: one row.
    select({face});
    layers().useSelectionAsMask();
    ASSERT_TRUE(spinUntil([&] { return idle() && edited().getGroupContent(groupIdAt(1))->masks.size() == 1; }));
    // The view makes the mask's row after the model has the mask.
    const auto faceRows = [&] {
        int rows = 0;
        for (QQuickItem* i : items())
            rows += i->objectName() == QStringLiteral("object_%1").arg(face.value()) ? 1 : 0;
        return rows;
    };
    EXPECT_TRUE(spinUntil([&] { return faceRows() == 1; })) << "rows of the shape: " << faceRows();
    // Removing the group takes its row away.
    layers().removeGroup(groupIdAt(1));
    ASSERT_TRUE(spinUntil([this] { return idle() && groupRows() == sequenceOrder() && groups().size() == 1; }));
}

TEST_F(LayersPanelTest, DraggingAGroupRowReordersByTheHalfItFallsIn)
{
    addGroup();
    addGroup();
    ASSERT_TRUE(spinUntil([this] { return groupRows() == sequenceOrder() && groupRows().size() == 3; }));
    const std::vector<quint32> start = sequenceOrder();
    // The last row onto the upper half of the first: it becomes the first.
    drag(at(rowOfGroup(start[2]), 0.3, 0.5), at(rowOfGroup(start[0]), 0.3, 0.2));
    ASSERT_TRUE(spinUntil([&] { return idle() && sequenceOrder() == std::vector<quint32>{start[2], start[0], start[1]}; }));
    EXPECT_TRUE(spinUntil([this] { return groupRows() == sequenceOrder(); }));
    // The first row onto the lower half of the (now) second: it goes below it.
    drag(at(rowOfGroup(start[2]), 0.3, 0.5), at(rowOfGroup(start[0]), 0.3, 0.8));
    ASSERT_TRUE(spinUntil([&] { return idle() && sequenceOrder() == std::vector<quint32>{start[0], start[2], start[1]}; }));
    // Each drop is one undo step.
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && sequenceOrder() == std::vector<quint32>{start[2], start[0], start[1]}; }));
    EXPECT_TRUE(spinUntil([this] { return groupRows() == sequenceOrder(); }));
}

// The object rows exist for the groups in and near the view only, and come
// when the list scrolls to their group (the list itself keeps every group's
// delegate here).
TEST_F(LayersPanelTest, OnlyGroupsNearTheViewMakeTheirObjectRows)
{
    QQuickItem* list = item(QStringLiteral("groupList"));
    ASSERT_NE(list, nullptr);
    list->setProperty("cacheBuffer", 5000);
    view->resize(263, 80);
    addGroup();
    ASSERT_TRUE(spinUntil([this] { return groupRows().size() == 2; }));
    const std::vector<quint32> order = groupRows();
    const MappingGeoObjectID below = addFace(order[1], 0.5f, 0.5f);
    std::vector<MappingGeoObjectID> above;
    // 13 rows below the group's own: the lower group starts 14 rows down,
    // beyond the view (two rows) and the ten rows made round it.
    for (int i = 0; i < 13; ++i)
        above.push_back(addFace(order[0], -0.9f + 0.12f * float(i), 0.0f));
    auto made = [this](MappingGeoObjectID face) { return item(QStringLiteral("object_%1").arg(face.value())) != nullptr; };
    ASSERT_TRUE(spinUntil([&] { return made(above.back()) && made(above.front()); }));
    EXPECT_FALSE(made(below));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    EXPECT_TRUE(spinUntil([&] { return made(below); }));
}

TEST_F(LayersPanelTest, TheNewGroupButtonStopsAtThirtyGroups)
{
    QQuickItem* add = item(QStringLiteral("AddGroup"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isEnabled());
    while (groups().size() < 29) {
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, at(add, 0.5, 0.5));
        const size_t before = groups().size();
        ASSERT_TRUE(spinUntil([&] { return idle() && groups().size() >= before; }));
    }
    ASSERT_TRUE(spinUntil([&] { return groupRows().size() == 29; }));
    EXPECT_TRUE(add->isEnabled());
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, at(add, 0.5, 0.5));
    ASSERT_TRUE(spinUntil([&] { return groups().size() == 30 && groupRows().size() == 30; }));
    EXPECT_FALSE(add->isEnabled());
    // The tutorial's mark: a ring round the button.
    QQuickItem* ring = inside(add, QStringLiteral("highlightRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->isVisible());
    add->setProperty("highlight", true);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->width(), 35.0);
}

// With the sub-lists shown a group lists its masks under a "MASKS" and its
// shapes under a "SHAPES" sub-header, each folding apart, their eye and lock
// hiding and locking that section only; with them hidden the rows stand
// directly under the group's row, where they stood before.
TEST_F(LayersPanelTest, SubListsListEachSectionUnderItsOwnSubHeader)
{
    const quint32 groupId = groupIdAt(0);
    const MappingGeoObjectID shape = addFace(groupId, -0.5f, 0.0f);
    const MappingGeoObjectID mask = addFace(groupId, 0.5f, 0.0f);
    select({mask});
    layers().useSelectionAsMask();
    ASSERT_TRUE(spinUntil([&] { return idle() && edited().getGroupContent(groupId)->masks.size() == 1; }));
    MappingManager::instance()->setAllSelected(mapId(), false, true);

    QQuickItem* group = item(QStringLiteral("group_%1").arg(groupId));
    ASSERT_NE(group, nullptr);
    const qreal row = 24;
    // The top of an item in the group, -1 when the group does not show it.
    const auto top = [&](const QString& name) -> qreal {
        QQuickItem* i = inside(group, name);
        return i && i->isVisible() ? i->mapToItem(group, QPointF()).y() : -1;
    };
    const auto objectTop = [&](MappingGeoObjectID id) { return top(QStringLiteral("object_%1").arg(id.value())); };
    // Where the panel shows the mask, the shape and the two sub-headers, and
    // the group's height, in rows.
    using Layout = std::array<qreal, 5>;
    const auto layout = [&] {
        return Layout{objectTop(mask), objectTop(shape), top(QStringLiteral("masksHeader")),
                      top(QStringLiteral("shapesHeader")), group->height()};
    };
    const auto shows = [&](const Layout& expected) { return spinUntil([&] { return layout() == expected; }); };
    const auto describe = [&] {
        std::string text;
        for (qreal v : layout())
            text += std::to_string(v) + " ";
        return text;
    };
    const Layout flat{row, 2 * row, -1, -1, 3 * row};
    ASSERT_TRUE(shows(flat)) << describe();

    layers().setShowSubLists(true);
    ASSERT_TRUE(shows({2 * row, 4 * row, row, 3 * row, 5 * row})) << describe();

    // Each section folds alone, through its arrow; its sub-header stays.
    GroupBackend* backend = edited().getGroupContent(groupId)->groupBackend();
    const auto click = [&](const QString& header, const QString& toggle) {
        QQuickItem* h = inside(group, header);
        QQuickItem* t = h ? inside(h, toggle) : nullptr;
        ASSERT_NE(t, nullptr) << header.toStdString() << " " << toggle.toStdString();
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, at(t, 0.5, 0.5));
    };
    click(QStringLiteral("masksHeader"), QStringLiteral("sectionFold"));
    ASSERT_TRUE(spinUntil([&] { return backend->masksFolded(); }));
    EXPECT_FALSE(backend->shapesFolded());
    EXPECT_TRUE(shows({-1, 3 * row, row, 2 * row, 4 * row})) << describe();
    click(QStringLiteral("shapesHeader"), QStringLiteral("sectionFold"));
    ASSERT_TRUE(spinUntil([&] { return backend->shapesFolded(); }));
    EXPECT_TRUE(shows({-1, -1, row, 2 * row, 3 * row})) << describe();
    click(QStringLiteral("masksHeader"), QStringLiteral("sectionFold"));
    click(QStringLiteral("shapesHeader"), QStringLiteral("sectionFold"));
    ASSERT_TRUE(spinUntil([&] { return !backend->masksFolded() && !backend->shapesFolded(); }));
    EXPECT_TRUE(shows({2 * row, 4 * row, row, 3 * row, 5 * row})) << describe();

    // A sub-header's eye and lock reach its section's objects only, and the
    // section's state comes back to the sub-header.
    const auto objectState = [&](MappingGeoObjectID id) {
        const AbstractGroupObject* o = edited().getGroupContent(groupId)->findGroupObject(id);
        const MappingGeoObject* s = map().mappingGeoObject(id);
        return std::pair<bool, bool>{o && o->visible, s && s->locked()};
    };
    const struct
    {
        const char* header;
        const char* toggle;
        bool (GroupBackend::*state)() const;
        bool after;
        std::pair<bool, bool> maskState, shapeState;  // (visible, locked)
    } toggles[] = {
        {"masksHeader", "sectionVisible", &GroupBackend::masksVisible, false, {false, false}, {true, false}},
        {"shapesHeader", "sectionLocked", &GroupBackend::shapesLocked, true, {false, false}, {true, true}},
        {"masksHeader", "sectionLocked", &GroupBackend::masksLocked, true, {false, true}, {true, true}},
        {"masksHeader", "sectionVisible", &GroupBackend::masksVisible, true, {true, true}, {true, true}},
        {"shapesHeader", "sectionVisible", &GroupBackend::shapesVisible, false, {true, true}, {false, true}},
    };
    for (const auto& t : toggles) {
        SCOPED_TRACE(std::string(t.header) + " " + t.toggle);
        QQuickItem* toggle = inside(inside(group, QString::fromLatin1(t.header)), QString::fromLatin1(t.toggle));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->property("on").toBool(), !t.after);
        click(QString::fromLatin1(t.header), QString::fromLatin1(t.toggle));
        EXPECT_TRUE(spinUntil([&] { return idle() && (backend->*t.state)() == t.after; }));
        EXPECT_EQ(objectState(mask), t.maskState);
        EXPECT_EQ(objectState(shape), t.shapeState);
        EXPECT_TRUE(spinUntil([&] { return toggle->property("on").toBool() == t.after; }));
    }

    // Hidden again, the sub-lists leave the rows where they stood.
    layers().setShowSubLists(false);
    EXPECT_TRUE(shows(flat)) << describe();
}

// Rows of the selection dropped on a group's sub-header go into that group.
TEST_F(LayersPanelTest, RowsDroppedOnASubHeaderMoveIntoItsGroup)
{
    addGroup();
    const quint32 first = groupIdAt(0);
    const quint32 second = groupIdAt(1);
    const MappingGeoObjectID face = addFace(second, 0.2f, 0.2f);
    layers().setShowSubLists(true);
    const struct
    {
        quint32 group;
        const char* header;
    } drops[] = {{first, "masksHeader"}, {second, "shapesHeader"}, {first, "shapesHeader"}, {second, "masksHeader"}};
    // The face's row is the one under the group that holds it: until the
    // list has followed the last move, a row may still stand under the
    // group it left.
    quint32 holder = second;
    for (const auto& d : drops) {
        SCOPED_TRACE(d.header);
        QQuickItem* row = nullptr;
        QQuickItem* header = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem* holding = item(QStringLiteral("group_%1").arg(holder));
            QQuickItem* left = item(QStringLiteral("group_%1").arg(holder == first ? second : first));
            row = holding ? inside(holding, QStringLiteral("object_%1").arg(face.value())) : nullptr;
            QQuickItem* group = item(QStringLiteral("group_%1").arg(d.group));
            header = group ? inside(group, QString::fromLatin1(d.header)) : nullptr;
            return idle() && row && row->isVisible() && left
                && !inside(left, QStringLiteral("object_%1").arg(face.value())) && header && header->isVisible();
        }));
        select({face});
        drag(at(row, 0.3, 0.5), at(header, 0.3, 0.5));
        EXPECT_TRUE(spinUntil([&] { return idle() && edited().getGroupContent(d.group)->containsMappingGeoObject(face); }));
        holder = d.group;
    }
    layers().setShowSubLists(false);
}

// Saved with a group of shapes of every kind and opened again, the project's
// group shows its own name and colour and lists each of its shapes with the
// icon of the shape's kind.
TEST_F(LayersPanelTest, AnOpenedProjectListsItsShapesWithTheIconsOfTheirKinds)
{
    const struct
    {
        quint8 kind;
        int count;
        QString icon;
    } cases[] = {
        {0, 3, QStringLiteral("\u25b3")},  // triangle
        {0, 4, QStringLiteral("\u25a1")},  // square
        {0, 6, QStringLiteral("\u2b20")},  // other polygons
        {1, 4, QStringLiteral("\u25cb")},  // ellipse
        {3, 4, QStringLiteral("\u25b6")},  // player
    };
    std::vector<QString> expected;
    float x = -0.8f;
    for (const auto& c : cases) {
        addShape(groupIdAt(0), c.kind, c.count, x);
        x += 0.35f;
        expected.push_back(c.icon);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(spinUntil([&] { return idle() && iconsUnderGroup(groupIdAt(0)) == expected; }))
        << "drawn: " << iconsUnderGroup(groupIdAt(0)).size() << " rows";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Kinds")));
    const QString path = dir.filePath(QStringLiteral("Kinds/Kinds.ov"));
    ProjectManager& projects = *window->projectManager();
    QString error;
    ASSERT_TRUE(projects.writeProjectFile(path, &error)) << error.toStdString();
    QSignalSpy loaded(&projects, &ProjectManager::projectLoaded);
    // Opened twice: as the panel hears it, and once more with the removal of
    // the sequence it replaces unheard (a project opened from the start-up
    // home page before the window listens): the sequence and its group come
    // back under the ids the panel already lists.
    for (const bool removalHeard : {true, false}) {
        SCOPED_TRACE(removalHeard ? "removal heard" : "removal unheard");
        if (!removalHeard)
            QObject::disconnect(SequenceManager::instance(), &SequenceManager::sequenceAboutToBeDestroyed, &layers(),
                                nullptr);
        const int before = loaded.count();
        projects.loadProject(path, false, nullptr);
        ASSERT_TRUE(spinUntil([&] { return loaded.count() == before + 1; }));
        ASSERT_EQ(groups().size(), 1u);
        ASSERT_EQ(groups().front()->allGroupObjects().size(), std::size(cases));
        std::vector<QString> shown;
        EXPECT_TRUE(spinUntil([&] {
            shown = iconsUnderGroup(groupIdAt(0));
            return idle() && shown == expected;
        })) << "opened: " << std::count(shown.begin(), shown.end(), QString()) << " of " << std::size(cases)
            << " shapes without their row; icons " << QStringList(shown.begin(), shown.end()).join(' ').toStdString();
        // The opened group's row shows its name and colour, not those of the
        // group it replaced under the same id.
        EXPECT_TRUE(spinUntil([&] { return groupRowShows(*groups().front()); })) << rowText(groupIdAt(0));
        EXPECT_TRUE(spinUntil([this] { return groupRows() == sequenceOrder(); }));
    }
}

} // namespace
} // namespace OV2::test

ORVANE_LAYERS_TEST_MAIN
