#include "app/sequences/sequencebackend.h"

#include "app/Canevas/canvassnapshot.h"
#include "app/Groups/abstractgroupobject.h"
#include "app/Groups/groupcontent.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectview.h"
#include "src/geometry/maps/mappingmanager.h"

#include "app/sequences/sequenceblueprint.h"
#include "app/sequences/sequencesettings.h"
#include "app/Groups/groupcontent.h"
#include "src/core/base/ovcheck.h"

#include <algorithm>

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
    clearCurrentGroup();
    // Newest first, so that the first group goes last.
    while (!m_groups.empty())
        m_groups.pop_back();
}

OV_GroupContent* SequenceBackend::addGroupContent(std::unique_ptr<OV_GroupContent> group)
{
    if (!ov_verify(group != nullptr, OV_CHECK_MSG("app/sequences/sequencebackend", "Tried to add a null group")))
        return nullptr;
    if (!ov_verify(!hasGroupContent(group->groupId),
                   OV_CHECK_MSG("app/sequences/sequencebackend", "A group with this id is already in the sequence")))
        return nullptr;
    m_groups.push_back(std::move(group));
    return m_groups.back().get();
}

void SequenceBackend::removeGroupContent(quint32 groupId)
{
    const auto it = std::find_if(m_groups.begin(), m_groups.end(),
                                 [groupId](const std::unique_ptr<OV_GroupContent>& g) { return g->groupId == groupId; });
    if (it == m_groups.end())
        return;
    if (m_currentGroup == it->get())
        clearCurrentGroup();
    std::unique_ptr<OV_GroupContent> removed = std::move(*it);
    m_groups.erase(it);
}

bool SequenceBackend::hasGroupContent(quint32 groupId) const
{
    return std::any_of(m_groups.begin(), m_groups.end(),
                       [groupId](const std::unique_ptr<OV_GroupContent>& g) { return g->groupId == groupId; });
}

OV_GroupContent* SequenceBackend::getGroupContent(quint32 groupId) const
{
    for (const std::unique_ptr<OV_GroupContent>& g : m_groups)
        if (g->groupId == groupId)
            return g.get();
    ov_verify(false, OV_CHECK_MSG("app/sequences/sequencebackend", "Could not find such groupContent"));
    return nullptr;
}

std::vector<OV_GroupContent*> SequenceBackend::groupContents() const
{
    std::vector<OV_GroupContent*> out;
    for (const std::unique_ptr<OV_GroupContent>& g : m_groups)
        out.push_back(g.get());
    return out;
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

std::vector<AbstractGroupObject*> SequenceBackend::groupObjectsAt(const glm::vec2& canvasPosition) const
{
    std::vector<AbstractGroupObject*> found;
    if (!MappingManager::exists())
        return found;
    const Mapping* map = MappingManager::instance()->mapping(m_mappingId);
    if (!map)
        return found;
    for (const OV_GroupContent* group : groupContents()) {
        for (AbstractGroupObject* object : group->allGroupObjects()) {
            const auto* view = dynamic_cast<const MappingGeoObjectView*>(object);
            const MappingGeoObject* shape =
                view && view->mappingGeoObject() ? view->mappingGeoObject() : map->mappingGeoObject(object->shapeID());
            if (!shape || shape->mappingId() != m_mappingId)
                continue;
            CanvasShapeData data = takeShapeData(*shape, *map, false);
            // The object's own visibility is the menu's business.
            data.visible = true;
            if (shapeEncloses(data, canvasPosition))
                found.push_back(object);
        }
    }
    return found;
}

} // namespace OV2
