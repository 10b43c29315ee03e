/*
 * Hands each incoming value to a setter, then keeps it and marks it as unused. Construction
 * settles a descriptor first, because the initial value comes from its default. The links to
 * ressources are recorded on both sides: the side that breaks one tells the other with the silent
 * flag set, so the call does not bounce back. Destruction first cuts off the handles, then leaves
 * the ressources.
 */
#include "src/ressource/ressourceclient.h"

#include "src/ressource/ressource.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace OV2 {

namespace {

enum class Which { Value, Min, Max };

// Minimum and default differ only for Float and Int, where the default is 1 and the minimum 0; for
// the other types both are zero or false. The error text goes into the exception thrown for an
// unknown type.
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
    // The cast fixes the stored type as std::uint32_t, the representation of texture names; a
    // plain literal would be stored as another type.
    case RessourceClient::Sampler2DRect: return AnyValue(std::uint32_t(max ? 1000000u : 0u));
    case RessourceClient::BVec4: return AnyValue(glm::bvec4(max));
    default: throw std::invalid_argument(error);
    }
}

// Tells whether a shared descriptor can be used as it is or needs a completed copy.
bool complete(const RessourceClientDescriptor& d)
{
    return d.defaultValue.has_value() && d.minimum.has_value() && d.maximum.has_value();
}

// The plain receivers' descriptor of each type, and of a type outside the
// range (a name and a label only).
const RessourceClient::SharedDescriptor& plainDescriptor(int type)
{
    // Built once, at the first call, and safely even when several threads make it. There is one
    // slot for each type plus a last one, at index TypeCount, for numbers outside the range.
    static const std::array<RessourceClient::SharedDescriptor, RessourceClient::TypeCount + 1> descriptors = [] {
        std::array<RessourceClient::SharedDescriptor, RessourceClient::TypeCount + 1> all;
        for (int t = 0; t <= RessourceClient::TypeCount; ++t) {
            RessourceClientDescriptor d;
            d.name = RessourceClient::SimpleClientName;
            d.label = RessourceClient::SimpleClientName;
            // The last slot skips completed, which would throw because TypeCount is not a type.
            all[std::size_t(t)] = std::make_shared<const RessourceClientDescriptor>(
                t < RessourceClient::TypeCount ? RessourceClient::completed(t, std::move(d)) : std::move(d));
        }
        return all;
    }();
    // Type 7 reads slot 7, while -1 or 40 reads slot 13, so a plain receiver of an unknown type is
    // built without an exception.
    return descriptors[std::size_t(type >= 0 && type < RessourceClient::TypeCount ? type : RessourceClient::TypeCount)];
}

} // namespace

// Values already set are kept, and the type is looked up only for a field that is empty.
RessourceClientDescriptor RessourceClient::completed(int type, RessourceClientDescriptor descriptor)
{
    if (!descriptor.defaultValue.has_value())
        descriptor.defaultValue = defaultValueForType(type);
    if (!descriptor.minimum.has_value())
        descriptor.minimum = defaultMinForType(type);
    if (!descriptor.maximum.has_value())
        descriptor.maximum = defaultMaxForType(type);
    return descriptor;
}

// No value is applied, so value() stays empty until the first setValue, even when the client
// starts dirty.
RessourceClient::RessourceClient(int type, Setter setter, bool dirty, SharedDescriptor names)
    : m_type(type),
      m_dirty(dirty),
      m_setter(std::move(setter)),
      m_descriptor(names ? std::move(names) : plainDescriptor(type))
{
}

RessourceClient::RessourceClient(int type, RessourceClientDescriptor descriptor, Setter setter,
                                 ChangeCallback changeCallback, bool skipInitialApply)
    : m_type(type),
      m_setter(std::move(setter)),
      m_changeCallback(changeCallback ? std::make_unique<ChangeCallback>(std::move(changeCallback)) : nullptr),
      m_descriptor(std::make_shared<const RessourceClientDescriptor>(completed(type, std::move(descriptor))))
{
    // When the initial apply is skipped, the client is dirty while its value is still empty.
    m_dirty = true;
    if (!skipInitialApply)
        setValue(m_descriptor->defaultValue);
}

// A complete descriptor is shared by pointer. A null one counts as an empty descriptor, whose
// default, minimum and maximum then come from the type.
RessourceClient::RessourceClient(int type, SharedDescriptor descriptor, Setter setter, ChangeCallback changeCallback)
    : m_type(type),
      m_setter(std::move(setter)),
      m_changeCallback(changeCallback ? std::make_unique<ChangeCallback>(std::move(changeCallback)) : nullptr),
      m_descriptor(descriptor && complete(*descriptor)
                       ? std::move(descriptor)
                       : std::make_shared<const RessourceClientDescriptor>(
                             completed(type, descriptor ? *descriptor : RessourceClientDescriptor())))
{
    m_dirty = true;
    // The setter runs inside the constructor, so whatever it uses must be ready before the client
    // is made.
    setValue(m_descriptor->defaultValue);
}

RessourceClient::~RessourceClient()
{
    // Null when no handle was ever asked for, and then there is nothing to mark. The mutex is not
    // recursive, so a function run by withClient must not destroy the client.
    if (const std::shared_ptr<Handle::Life> life = std::atomic_load(&m_life)) {
        // A posted task that holds the handle finishes first; later ones
        // find the client gone.
        std::lock_guard<std::mutex> guard(life->mutex);
        life->client = nullptr;
    }
    // Runs after the handle's lock is released, since each removal takes a ressource's lock and
    // may wait for a delivery on another thread.
    detachFromAll();
}

void RessourceClient::setChangeCallback(ChangeCallback callback)
{
    // An empty callback is stored as null, so setting one removes the previous callback.
    m_changeCallback = callback ? std::make_unique<ChangeCallback>(std::move(callback)) : nullptr;
}

RessourceClient::Handle RessourceClient::handle() const
{
    std::shared_ptr<Handle::Life> life = std::atomic_load(&m_life);
    if (!life) {
        // If the exchange below fails, it loads the other thread's state into life and this one is
        // dropped, so all handles share one mutex and one client pointer.
        auto made = std::make_shared<Handle::Life>();
        made->client = const_cast<RessourceClient*>(this);
        // Another thread's call may have made one first: then that one is
        // kept and returned.
        if (std::atomic_compare_exchange_strong(&m_life, &life, made))
            life = std::move(made);
    }
    return Handle(std::move(life));
}

void RessourceClient::setValue(const AnyValue& value)
{
    if (m_setter)
        m_setter(value);
    // Stored after the setter returns, so a throwing setter leaves both the value and the flag
    // alone. During the setter, value() still gives the previous value.
    m_value = value;
    m_dirty = true;
}

void RessourceClient::runChangeCallback()
{
    if (m_changeCallback && *m_changeCallback)
        (*m_changeCallback)();
}

// Adding the same ressource twice keeps one entry, so a single erase is enough to forget it.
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
    // Erased before the ressource is told; the silent removal then does not call back here.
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
    // Emptied before the loop, so ressources() already reports none while a removal waits.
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

// For Int this is 20, so a descriptor filled entirely from the type starts at 1 in a range of 0 to
// 20.
AnyValue RessourceClient::defaultMaxForType(int type)
{
    return typeDefault(type, Which::Max, "static RessourceClient::defaultMaxForType(type) : invalid type");
}

} // namespace OV2
