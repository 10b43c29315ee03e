#pragma once

// The layers panel as the groups, the sequences and the canvas see it: what
// they tell it of their objects, groups and sequences, and the lock,
// visibility and selection commands they and the canvas's menus hand on to
// it. The layers panel's controller
// installs its link when it is made and takes it out when it goes, so the
// model names no panel; while none is installed nothing is told.

#include "app/installedlink.h"

#include <QString>

#include <functional>

class QObject;

namespace OV2 {

class AbstractGroupObject;
class GroupBackend;

class LayersPanelLink : public InstalledLink<LayersPanelLink>
{
public:
    virtual ~LayersPanelLink() = default;

    // The kind name of a group object's row: "mask" for a mask, else
    // "player" for a player's shape, else "face".
    static QString objectTypeName(const AbstractGroupObject& object);

    // A group's objects and their order.
    virtual void groupObjectAdded(uint sceneId, uint groupId, uint mgoid, const AbstractGroupObject& object, uint soid,
                                  uint order, const QString& name, bool isClipped, bool isVisible, bool isLocked,
                                  bool isSelected) = 0;
    virtual void groupObjectSoonRemoved(uint sceneId, uint groupId, const AbstractGroupObject& object, uint soid,
                                        bool changedMaskState) = 0;
    virtual void groupOrderChanged(uint sceneId, uint groupId, uint order) = 0;
    // The canvas highlights an object under the mouse, or no longer does;
    // type is its kind name.
    virtual void objectHoveredInCanvas(uint sceneId, uint groupId, const QString& type, uint soid, bool hovered) = 0;

    // A sequence's groups.
    virtual void sceneAdded(uint sceneId) = 0;
    virtual void groupAdded(uint sceneId, GroupBackend* backend) = 0;
    virtual void groupSoonRemoved(uint sceneId, uint groupId) = 0;
    virtual void activeGroupChanged(uint sceneId, uint groupId) = 0;

    // Commands of the groups' and sequences' backends.
    virtual void clearSelection() = 0;
    virtual void selectGroup(GroupBackend* backend) = 0;
    virtual void setGroupLocked(uint groupId, bool locked) = 0;
    virtual void setMasksLocked(uint groupId, bool locked) = 0;
    virtual void setShapesLocked(uint groupId, bool locked) = 0;
    virtual void setGroupVisible(uint groupId, bool visible) = 0;
    virtual void setMasksVisible(uint groupId, bool visible) = 0;
    virtual void setShapesVisible(uint groupId, bool visible) = 0;

    // Commands of the canvas's menus on the edited sequence's selection,
    // each one undo step as the panel's own.
    virtual void moveSelectionToGroup(uint groupId) = 0;
    virtual void addNewGroup() = 0;
    virtual void useSelectionAsMask() = 0;
    virtual void useSelectionAsShape() = 0;
    virtual void showAllObjectsOfAllGroups() = 0;
    virtual void hideAllObjectsOfAllGroups() = 0;
    virtual void moveSelectionForward() = 0;
    virtual void moveSelectionBackward() = 0;
    virtual void moveSelectionToFront() = 0;
    virtual void moveSelectionToBack() = 0;
    virtual void changeClipModeForSelectedPlayers(bool clipped) = 0;
    virtual void rotateSelection(float angleRad) = 0;
    // 0 "Mirror Up", 1 "Mirror Right", 2 "Mirror Down", 3 "Mirror Left".
    virtual void createSymmetryFromSelection(uint direction) = 0;

    // The panel's show-sublists flag, and its changes as they come, while
    // context lives.
    virtual bool showSubLists() const = 0;
    virtual void followShowSubLists(QObject* context, std::function<void(bool)> changed) = 0;
    // Called whenever an object's selection or a sequence's current group
    // changes, while context lives.
    virtual void followSelection(QObject* context, std::function<void()> changed) = 0;
};

} // namespace OV2
