/*
 * Chooses the sections of the properties panel and the backends they show. Signals from the layers
 * controller, the mapping manager and the sequence manager lead either to updateViewedObjects,
 * which clears the list and decides again, or to showGroup, which only adds the group section.
 * Each decision sets the viewed backend, adds a section and then links the header name to one
 * object's renames. Signals are emitted only where a value differs from the one held, except for
 * the name, which is sent each time.
 */
#include "app/layers/propertiespanel.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/playerbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/layers/sceneviewcontroller.h"
#include "app/windowservices.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectqmlbackend.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"

#include <QDebug>

namespace OV2 {

PropertiesPanel::PropertiesPanel()
{
    // The shader documents the properties sections show.
    initShaderQmlResources();
    if (OV2::WindowServices* window = OV2::WindowServices::existing()) {
        const QPointer<PropertiesPanel> self(this);
        window->runWhenInitialized([self] {
            // followSelection may have connected the inputs before the window was up; connecting
            // them a second time would run each handler twice per signal.
            if (!self || self->m_inputsConnected)
                return;
            self->connectInputs();
            self->updateViewedObjects();
        });
    } else {
        connectInputs();
    }
    // Set at once, even when the inputs still wait for the window.
    markAsInitialized();
}

PropertiesPanel::~PropertiesPanel() = default;

void PropertiesPanel::followSelection()
{
    // Without a sequence manager there is nothing to show yet, so the flag stays false and the
    // window's callback can still make the connections.
    if (m_inputsConnected || !SequenceManager::exists())
        return;
    connectInputs();
    updateViewedObjects();
}

void PropertiesPanel::connectInputs()
{
    m_inputsConnected = true;
    if (SceneViewController::exists()) {
        SceneViewController* layers = SceneViewController::instance();
        connect(layers, &SceneViewController::activeGroupChanged, this, [this](uint, uint groupId) {
            // The signal carries only an id, which is looked up in the edited sequence; showGroup
            // then decides whether the selection leaves room for the group.
            if (SequenceManager::exists())
                SequenceManager::instance()->applyOnGroupOfEditedSequence(
                    groupId, [this](OV_GroupContent& group) { showGroup(group.groupBackend()); });
        });
        connect(layers, &SceneViewController::activeSceneChanged, this, [this] { showCurrentGroup(); });
        connect(layers, &SceneViewController::groupSelected, this, [this](GroupBackend* group) { showGroup(group); });
        // A new shape is selected on the map before its group holds it (a
        // face dropped on the canvas): refresh once a selected one joins a
        // group, so that the rules that ask for the current group see it.
        connect(layers, &SceneViewController::groupObjectAdded, this,
                [this](uint, uint, uint, const QString&, uint, uint, const QString&, bool, bool, bool, bool selected) {
                    if (selected)
                        updateViewedObjects();
                });
    }
    if (MappingManager::exists())
        connect(MappingManager::instance(), &MappingManager::selectionChanged, this,
                &PropertiesPanel::updateViewedObjects);
    if (SequenceManager::exists())
        connect(SequenceManager::instance(), &SequenceManager::editedSequenceInitialized, this,
                &PropertiesPanel::updateViewedObjects);
}

void PropertiesPanel::add(PropertiesType type)
{
    // Keeps each section at most once, in the order added, and emits only when the list grows.
    if (m_visible.contains(int(type)))
        return;
    m_visible.append(int(type));
    emit visiblePropertiesChanged();
}

// The header follows one object at a time. Dropping the previous link keeps a rename of an item
// shown earlier from overwriting the name.
void PropertiesPanel::linkName(QMetaObject::Connection connection)
{
    disconnect(m_nameLink);
    m_nameLink = connection;
}

void PropertiesPanel::setViewedShape(MappingGeoObject& shape)
{
    MappingGeoObjectQMLBackend* backend = shape.qmlBackend();
    // The same shape keeps its existing link, so repeated updates neither emit again nor connect
    // twice.
    if (backend == m_viewedShape.data())
        return;
    m_viewedShape = backend;
    disconnect(m_shapeLink);
    // The guarded pointer would become null by itself when the backend dies, but without a signal.
    // Clearing it on soonDeleted lets the bound view drop the backend while the shape still
    // exists.
    m_shapeLink = connect(&shape, &MappingGeoObject::soonDeleted, this, [this] {
        m_viewedShape.clear();
        disconnect(m_shapeLink);
        emit viewedShapeChanged();
    });
    emit viewedShapeChanged();
}

void PropertiesPanel::setViewedPoint(MappingPoint& point)
{
    MappingPointQmlBackend* backend = point.qmlBackend();
    // A point without a backend leaves the viewed point as it was.
    if (!backend || backend == m_viewedPoint.data())
        return;
    m_viewedPoint = backend;
    emit viewedPointChanged();
}

void PropertiesPanel::nameFromShape(MappingGeoObject& shape)
{
    emit selectedObjectsNameChanged(shape.name());
    linkName(connect(&shape, &MappingGeoObject::nameChanged, this, &PropertiesPanel::selectedObjectsNameChanged));
}

void PropertiesPanel::nameFromPoint(Mapping& map, MappingPoint& point)
{
    // A point can be shared by several shapes. With exactly one owner that can be found, the
    // header takes its name and follows its renames; otherwise it reads "Multi".
    const std::vector<MappingGeoObjectID> shapes = point.mappingGeoObjectIDs();
    if (shapes.size() == 1)
        if (MappingGeoObject* shape = map.mappingGeoObject(shapes.front())) {
            nameFromShape(*shape);
            return;
        }
    emit selectedObjectsNameChanged(QStringLiteral("Multi"));
}

void PropertiesPanel::showAsPlayer(MappingGeoObject& shape)
{
    setViewedShape(shape);
    PlayerBackend* player = nullptr;
    // Kept apart from the pointer, to tell a player missing from the current group from one whose
    // backend is null.
    bool found = false;
    if (SequenceManager::exists())
        SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([&](OV_GroupContent& group) {
            if (auto* object = dynamic_cast<PlayerGroupObject*>(group.findGroupObject(shape.id()))) {
                player = object->backend();
                found = true;
            }
        });
    // Returning here leaves the Player section out of the list, and clearing the viewed player
    // keeps the view from staying bound to the previous one.
    if (!found) {
        // Another group's player: the Player section would edit the wrong one.
        qWarning().noquote() << "Could not find object with mgoid " + QString::number(shape.id().value())
                                    + " in current group !";
        if (m_viewedPlayer) {
            m_viewedPlayer.clear();
            emit viewedPlayerChanged();
        }
        return;
    }
    if (player != m_viewedPlayer.data()) {
        m_viewedPlayer = player;
        emit viewedPlayerChanged();
    }
    add(Player);
    nameFromShape(shape);
}

void PropertiesPanel::showGroup(GroupBackend* group)
{
    if (!group || !MappingManager::exists())
        return;
    MappingManager::instance()->applyToCurrentMapping([this, group](Mapping& map) {
        // A selected shape takes precedence over the group. This check also covers the signals
        // that arrive with a group while shapes are selected.
        if (!map.selectedMappingGeoObjects().empty())
            return;
        if (group != m_viewedGroup.data()) {
            m_viewedGroup = group;
            emit viewedGroupChanged();
        }
        add(Group);
        emit selectedObjectsNameChanged(group->name());
        linkName(connect(group, &GroupBackend::nameChanged, this, &PropertiesPanel::selectedObjectsNameChanged));
    });
}

void PropertiesPanel::showCurrentGroup()
{
    if (SequenceManager::exists())
        SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence(
            [this](OV_GroupContent& group) { showGroup(group.groupBackend()); });
}

void PropertiesPanel::updateViewedObjects()
{
    // The list is emptied first because add only ever appends; what follows builds it up from
    // nothing.
    if (!m_visible.isEmpty()) {
        m_visible.clear();
        emit visiblePropertiesChanged();
    }
    bool withMap = false;
    if (MappingManager::exists())
        MappingManager::instance()->applyToCurrentMapping([&](Mapping& map) {
            withMap = true;
            OV2::WindowServices* window = OV2::WindowServices::existing();
            OV_CanvasDrawWidget* canvas = window ? window->canvas() : nullptr;
            // Warping mode comes before the selection: the warped shape is shown as a player
            // whatever is selected, and when its id is not found the panel stays without sections.
            if (canvas && canvas->isWarpingMode()) {
                if (MappingGeoObject* shape = map.mappingGeoObject(canvas->warpedShapeId()))
                    showAsPlayer(*shape);
                return;
            }
            // The cases are tried in order and the first match returns: single player, single
            // unlocked vertex, centre point or single shape, and last the current group.
            if (map.isSingleSelectedPlayerInCurrentGroup()) {
                showAsPlayer(*map.selectedMappingGeoObjects().front());
                return;
            }
            if (map.selectedMappingPoints().size() == 1 && map.selectedMappingPoints().front()->kind() == MappingPointKind::Vertex
                && !map.selectedMappingPoints().front()->locked) {
                MappingPoint* point = map.selectedMappingPoints().front();
                setViewedPoint(*point);
                add(Vertex);
                nameFromPoint(map, *point);
                return;
            }
            const bool centre = map.isSingleUnlockedCenterPointSelected();
            // A centre point selected by itself gives only the Center section (4). A selected face
            // gives Shape (2), followed by Center when it has a custom centre.
            if (centre || map.isSingleSelectedShapeInCurrentGroup()) {
                MappingPoint* point = nullptr;
                if (centre) {
                    point = map.selectedMappingPoints().front();
                    nameFromPoint(map, *point);
                } else {
                    MappingGeoObject* face = map.selectedMappingGeoObjects().front();
                    // Null for a face without a custom centre, in which case the Center section is
                    // left out.
                    point = face->customCenter();
                    setViewedShape(*face);
                    add(Shape);
                    nameFromShape(*face);
                }
                if (point) {
                    setViewedPoint(*point);
                    add(Center);
                }
                return;
            }
            // Also reached with several shapes selected; showGroup then returns early and the
            // panel stays empty.
            showCurrentGroup();
        });
    if (!withMap)
        showCurrentGroup();
}

GroupBackend* PropertiesPanel::viewedGroup() const { return m_viewedGroup.data(); }
MappingGeoObjectQMLBackend* PropertiesPanel::viewedShape() const { return m_viewedShape.data(); }
PlayerBackend* PropertiesPanel::viewedPlayer() const { return m_viewedPlayer.data(); }
MappingPointQmlBackend* PropertiesPanel::viewedPoint() const { return m_viewedPoint.data(); }

} // namespace OV2
