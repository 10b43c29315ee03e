#pragma once

// Owner of every ressource by RessourceID, the one place where ressources
// meet their clients, and the render thread's door to the LFO, envelope and
// controller-input settings and to the protocol managers. Render thread only
// (the GL manager posts every call), except ressource() and hasClient(),
// which the GL manager's synchronous queries make from the calling thread:
// the index is guarded by a lock of its own for them.
//
// Typed operations reached by identifier do nothing for an unknown one and
// refuse a ressource of the wrong class with a logged "Dynamic cast error".

#include "src/core/base/anyvalue.h"
#include "src/core/base/ids.h"
#include "src/ressource/controllerdoors.h"
#include "src/ressource/controllerprotocols.h"
#include "src/ressource/protocolsettings.h"

#include "src/ressource/modulatorsettings.h"

#include "Quill/opaquelist.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace OV2 {

class Ressource;
class RessourceClient;
class SampleClock;

class RessourceManager : public ControllerDoors<RessourceManager>,
                         public ProtocolSettingDoors<RessourceManager>,
                         public ModulatorSettingDoors<RessourceManager>
{
public:
    struct Entry
    {
        Ressource* ressource = nullptr;
        bool owned = false;
    };

    // Without a clock the manager makes and owns its own sample clock.
    explicit RessourceManager(SampleClock* clock = nullptr);
    // Deletes the owned ressources in insertion order, then its own clock.
    ~RessourceManager();

    RessourceManager(const RessourceManager&) = delete;
    RessourceManager& operator=(const RessourceManager&) = delete;

    // Stores the ressource under a new identifier (written into it); sampled
    // ressources join the sample clock. Null gives the null identifier. A
    // ressource added again leaves its previous identifier.
    RessourceID addRessource(Ressource* ressource, bool owned);
    // Deletes an owned ressource; an unknown identifier is logged.
    void removeRessource(RessourceID id);
    // Hands the ressource back without deleting it (null for an unknown id).
    Ressource* takeRessource(RessourceID id);
    // Null for an unknown identifier.
    Ressource* ressource(RessourceID id) const;
    bool contains(RessourceID id) const;
    std::size_t size() const;

    // Exclusive: the client first leaves every ressource it listens to (even
    // when the identifier is unknown). A ressource whose type differs from
    // the client's is refused (logged): a wrong value type reaching a
    // uniform would end in a bad cast. Returns the ressource or null.
    Ressource* connect(RessourceID id, RessourceClient* client, bool exclusive);
    bool disconnect(RessourceID id, RessourceClient* client);
    bool hasClient(RessourceID id, const RessourceClient* client) const;
    // Clients of a known ressource; 0 for an unknown identifier.
    std::size_t clientCount(RessourceID id) const;
    // Before a ressource goes: the keyboard, MIDI, OSC and Art-Net managers,
    // in that order, drop the binding whose input it is, so no controller
    // drives it any more.
    void dropProtocolBindings(RessourceID id);
    void setRessourceValue(RessourceID id, const AnyValue& value);
    void unregisterAllClients(RessourceID id);
    void detachClientFromAll(RessourceClient* client);

    // Once per frame: samples every LFO and pushes its value.
    void tick();
    SampleClock* sampleClock() const { return m_clock; }

    // The LFO and cyclic envelope settings (envelope durations in
    // milliseconds): one door for every row of modulatorsettings.h. The
    // named setters (setLFOFrequency, setCyclicEnveloppeAttack, ...) are
    // ModulatorSettingDoors'.
    template<class Setting>
    void setModulatorSetting(RessourceID id, float value);

    // The typed input operations, one for each input class (KeyboardInput,
    // MidiInput, OSCInput, ArtnetInput; their headers declare them): an
    // unknown identifier does nothing, a ressource of another class is
    // refused with a logged check. Learning here ends no other protocol's.
    template<class In>
    void addInputCallback(RessourceID id, typename In::BindingCallback callback);
    template<class In>
    void startInputLearning(RessourceID id);
    // The protocol's empty binding, then the binding callbacks.
    template<class In>
    void clearInputBinding(RessourceID id);
    // The input's set-binding, with a completion that does nothing.
    template<class In>
    void setInputBinding(RessourceID id, const typename In::Binding& binding);

    // Controller inputs by binding type (binding::Key, MIDI, OSC, Artnet;
    // the GL manager's commands). Keyboard and Art-Net learning end MIDI
    // learning first; MIDI learning ends keyboard learning; OSC learning
    // ends none. A reset gives the protocol's default binding, then runs the
    // binding callbacks; stopping learning forwards to the protocol manager.
    template<class B>
    void addControllerCallback(RessourceID id, std::function<void(const B&)> callback);
    template<class B>
    void startControllerLearning(RessourceID id);
    template<class B>
    void setControllerBinding(RessourceID id, const B& binding);
    template<class B>
    void resetControllerBinding(RessourceID id);
    template<class B>
    void stopControllerLearning();

    // The named doors of the family, one per protocol and operation, are
    // ControllerDoors'.

    // The protocols' settings: each row of protocolsettings.h applied to its
    // protocol manager; the named doors are ProtocolSettingDoors'.
    template<class Row>
    typename Row::Reply protocolSetting(typename Row::Args args);
    // Sub-Net and Universe together, as the low byte of the port address.
    void setArtnetSubUni(int subUni);

    // The same operations under their other names.
    void pushValue(RessourceID id, const AnyValue& value) { setRessourceValue(id, value); }
    void removeAllClients(RessourceID id) { unregisterAllClients(id); }
    void disconnectFromAll(RessourceClient* client) { detachClientFromAll(client); }
    void setLFOInterSetPhase(RessourceID id, float cycles) { setLFOInterSetPhaseFactor(id, cycles); }
    void setEnveloppeAttack(RessourceID id, float ms) { setCyclicEnveloppeAttack(id, ms); }
    void setEnveloppeDecay(RessourceID id, float ms) { setCyclicEnveloppeDecay(id, ms); }
    void setEnveloppeSustain(RessourceID id, float ms) { setCyclicEnveloppeSustain(id, ms); }
    void setEnveloppeRelease(RessourceID id, float ms) { setCyclicEnveloppeRelease(id, ms); }
    void setEnveloppeSustainLevel(RessourceID id, float level) { setCyclicEnveloppeSustainLevel(id, level); }
    void listenArtnet(const QString& address, const std::function<void(const QString&)>& onError)
    {
        setArtnetNetwork(address, onError);
    }
    void resetArtnetNetwork() { disconnectArtnet(); }
    void stopArtnet() { disconnectArtnet(); }
    void setOSCOutputAddress(const QString& address) { setOSCOutputIp(address); }
    void closeMidiInputs() { closeMidiDevices(); }
    bool switchMidiDevice(const std::string& name) { return switchToMidiDevice(name); }

private:
    // The ressource under `id` as T, or null: unknown ids silently, the
    // wrong class with a logged check.
    template<class T>
    T* typed(RessourceID id, int line) const;

    Quill::OpaqueList<RessourceID, Entry> m_ressources;
    // Guards the index for the lookups made from other threads.
    mutable std::recursive_mutex m_indexMutex;
    SampleClock* m_clock = nullptr;
    std::unique_ptr<SampleClock> m_ownClock;
};

} // namespace OV2
