#pragma once

// Learn mode, switched per protocol: one process-wide switch for each kind
// of protocol learnable (MIDI, keyboard, OSC, Art-Net, ...). The bindings dialog
// sets it, the protocol managers read it to decide whether a received event
// is announced for learning, the binding controller reads them all, and
// switching it turns learn mode on or off in every learnable of that
// protocol.
//
// Written on the GUI thread only; read on any thread (the protocol managers
// read it on the render thread): an event that arrives while the switch
// changes is announced or not by the value read at that moment.

#include <atomic>
#include <functional>
#include <vector>

namespace OV2 {

// A protocol's learn-mode switch; each protocol's row gives its own value,
// below MaxLearnProtocols.
enum class LearnProtocol : int { Midi = 0, Keyboard = 1, OSC = 2, Artnet = 3 };
inline constexpr int MaxLearnProtocols = 8;

class LearnModeSwitch
{
public:
    // A learnable of one protocol, as its switch sees it.
    class Member
    {
    public:
        virtual ~Member() = default;
        virtual void setLearning(bool on) = 0;
        virtual bool isLearning() const = 0;
    };

    static LearnModeSwitch& of(LearnProtocol protocol);
    static LearnModeSwitch& midi() { return of(LearnProtocol::Midi); }
    static LearnModeSwitch& keyboard() { return of(LearnProtocol::Keyboard); }
    static LearnModeSwitch& osc() { return of(LearnProtocol::OSC); }
    static LearnModeSwitch& artnet() { return of(LearnProtocol::Artnet); }
    // Whether learn mode is on in any protocol.
    static bool anyLearningActive();

    LearnModeSwitch(const LearnModeSwitch&) = delete;
    LearnModeSwitch& operator=(const LearnModeSwitch&) = delete;

    // Stores the switch, then every learnable follows it in construction
    // order; switched off with learnables in existence, the learning-stopped
    // function runs once, after all of them left learn mode.
    void setLearningActive(bool on);
    bool isLearningActive() const { return m_learningActive.load(std::memory_order_acquire); }

    // A learnable's constructor adds it, its destructor removes it; removing
    // one that is not there is a fault (asserted).
    void addInstance(Member* member);
    void removeInstance(Member* member);
    const std::vector<Member*>& instances() const { return m_instances; }

    // Set when the program starts: stops the render side's learning of the
    // protocol.
    void setLearningStopped(std::function<void()> stopped) { m_learningStopped = std::move(stopped); }

private:
    LearnModeSwitch() = default;

    std::atomic<bool> m_learningActive{false};
    std::vector<Member*> m_instances;
    std::function<void()> m_learningStopped;
};

} // namespace OV2
