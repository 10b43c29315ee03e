#pragma once

// One sequence: the render scene it owns (its identifier), the map whose
// shapes its groups draw, and the group the operator edits in it. Created and
// owned by the sequence manager; GUI thread, except that the manager runs
// functions on it from other threads under its lock.

#include "app/sequences/sequencesettings.h"
#include "src/core/base/ids.h"
#include "src/core/base/coordinates.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <memory>
#include <vector>

class OV_GroupContent;

namespace OV2 {

class AbstractGroupObject;
struct SequenceBlueprint;


class SequenceBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OV2::SceneID id READ id CONSTANT)
    Q_PROPERTY(OV2::MappingID mappingId READ mappingId NOTIFY mappingIdChanged)
    Q_PROPERTY(bool markedAsDraft READ isMarkedAsDraft NOTIFY markedAsDraftChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(OV2::SequenceSettings* settings READ settings CONSTANT)

public:
    explicit SequenceBackend(SceneID id, QObject* parent = nullptr);
    ~SequenceBackend() override;

    // The render scene of the same identifier belongs to this sequence.
    SceneID id() const { return m_id; }
    // 0 for none.
    MappingID mappingId() const { return m_mappingId; }
    // Stores the map and announces it when it changes.
    void setMappingId(MappingID id);

    SequenceSettings* settings() const { return m_settings.get(); }

    // The operator's name for the sequence.
    QString name() const { return m_name; }
    void setName(const QString& name)
    {
        if (name == m_name)
            return;
        m_name = name;
        emit nameChanged();
    }

    // A draft is never displayed. Read from the playback thread too.
    bool isMarkedAsDraft() const { return m_markedAsDraft; }
    void markAsDraft(bool draft);

    // A sequence is offered to callers only once its set-up has finished.
    bool isInitialized() const { return m_initialized; }
    void setInitialized(bool initialized) { m_initialized = initialized; }

    // The current group: its content and the render group that draws it;
    // null and 0 when the sequence has none.
    OV_GroupContent* currentGroupContent() const { return m_currentGroup; }
    RenderGroupID currentGroupId() const { return m_currentRenderGroup; }
    bool hasCurrentGroup() const { return m_currentGroup != nullptr; }
    // A null group is reported and changes nothing; a change is announced
    // with the render groups before and after.
    void setCurrentGroupContent(OV_GroupContent* group, RenderGroupID renderGroup);
    // Leaves the sequence without a current group (its groups were cleared).
    void clearCurrentGroup();

    // Set-up as a new, empty sequence drawing the map's shapes; the
    // completion runs once, on this thread, when it is available.
    void initNew(MappingID mapping, const std::function<void()>& completion);
    // Set-up from a record (its scene identifier is this sequence's).
    void initFromBlueprint(const SequenceBlueprint& blueprint, const std::function<void()>& completion);
    // The record of the sequence as it is now.
    std::shared_ptr<SequenceBlueprint> blueprint() const;
    // ---- groups: the sequence owns them, found by their group id.

    // Takes the group; a null group or an id already in use is reported and
    // the group dropped (null result).
    OV_GroupContent* addGroupContent(std::unique_ptr<OV_GroupContent> group);
    // Deletes the group (nothing for an unknown id); the current group is
    // cleared first when it is that one.
    void removeGroupContent(quint32 groupId);
    bool hasGroupContent(quint32 groupId) const;
    // Null, reported, for an unknown id.
    OV_GroupContent* getGroupContent(quint32 groupId) const;
    // In the order they were added.
    std::vector<OV_GroupContent*> groupContents() const;
    // The group objects of every group whose shape encloses the canvas
    // position, in group order and object order (hidden objects included).
    std::vector<AbstractGroupObject*> groupObjectsAt(const glm::vec2& canvasPosition) const;

    // The sequence's lock: guards the current group.
    ThreadAwareLocker lock() const { return ThreadAwareLocker(m_mutex); }

signals:
    void mappingIdChanged();
    void markedAsDraftChanged();
    void nameChanged();
    // Its set-up has finished.
    void initialized();
    void currentGroupChanged(OV2::RenderGroupID before, OV2::RenderGroupID after);

private:
    SceneID m_id;
    MappingID m_mappingId;
    QString m_name;
    std::unique_ptr<SequenceSettings> m_settings;
    bool m_initialized = false;
    std::atomic<bool> m_markedAsDraft {false};
    OV_GroupContent* m_currentGroup = nullptr;
    RenderGroupID m_currentRenderGroup;
    mutable ThreadAwareMutex m_mutex;
    std::vector<std::unique_ptr<OV_GroupContent>> m_groups;
};

} // namespace OV2
