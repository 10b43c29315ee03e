// The properties panel's controller and its view on a real main window: the
// sections and the header's name follow the edited map's selection, faces
// that an undo or a delete takes away leave it for the current group, the
// viewed backends never outlive their objects, the view's vertex and centre
// sections edit the point through the undo stack, the Group section and its
// header button reach the viewed group, the Player section warps the
// viewed player, and the group's and the player's post-shader rows reach
// their lists.

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_glevent.h"
#include "app/Groups/groupbackend.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "app/layers/propertiespanel.h"
#include "app/presets/presetsmenu.h"
#include "app/layers/support_layersfixture.h"
#include "app/qml/leftpanel.h"
#include "src/core/rendergroup.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/ressource/animableparameterbackend.h"
#include "support/quickitems.h"

#include <QFileInfo>
#include <QImage>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QStyleHints>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <optional>

namespace OV2::test {
namespace {

class PropertiesPanelTest : public LayersTest
{
protected:
    // The left panel's view, on a window tall enough to show every section
    // at once; null without its QML root.
    LeftPanel* shownView()
    {
        window->resize(1400, 1000);
        LeftPanel* view = window->leftPanel();
        return view && view->rootObject() ? view : nullptr;
    }
    // A player added at x, and the shape that stands for it in the edited
    // sequence's current group.
    MappingGeoObjectID addPlayerShape(float x)
    {
        PlayerBackend* added = addPlayer(x);
        for (AbstractGroupObject* o : edited().currentGroupContent()->allGroupObjects())
            if (auto* p = dynamic_cast<PlayerGroupObject*>(o); p && p->backend() == added)
                return o->shapeID();
        return {};
    }
};

PropertiesPanel& panel() { return *PropertiesPanel::instance(); }

// Shown on screen: visible, with a size, its centre inside the view.
bool onScreen(const QQuickItem* item, const QWidget& view)
{
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return view.rect().contains(centre.toPoint());
}

// A point of an item in the view's scene, read once the view has rendered
// what it shows: it polishes its items (a layout places its children then)
// only as it renders, which a loaded machine puts off; under four test
// processes on two cores a click right after a change of section was seen
// to open nothing. The point is taken from two frames that agree.
QPoint placed(QQuickWidget& view, const QQuickItem& item, const QPointF& local)
{
    std::optional<QPointF> last;
    QPointF now;
    spinUntil([&] {
        view.grabFramebuffer();
        now = item.mapToScene(local);
        const bool held = last == now;
        last = now;
        return held;
    });
    return now.toPoint();
}

void click(QQuickWidget& view, const QQuickItem& item)
{
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                      placed(view, item, QPointF(item.width() / 2, item.height() / 2)));
}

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

// Faces the panel shows go away by an undo or by the Delete key: the panel,
// its header on screen too, then shows what it shows with nothing selected,
// the current group, and holds no backend of a removed face. The step that
// brings them back (a redo, or the undo of the delete) shows them again as
// they come back selected.
TEST_F(PropertiesPanelTest, FacesThatGoAwayLeaveThePanelForTheCurrentGroup)
{
    LeftPanel* view = shownView();
    ASSERT_NE(view, nullptr);
    QQuickItem* header = findItem(view->rootObject(), QStringLiteral("selectedName"));
    ASSERT_NE(header, nullptr);
    OV_GLEvent& canvas = *window->canvas()->glEvent();
    const quint32 g = groupIdAt(0);
    QSignalSpy names(&panel(), &PropertiesPanel::selectedObjectsNameChanged);
    const QString group = edited().currentGroupContent()->name;
    auto shown = [&](const QString& name) {
        return !names.isEmpty() && names.last().at(0).toString() == name && header->property("text").toString() == name;
    };
    auto quiet = [this] { return spinUntil([] { return idle(); }) && settle(); };
    auto back = [] { undo().redoLastUndoneAction(); };

    struct Case
    {
        const char* what;
        // The faces the panel shows, selected.
        std::function<std::vector<MappingGeoObjectID>()> make;
        std::function<void()> remove;
        std::function<void()> restore;
    };
    const std::vector<Case> cases = {
        {"the undo of a face's creation", [&] { return std::vector<MappingGeoObjectID>{addFace(g, 0.1f, 0.1f)}; },
         [] { undo().undoLastDoneAction(); }, back},
        {"the Delete key on a face",
         [&] {
             const MappingGeoObjectID face = addFace(g, -0.5f, 0.1f);
             select({face});
             return std::vector<MappingGeoObjectID>{face};
         },
         [&] { canvas.deleteSelection(); }, [] { undo().undoLastDoneAction(); }},
        {"the Delete key on two faces",
         [&] {
             const MappingGeoObjectID a = addFace(g, 0.1f, -0.5f);
             const MappingGeoObjectID b = addFace(g, -0.5f, -0.5f);
             select({a, b});
             return std::vector<MappingGeoObjectID>{a, b};
         },
         [&] { canvas.deleteSelection(); }, [] { undo().undoLastDoneAction(); }},
        {"the undo of a paste",
         [&] {
             const MappingGeoObjectID copied = addFace(g, 0.5f, 0.5f);
             select({copied});
             canvas.copySelection(0);
             const std::size_t before = map().mappingGeoObjects().size();
             canvas.pasteInPlace();
             EXPECT_TRUE(spinUntil([&] { return idle() && map().mappingGeoObjects().size() == before + 1; }));
             std::vector<MappingGeoObjectID> pasted;
             for (const MappingGeoObject* s : map().selectedMappingGeoObjects())
                 pasted.push_back(s->id());
             EXPECT_EQ(pasted.size(), 1u) << "the pasted face is the selection";
             EXPECT_TRUE(std::find(pasted.begin(), pasted.end(), copied) == pasted.end());
             return pasted;
         },
         [] { undo().undoLastDoneAction(); }, back},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<MappingGeoObjectID> faces = c.make();
        ASSERT_FALSE(faces.empty());
        ASSERT_TRUE(quiet());
        // What the panel shows of the faces while they are selected: one
        // face's sections and name, none for several.
        auto showsFaces = [&] {
            if (faces.size() > 1)
                return panel().visibleProperties().isEmpty();
            const MappingGeoObject* face = map().mappingGeoObject(faces.front());
            return face && panel().visibleProperties() == sections({PropertiesPanel::Shape, PropertiesPanel::Center})
                   && panel().viewedShape() == face->qmlBackend() && shown(face->name());
        };
        ASSERT_TRUE(spinUntil(showsFaces));

        c.remove();
        ASSERT_TRUE(spinUntil([&] {
            return idle() && std::none_of(faces.begin(), faces.end(), [](MappingGeoObjectID f) {
                       return map().mappingGeoObject(f) != nullptr;
                   });
        }));
        EXPECT_TRUE(spinUntil([&] {
            return panel().visibleProperties() == sections({PropertiesPanel::Group})
                   && panel().viewedGroup() == edited().currentGroupContent()->groupBackend() && shown(group);
        })) << "the header still says " << header->property("text").toString().toStdString();
        EXPECT_EQ(panel().viewedShape(), nullptr) << "a removed face's backend";

        c.restore();
        ASSERT_TRUE(spinUntil([&] {
            return idle() && std::all_of(faces.begin(), faces.end(), [](MappingGeoObjectID f) {
                       return map().mappingGeoObject(f) != nullptr;
                   });
        }));
        ASSERT_TRUE(quiet());
        std::vector<MappingGeoObjectID> selected;
        for (const MappingGeoObject* s : map().selectedMappingGeoObjects())
            selected.push_back(s->id());
        std::sort(selected.begin(), selected.end());
        std::vector<MappingGeoObjectID> expected = faces;
        std::sort(expected.begin(), expected.end());
        if (selected == expected)
            EXPECT_TRUE(spinUntil(showsFaces)) << "the faces came back selected";
        else
            EXPECT_TRUE(spinUntil([&] {
                return selected.empty() && panel().visibleProperties() == sections({PropertiesPanel::Group}) && shown(group);
            })) << "the faces came back unselected";
        select({});
    }
}

TEST_F(PropertiesPanelTest, AShapeSelectedBeforeItJoinsTheCurrentGroupIsShown)
{
    // A face dropped on the canvas is selected on the map first and joins
    // its group afterwards.
    MappingGeoObjectBlueprint blueprint;
    blueprint.type = MappingGeoObjectBlueprint::CurveFromVertices;
    blueprint.pointsCoordinates = {{0.2f, 0.2f}, {0.4f, 0.2f}, {0.2f, 0.4f}};
    MappingGeoObjectID face;
    MappingManager::instance()->addObjectFromBlueprint([&face](MappingGeoObjectID id) { face = id; }, mapId(),
                                                       blueprint);
    ASSERT_TRUE(spinUntil([&] { return !face.isNull(); }));
    select({face});
    ASSERT_TRUE(spinUntil([] { return map().selectedMappingGeoObjects().size() == 1; }));
    EXPECT_TRUE(panel().visibleProperties().isEmpty()) << "in no group yet";

    SequenceManager::instance()->addMappingGeoObjectToSequences(mapId(), face, {{edited().id(), groupIdAt(0)}}, [] {});
    ASSERT_TRUE(spinUntil([] { return panel().visibleProperties() == sections({PropertiesPanel::Shape, PropertiesPanel::Center}); }));
    EXPECT_EQ(panel().viewedShape(), map().mappingGeoObject(face)->qmlBackend());
}

// The item below `item` whose text is `text` and that shows: a popup's
// delegates have no object names of their own.
QQuickItem* findText(QQuickItem* item, const QString& text)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->property("text").toString() == text)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findText(child, text))
            return found;
    return nullptr;
}

// Nothing selected: the Group section edits the current group. Each control
// is driven by real clicks and its change must reach the group.
TEST_F(PropertiesPanelTest, TheGroupSectionAndItsPresetsButtonReachTheGroup)
{
    LeftPanel* view = shownView();
    ASSERT_NE(view, nullptr);
    QQuickItem* root = view->rootObject();
    select({});
    ASSERT_TRUE(spinUntil([] { return panel().visibleProperties() == sections({PropertiesPanel::Group}); }));
    GroupBackend* group = edited().currentGroupContent()->groupBackend();
    ASSERT_EQ(panel().viewedGroup(), group);
    ASSERT_EQ(group->blendMode(), int(NORMAL));
    const float opaque = group->opacity()->value();
    ASSERT_GT(opaque, 0.0f);

    struct Case
    {
        const char* control;
        std::function<void(QQuickItem&)> drive;
        std::function<bool()> reached;
    };
    const std::vector<Case> cases{
        // Open the list, pick "Multiply": the render group composes with it.
        {"blendMode",
         [&](QQuickItem& combo) {
             click(*view, combo);
             QQuickItem* entry = nullptr;
             ASSERT_TRUE(spinUntil([&] {
                 entry = findText(view->quickWindow()->contentItem(), QStringLiteral("Multiply"));
                 return onScreen(entry, *view);
             }));
             click(*view, *entry);
         },
         [&] {
             return group->blendMode() == int(MULTIPLY)
                    && findItem(root, QStringLiteral("blendMode"))->property("currentIndex").toInt() == int(MULTIPLY);
         }},
        // The value's down arrow: one less, in the render group too.
        {"opacity",
         [&](QQuickItem& editor) {
             QQuickItem* value = findItem(&editor, QStringLiteral("value"));
             ASSERT_TRUE(spinUntil([&] { return onScreen(value, *view); }));
             const QPointF down = value->mapToScene(QPointF(8, value->height() / 2));
             QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, down.toPoint());
         },
         [&] {
             return qAbs(group->opacity()->value() - (opaque - 1.0f)) < 0.01f
                    && qAbs(group->currentOpacity() - (opaque - 1.0f)) < 0.01f;
         }},
        // The header's button: the group's properties presets menu, under it.
        {"groupPresets", [&](QQuickItem& button) { click(*view, button); },
         [&] {
             PresetsMenu* menu = PresetsMenu::current();
             QQuickItem* button = findItem(root, QStringLiteral("groupPresets"));
             const QPoint below = view->mapToGlobal(button->mapToScene(QPointF(0, button->height())).toPoint());
             return menu && menu->isVisible() && menu->presetType() == PresetType::GroupPropertiesPreset
                    && (menu->pos() - below).manhattanLength() <= 2;
         }},
    };
    for (const Case& c : cases) {
        QQuickItem* control = findItem(root, QString::fromLatin1(c.control));
        ASSERT_TRUE(spinUntil([&] { return onScreen(control, *view); })) << c.control;
        c.drive(*control);
        EXPECT_TRUE(spinUntil([&] { return idle() && c.reached(); })) << c.control;
    }
    delete PresetsMenu::current();

    // A mode set elsewhere shows in the list.
    group->setBlendMode(int(SCREEN));
    EXPECT_TRUE(spinUntil([&] {
        return findItem(root, QStringLiteral("blendMode"))->property("currentIndex").toInt() == int(SCREEN);
    }));
}

// The group's opacity set to an LFO by a real choice: the editor shows the
// LFO's fields, each with its label (the two ends, then tempo or speed; an
// audio band's inversion instead of the time), and each real edit reaches
// the group's parameter.
TEST_F(PropertiesPanelTest, AnAnimatedOpacityShowsItsLabelledFieldsAndEachEditReachesTheGroup)
{
    LeftPanel* view = shownView();
    ASSERT_NE(view, nullptr);
    QQuickItem* root = view->rootObject();
    select({});
    ASSERT_TRUE(spinUntil([] { return panel().visibleProperties() == sections({PropertiesPanel::Group}); }));
    AnimableParameterBackend& opacity = *edited().currentGroupContent()->groupBackend()->opacity();
    QQuickItem* editor = findItem(root, QStringLiteral("opacity"));
    ASSERT_NE(editor, nullptr);
    const auto field = [&](const char* name) { return findItem(editor, QString::fromLatin1(name)); };
    // Opens a list and clicks its entry.
    const auto choose = [&](const char* list, const char* entry) {
        QQuickItem* combo = field(list);
        ASSERT_TRUE(spinUntil([&] { return onScreen(combo, *view); })) << list;
        click(*view, *combo);
        QQuickItem* item = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            item = findText(view->quickWindow()->contentItem(), QString::fromLatin1(entry));
            return onScreen(item, *view);
        })) << entry;
        click(*view, *item);
    };
    // The fields and labels shown and hidden, checked together.
    const auto showing = [&](std::initializer_list<const char*> shown, std::initializer_list<const char*> hidden) {
        for (const char* name : shown)
            if (!onScreen(field(name), *view) && !onScreen(findText(editor, QString::fromLatin1(name)), *view))
                return false;
        for (const char* name : hidden)
            if (field(name)->isVisible())
                return false;
        return true;
    };

    choose("animation", "Sine");
    ASSERT_TRUE(spinUntil([&] { return opacity.animationMode() == 1; }));
    EXPECT_TRUE(spinUntil([&] {
        return showing({"leftValue", "Min", "rightValue", "Max", "timeMode", "Time", "tempoMultiplier", "Tempo"},
                       {"value", "speed", "invert"});
    }));

    struct Step
    {
        const char* what;
        std::function<void()> drive;
        std::function<bool()> reached;
    };
    const float speed = opacity.speed();
    const std::vector<Step> steps{
        {"tempo x2", [&] { choose("tempoMultiplier", "x2"); }, [&] { return qAbs(opacity.tempoMultiplier() - 2.0f) < 1e-6f; }},
        {"speed mode", [&] { choose("timeMode", "Speed"); },
         [&] { return opacity.timeMode() && showing({"speed", "Speed"}, {"tempoMultiplier"}); }},
        {"speed up",
         [&] {
             QQuickItem* box = field("speed");
             ASSERT_TRUE(spinUntil([&] { return onScreen(box, *view); }));
             const QPointF up = box->mapToScene(QPointF(box->width() - 8, box->height() / 2));
             QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, up.toPoint());
         },
         [&] {
             return qAbs(opacity.speed() - (speed + 1.0f)) < 1e-3f
                    && field("speed")->property("displayText").toString() == QString::number(speed + 1.0, 'f', 2);
         }},
        {"audio band", [&] { choose("animation", "Bass"); },
         [&] { return opacity.animationMode() == 8 && showing({"invert", "Min", "Max"}, {"timeMode", "speed", "tempoMultiplier"}); }},
        {"invert", [&] { click(*view, *field("invert")); }, [&] { return opacity.invert(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.drive();
        EXPECT_TRUE(spinUntil([&] { return idle() && s.reached(); }));
    }
}

// A selected player: the Player section's warping mode puts the canvas in
// warping mode for its shape and takes it out again.
TEST_F(PropertiesPanelTest, ThePlayerSectionsWarpingModeWarpsThePlayer)
{
    LeftPanel* view = shownView();
    ASSERT_NE(view, nullptr);
    QQuickItem* root = view->rootObject();
    PlayerBackend* player = addPlayer(0.1f);
    ASSERT_NE(player, nullptr);
    MappingGeoObjectID shape;
    for (AbstractGroupObject* o : edited().currentGroupContent()->allGroupObjects())
        if (auto* p = dynamic_cast<PlayerGroupObject*>(o); p && p->backend() == player)
            shape = o->shapeID();
    ASSERT_FALSE(shape.isNull());
    select({shape});
    ASSERT_TRUE(spinUntil([&] { return panel().viewedPlayer() == player; }));
    OV_CanvasDrawWidget& canvas = *window->canvas();
    ASSERT_FALSE(canvas.isWarpingMode());

    QQuickItem* warping = findItem(root, QStringLiteral("warpingMode"));
    for (bool warped : {true, false}) {
        ASSERT_TRUE(spinUntil([&] { return onScreen(warping, *view); })) << warped;
        click(*view, *warping);
        EXPECT_TRUE(spinUntil([&] {
            return player->isBeingWarped() == warped && canvas.isWarpedShape(shape) == warped
                   && warping->property("checked").toBool() == warped;
        })) << warped;
    }
    // Warped from elsewhere: the box follows.
    player->setBeingWarped(true);
    EXPECT_TRUE(spinUntil([&] { return warping->property("checked").toBool(); }));
    player->setBeingWarped(false);
    EXPECT_TRUE(spinUntil([&] { return !canvas.isWarpingMode() && !warping->property("checked").toBool(); }));
}

// The view itself: which sections a selection shows on screen.
TEST_F(PropertiesPanelTest, TheViewShowsTheSectionsOfTheSelection)
{
    LeftPanel* view = shownView();
    ASSERT_NE(view, nullptr);
    QQuickItem* root = view->rootObject();
    const MappingGeoObjectID face = addFace(groupIdAt(0), 0.1f, 0.1f);
    MappingPoint* vertex = map().mappingGeoObject(face)->points().front();
    ASSERT_EQ(vertex->kind(), MappingPointKind::Vertex);
    const MappingGeoObjectID player = addPlayerShape(-0.5f);
    ASSERT_FALSE(player.isNull());

    struct Case
    {
        const char* selection;
        std::function<void()> select;
        std::vector<const char*> shown;
    };
    const std::vector<Case> cases{
        {"a face", [&] { select({face}); }, {"shapeSection", "rendering", "centerSection", "centerX", "centerY", "resetPosition"}},
        {"a vertex",
         [&] {
             select({});
             MappingManager::instance()->setMappingPointSelected(mapId(), vertex->handleId, true, nullptr, false);
         },
         {"vertexSection", "handleMode0", "handleMode1", "handleMode2", "handleMode3"}},
        {"nothing", [&] { select({}); }, {"groupSection", "effectsClipped", "groupShaders"}},
        {"a player", [&] { select({player}); },
         {"playerSection", "playerShaders", "warpingMode", "warpColumns", "warpRows", "resetWarping"}},
    };
    const QStringList all{"groupSection", "playerSection", "shapeSection", "vertexSection", "centerSection"};
    for (const Case& c : cases) {
        c.select();
        // Shown whole across the narrow panel.
        for (const char* name : c.shown)
            EXPECT_TRUE(spinUntil([&] {
                QQuickItem* item = findItem(root, QString::fromLatin1(name));
                return onScreen(item, *view) && item->mapToScene(QPointF(item->width(), 0)).x() <= view->width();
            })) << c.selection << ": " << name;
        for (const QString& section : all)
            if (std::find_if(c.shown.begin(), c.shown.end(), [&](const char* n) { return section == QLatin1String(n); })
                == c.shown.end())
                EXPECT_FALSE(findItem(root, section)->isVisible()) << c.selection << ": " << section.toStdString();
    }
}

// The sections the start does not show hold no controls until their first
// showing; shown, they come whole, and hidden again they are kept.
TEST_F(PropertiesPanelTest, HiddenSectionsAreBuiltAtTheirFirstShowing)
{
    LeftPanel* view = shownView();
    ASSERT_NE(view, nullptr);
    QQuickItem* root = view->rootObject();
    ASSERT_TRUE(spinUntil([] { return panel().visibleProperties() == sections({PropertiesPanel::Group}); }));
    struct Case
    {
        const char* section;
        std::vector<const char*> controls;
    };
    const std::vector<Case> cases{
        {"playerSection", {"playerClipped", "openSliceSelector", "playerShaders", "warpingMode", "warpColumns", "warpRows", "warpShown", "resetWarping"}},
        {"shapeSection", {"rendering"}},
        {"vertexSection", {"handleMode0", "handleMode1", "handleMode2", "handleMode3"}},
        {"centerSection", {"centerX", "centerY", "resetPosition"}},
    };
    for (const Case& c : cases) {
        QQuickItem* section = findItem(root, QString::fromLatin1(c.section));
        ASSERT_NE(section, nullptr) << c.section;
        EXPECT_FALSE(section->isVisible()) << c.section;
        for (const char* name : c.controls)
            EXPECT_EQ(findItem(root, QString::fromLatin1(name)), nullptr) << c.section << ": " << name << " built at the start";
    }

    const MappingGeoObjectID face = addFace(groupIdAt(0), 0.1f, 0.1f);
    MappingPoint* vertex = map().mappingGeoObject(face)->points().front();
    const MappingGeoObjectID player = addPlayerShape(-0.5f);
    ASSERT_FALSE(player.isNull());
    const std::vector<std::pair<std::function<void()>, std::vector<const char*>>> showings{
        {[&] { select({player}); }, {"playerSection"}},
        {[&] { select({face}); }, {"shapeSection", "centerSection"}},
        {[&] {
             select({});
             MappingManager::instance()->setMappingPointSelected(mapId(), vertex->handleId, true, nullptr, false);
         },
         {"vertexSection"}},
    };
    std::map<std::string, QQuickItem*> built;
    for (const auto& [show, shown] : showings) {
        show();
        for (const char* name : shown)
            for (const Case& c : cases)
                if (std::string(c.section) == name)
                    for (const char* control : c.controls) {
                        EXPECT_TRUE(spinUntil([&] { return onScreen(findItem(root, QString::fromLatin1(control)), *view); }))
                            << name << ": " << control;
                        built[control] = findItem(root, QString::fromLatin1(control));
                    }
    }
    // Hidden again: the same controls, kept.
    select({});
    ASSERT_TRUE(spinUntil([] { return panel().visibleProperties() == sections({PropertiesPanel::Group}); }));
    for (const Case& c : cases) {
        EXPECT_FALSE(findItem(root, QString::fromLatin1(c.section))->isVisible()) << c.section;
        for (const char* control : c.controls)
            EXPECT_EQ(findItem(root, QString::fromLatin1(control)), built[control]) << control;
    }
}

TEST_F(PropertiesPanelTest, TheVertexAndCentreSectionsEditThroughTheUndoStack)
{
    LeftPanel* view = shownView();
    ASSERT_NE(view, nullptr);
    QQuickItem* root = view->rootObject();
    const MappingGeoObjectID face = addFace(groupIdAt(0), 0.1f, 0.1f);
    MappingPoint* vertex = map().mappingGeoObject(face)->points().front();
    select({});
    MappingManager::instance()->setMappingPointSelected(mapId(), vertex->handleId, true, nullptr, false);
    ASSERT_TRUE(spinUntil([] { return panel().visibleProperties() == sections({PropertiesPanel::Vertex}); }));
    MappingPointQmlBackend* point = panel().viewedPoint();
    ASSERT_EQ(point, vertex->qmlBackend());
    ASSERT_EQ(point->tangentMode(), MappingPointQmlBackend::NO_TANGENT);

    // A click on "Colinear" pulls the tangents out; its undo puts them back.
    QQuickItem* colinear = findItem(root, QStringLiteral("handleMode2"));
    ASSERT_TRUE(spinUntil([&] { return onScreen(colinear, *view); }));
    const std::size_t done = undo().doneCount();
    click(*view, *colinear);
    ASSERT_TRUE(spinUntil([&] { return idle() && point->tangentMode() == MappingPointQmlBackend::COLINEAR; }));
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_TRUE(spinUntil([&] { return colinear->property("checked").toBool(); }));
    EXPECT_FALSE(findItem(root, QStringLiteral("handleMode0"))->property("checked").toBool());
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && point->tangentMode() == MappingPointQmlBackend::NO_TANGENT; }));
    EXPECT_TRUE(spinUntil([&] { return findItem(root, QStringLiteral("handleMode0"))->property("checked").toBool(); }));

    // The centre: its editors read the centre's X and Y; a click on
    // "Reset position" is one undoable edit.
    select({face});
    ASSERT_TRUE(spinUntil([] { return panel().visibleProperties() == sections({PropertiesPanel::Shape, PropertiesPanel::Center}); }));
    MappingPointQmlBackend* centre = panel().viewedPoint();
    ASSERT_TRUE(centre && centre->centerXPosParamBackend() && centre->centerYPosParamBackend());
    QQuickItem* x = findItem(findItem(root, QStringLiteral("centerX")), QStringLiteral("value"));
    QQuickItem* y = findItem(findItem(root, QStringLiteral("centerY")), QStringLiteral("value"));
    ASSERT_TRUE(x && y);
    EXPECT_TRUE(spinUntil([&] {
        return x->property("value").toInt() == qRound(centre->centerXPosParamBackend()->value())
               && y->property("value").toInt() == qRound(centre->centerYPosParamBackend()->value());
    }));
    AnimableParameterBackend& centreX = *centre->centerXPosParamBackend();
    // In pixels of the rendering, over the centre's own range.
    EXPECT_EQ(x->property("from").toInt(), qRound(centreX.minimum()));
    EXPECT_EQ(x->property("to").toInt(), qRound(centreX.maximum()));
    EXPECT_LT(centreX.minimum(), 0.0);
    const float placed = centreX.value();
    const std::size_t before = undo().doneCount();

    // A click on the X editor's up arrow moves the centre one pixel right,
    // one step of the history.
    ASSERT_TRUE(spinUntil([&] { return onScreen(x, *view); }));
    const QPointF up = x->mapToScene(QPointF(x->width() - 8, x->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, up.toPoint());
    ASSERT_TRUE(spinUntil([&] { return idle() && qAbs(centreX.value() - (placed + 1.0f)) < 0.01f; })) << centreX.value();
    EXPECT_EQ(undo().doneCount(), before + 1);

    // Animated, the editor shows the two ends instead of the value.
    centreX.setAnimationMode(1);
    QQuickItem* left = findItem(findItem(root, QStringLiteral("centerX")), QStringLiteral("leftValue"));
    QQuickItem* right = findItem(findItem(root, QStringLiteral("centerX")), QStringLiteral("rightValue"));
    EXPECT_TRUE(spinUntil([&] { return idle() && onScreen(left, *view) && onScreen(right, *view) && !x->isVisible(); }));
    EXPECT_EQ(left->property("value").toInt(), qRound(centreX.leftValue()));
    EXPECT_EQ(undo().doneCount(), before + 2);

    // "Reset position": fixed again at the computed place, in one step that
    // one undo takes back.
    QQuickItem* reset = findItem(root, QStringLiteral("resetPosition"));
    ASSERT_TRUE(spinUntil([&] { return onScreen(reset, *view); }));
    click(*view, *reset);
    EXPECT_TRUE(spinUntil([&] {
        return idle() && centreX.animationMode() == 0 && qAbs(centreX.value() - placed) < 0.5f && x->isVisible();
    })) << centreX.value();
    EXPECT_TRUE(spinUntil([&] { return x->property("value").toInt() == qRound(placed); }));
    undo().undoLastDoneAction();
    EXPECT_TRUE(spinUntil([&] { return idle() && centreX.animationMode() == 1; }));
    EXPECT_EQ(undo().doneCount(), before + 2);
}

// The dark look of the panel's controls, read from what the panel draws:
// each control's background dark, its text light on it.
TEST_F(PropertiesPanelTest, TheControlsAreDarkWithLightTextAndNumbersArePlain)
{
    LeftPanel* view = shownView();
    ASSERT_NE(view, nullptr);
    QQuickItem* root = view->rootObject();
    const MappingGeoObjectID face = addFace(groupIdAt(0), 0.1f, 0.1f);
    select({face});
    ASSERT_TRUE(spinUntil([] { return panel().visibleProperties() == sections({PropertiesPanel::Shape, PropertiesPanel::Center}); }));
    QQuickItem* centreX = findItem(root, QStringLiteral("centerX"));
    QQuickItem* x = findItem(centreX, QStringLiteral("value"));
    ASSERT_NE(x, nullptr);

    // Where each control's background shows: clear of its text and, for the
    // spin box, of its minus on the left.
    const struct
    {
        QQuickItem* item;
        const char* name;
        QPointF background;
    } controls[] = {{findItem(root, QStringLiteral("rendering")), "rendering", {3, 4}},
                    {findItem(root, QStringLiteral("resetPosition")), "resetPosition", {4, 4}},
                    {findItem(centreX, QStringLiteral("animation")), "animation", {3, 4}},
                    {x, "value", {30, 3}}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(spinUntil([&] { return onScreen(c.item, *view); }));
        const auto looksDark = [&] {
            const QImage frame = view->grabFramebuffer();
            const qreal ratio = frame.devicePixelRatio();
            const QRect box = c.item->mapRectToScene(QRectF(0, 0, c.item->width(), c.item->height())).toRect();
            const QPoint under = (c.item->mapToScene(c.background) * ratio).toPoint();
            if (!frame.rect().contains(under) || qGray(frame.pixel(under)) > 80)
                return false;
            int brightest = 0;
            for (int py = box.top(); py <= box.bottom(); ++py)
                for (int px = box.left(); px <= box.right(); ++px)
                    if (const QPoint at(int(px * ratio), int(py * ratio)); frame.rect().contains(at))
                        brightest = std::max(brightest, qGray(frame.pixel(at)));
            return brightest > 180;
        };
        EXPECT_TRUE(spinUntil(looksDark));
    }

    // A coordinate reads as plain digits, never "1,449".
    AnimableParameterBackend& centre = *panel().viewedPoint()->centerXPosParamBackend();
    ASSERT_GE(centre.maximum(), 1449.0);
    centre.setValue(1449.0f);
    const auto shownText = [](QQuickItem* box) {
        auto* field = box->property("contentItem").value<QQuickItem*>();
        return field ? field->property("text").toString() : QString();
    };
    EXPECT_TRUE(spinUntil([&] { return idle() && shownText(x) == QStringLiteral("1449"); })) << shownText(x).toStdString();
}

// A shader with one input, "amount", for the settings pop-up's editor.
const char* const kAmount = R"(/*{"INPUTS":[{"NAME":"inputImage","TYPE":"image"},
{"NAME":"amount","TYPE":"float","DEFAULT":0.5,"MIN":0,"MAX":1}]}*/
void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage) * amount; })";

// The first item below `item` that is of the C++ class `type` and shows.
QQuickItem* findOfType(QQuickItem* item, const char* type)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->inherits(type))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findOfType(child, type))
            return found;
    return nullptr;
}

// A drag with the left button from one item's centre to another's, in
// moves of a pressed mouse two pixels apart. The dragged item starts to
// follow only past the drag distance, so the mouse goes that much further.
void drag(QWidget& view, const QQuickItem& from, const QQuickItem& to)
{
    const QPointF start = from.mapToScene(QPointF(from.width() / 2, from.height() / 2));
    const QPointF target = to.mapToScene(QPointF(to.width() / 2, to.height() / 2));
    const QPointF way = target - start;
    const qreal length = std::hypot(way.x(), way.y());
    const QPointF end = target + way / length * (QGuiApplication::styleHints()->startDragDistance() + 2);
    const int steps = int(std::ceil(std::hypot((end - start).x(), (end - start).y()) / 2));
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, start.toPoint());
    for (int step = 1; step <= steps; ++step) {
        const QPoint at = (start + (end - start) * step / steps).toPoint();
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, end.toPoint());
}

// The Group section's post-shaders (nothing selected) and the Player
// section's (a player selected), each driven by real clicks and drags on
// its rows: what the rows do must reach that list and its render side.
TEST_F(PropertiesPanelTest, TheGroupAndPlayerShaderRowsReachTheirLists)
{
    LeftPanel* view = shownView();
    ASSERT_NE(view, nullptr);
    QQuickItem* root = view->rootObject();
    QTemporaryDir dir;
    const QStringList files{dir.filePath(QStringLiteral("First.fs")), dir.filePath(QStringLiteral("Second.fs"))};
    for (const QString& file : files)
        writeAll(file, kAmount);
    const PostshaderListBackend::Prompts saved = PostshaderListBackend::prompts();
    PostshaderListBackend::Prompts prompts;
    prompts.chooseShaderFiles = [&files] { return files; };
    prompts.confirm = [](const QString&) { return true; };
    PostshaderListBackend::setPrompts(prompts);

    struct Owner
    {
        const char* name;
        // Shows the owner's section; its list.
        std::function<PostshaderListBackend*()> show;
    };
    const std::vector<Owner> owners{
        {"group",
         [&]() -> PostshaderListBackend* {
             select({});
             EXPECT_TRUE(spinUntil([] { return panel().visibleProperties() == sections({PropertiesPanel::Group}); }));
             return edited().currentGroupContent()->groupBackend()->postshadersListBackend();
         }},
        {"player",
         [&]() -> PostshaderListBackend* {
             PlayerBackend* player = addPlayer(0.1f);
             MappingGeoObjectID shape;
             for (AbstractGroupObject* o : edited().currentGroupContent()->allGroupObjects())
                 if (auto* p = dynamic_cast<PlayerGroupObject*>(o); p && p->backend() == player)
                     shape = o->shapeID();
             select({shape});
             EXPECT_TRUE(spinUntil([&] { return player && panel().viewedPlayer() == player; }));
             return player ? player->postshaderListBackend() : nullptr;
         }},
    };
    for (const Owner& owner : owners) {
        PostshaderListBackend* list = owner.show();
        ASSERT_NE(list, nullptr) << owner.name;
        ASSERT_EQ(list->count(), 0) << owner.name;
        const QString prefix = QString::fromLatin1(owner.name);
        const auto control = [&](int row, const char* name) {
            return findItem(findItem(root, prefix + QStringLiteral("ShaderRow%1").arg(row)), prefix + QLatin1String(name));
        };
        const auto paths = [&] {
            QStringList out;
            for (int i = 0; i < list->count(); ++i)
                out << QFileInfo(list->shaderPath(i)).fileName();
            return out;
        };
        // The list's order is the render side's.
        const auto drawnInOrder = [&] {
            for (int i = 0; i < list->count(); ++i)
                if (list->position(list->effectAt(i)) != unsigned(i))
                    return false;
            return true;
        };
        // The first shader's state changes, told at once and again once the
        // render side has taken the change.
        std::unique_ptr<QSignalSpy> switched;
        UniformBackend* amount = nullptr;

        struct Step
        {
            const char* what;
            std::function<void()> drive;
            std::function<bool()> reached;
            // Steps of the history the drive adds.
            int undoable;
        };
        const std::vector<Step> steps{
            {"the add button appends the chosen files",
             [&] {
                 QQuickItem* add = findItem(root, prefix + QStringLiteral("ShadersAdd"));
                 ASSERT_TRUE(spinUntil([&] { return onScreen(add, *view); }));
                 click(*view, *add);
             },
             [&] {
                 return paths() == QStringList{"First.fs", "Second.fs"} && drawnInOrder()
                        && onScreen(control(1, "ShaderName"), *view)
                        && control(1, "ShaderName")->property("text").toString() == QLatin1String("Second");
             },
             1},
            {"a row's switch turns its shader off",
             [&] {
                 QQuickItem* toggle = control(0, "ShaderSwitch");
                 ASSERT_TRUE(spinUntil([&] { return onScreen(toggle, *view) && toggle->property("checked").toBool(); }));
                 switched = std::make_unique<QSignalSpy>(list->shaderBackend(0), &PostshaderBackend::activatedChanged);
                 click(*view, *toggle);
             },
             [&] {
                 return !list->isShaderActivated(0) && list->isShaderActivated(1) && switched && switched->count() == 2
                        && !control(0, "ShaderSwitch")->property("checked").toBool();
             },
             1},
            {"a row's settings edit its shader's input",
             [&] {
                 QQuickItem* settings = control(1, "ShaderSettings");
                 ASSERT_TRUE(spinUntil([&] { return onScreen(settings, *view); }));
                 amount = list->shaderBackend(1)->uniformByName(QStringLiteral("Amount"));
                 ASSERT_NE(amount, nullptr);
                 QObject* popup = findItem(root, prefix + QStringLiteral("ShadersRows"))
                                      ->findChild<QObject*>(QStringLiteral("shaderSettingsPopup"));
                 ASSERT_NE(popup, nullptr);
                 click(*view, *settings);
                 // Open, and the editor of the input whole inside it.
                 QQuickItem* slider = nullptr;
                 ASSERT_TRUE(spinUntil([&] {
                     auto* frame = popup->property("background").value<QQuickItem*>();
                     slider = findOfType(view->quickWindow()->contentItem(), "QQuickSlider");
                     return popup->property("opened").toBool() && frame && onScreen(slider, *view)
                            && frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()))
                                   .contains(slider->mapRectToScene(QRectF(0, 0, slider->width(), slider->height())));
                 }));
                 const QPointF at = slider->mapToScene(QPointF(slider->width() * 0.75, slider->height() / 2));
                 QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at.toPoint());
                 // A press outside closes the pop-up.
                 click(*view, *findItem(root, QStringLiteral("selectedName")));
             },
             [&] {
                 return amount->value() > 60.0f && list->shaderBackend(1)->uniformByName("Amount") == amount
                        && !findOfType(view->quickWindow()->contentItem(), "QQuickSlider");
             },
             -1},
            {"a row dropped below the last goes to the bottom",
             [&] {
                 QQuickItem* name = control(0, "ShaderName");
                 QQuickItem* bottom = findItem(root, prefix + QStringLiteral("ShadersBottomDrop"));
                 ASSERT_TRUE(spinUntil([&] { return onScreen(name, *view) && onScreen(bottom, *view); }));
                 drag(*view, *name, *bottom);
             },
             [&] { return paths() == QStringList{"Second.fs", "First.fs"} && drawnInOrder(); },
             1},
            {"a row dropped on the upper half of the first goes first",
             [&] {
                 QQuickItem* name = control(1, "ShaderName");
                 QQuickItem* before = control(0, "ShaderDropBefore");
                 ASSERT_TRUE(spinUntil([&] { return onScreen(name, *view) && onScreen(before, *view); }));
                 drag(*view, *name, *before);
             },
             [&] { return paths() == QStringList{"First.fs", "Second.fs"} && drawnInOrder(); },
             1},
            {"a row's cross removes its shader",
             [&] {
                 QQuickItem* cross = control(0, "ShaderRemove");
                 ASSERT_TRUE(spinUntil([&] { return onScreen(cross, *view); }));
                 click(*view, *cross);
             },
             [&] { return paths() == QStringList{"Second.fs"} && drawnInOrder() && !control(1, "ShaderName"); },
             1},
        };
        for (const Step& step : steps) {
            const std::size_t done = undo().doneCount();
            step.drive();
            EXPECT_TRUE(spinUntil([&] { return idle() && step.reached(); })) << owner.name << ": " << step.what;
            if (step.undoable >= 0)
                EXPECT_EQ(undo().doneCount(), done + std::size_t(step.undoable)) << owner.name << ": " << step.what;
        }
        // The removal and the last move undone: both shaders in the order
        // of the move to the bottom.
        undo().undoLastDoneAction();
        ASSERT_TRUE(spinUntil([&] { return idle() && list->count() == 2; })) << owner.name;
        undo().undoLastDoneAction();
        EXPECT_TRUE(spinUntil([&] { return idle() && paths() == QStringList{"Second.fs", "First.fs"} && drawnInOrder(); }))
            << owner.name;
    }
    PostshaderListBackend::setPrompts(saved);
}

} // namespace
} // namespace OV2::test

ORVANE_LAYERS_TEST_MAIN
