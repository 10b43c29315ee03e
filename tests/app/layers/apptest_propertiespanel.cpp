// The properties panel's controller on a real main window: the sections and
// the header's name follow the edited map's selection, and the viewed
// backends never outlive their objects.

#include "app/layers/propertiespanel.h"
#include "app/layers/support_layersfixture.h"
#include "src/geometry/maps/mappingpoint.h"

namespace OV2::test {
namespace {

using PropertiesPanelTest = LayersTest;

PropertiesPanel& panel() { return *PropertiesPanel::instance(); }

QList<int> sections(std::initializer_list<PropertiesPanel::PropertiesType> types)
{
    QList<int> list;
    for (PropertiesPanel::PropertiesType t : types)
        list << int(t);
    return list;
}

TEST_F(PropertiesPanelTest, SectionsFollowTheSelection)
{
    const quint32 g = groupIdAt(0);
    const MappingGeoObjectID face = addFace(g, 0.1f, 0.1f);
    QSignalSpy names(&panel(), &PropertiesPanel::selectedObjectsNameChanged);
    select({face});
    ASSERT_TRUE(spinUntil([] { return panel().visibleProperties() == sections({PropertiesPanel::Shape, PropertiesPanel::Center}); }));
    EXPECT_EQ(panel().viewedShape(), map().mappingGeoObject(face)->qmlBackend());
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last().at(0).toString(), map().mappingGeoObject(face)->name());
    MappingPointQmlBackend* centre = panel().viewedPoint();
    EXPECT_NE(centre, nullptr);

    // Cleared: the current group; the shape and point stay set while hidden.
    select({});
    ASSERT_TRUE(spinUntil([] { return panel().visibleProperties() == sections({PropertiesPanel::Group}); }));
    EXPECT_EQ(panel().viewedGroup(), edited().currentGroupContent()->groupBackend());
    EXPECT_EQ(names.last().at(0).toString(), edited().currentGroupContent()->name);
    EXPECT_EQ(panel().viewedShape(), map().mappingGeoObject(face)->qmlBackend());
    EXPECT_EQ(panel().viewedPoint(), centre);

    // Renaming the shown group reaches the header; an earlier item's no more.
    edited().currentGroupContent()->groupBackend()->setName(QStringLiteral("Front wall"));
    ASSERT_TRUE(spinUntil([&] { return names.last().at(0).toString() == QStringLiteral("Front wall"); }));
    names.clear();
    MappingManager::instance()->renameMappingGeoObject(mapId(), face, QStringLiteral("Old shape"));
    QCoreApplication::processEvents();
    for (const QList<QVariant>& n : names)
        EXPECT_NE(n.at(0).toString(), QStringLiteral("Old shape"));

    // Several shapes: no section.
    const MappingGeoObjectID other = addFace(g, -0.4f, -0.4f);
    select({face, other});
    ASSERT_TRUE(spinUntil([] { return panel().visibleProperties().isEmpty(); }));
}

TEST_F(PropertiesPanelTest, AVertexOfTwoShapesIsNamedMulti)
{
    const quint32 g = groupIdAt(0);
    const MappingGeoObjectID a = addFace(g, 0.0f, 0.0f);
    const MappingGeoObjectID b = addFace(g, 0.1f, 0.0f);
    map().weldCoincidentPoints();
    MappingPoint* shared = nullptr;
    for (MappingPoint* p : map().mappingPoints())
        if (p->kind() == MappingPointKind::Vertex && p->mappingGeoObjectIDs().size() == 2)
            shared = p;
    ASSERT_NE(shared, nullptr) << "the triangles meet at (0.1, 0)";
    QSignalSpy names(&panel(), &PropertiesPanel::selectedObjectsNameChanged);
    select({});
    MappingManager::instance()->setMappingPointSelected(mapId(), shared->handleId, true, nullptr, false);
    ASSERT_TRUE(spinUntil([] { return panel().visibleProperties() == sections({PropertiesPanel::Vertex}); }));
    EXPECT_EQ(panel().viewedPoint(), shared->qmlBackend());
    EXPECT_EQ(names.last().at(0).toString(), QStringLiteral("Multi"));
    (void)a;
    (void)b;
}

TEST_F(PropertiesPanelTest, ViewedGroupIsDroppedWithItsGroup)
{
    addGroup();
    const quint32 second = groupIdAt(1);
    layers().setActiveGroup(second);
    select({});
    ASSERT_TRUE(spinUntil([&] {
        return panel().viewedGroup() && quint32(panel().viewedGroup()->id()) == second;
    }));
    QSignalSpy changed(&panel(), &PropertiesPanel::viewedGroupChanged);
    layers().removeGroup(second);
    ASSERT_TRUE(spinUntil([&] { return idle() && groups().size() == 1; }));
    // The panel never reads the deleted backend: it shows the group left.
    ASSERT_TRUE(spinUntil([] { return panel().viewedGroup() != nullptr; }));
    EXPECT_EQ(panel().viewedGroup(), groups().front()->groupBackend());
}

} // namespace
} // namespace OV2::test

ORVANE_LAYERS_TEST_MAIN
