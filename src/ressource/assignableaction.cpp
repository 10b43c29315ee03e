#include "src/ressource/assignableaction.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace OV2 {

namespace {

std::mutex g_registryMutex;

BindingRegistry& registry()
{
    static BindingRegistry r;
    return r;
}

std::atomic<int> g_nextCommandId{1};

} // namespace

AssignableAction::AssignableAction(NameFunction name, std::unique_ptr<RangedSettings> range)
    : m_name(std::move(name))
    , m_range(range ? std::move(range) : std::make_unique<RangedSettings>(0.0f, 1.0f))
{
}

AssignableAction::~AssignableAction() = default;

QString AssignableAction::name() const
{
    return m_name ? m_name() : QString();
}

FloatAssignableAction::FloatAssignableAction(Handler handler, NameFunction name,
                                             std::unique_ptr<RangedSettings> range,
                                             const Registration& registration)
    : AssignableAction(std::move(name), std::move(range))
    , m_handler(std::move(handler))
{
    if (registration)
        registration(this);
}

void FloatAssignableAction::trigger(float normalized)
{
    triggerValue(rangedSettings().denormalize(normalized));
}

void FloatAssignableAction::triggerValue(float value)
{
    if (m_handler)
        m_handler(SceneID(), 0, value);
}

AssignableInterfaceBase::AssignableInterfaceBase()
    : QObject(nullptr)
{
}

AssignableInterfaceBase::~AssignableInterfaceBase()
{
    m_beingDestroyed = true;
    std::vector<int> ids;
    for (const auto& entry : m_commandIds)
        ids.push_back(entry.second);
    std::function<void(const std::vector<int>&)> remove;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        remove = registry().removeInterfaceBindings;
    }
    if (remove && !ids.empty())
        remove(ids);
}

void AssignableInterfaceBase::setBindingRegistry(BindingRegistry r)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    registry() = std::move(r);
}

BindingRegistry AssignableInterfaceBase::bindingRegistry()
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return registry();
}

void AssignableInterfaceBase::feedback(int localId, const QVariant& value) const
{
    std::function<void(int, const QVariant&)> send;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        send = registry().feedback;
    }
    if (send)
        send(std::max(0, commandId(localId)), value);
}

void AssignableInterfaceBase::setActions(Actions actions)
{
    m_actions = std::move(actions);
    m_commandIds.clear();
    std::function<int(AssignableAction*)> add;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        add = registry().registerAction;
    }
    for (const auto& entry : m_actions)
        m_commandIds[entry.first] = add ? add(entry.second.get()) : g_nextCommandId.fetch_add(1);
}

AssignableAction* AssignableInterfaceBase::action(int localId) const
{
    const auto it = m_actions.find(localId);
    return it != m_actions.end() ? it->second.get() : nullptr;
}

int AssignableInterfaceBase::commandId(int localId) const
{
    const auto it = m_commandIds.find(localId);
    return it != m_commandIds.end() ? it->second : -1;
}

std::vector<BindingDescription> AssignableInterfaceBase::bindingDescriptions() const
{
    std::vector<BindingDescription> out;
    for (const auto& entry : m_actions)
        out.push_back({commandId(entry.first), entry.first, entry.second ? entry.second->name() : QString()});
    return out;
}

QVariantMap AssignableInterfaceBase::getRangedSettings(int localId) const
{
    const AssignableAction* a = action(localId);
    return a ? a->rangedSettings().toVariantMap() : QVariantMap();
}

} // namespace OV2
