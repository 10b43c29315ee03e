#pragma once

// One group of a sequence: its ordered objects (one per map shape it shows,
// split into the shapes and the masks sublists, each numbered front to
// back), its name, colour, order and fold states, and its identifiers in the
// render scene. It owns its QML backend (which owns the effects backend),
// creates and removes its objects with their scene objects, captures itself
// as a record and rebuilds itself from one. GUI thread, except that the
// sequence manager hands it to other threads under its lock.

#include "app/Groups/abstractgroup.h"
#include "app/Groups/groupcontentblueprint.h"
#include "app/Groups/groupeffectsbackend.h"
#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"
#include "src/ressource/animableparameterblueprint.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace OV2 {
class GroupBackend;
class GroupEffectsBlueprint;
class GroupObject;
class GroupObjectBlueprint;
class GroupPresetTarget;
class GroupPropertiesPresetTarget;
struct PostShaderBlueprint;
class RenderGroup;

// A pointer that knows when its object was destroyed.
template<class T>
struct ObjectGuard
{
    T* object = nullptr;
    std::shared_ptr<bool> destroyed;
    T* get() const { return destroyed && !*destroyed ? object : nullptr; }
};

} // namespace OV2

class OV_GroupContent : public QObject, public OV2::AbstractGroup, public OV2::EffectsGroup
{
    Q_OBJECT

public:
    struct OrderedMgoid
    {
        OV2::MappingGeoObjectID mgoid;
        int order = 0;
    };

    OV_GroupContent(OV2::GroupID id, const QColor& color, OV2::SceneID scene, OV2::RenderGroupID renderGroup,
                    OV2::MappingID mapping);
    ~OV_GroupContent() override;

    OV2::GroupBackend* groupBackend() const { return m_backend; }
    OV2::GroupEffectsBackend* groupEffectsBackend() const;
    // The targets of group presets and of group-properties presets.
    // Made when a presets menu first asks for them.
    OV2::GroupPresetTarget* groupPresetTarget() const;
    OV2::GroupPropertiesPresetTarget* propertiesPresetTarget() const;
    OV2::SceneID sceneID() const { return m_scene; }
    OV2::RenderGroupID renderGroupID() const { return m_renderGroup; }
    OV2::MappingID mappingID() const { return m_mapping; }
    // The sequence rewrites it when it changes its map.
    void setMappingID(OV2::MappingID mapping) { m_mapping = mapping; }
    bool isSelectedInEditedSequence() const;
    OV2::ThreadAwareLocker lock() const { return OV2::ThreadAwareLocker(m_mutex); }
    // A guard of this group for callbacks that may outlive it.
    OV2::ObjectGuard<OV_GroupContent> guard() { return {this, m_destroyed}; }

    // AbstractGroup.
    void setOrder(int order, bool notify) override;
    // setOrder without the render-side command, for a caller that sends the
    // orders of several groups at once; true when the order changed.
    bool takeOrder(int order, bool notify);
    void setName(const QString& name) override;
    void setColor(const QColor& color) override;
    void setFolded(bool folded) override;
    void setMasksFolded(bool folded) override;
    void setShapesFolded(bool folded) override;

    // EffectsGroup.
    OV2::SceneID effectsSceneID() const override { return m_scene; }
    OV2::RenderGroupID effectsRenderGroupID() const override { return m_renderGroup; }
    OV2::MappingID effectsMappingID() const override { return m_mapping; }
    bool containsGroupObject(const OV2::AbstractGroupObject* object) const override;
    std::list<OV2::AbstractGroupObject*> allGroupObjects() const override { return objects; }
    bool placeFromBack(const OV2::AbstractGroupObject& object, quint32& index) const override;
    void renderGroupPropertyChanged(int property, int value) override;

    // Lookups (no lock).
    OV2::GroupObject* findGroupObject(OV2::MappingGeoObjectID mgoid) const;
    OV2::GroupObject* getGroupObject(OV2::MappingGeoObjectID mgoid) const;
    bool containsMappingGeoObject(OV2::MappingGeoObjectID mgoid) const;
    OV2::GroupObject* groupObject(OV2::SceneObjectID soid) const;
    bool hasGroupObject(OV2::SceneObjectID soid) const;
    bool containsGroupObject(const OV2::GroupObject* object) const;
    // The index of the object in its sublist; -1 when absent.
    int sublistIndexOf(OV2::MappingGeoObjectID mgoid) const;

    // Objects. done runs exactly once, also when nothing was added.
    void addGroupObject(OV2::MappingGeoObjectID mgoid, std::function<void()> done,
                        OV2::SceneObjectID requested = OV2::SceneObjectID(),
                        std::shared_ptr<const OV2::GroupObjectBlueprint> blueprint = {});
    void removeGroupObject(OV2::MappingGeoObjectID mgoid, bool removeFromScene, bool maskStateChanged);
    void removeAllGroupObjects(bool removeFromScene);
    void deleteShapesFromMap();
    void rebuildGroupObjectLater(OV2::MappingGeoObjectID mgoid, std::function<void()> done);
    void setGroupObjectVisible(OV2::GroupObject* object, bool visible);
    void setObjectsVisible(const std::vector<OV2::MappingGeoObjectID>& mgoids, bool visible);
    void emitLockStates(bool masksLocked, bool shapesLocked);
    void emitVisibilityStates(bool masksVisible, bool shapesVisible);
    void renumberSublists();

    // Records. done runs exactly once.
    std::shared_ptr<OV2::GroupContentBlueprint> blueprint() const;
    void restoreFromBlueprint(const std::shared_ptr<OV2::GroupContentBlueprint>& blueprint, std::function<void()> done);
    // Applies only the record's render-group properties.
    void applyBlueprint(const std::shared_ptr<OV2::GroupContentBlueprint>& blueprint, std::function<void()> done);

    // Order inside a sublist (index 0 is the front).
    int moveObject(OV2::MappingGeoObjectID mgoid, int index);
    int moveObjectInSublist(OV2::MappingGeoObjectID mgoid, int index);
    void moveObjectAfter(OV2::MappingGeoObjectID mgoid, OV2::MappingGeoObjectID target);
    // Undoable, unless undoable is false: then the move is applied at once
    // and nothing is pushed (an action rebuilding its own state uses that).
    void changeObjectOrder(OV2::MappingGeoObjectID mgoid, int index, bool undoable = true);
    void selectedObjectOrders(std::vector<OrderedMgoid>& out) const;
    void reorderSelection(std::function<int(int)> indexOf, bool doReversed, bool invertForUndo);
    void moveSelectionForward();
    void moveSelectionBackward();
    void moveSelectionToFront();
    void moveSelectionToBack();
    void moveSelectionAfter(OV2::MappingGeoObjectID target);
    // An undoable edit of this group: each function gets the group, found
    // again by identifier when the step runs, and the completion it must
    // call; a group that is gone by then completes at once. alreadyDone:
    // the caller made the change.
    using GroupEdit = std::function<void(OV_GroupContent&, std::function<void()>)>;
    void pushGroupUndoAction(GroupEdit redo, GroupEdit undo, bool alreadyDone);
    // The same for an effects edit: each step first shows, in a visible
    // effects panel, the category that was shown when it was pushed.
    void pushEffectsUndoAction(GroupEdit redo, GroupEdit undo, bool alreadyDone);

    // What the group needs of the editor's widgets: the effects panel's
    // category, read and set around an undoable effects edit, and the
    // canvas repaint. The main window installs it; each may be empty.
    struct EffectsPanelAccess
    {
        std::function<int()> shownCategory;
        std::function<bool()> isVisible;
        std::function<void(int)> switchToCategory;
        std::function<void()> repaintCanvas;
    };
    static void setEffectsPanelAccess(EffectsPanelAccess access);
    static EffectsPanelAccess effectsPanelAccess();

    // The render group, with the scene manager's lock moved into guard.
    OV2::RenderGroup* renderGroup(OV2::ThreadAwareLocker& guard) const;

private slots:
    void onGroupObjectAboutToBeDeleted(const OV2::GroupObject& groupObject);

private:
    std::list<OV2::AbstractGroupObject*>& sublistOf(bool mask) { return mask ? masks : shapes; }
    void renumber(std::list<OV2::AbstractGroupObject*>& list);
    void finishAdding(OV2::MappingGeoObjectID mgoid, OV2::SceneObjectID soid,
                      std::shared_ptr<const OV2::GroupObjectBlueprint> blueprint, std::function<void()> done);
    void repaintCanvas();
    // Puts each recorded object back at its recorded index: the recorded
    // objects leave their sublists first, then return in ascending order.
    void restoreOrders(const std::vector<OrderedMgoid>& recorded);
    // Pushes redo as one step whose undo puts the recorded objects back at
    // their orders (restoreOrders) and renumbers the sublists.
    void pushReorder(std::shared_ptr<const std::vector<OrderedMgoid>> recorded,
                     std::function<void(std::function<void()>)> redo);

    OV2::RenderGroupID m_renderGroup;
    OV2::SceneID m_scene;
    OV2::MappingID m_mapping;
    mutable OV2::ThreadAwareMutex m_mutex{OV2::LockRank::GroupContent};
    OV2::GroupBackend* m_backend = nullptr;
    mutable std::shared_ptr<OV2::GroupPropertiesPresetTarget> m_propertiesPresetTarget;
    mutable std::shared_ptr<OV2::GroupPresetTarget> m_groupPresetTarget;
    std::shared_ptr<bool> m_destroyed = std::make_shared<bool>(false);
    // The addresses in objects, for containsGroupObject: every look made for
    // an object of a group of thousands asks it when it arrives.
    std::unordered_set<const OV2::AbstractGroupObject*> m_members;
    // The objects by their shape, for findGroupObject: each shape added to
    // a group of thousands is looked up as it arrives, twice.
    std::unordered_map<quint32, OV2::AbstractGroupObject*> m_byShape;
    // Each shape's place from the back of shapes (the list the effects
    // walk). A shape put in front leaves the others' places as they are;
    // any other change to the list has them counted again when next asked.
    // Effects ask it for each look made for an object of the group.
    mutable std::unordered_map<const OV2::AbstractGroupObject*, quint32> m_shapePlaces;
    mutable bool m_shapePlacesValid = true;
};
