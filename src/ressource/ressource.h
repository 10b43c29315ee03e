#pragma once

// Base of every value source (LFO, controller input, texture). Keeps its
// clients under its own lock and pushes values to them outside it: a client's
// work (a nested ressource's push, an output drawing its frame) takes locks
// of its own, whatever their rank. Ressources never own their clients and
// clients never own their ressources: whichever side goes first detaches the
// other. A client is never called after its removal has returned.

#include "src/core/base/anyvalue.h"
#include "src/core/base/ids.h"
#include "src/core/base/threadawaremutex.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace OV2 {

class RessourceClient;
class ThreadAwareLocker;

// Ressource type numbers 0..12, in the order of RessourceClient::Type (the
// values are checked against it). A plain int; the names spell the type in
// declarations such as TypedRessource<RessourceType::FLOAT>.
enum RessourceType : int {
    FLOAT = 0,
    VEC2,
    VEC3,
    VEC4,
    MAT2,
    MAT3,
    MAT4,
    INT,
    BOOL,
    EVENT,
    TEXTURE2D,
    TEXTURE2DRECT,
    BVEC4,
};

class Ressource
{
public:
    using Hook = std::function<void()>;
    // May replace the value handed to the next client.
    using PerClientHook = std::function<void(AnyValue&)>;

    Ressource() = default;
    // Detaches every client, so none keeps pointing at a dead ressource.
    virtual ~Ressource();

    Ressource(const Ressource&) = delete;
    Ressource& operator=(const Ressource&) = delete;

    virtual bool isType(int type) const = 0;
    virtual AnyValue value() const = 0;

    // Before-push hook, then every client in connection order with the
    // per-client hook after each, then the after-push hook; all outside the
    // lock. A client removed meanwhile is skipped.
    void pushValue(const AnyValue& value);
    // Runs every client's change callback (a texture was replaced).
    void notifyClients();

    // Adds a client once; with push-on-connect it gets the current value,
    // or, when values were held for it, every held value in order.
    void addClient(RessourceClient* client);
    // From now until a client connects, pushed values are kept instead of
    // lost, in order, and the first client gets them as they were pushed
    // (a controller input whose binding is in place before its client is).
    // At most heldLimit are kept: past it the oldest goes.
    void holdValuesUntilClient();
    bool holdsValues() const;
    std::size_t heldCount() const;
    static constexpr std::size_t heldLimit = 1024;
    // Returns whether the client was connected. Unless silent, the client
    // forgets this ressource too. Waits for the deliveries in progress on
    // other threads to end, so the caller holds no lock a client takes;
    // from inside a delivery on the calling thread it does not wait, and the
    // rest of that delivery skips the client.
    bool removeClient(RessourceClient* client, bool silent = false);
    // Removes every client, waiting like removeClient.
    void removeAllClients();
    bool hasClient(const RessourceClient* client) const;
    std::size_t clientCount() const;
    std::vector<RessourceClient*> clients() const;

    bool pushOnConnect() const { return m_pushOnConnect; }
    void setPushOnConnect(bool push) { m_pushOnConnect = push; }
    void setBeforePushHook(Hook hook) { m_beforePush = std::move(hook); }
    void setPerClientHook(PerClientHook hook) { m_perClient = std::move(hook); }
    void setAfterPushHook(Hook hook) { m_afterPush = std::move(hook); }

    RessourceID id() const { return m_id; }
    void setId(RessourceID id) { m_id = id; }

    // Guards the client list and the count of deliveries; nothing else is
    // taken or called under it.
    ThreadAwareMutex& clientsMutex() const { return m_mutex; }

private:
    // Calls deliverTo outside the lock for each client (only that one, or
    // every connected one) still connected when its turn comes, counted as
    // a delivery in progress.
    template<class Deliver>
    void deliver(RessourceClient* only, Deliver&& deliverTo);
    // With the lock held by guard: waits until no other thread delivers.
    void waitForOtherDeliveries(ThreadAwareLocker& guard);
    // The hooks and every client, for one value.
    void pushNow(const AnyValue& value);
    // Keeps the value when values are held and no client may take it yet
    // (none connected, or the held ones still being handed out).
    bool holdPushed(const AnyValue& value);
    // Hands the held values out, those pushed meanwhile too, then ends
    // holding.
    void replayHeld();

    struct Held
    {
        std::deque<AnyValue> values;
        bool replaying = false;
        bool warned = false;
    };

    RessourceID m_id;
    // Off in this base so that texture sources that publish their first
    // texture themselves do not hand out an empty one; the typed layer turns
    // it on.
    bool m_pushOnConnect = false;
    std::vector<RessourceClient*> m_clients;
    mutable ThreadAwareMutex m_mutex{LockRank::Ressource};
    // Deliveries in progress on every thread, under m_mutex; each thread also
    // knows the ressources it is delivering (ressource.cpp).
    int m_deliveries = 0;
    std::condition_variable_any m_deliveryEnded;
    // Set while values are held: a push reads it before taking the lock.
    std::atomic<bool> m_mayHold{false};
    std::unique_ptr<Held> m_held;
    PerClientHook m_perClient;
    Hook m_beforePush;
    Hook m_afterPush;
};

} // namespace OV2
