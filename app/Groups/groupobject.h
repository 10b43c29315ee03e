#pragma once

// One map shape shown in one group of a sequence: it ties the shape to a
// scene object of the group's render group, records the look that each of
// the group's effects gave that scene object, and relays the shape's name,
// lock, selection and clipping as signals. A shape shown in several groups
// has one group object in each. The group content owns it; GUI thread.

#include "app/Effects/effect.h"
#include "app/Groups/abstractgroupobject.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class OV_GroupContent;

namespace OV2 {

class MappingManager;

class GroupObject : public QObject, public AbstractGroupObject, public MappingGeoObjectView
{
    Q_OBJECT

public:
    // Finds the current group object of these identifiers again (null once
    // it is gone). The group content makes it; players hand it on.
    using Locator = std::function<GroupObject*()>;

    GroupObject(OV_GroupContent* groupContent, Locator locator, const MappingGeoObjectID& mappingGeoObjectID,
                const MappingID& mappingID, const SceneID& sceneID, const RenderGroupID& renderGroupID,
                const SceneObjectID& sceneObjectID, const quint32& groupID, const quint32& order, bool visible);
    ~GroupObject() override;

    // 0 for a shape's group object, 1 for a player's.
    virtual int type() const;
    // A new record owned by the caller.
    virtual std::unique_ptr<GroupObjectBlueprint> blueprint() const;
    // Applies the record's visibility (its identifiers were fixed at
    // construction); done runs exactly once.
    virtual void initFromBlueprint(std::shared_ptr<const GroupObjectBlueprint> blueprint, std::function<void()> done);

    // The shape's flags, name and kind; false, empty and 0 once the shape
    // is gone.
    bool isLocked() const;
    bool isSelected() const;
    bool isMask() const override;
    bool isClipped() const override;
    const QString& name() const;
    int kind() const override;
    // The shape's identifier, also once the shape is gone.
    MappingGeoObjectID mappingGeoObjectID() const { return m_shapeId; }
    MappingGeoObjectID shapeID() const override { return m_shapeId; }

    // Stores the flag, hides or shows the scene object and tells of it;
    // nothing when equal.
    void setVisible(bool visible);
    // Stores the order and moves the scene object there (nothing when equal
    // unless force); notify emits orderChanged.
    void setOrder(quint32 order, bool notify, bool force);

    // The looks the effects backend made, by effect.
    using AbstractGroupObject::hasEffect;
    bool hasEffect(Effect effect) const { return hasEffect(toInt(effect)); }
    // 0, reported, for an effect the object does not carry.
    GLAppearanceID getAppearanceID(int effect) const override;
    GLAppearanceID getAppearanceID(Effect effect) const { return getAppearanceID(toInt(effect)); }
    std::unique_ptr<GroupObjectBlueprint> groupObjectBlueprint() const override { return blueprint(); }
    // An entry that exists keeps its identifier ("GLAppearance leak !" when
    // it is not 0).
    void setAppearanceID(int effect, GLAppearanceID id) override;
    void setAppearanceID(Effect effect, GLAppearanceID id) { setAppearanceID(toInt(effect), id); }
    using AbstractGroupObject::removeAppearanceID;
    void removeAppearanceID(Effect effect) { removeAppearanceID(toInt(effect)); }
    // The look of the active colour effect, and of the active special effect.
    GLAppearanceID colorAppearanceID() const;
    GLAppearanceID specialAppearanceID() const;

    // Emits aboutToBeDeleted once in the object's life.
    void notifyAboutToBeDeleted();

    OV_GroupContent* groupContent() const { return m_groupContent; }
    const Locator& locator() const { return m_locator; }
    MappingID mappingID() const { return shapeMappingId(); }
    MappingGeoObjectID shapeId() const { return m_shapeId; }
    // The shape, null once it is gone.
    MappingGeoObject* mappingGeoObject() const { return MappingGeoObjectView::mappingGeoObject(); }

    // The shape's notifications.
    void onMappingGeoObjectAboutToBeDeleted() override { onSoonDeleted(); }
    virtual void onSoonDeleted();
    void onMaskChanged(std::function<void()> completion) override;
    void onLockedChanged() override;
    void onSelectedChanged() override;
    void onNameChanged() override;
    void onClippedChanged() override;

signals:
    void aboutToBeDeleted(const OV2::GroupObject& groupObject);
    void nameChanged(QString name);
    void visibleChanged(bool visible);
    void orderChanged(uint order);
    void lockedChanged(bool locked);
    void selectedChanged(bool selected);
    void clippedChanged(bool clipped);

private:
    OV_GroupContent* m_groupContent = nullptr;
    // True once the group content is destroyed: a removed object waits for
    // its deletion and may outlive its group.
    std::shared_ptr<bool> m_groupDestroyed;
    Locator m_locator;
    // Kept: the shape's identifier still answers once the shape is gone.
    MappingGeoObjectID m_shapeId;
    bool m_aboutToBeDeletedSent = false;
};

} // namespace OV2

Q_DECLARE_METATYPE(const OV2::GroupObject*)
