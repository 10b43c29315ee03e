#pragma once

// The layers panel's controller. It keeps no copy of the scene: the
// sequences, their groups and the groups' contents tell it through the
// LayersPanelLink it installs, which emits its signals (keyed by sequence,
// group and scene-object ids), and the panel's view keeps its rows from them; its commands hand their work to the sequence and map managers'
// apply functions and push undo actions. It installs itself as the
// LayersViewOptions the preferences set. Exists once; GUI thread.

#include "app/Groups/groupbackend.h"
#include "app/layersviewoptions.h"
#include "src/core/base/singletoncontroller.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <utility>

class OV_GroupContent;

namespace OV2 {

class AbstractGroupObject;
class GroupObject;
class LayersPanelLink;
// A mirror's direction, numbered as createSymmetryFromSelection counts.
enum Direction : std::int32_t;

class SceneViewController : public SingletonController<SceneViewController>, public LayersViewOptions
{
    Q_OBJECT
    // Inside each group a "MASKS" and a "SHAPES" sub-header, or the objects
    // listed directly under the group row.
    Q_PROPERTY(bool showSubLists READ showSubLists WRITE setShowSubLists NOTIFY showSubListsChanged)
    Q_PROPERTY(bool isReduced READ isReduced WRITE setIsReduced NOTIFY isReducedChanged)
    Q_PROPERTY(bool enableRightClick READ enableRightClick WRITE setEnableRightClick NOTIFY enableRightClickChanged)
    // Selecting an object of the edited sequence unfolds its group and section.
    Q_PROPERTY(bool expandOnClick READ expandOnClick WRITE setExpandOnClick NOTIFY expandOnClickChanged)
    // The group list scrolls to keep the current group in view.
    Q_PROPERTY(bool autoScroll READ autoScroll WRITE setAutoScroll NOTIFY autoScrollChanged)

public:
    // A sequence holds at most this many groups.
    static constexpr int maximumGroups = 30;

    SceneViewController();
    ~SceneViewController() override;

    bool showSubLists() const { return m_showSubLists; }
    bool isReduced() const { return m_isReduced; }
    bool enableRightClick() const { return m_enableRightClick; }
    bool expandOnClick() const { return m_expandOnClick; }
    bool autoScroll() const { return m_autoScroll; }

    // Runs the command on a later turn of the event loop, in the order asked.
    // A command asked for by a running deferred command runs at once.
    void deferAction(std::function<void()> command);
    bool isActionPending() const { return !m_deferred.empty() || m_actionRunning; }

    // The mgoids of the objects of the edited sequence's group that pass the
    // test, in the group's list order.
    static std::list<quint32> groupObjectIds(uint groupId, const std::function<bool(const AbstractGroupObject&)>& test);

    // What the commands ask of the canvas, which the main window installs;
    // without it (no canvas) they do nothing.
    struct Canvas
    {
        // The edit tool on, or the draw tool.
        std::function<void(bool editMode)> setEditMode;
        // The object highlighted on the canvas, or no longer.
        std::function<void(GroupObject* object, bool highlighted)> highlight;
    };
    static void setCanvas(Canvas canvas);

signals:
    void sceneAdded(uint sceneId);
    void activeSceneChanged(uint sceneId);
    void sceneSoonRemoved(uint sceneId);
    void headerIsVisibleChanged(uint sceneId, bool isVisible);
    void headerIsLockedChanged(uint sceneId, bool isLocked);
    void groupAdded(uint sceneId, OV2::GroupBackend* backend);
    void activeGroupChanged(uint sceneId, uint groupId);
    void groupSelected(OV2::GroupBackend* backend);
    void groupOrderChanged(uint sceneId, uint groupId, uint order);
    void groupSoonRemoved(uint sceneId, uint groupId);
    void groupObjectAdded(uint sceneId, uint groupId, uint mgoid, QString type, uint soid, uint order, QString name,
                          bool isClipped, bool isVisible, bool isLocked, bool isSelected);
    void groupObjectNameChanged(uint sceneId, uint groupId, QString type, uint soid, QString name);
    // The canvas highlights a group object under the mouse, or no longer.
    void groupObjectIsHoveredInCanvasChanged(uint sceneId, uint groupId, QString type, uint soid, bool isHovered);
    void groupObjectIsSelectedChanged(uint sceneId, uint groupId, QString type, uint soid, bool isSelected);
    void groupObjectIsVisibleChanged(uint sceneId, uint groupId, QString type, uint soid, bool isVisible);
    void groupObjectIsLockedChanged(uint sceneId, uint groupId, QString type, uint soid, bool isLocked);
    void groupObjectIsClippedChanged(uint sceneId, uint groupId, QString type, uint soid, bool isClipped);
    // For a view that follows an object turning into a mask or a shape
    // whole; the rows here follow groupObjectSoonRemoved (changedMaskState)
    // and groupObjectAdded instead, so nothing emits it.
    void groupObjectIsMaskChanged(uint sceneId, const OV2::AbstractGroupObject& groupObject);
    // changedMaskState: the object changes list because it became a mask or
    // a shape; type already names its new kind.
    void groupObjectSoonRemoved(uint sceneId, uint groupId, QString type, uint soid, bool changedMaskState);
    void groupObjectOrderChanged(uint sceneId, uint groupId, QString type, uint soid, uint newOrder);
    void showSubListsChanged(bool showSubLists);
    void isReducedChanged(bool isReduced);
    void enableRightClickChanged(bool enableRightClick);
    void expandOnClickChanged(bool expandOnClick);
    void autoScrollChanged(bool autoScroll);

public slots:
    // ---- the view's life cycle
    // Announces every sequence (sceneAdded), once the main window is up.
    void onViewIsInitialized();
    // Announces the groups of one sequence (groupAdded), in list order.
    void fillScene(uint sceneId);
    // Sends again the lock, visibility, name, clip and selection states of
    // every object of one sequence.
    void updateScene(uint sceneId);
    void changeAllGroupsFoldingState(bool folded);

    // ---- every group of the edited sequence, one undo step each
    void showAllObjectsOfAllGroups();
    void hideAllObjectsOfAllGroups();
    void lockAllObjectsOfAllGroups();
    void unlockAllObjectsOfAllGroups();
    void resetAllGroupEffects();

    // ---- groups of the edited sequence
    void selectGroup(OV2::GroupBackend* group);
    void setActiveGroup(uint groupId);
    // With shapes selected on the edited map, a new group that receives
    // them (then the selection is cleared); else an empty group. Nothing
    // without a map, or once the sequence holds its 30 groups.
    void addNewGroup();
    void removeGroup(uint groupId);
    void changeGroupFoldingState(uint groupId, bool folded);
    void changeGroupMasksSectionFoldingState(uint groupId, bool folded);
    void changeGroupShapesSectionFoldingState(uint groupId, bool folded);
    // Visibility and lock, one undo step per group.
    void setGroupVisible(uint groupId, bool visible);
    void setShapesVisible(uint groupId, bool visible);
    void setMasksVisible(uint groupId, bool Visible);
    void setGroupLocked(uint groupId, bool locked);
    void setShapesLocked(uint groupId, bool locked);
    void setMasksLocked(uint groupId, bool locked);
    void changeGroupOrder(uint groupId, uint order);
    void moveGroupToFront(uint groupId);
    void moveGroupToBack(uint groupId);
    void moveGroupForward(uint groupId);
    void moveGroupBackward(uint groupId);
    void moveAllGroupObjects(uint srcGroupId, uint dstGroupId);
    void renameGroup(uint groupId, const QString& name);
    void changeGroupColor(uint groupId, const QColor& color);
    void copyGroupEffectsTo(uint srcGroupId, uint dstGroupId);
    void resetGroupEffects(uint groupId);

    // ---- objects, named by the mgoid of their shape
    void renameGroupObject(uint mgoid, const QString& name);
    void setIsSelectedGroupObject(uint mgoid, bool isSelected);
    void setIsVisibleGroupObject(uint mgoid, bool isVisible);
    void setIsLockedGroupObject(uint mgoid, bool isLocked);
    void setGroupObjectClipped(uint mgoid, bool isClipped);
    void changeGroupObjectOrder(uint groupId, uint mgoid, uint order);
    // The centre of that face of the edited sequence back on its centroid.
    void resetCenterForGroupObject(uint mgoid);
    // The canvas highlights the object, or no longer.
    void hoverGroupObjectInCanvas(uint groupId, uint sceneObjectId, bool hovered);

    // ---- the selection of the edited map
    // Deselects every shape of the edited sequence's map.
    void clearSelection();
    void selectAllObjects();
    void selectAllMaskObjects(uint groupId, bool isSelected);
    void selectAllShapeObjects(uint groupId, bool isSelected);
    // Every object of the group between the two, both included (masks come
    // before shapes), becomes the selection.
    void selectToObject(uint groupId, uint firstId, uint secondId);
    void removeSelection();
    void hideSelection();
    void showSelection();
    // The current group's selected objects one place forward or backward,
    // or to the front or back of its order; deferred, one undo step.
    void moveSelectionToFront();
    void moveSelectionToBack();
    void moveSelectionForward();
    void moveSelectionBackward();
    void changeSelectedGroupsOrder(uint order);
    // The selected shapes of the edited sequence into that group, one undo
    // step (undo returns each to the group it came from).
    void moveSelectionToGroup(uint dstGroupId);
    // Into that group, placed below the object groupObjectId (-1: first).
    void moveSelectionToGroupBelow(uint dstGroupId, int groupObjectId);
    void moveSelectionToNewGroup();
    void lockSelection();
    void unlockSelection();
    void useSelectionAsMask();
    void useSelectionAsShape();
    void rotateSelection(float angleRad);
    // 0 "Mirror Up", 1 "Mirror Right", 2 "Mirror Down", 3 "Mirror Left";
    // the number is how QML passes it.
    void createSymmetryFromSelection(uint dir);
    void createSymmetryFromSelection(Direction direction);
    // The canvas's edit tool on, or its draw tool.
    void toggleEditMode(bool editMode);
    // The selected players of the edited map drawn only inside their
    // group's faces, or in full (not recorded for undo).
    void changeClipModeForSelectedPlayers(bool clipped);

    void setShowSubLists(bool showSubLists) override;
    void setIsReduced(bool isReduced);
    void setEnableRightClick(bool enableRightClick);
    void setExpandOnClick(bool expandOnClick) override;
    void setAutoScroll(bool autoScroll) override;

public:
    Q_INVOKABLE void warningMaximumGroupNumberReached();
    // The panel may call these three; they change nothing.
    Q_INVOKABLE void addToGroupWarning(uint groupId);
    Q_INVOKABLE void deleteLockWarning(uint groupId);
    Q_INVOKABLE void displayModeExplication();

private:
    void connectModel();
    // The header's and the group's sections' states over the edited
    // sequence; the object of leaving (a soid in groupId) is not counted.
    void recomputeHeader(uint sceneId, uint groupId, bool visibleState, uint leaving = 0);
    // Both states of that header, on the next turn of the event loop, once
    // however many objects came or changed before it.
    void recomputeHeaderSoon(uint sceneId, uint groupId);
    void recomputeDueHeaders();
    void expandOnSelection(uint sceneId, uint groupId, const QString& type, bool isSelected);
    void setVisibleForGroupObjects(uint groupId, bool visible, const std::function<bool(const AbstractGroupObject&)>& test);
    void setLockedForGroupObjects(uint groupId, bool locked, const std::function<bool(const AbstractGroupObject&)>& test);
    void forEachGroup(const std::function<void(uint)>& f);
    void moveGroupTo(uint groupId, const std::function<int(int position, int count)>& target);
    void transferSelectionToGroup(uint dstGroupId, std::function<void()> completion);
    void runNextDeferred();

    bool m_showSubLists = false;
    bool m_isReduced = false;
    bool m_enableRightClick = true;
    bool m_expandOnClick = false;
    bool m_autoScroll = true;
    std::deque<std::function<void()>> m_deferred;
    // The (sceneId, groupId) headers to recompute on the next turn.
    std::set<std::pair<uint, uint>> m_dueHeaders;
    bool m_actionRunning = false;
    // How the groups and the sequences reach this controller, installed
    // while it exists.
    std::unique_ptr<LayersPanelLink> m_link;
};

} // namespace OV2
