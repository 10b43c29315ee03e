#include "app/sequences/sequencebackend.h"

#include "app/sequences/sequenceblueprint.h"
#include "app/sequences/sequencesettings.h"
#include "src/core/base/ovcheck.h"

namespace OV2 {

SequenceBackend::SequenceBackend(SceneID id, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_settings(std::make_unique<SequenceSettings>(id))
{
}

SequenceBackend::~SequenceBackend()
{
    m_initialized = false;
}

void SequenceBackend::initNew(MappingID mapping, const std::function<void()>& completion)
{
    setMappingId(mapping);
    if (m_name.isEmpty())
        setName(QStringLiteral("Sequence %1").arg(m_id.value()));
    m_initialized = true;
    emit initialized();
    if (completion)
        completion();
}

void SequenceBackend::initFromBlueprint(const SequenceBlueprint& blueprint, const std::function<void()>& completion)
{
    setName(blueprint.name.isEmpty() ? QStringLiteral("Sequence %1").arg(m_id.value()) : blueprint.name);
    markAsDraft(blueprint.draft);
    const MappingID map = blueprint.mappingId;
    if (!blueprint.settings) {
        initNew(map, completion);
        return;
    }
    m_settings->loadBlueprint(*blueprint.settings, [this, map, completion] { initNew(map, completion); });
}

std::shared_ptr<SequenceBlueprint> SequenceBackend::blueprint() const
{
    auto b = std::make_shared<SequenceBlueprint>();
    b->sceneId = m_id;
    b->name = m_name;
    b->mappingId = m_mappingId;
    b->draft = m_markedAsDraft;
    b->settings = m_settings->blueprint();
    return b;
}

void SequenceBackend::setMappingId(MappingID id)
{
    if (id == m_mappingId)
        return;
    m_mappingId = id;
    emit mappingIdChanged();
}

void SequenceBackend::markAsDraft(bool draft)
{
    if (m_markedAsDraft.exchange(draft) != draft)
        emit markedAsDraftChanged();
}

void SequenceBackend::setCurrentGroupContent(OV_GroupContent* group, RenderGroupID renderGroup)
{
    if (!ov_verify(group != nullptr,
                   OV_CHECK_MSG("app/sequences/sequencebackend", "Tried to set nullptr as current group")))
        return;
    RenderGroupID before;
    {
        ThreadAwareLocker guard(m_mutex);
        if (group == m_currentGroup && renderGroup == m_currentRenderGroup)
            return;
        before = m_currentRenderGroup;
        m_currentGroup = group;
        m_currentRenderGroup = renderGroup;
    }
    emit currentGroupChanged(before, renderGroup);
}

void SequenceBackend::clearCurrentGroup()
{
    ThreadAwareLocker guard(m_mutex);
    m_currentGroup = nullptr;
    m_currentRenderGroup = RenderGroupID();
}

} // namespace OV2
