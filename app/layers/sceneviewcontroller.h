#pragma once

// The layers panel's controller: it mirrors the groups of the edited
// sequence and their objects (told by the groups through its signals), and
// applies the panel's lock, visibility, selection and order edits to them.
// Exists once; GUI thread.

#include "app/singletoncontroller.h"

#include <QString>

#include <functional>

namespace OV2 {

class AbstractGroupObject;
class GroupBackend;

class SceneViewController : public SingletonController<SceneViewController>
{
    Q_OBJECT
    Q_PROPERTY(bool showSubLists READ showSubLists WRITE setShowSubLists NOTIFY showSubListsChanged)
    // The layers panel follows the active group, and opens the groups of the
    // objects selected on the canvas.
    Q_PROPERTY(bool autoScroll READ autoScroll WRITE setAutoScroll NOTIFY autoScrollChanged)
    Q_PROPERTY(bool expandOnClick READ expandOnClick WRITE setExpandOnClick NOTIFY expandOnClickChanged)

public:
    SceneViewController();
    ~SceneViewController() override;

    // "mask" for a mask, else "player" for a player's shape, else "face".
    static QString objectTypeName(const AbstractGroupObject& object);

    bool showSubLists() const { return m_showSubLists; }
    void setShowSubLists(bool show);
    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool on);
    bool expandOnClick() const { return m_expandOnClick; }
    void setExpandOnClick(bool on);

signals:
    void groupObjectAdded(uint sceneId, uint groupId, uint mgoid, QString type, uint soid, uint order, QString name,
                          bool isClipped, bool isVisible, bool isLocked, bool isSelected);
    void groupObjectSoonRemoved(uint sceneId, uint groupId, QString type, uint soid, bool changedMaskState);
    void groupOrderChanged(uint sceneId, uint groupId, uint order);
    // A sequence gained a group (its backend), is about to remove one, or
    // made another of its groups the current one.
    void groupAdded(uint sceneId, OV2::GroupBackend* backend);
    void groupSoonRemoved(uint sceneId, uint groupId);
    void activeGroupChanged(uint sceneId, uint groupId);
    void showSubListsChanged(bool show);
    void autoScrollChanged(bool on);
    void expandOnClickChanged(bool on);
    // The canvas highlights a group object under the mouse, or no longer.
    void groupObjectIsHoveredInCanvasChanged(uint sceneId, uint groupId, QString type, uint soid, bool isHovered);

public slots:
    // Deselects every shape of the edited sequence's map.
    void clearSelection();
    // Each applies to the group of that id in the edited sequence.
    void setMasksLocked(uint groupId, bool locked);
    void setShapesLocked(uint groupId, bool locked);
    void setMasksVisible(uint groupId, bool visible);
    void setShapesVisible(uint groupId, bool visible);
    void selectGroup(OV2::GroupBackend* group);
    void changeGroupObjectOrder(uint groupId, uint mgoid, uint order);
    // groupObjectId -1: to the front of the group.
    void moveSelectionToGroupBelow(uint dstGroupId, int groupObjectId);
    // The selected shapes of the edited sequence into that group, one undo
    // step (undo returns each to the group it came from).
    void moveSelectionToGroup(uint dstGroupId);

    // The transform menu's edits of the selection of the edited sequence's
    // map, each one undoable step.
    void rotateSelection(float angleRad);
    // 0 "Mirror Up", 1 "Mirror Right", 2 "Mirror Down", 3 "Mirror Left".
    void createSymmetryFromSelection(uint dir);
    void useSelectionAsMask();
    void useSelectionAsShape();
    // The centre of that face of the edited sequence back on its centroid.
    void resetCenterForGroupObject(uint mgoid);
    void resetGroupEffects(uint groupId);
    // Every group of the edited sequence, undone in one step.
    void resetAllGroupEffects();

    // With shapes selected on the edited map, a new group that receives
    // them (deferred, then the selection is cleared); else an empty group.
    // Nothing without a map, or once the sequence holds its 30 groups.
    void addNewGroup();
    // Every object of every group of the edited sequence shown or hidden,
    // one undo step per group.
    void showAllObjectsOfAllGroups();
    void hideAllObjectsOfAllGroups();
    // The selected players of the edited map drawn only inside their
    // group's faces, or in full (not recorded for undo).
    void changeClipModeForSelectedPlayers(bool clipped);
    // The current group's selected objects one place forward or backward,
    // or to the front or back of its order; deferred, one undo step.
    void moveSelectionForward();
    void moveSelectionBackward();
    void moveSelectionToFront();
    void moveSelectionToBack();

public:
    // Runs the command on a later turn of the event loop; while one waits,
    // another is dropped, unless the waiting one is running and asks for it
    // (then it runs at once).
    void deferAction(std::function<void()> command);
    bool isActionPending() const { return m_actionPending; }

private:
    void setAllObjectsVisible(bool visible);

    bool m_showSubLists = false;
    bool m_actionPending = false;
    bool m_actionRunning = false;
    bool m_autoScroll = false;
    bool m_expandOnClick = false;
};

} // namespace OV2
