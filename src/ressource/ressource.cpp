#include "src/ressource/ressource.h"

#include "src/core/base/ovcheck.h"
#include "src/core/base/threadawarelocker.h"
#include "src/ressource/ressourceclient.h"

#include <QDebug>

#include <algorithm>
#include <deque>
#include <any>

namespace OV2 {

// Each ressource type name has the number of the client type of the same
// kind.
static_assert(int(RessourceType::FLOAT) == int(RessourceClient::Float) && int(RessourceType::VEC4) == int(RessourceClient::Vec4)
                  && int(RessourceType::INT) == int(RessourceClient::Int)
                  && int(RessourceType::BOOL) == int(RessourceClient::Bool)
                  && int(RessourceType::EVENT) == int(RessourceClient::Event)
                  && int(RessourceType::TEXTURE2D) == int(RessourceClient::Sampler2D)
                  && int(RessourceType::BVEC4) == int(RessourceClient::BVec4)
                  && int(RessourceType::BVEC4) + 1 == int(RessourceClient::TypeCount),
              "the ressource type names follow the client types");

namespace {

// The ressources whose clients the calling thread is calling now, innermost
// last: an LFO's push reaches an interpolator's input, which pushes in turn.
thread_local std::vector<const Ressource*> t_delivering;
// One copy of a client list per delivery depth of this thread, kept between
// deliveries so that a push allocates nothing once the lists have grown (a
// deque: a nested delivery's new list leaves the outer ones where they are).
thread_local std::deque<std::vector<RessourceClient*>> t_clientCopies;

bool deliveringOnThisThread(const Ressource* ressource)
{
    return std::find(t_delivering.begin(), t_delivering.end(), ressource) != t_delivering.end();
}

} // namespace

Ressource::~Ressource()
{
    removeAllClients();
}

template<class Deliver>
void Ressource::deliver(RessourceClient* only, Deliver&& deliverTo)
{
    const std::size_t depth = t_delivering.size();
    if (t_clientCopies.size() <= depth)
        t_clientCopies.resize(depth + 1);
    std::vector<RessourceClient*>& clients = t_clientCopies[depth];
    clients.clear();
    {
        ThreadAwareLocker guard(m_mutex);
        if (only)
            clients.push_back(only);
        else
            clients.assign(m_clients.begin(), m_clients.end());
        if (clients.empty())
            return;
        ++m_deliveries;
    }
    t_delivering.push_back(this);
    struct End
    {
        Ressource* self;
        ~End()
        {
            t_delivering.pop_back();
            ThreadAwareLocker guard(self->m_mutex);
            --self->m_deliveries;
            // Under the lock: a waiter that wakes may destroy the ressource
            // as soon as it holds the lock again.
            self->m_deliveryEnded.notify_all();
        }
    } end{this};
    for (RessourceClient* client : clients) {
        {
            // Removed since the copy was taken (by a client of this very
            // delivery, or by a thread that now waits for it).
            ThreadAwareLocker guard(m_mutex);
            if (std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end())
                continue;
        }
        deliverTo(client);
    }
}

void Ressource::waitForOtherDeliveries(ThreadAwareLocker& guard)
{
    if (deliveringOnThisThread(this))
        return;
    ov_assert(m_mutex.depth() == 1, OV_CHECK_MSG("src/ressource/ressource",
                                                 QStringLiteral("A ressource's clients removed under its own lock")));
    ThreadAwareLockable lockable{guard, m_mutex};
    m_deliveryEnded.wait(lockable, [this] { return m_deliveries == 0; });
}

void Ressource::pushValue(const AnyValue& value)
{
    if (m_mayHold.load(std::memory_order_acquire) && holdPushed(value))
        return;
    pushNow(value);
}

bool Ressource::holdPushed(const AnyValue& value)
{
    bool overflowed = false;
    {
        ThreadAwareLocker guard(m_mutex);
        if (!m_held || (!m_held->replaying && !m_clients.empty()))
            return false;
        if (m_held->values.size() >= heldLimit) {
            m_held->values.pop_front();
            overflowed = !m_held->warned;
            m_held->warned = true;
        }
        m_held->values.push_back(value);
    }
    // Logged outside the lock: the message handler takes its own.
    if (overflowed)
        qWarning().noquote()
            << QStringLiteral("Ressource %1 received more values than it keeps for its coming client: the oldest are dropped")
                   .arg(m_id.value());
    return true;
}

void Ressource::holdValuesUntilClient()
{
    ThreadAwareLocker guard(m_mutex);
    if (!m_clients.empty() || m_held)
        return;
    m_held = std::make_unique<Held>();
    m_mayHold.store(true, std::memory_order_release);
}

bool Ressource::holdsValues() const
{
    ThreadAwareLocker guard(m_mutex);
    return m_held != nullptr;
}

std::size_t Ressource::heldCount() const
{
    ThreadAwareLocker guard(m_mutex);
    return m_held ? m_held->values.size() : 0;
}

void Ressource::replayHeld()
{
    for (;;) {
        AnyValue next;
        {
            ThreadAwareLocker guard(m_mutex);
            if (!m_held)
                return;
            if (m_held->values.empty()) {
                m_held.reset();
                m_mayHold.store(false, std::memory_order_release);
                return;
            }
            next = std::move(m_held->values.front());
            m_held->values.pop_front();
        }
        pushNow(next);
    }
}

void Ressource::pushNow(const AnyValue& value)
{
    AnyValue current = value;
    if (m_beforePush)
        m_beforePush();
    deliver(nullptr, [&](RessourceClient* client) {
        // A client of another value type (a binding restored from a damaged
        // file) refuses the value; the others still get it.
        try {
            client->setValue(current);
        } catch (const std::bad_any_cast&) {
            ov_verify(false, OV_CHECK_MSG("src/ressource/ressource",
                                          QStringLiteral("Wrong value type pushed to a client of ressource %1")
                                              .arg(m_id.value())));
            return;
        }
        if (m_perClient)
            m_perClient(current);
    });
    if (m_afterPush)
        m_afterPush();
}

void Ressource::notifyClients()
{
    deliver(nullptr, [](RessourceClient* client) { client->runChangeCallback(); });
}

void Ressource::addClient(RessourceClient* client)
{
    if (!client)
        return;
    bool replay = false;
    {
        ThreadAwareLocker guard(m_mutex);
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
            return;
        m_clients.push_back(client);
        client->attachRessource(this);
        if (m_held) {
            // The first client takes what was held for it, and nothing is
            // held any more once that is handed out; a client that comes
            // meanwhile gets the rest from the same hand-out.
            if (m_held->replaying)
                return;
            if (m_held->values.empty()) {
                m_held.reset();
                m_mayHold.store(false, std::memory_order_release);
            } else {
                m_held->replaying = true;
                replay = true;
            }
        }
        if (!replay && !m_pushOnConnect)
            return;
    }
    if (replay) {
        replayHeld();
        return;
    }
    deliver(client, [this](RessourceClient* connected) { connected->setValue(value()); });
}

bool Ressource::removeClient(RessourceClient* client, bool silent)
{
    ThreadAwareLocker guard(m_mutex);
    const auto it = std::find(m_clients.begin(), m_clients.end(), client);
    if (it == m_clients.end())
        return false;
    m_clients.erase(it);
    if (!silent)
        client->forgetRessource(this, true);
    waitForOtherDeliveries(guard);
    return true;
}

void Ressource::removeAllClients()
{
    ThreadAwareLocker guard(m_mutex);
    const std::vector<RessourceClient*> clients = std::move(m_clients);
    m_clients.clear();
    for (RessourceClient* client : clients)
        client->forgetRessource(this, true);
    waitForOtherDeliveries(guard);
}

bool Ressource::hasClient(const RessourceClient* client) const
{
    ThreadAwareLocker guard(m_mutex);
    return std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end();
}

std::size_t Ressource::clientCount() const
{
    ThreadAwareLocker guard(m_mutex);
    return m_clients.size();
}

std::vector<RessourceClient*> Ressource::clients() const
{
    ThreadAwareLocker guard(m_mutex);
    return m_clients;
}

} // namespace OV2
