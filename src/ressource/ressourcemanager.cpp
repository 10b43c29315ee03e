/*
 * Maps identifiers to ressources and carries out each operation on the object found under the
 * identifier. Plain operations go through ressource(), which holds the index lock only during the
 * lookup, so the lock covers the index and not the ressource then used. Class-specific operations
 * add a checked cast in typed(), and the binding-typed ones first translate their record into an
 * input class through ProtocolRow. The template bodies live here and are instantiated by the row
 * macros, so other sources can link only to the listed settings, inputs and protocols. The sample
 * clock is borrowed or owned, but reached through m_clock in both cases.
 */
#include "src/ressource/ressourcemanager.h"

#include "src/core/base/ovcheck.h"
#include "src/ressource/binding.h"
#include "src/ressource/controllerprotocolinputs.h"
#include "src/ressource/cyclicenveloppe.h"
#include "src/ressource/lfo.h"
#include "src/ressource/renderthreadfollower.h"
#include "src/ressource/ressource.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/sampleclock.h"
#include "src/ressource/sampledressource.h"

#include <QDebug>
#include <QThread>

#include <tuple>

namespace OV2 {

namespace {

// The text must be a string literal, since QStringLiteral builds it at compile time. Runtime parts
// are appended outside the macro, as connect() does with the type number.
#define RM_MSG(text) OV_CHECK_MSG("src/ressource/ressourcemanager", QStringLiteral(text))

// Whether a value of the ressource can be read in the client's representation
// (bool and event share bool, both sampler kinds share texture names).
bool typesMatch(const Ressource* ressource, int clientType)
{
    // An exact match decides first; the switch only adds the two interchangeable pairs, in both
    // directions. A Bool client on an Event ressource fails here and passes at its case, while a
    // Float client on a Bool ressource reaches the default and is refused.
    if (ressource->isType(clientType))
        return true;
    switch (clientType) {
    case RessourceClient::Bool: return ressource->isType(RessourceClient::Event);
    case RessourceClient::Event: return ressource->isType(RessourceClient::Bool);
    case RessourceClient::Sampler2D: return ressource->isType(RessourceClient::Sampler2DRect);
    case RessourceClient::Sampler2DRect: return ressource->isType(RessourceClient::Sampler2D);
    default: return false;
    }
}

} // namespace

// A clock passed in is only borrowed and must outlive the manager, because the destructor still
// compares against it and may call it.
RessourceManager::RessourceManager(SampleClock* clock)
    : m_clock(clock)
{
    // Made where the render side runs: the protocol managers belong to this
    // thread, and the messages of the sockets it binds come here.
    RenderThreadFollower::setHomeThread(QThread::currentThread());
    if (!m_clock) {
        m_ownClock = std::make_unique<SampleClock>();
        m_clock = m_ownClock.get();
    }
}

RessourceManager::~RessourceManager()
{
    // The render side ends here: the protocol sockets it bound close; the
    // next render side binds them again.
    if (OSCManager* osc = OSCManager::existingInstance())
        osc->releaseSockets();
    if (ArtnetManager* artnet = ArtnetManager::existingInstance())
        artnet->releaseSockets();
    // Both lists are filled under the lock but worked through after it is released, so no
    // destructor of a ressource runs with the index locked. An owned ressource goes only into the
    // first list, even when it is sampled.
    std::vector<Ressource*> owned;
    std::vector<SampledRessource*> sampled;
    {
        std::lock_guard<std::recursive_mutex> guard(m_indexMutex);
        for (const Entry& e : m_ressources) {
            if (e.owned)
                owned.push_back(e.ressource);
            else if (auto* s = dynamic_cast<SampledRessource*>(e.ressource))
                sampled.push_back(s);
        }
        // From here lookups find nothing, although the objects live on until the loops below. The
        // manager's own clock is a member, destroyed after this body, so m_clock stays valid
        // during the removals and the deletes.
        m_ressources = {};
    }
    // Ressources that stay with their creator stop being sampled by a clock
    // that may outlive this manager.
    for (SampledRessource* s : sampled)
        if (s->clock() == m_clock)
            m_clock->removeSampledRessource(s);
    for (Ressource* r : owned)
        delete r;
}

RessourceID RessourceManager::addRessource(Ressource* ressource, bool owned)
{
    if (!ov_verify(ressource != nullptr, RM_MSG("Res is nullptr")))
        return RessourceID();
    // A ressource that already has a clock keeps it, which also stops a second registration from
    // joining the clock twice.
    if (auto* sampled = dynamic_cast<SampledRessource*>(ressource))
        if (!sampled->clock())
            m_clock->addSampledRessource(sampled);
    std::lock_guard<std::recursive_mutex> guard(m_indexMutex);
    // Registered again (the scenes' shared render texture, once per scene):
    // it moves to its new identifier, so no stale one keeps naming it.
    const RessourceID previous = ressource->id();
    // The pointer comparison matters because the identifier stored in the ressource could name a
    // different entry of this index. Ownership is never lost by adding again: an entry owned under
    // its old identifier and added with owned = false gives true || false, so it stays owned, and
    // size() is unchanged.
    if (!previous.isNull() && m_ressources.contains(previous) && m_ressources.at(previous).ressource == ressource)
        owned = m_ressources.remove(previous).owned || owned;
    const RessourceID id = m_ressources.add(Entry{ressource, owned});
    ressource->setId(id);
    return id;
}

// The entry leaves the index under the lock and the object is dealt with afterwards, so a lookup
// can no longer return it once deletion starts. Protocol bindings are not touched here;
// dropProtocolBindings() is the caller's separate step beforehand.
void RessourceManager::removeRessource(RessourceID id)
{
    Entry entry;
    {
        std::lock_guard<std::recursive_mutex> guard(m_indexMutex);
        if (!m_ressources.contains(id)) {
            qWarning().noquote() << "RessourceManager::removeRessource cannot find such id to remove" << id.value();
            return;
        }
        entry = m_ressources.remove(id);
    }
    if (entry.owned) {
        delete entry.ressource;
    } else if (auto* sampled = dynamic_cast<SampledRessource*>(entry.ressource)) {
        // Forgotten, so no longer sampled on this manager's behalf.
        if (sampled->clock() == m_clock)
            m_clock->removeSampledRessource(sampled);
    }
}

// The caller receives the pointer and, for an owned ressource, the duty to delete it. Unlike
// removeRessource(), this leaves a sampled ressource on its clock.
Ressource* RessourceManager::takeRessource(RessourceID id)
{
    Entry entry;
    {
        std::lock_guard<std::recursive_mutex> guard(m_indexMutex);
        if (!m_ressources.contains(id))
            return nullptr;
        entry = m_ressources.remove(id);
    }
    // The check only reports: a ressource that was not owned has already left the index and is
    // returned all the same.
    ov_verify(entry.owned, RM_MSG("Ressource should be owned by RessourceManager"));
    return entry.ressource;
}

Ressource* RessourceManager::ressource(RessourceID id) const
{
    std::lock_guard<std::recursive_mutex> guard(m_indexMutex);
    // contains() comes first so that at() is reached only with a known identifier.
    return m_ressources.contains(id) ? m_ressources.at(id).ressource : nullptr;
}

bool RessourceManager::contains(RessourceID id) const
{
    std::lock_guard<std::recursive_mutex> guard(m_indexMutex);
    return m_ressources.contains(id);
}

std::size_t RessourceManager::size() const
{
    std::lock_guard<std::recursive_mutex> guard(m_indexMutex);
    return m_ressources.size();
}

Ressource* RessourceManager::connect(RessourceID id, RessourceClient* client, bool exclusive)
{
    if (!client)
        return nullptr;
    // Detaching comes before both checks, so an exclusive connect that is then refused leaves the
    // client listening to nothing. Without exclusive, the client keeps its other ressources and
    // gains this one.
    if (exclusive)
        client->detachFromAll();
    Ressource* r = ressource(id);
    if (!r)
        return nullptr;
    if (!ov_verify(typesMatch(r, client->type()),
                   RM_MSG("Ressource type does not match the client's type ") + QString::number(client->type())))
        return nullptr;
    r->addClient(client);
    return r;
}

bool RessourceManager::disconnect(RessourceID id, RessourceClient* client)
{
    Ressource* r = ressource(id);
    // False covers an unknown identifier and a null client; otherwise the answer is that of
    // removeClient().
    return r && client && r->removeClient(client);
}

bool RessourceManager::hasClient(RessourceID id, const RessourceClient* client) const
{
    Ressource* r = ressource(id);
    return r && r->hasClient(client);
}

std::size_t RessourceManager::clientCount(RessourceID id) const
{
    Ressource* r = ressource(id);
    return r ? r->clientCount() : 0;
}

void RessourceManager::dropProtocolBindings(RessourceID id)
{
    // The lambda runs once per protocol of the list, and the tag's nested type selects the
    // manager. A protocol added to ControllerProtocolList is therefore covered without a change
    // here.
    ControllerProtocolList::forEach([id](auto tag) {
        ProtocolRow<typename decltype(tag)::type>::Manager::instance().dropRessourceBinding(id);
    });
}

void RessourceManager::setRessourceValue(RessourceID id, const AnyValue& value)
{
    // No type check is made on this path, unlike in connect(); the value is handed over as given.
    if (Ressource* r = ressource(id))
        r->pushValue(value);
}

void RessourceManager::unregisterAllClients(RessourceID id)
{
    if (Ressource* r = ressource(id))
        r->removeAllClients();
}

void RessourceManager::detachClientFromAll(RessourceClient* client)
{
    if (client)
        client->detachFromAll();
}

void RessourceManager::tick()
{
    m_clock->tick();
}

// Callers need to test only for null, whichever way the lookup failed. They pass their own
// __LINE__, so the logged message points to the operation that asked for the wrong class.
template<class T>
T* RessourceManager::typed(RessourceID id, int line) const
{
    Ressource* r = ressource(id);
    if (!r)
        return nullptr;
    T* t = dynamic_cast<T*>(r);
    ov_verify(t != nullptr, QStringLiteral("src/ressource/ressourcemanager %1 Dynamic cast error").arg(line));
    return t;
}

// Setting::Kind names the class the setting belongs to. An envelope setting sent to an LFO's
// identifier thus fails the cast and changes nothing.
template<class Setting>
void RessourceManager::setModulatorSetting(RessourceID id, float value)
{
    if (auto* kind = typed<typename Setting::Kind>(id, __LINE__))
        Setting::apply(*kind, value);
}

// Each row yields two things: the body of its apply() and the instantiation that calls it. The
// row's unit becomes the parameter name, which the row's call expression must use for its value;
// the setter column is ignored here.
#define OV2_MODULATOR_SETTING(Setting, setter, unit, Kind, call)                                       \
    void modulatorsetting::Setting::apply(Kind& kind, float unit) { kind.call; }                       \
    template void RessourceManager::setModulatorSetting<modulatorsetting::Setting>(RessourceID, float);
OV2_MODULATOR_SETTINGS(OV2_MODULATOR_SETTING)
#undef OV2_MODULATOR_SETTING

template<class In>
void RessourceManager::addInputCallback(RessourceID id, typename In::BindingCallback callback)
{
    if (auto* input = typed<In>(id, __LINE__))
        input->addBindingCallback(std::move(callback));
}

template<class In>
void RessourceManager::startInputLearning(RessourceID id)
{
    if (auto* input = typed<In>(id, __LINE__))
        input->startLearning();
}

template<class In>
void RessourceManager::clearInputBinding(RessourceID id)
{
    if (auto* input = typed<In>(id, __LINE__))
        input->resetBinding();
}

template<class In>
void RessourceManager::setInputBinding(RessourceID id, const typename In::Binding& binding)
{
    if (auto* input = typed<In>(id, __LINE__))
        input->setBinding(binding, [] {});
}

// These instantiations must follow the four template bodies above. An input class that no record
// leads to gets none, and calls from other sources would then fail to link.
#define OV_INPUT_OPERATIONS(In)                                                                                    \
    template void RessourceManager::addInputCallback<In>(RessourceID, In::BindingCallback);                       \
    template void RessourceManager::startInputLearning<In>(RessourceID);                                          \
    template void RessourceManager::clearInputBinding<In>(RessourceID);                                           \
    template void RessourceManager::setInputBinding<In>(RessourceID, const In::Binding&);
#define OV_RECORD_INPUT_OPERATIONS(B) OV_INPUT_OPERATIONS(ProtocolRow<B>::Input)
OV_EACH_BINDING_RECORD(OV_RECORD_INPUT_OPERATIONS)
#undef OV_RECORD_INPUT_OPERATIONS
#undef OV_INPUT_OPERATIONS

template<class B>
void RessourceManager::addControllerCallback(RessourceID id, std::function<void(const B&)> callback)
{
    addInputCallback<typename ProtocolRow<B>::Input>(id, std::move(callback));
}

// Other learning ends before the identifier is looked up. With an unknown identifier, starting
// MIDI learning still ends keyboard learning, and no new learning begins.
template<class B>
void RessourceManager::startControllerLearning(RessourceID id)
{
    ProtocolRow<B>::endOtherLearning();
    startInputLearning<typename ProtocolRow<B>::Input>(id);
}

template<class B>
void RessourceManager::setControllerBinding(RessourceID id, const B& binding)
{
    setInputBinding<typename ProtocolRow<B>::Input>(id, binding);
}

template<class B>
void RessourceManager::resetControllerBinding(RessourceID id)
{
    clearInputBinding<typename ProtocolRow<B>::Input>(id);
}

// No identifier is taken: the request concerns the protocol as a whole, not one input.
template<class B>
void RessourceManager::stopControllerLearning()
{
    ProtocolRow<B>::stopLearning();
}

#define OV_CONTROLLER_OPERATIONS(B)                                                                                \
    template void RessourceManager::addControllerCallback<B>(RessourceID, std::function<void(const B&)>);         \
    template void RessourceManager::startControllerLearning<B>(RessourceID);                                      \
    template void RessourceManager::setControllerBinding<B>(RessourceID, const B&);                               \
    template void RessourceManager::resetControllerBinding<B>(RessourceID);                                       \
    template void RessourceManager::stopControllerLearning<B>();
OV_EACH_BINDING_RECORD(OV_CONTROLLER_OPERATIONS)
#undef OV_CONTROLLER_OPERATIONS

template<class Row>
typename Row::Reply RessourceManager::protocolSetting(typename Row::Args args)
{
    // Unpacking the tuple lets one body serve rows with any number of arguments; an empty tuple
    // calls Row::apply with the manager alone. The values are moved out of args, and the
    // spelled-out return type keeps Row::Reply exact where deduction would drop a reference.
    return std::apply(
        [](auto&&... values) -> typename Row::Reply {
            return Row::apply(Row::Manager::instance(), std::forward<decltype(values)>(values)...);
        },
        std::move(args));
}

// Only the row's name is needed here; the variadic part absorbs its remaining columns.
#define OV_PROTOCOL_SETTING(Row, ...)                                                                                \
    template protocolsetting::Row::Reply RessourceManager::protocolSetting<protocolsetting::Row>(                 \
        protocolsetting::Row::Args);
OV2_PROTOCOL_SETTINGS(OV_PROTOCOL_SETTING)
#undef OV_PROTOCOL_SETTING

void RessourceManager::setArtnetSubUni(int subUni)
{
    ArtnetManager::instance().setSubUni(subUni);
}

} // namespace OV2
