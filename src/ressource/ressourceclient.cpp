#include "src/ressource/ressourceclient.h"

#include "src/ressource/ressource.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace OV2 {

namespace {

enum class Which { Value, Min, Max };

AnyValue typeDefault(int type, Which which, const char* error)
{
    const bool max = which == Which::Max;
    const bool min = which == Which::Min;
    switch (type) {
    case RessourceClient::Float: return AnyValue(max ? 1.0f : (min ? 0.0f : 1.0f));
    case RessourceClient::Vec2: return AnyValue(glm::vec2(max ? 1.0f : 0.0f));
    case RessourceClient::Vec3: return AnyValue(glm::vec3(max ? 1.0f : 0.0f));
    case RessourceClient::Vec4: return AnyValue(glm::vec4(max ? 1.0f : 0.0f));
    // Matrices default to zero, not identity; only the maximum is identity.
    case RessourceClient::Mat2: return AnyValue(glm::mat2(max ? 1.0f : 0.0f));
    case RessourceClient::Mat3: return AnyValue(glm::mat3(max ? 1.0f : 0.0f));
    case RessourceClient::Mat4: return AnyValue(glm::mat4(max ? 1.0f : 0.0f));
    case RessourceClient::Int: return AnyValue(max ? 20 : (min ? 0 : 1));
    case RessourceClient::Bool:
    case RessourceClient::Event: return AnyValue(max);
    case RessourceClient::Sampler2D:
    case RessourceClient::Sampler2DRect: return AnyValue(std::uint32_t(max ? 1000000u : 0u));
    case RessourceClient::BVec4: return AnyValue(glm::bvec4(max));
    default: throw std::invalid_argument(error);
    }
}

} // namespace

RessourceClient::RessourceClient(int type, Setter setter, bool dirty)
    : m_type(type), m_setter(std::move(setter)), m_dirty(dirty)
{
    m_descriptor.name = SimpleClientName;
    m_descriptor.label = SimpleClientName;
    if (type >= 0 && type < TypeCount) {
        m_descriptor.defaultValue = defaultValueForType(type);
        m_descriptor.minimum = defaultMinForType(type);
        m_descriptor.maximum = defaultMaxForType(type);
    }
}

RessourceClient::RessourceClient(int type, RessourceClientDescriptor descriptor, Setter setter,
                                 ChangeCallback changeCallback, bool skipInitialApply)
    : m_type(type),
      m_setter(std::move(setter)),
      m_changeCallback(std::move(changeCallback)),
      m_descriptor(std::move(descriptor))
{
    if (!m_descriptor.defaultValue.has_value())
        m_descriptor.defaultValue = defaultValueForType(type);
    if (!m_descriptor.minimum.has_value())
        m_descriptor.minimum = defaultMinForType(type);
    if (!m_descriptor.maximum.has_value())
        m_descriptor.maximum = defaultMaxForType(type);
    m_dirty = true;
    if (!skipInitialApply)
        setValue(m_descriptor.defaultValue);
}

RessourceClient::~RessourceClient()
{
    {
        // A posted task that holds the handle finishes first; later ones
        // find the client gone.
        std::lock_guard<std::mutex> guard(m_handle.m_life->mutex);
        m_handle.m_life->client = nullptr;
    }
    detachFromAll();
}

void RessourceClient::setValue(const AnyValue& value)
{
    if (m_setter)
        m_setter(value);
    m_value = value;
    m_dirty = true;
}

void RessourceClient::runChangeCallback()
{
    if (m_changeCallback)
        m_changeCallback();
}

void RessourceClient::attachRessource(Ressource* ressource)
{
    if (std::find(m_ressources.begin(), m_ressources.end(), ressource) == m_ressources.end())
        m_ressources.push_back(ressource);
}

void RessourceClient::forgetRessource(Ressource* ressource, bool silent)
{
    const auto it = std::find(m_ressources.begin(), m_ressources.end(), ressource);
    if (it == m_ressources.end())
        return;
    m_ressources.erase(it);
    if (!silent)
        ressource->removeClient(this, true);
}

void RessourceClient::detachFromAll()
{
    // One ressource at a time, holding none of their locks: each removal
    // waits for that ressource's deliveries on other threads, so no push
    // reaches a client that is going away.
    const std::vector<Ressource*> attached = std::move(m_ressources);
    m_ressources.clear();
    for (Ressource* ressource : attached)
        ressource->removeClient(this, true);
}

AnyValue RessourceClient::defaultValueForType(int type)
{
    return typeDefault(type, Which::Value, "static RessourceClient::defaultValueForType(type) : invalid type");
}

AnyValue RessourceClient::defaultMinForType(int type)
{
    return typeDefault(type, Which::Min, "static RessourceClient::defaultMinForType(type) : invalid type");
}

AnyValue RessourceClient::defaultMaxForType(int type)
{
    return typeDefault(type, Which::Max, "static RessourceClient::defaultMaxForType(type) : invalid type");
}

} // namespace OV2
