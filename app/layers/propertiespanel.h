#pragma once

// The properties panel's controller: from the selection of the edited map,
// the canvas's warping mode and the current group of the edited sequence it
// decides which sections the panel shows (group, player, shape, vertex,
// centre) and which backends they bind to, and names the shown item in the
// panel's header. The viewed backends are not owned; each is dropped when
// its object goes away, so the panel never reads a deleted one. GUI thread.

#include "app/Groups/groupbackend.h"
#include "app/Groups/playerbackend.h"
#include "src/core/base/singletoncontroller.h"
#include "src/geometry/maps/mappinggeoobjectqmlbackend.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

namespace OV2 {

class GroupBackend;
class Mapping;
class MappingGeoObject;
class MappingGeoObjectQMLBackend;
class MappingPoint;
class MappingPointQmlBackend;
class PlayerBackend;

class PropertiesPanel : public SingletonController<PropertiesPanel>
{
    Q_OBJECT
    Q_PROPERTY(QList<int> visibleProperties READ visibleProperties NOTIFY visiblePropertiesChanged)
    Q_PROPERTY(OV2::GroupBackend* viewedGroup READ viewedGroup NOTIFY viewedGroupChanged)
    Q_PROPERTY(OV2::MappingGeoObjectQMLBackend* viewedShape READ viewedShape NOTIFY viewedShapeChanged)
    Q_PROPERTY(OV2::PlayerBackend* viewedPlayer READ viewedPlayer NOTIFY viewedPlayerChanged)
    Q_PROPERTY(OV2::MappingPointQmlBackend* viewedPoint READ viewedPoint NOTIFY viewedPointChanged)

public:
    enum PropertiesType { Group = 0, Player = 1, Shape = 2, Vertex = 3, Center = 4 };
    Q_ENUM(PropertiesType)

    PropertiesPanel();
    ~PropertiesPanel() override;

    QList<int> visibleProperties() const { return m_visible; }
    GroupBackend* viewedGroup() const;
    MappingGeoObjectQMLBackend* viewedShape() const;
    PlayerBackend* viewedPlayer() const;
    MappingPointQmlBackend* viewedPoint() const;

    // Decides the sections again from the edited map's selection.
    void updateViewedObjects();
    // Follows the selection from now on rather than once the window is up,
    // and shows it: a view loaded after the first sequence was made then
    // shows the current group in its first frame.
    void followSelection();

signals:
    void askOpenTips();
    void shadersSelected(QStringList shaders);
    void heightChanged(int height);
    void visiblePropertiesChanged();
    void viewedGroupChanged();
    void viewedShapeChanged();
    void viewedPlayerChanged();
    void viewedPointChanged();
    void selectedObjectsNameChanged(QString name);

private:
    void connectInputs();
    void add(PropertiesType type);
    void setViewedShape(MappingGeoObject& shape);
    void setViewedPoint(MappingPoint& point);
    void nameFromShape(MappingGeoObject& shape);
    void nameFromPoint(Mapping& map, MappingPoint& point);
    void showAsPlayer(MappingGeoObject& shape);
    void showGroup(GroupBackend* group);
    void showCurrentGroup();
    void linkName(QMetaObject::Connection connection);

    QList<int> m_visible;
    QPointer<GroupBackend> m_viewedGroup;
    QPointer<MappingGeoObjectQMLBackend> m_viewedShape;
    QPointer<MappingPointQmlBackend> m_viewedPoint;
    QPointer<PlayerBackend> m_viewedPlayer;
    QMetaObject::Connection m_shapeLink;
    QMetaObject::Connection m_nameLink;
    bool m_inputsConnected = false;
};

} // namespace OV2
