#pragma once

// The three input ressources a protocol binds to an action: a fader (a
// float placed in the binding's range), a trigger (a push the action counts)
// and a toggle (a push of on or off). Each is one template over a protocol's
// traits; what a message means to each kind is the traits' to say:
//
//   struct Traits {
//       using Input = ...;            // the protocol's input base
//       using Message = ...;          // what its onMessage receives
//       using Binding = ...;          // its binding record
//       // The fader's new last value; false leaves it and pushes nothing.
//       static bool readFloat(Message, const Binding&, float& last);
//       // Whether the message fires the trigger.
//       static bool fires(Message, bool state);
//       // What the toggle pushes, if anything; may move the state.
//       static std::optional<bool> toggle(Message, const Binding&, bool& state);
//       // The state the protocol's feedback last reported.
//       static void restoreFloat(const QVariant&, float& last);
//       static void restoreState(const QVariant&, bool& state);
//   };
//
// Every kind waits for its next message rather than pushing on connect.
//
// Each kind is final, and its destructor leaves the protocol's manager before
// anything of it goes: a manager hands messages out on its own thread (keys
// on the GUI thread while ressources end on the render thread), and a
// message reaching an input already partly destroyed would run on parts that
// are gone, or on the protocol input's abstract handler.

#include "src/ressource/rangedfloatressource.h"
#include "src/ressource/typedressource.h"

#include <QVariant>

#include <optional>

namespace OV2 {

template<class Traits>
class FloatInputRessource final : public Traits::Input, public RangedFloatRessource
{
public:
    FloatInputRessource() : RangedFloatRessource(0.0f, 1.0f)
    {
        // The typed layer turned it on; inputs wait for their next message.
        setPushOnConnect(false);
    }
    ~FloatInputRessource() override { this->leaveManager(); }
    void onMessage(typename Traits::Message message) override
    {
        if (Traits::readFloat(message, this->binding(), m_last))
            pushValue(this->value());
    }
    void setStateFromValue(const QVariant& value) override { Traits::restoreFloat(value, m_last); }
    // The last value placed on the binding's range.
    float normalizedValue() const override { return this->placeOnBindingRange(m_last); }
    float last() const { return m_last; }

protected:
    // Without an action range the record's bounds are the value range.
    void onBindingRangeChanged() override
    {
        if (this->actionRange())
            setRange(0.0f, 1.0f);
        else
            setRange(this->binding().min, this->binding().max);
    }

private:
    float m_last = 0.0f;
};

// What the trigger and the toggle share: they push as triggers and keep the
// state the protocol's feedback last reported.
template<class Traits>
class SwitchInputRessource : public Traits::Input, public TypedRessource<8>
{
public:
    SwitchInputRessource()
    {
        // The typed layer turned it on; inputs wait for their next message.
        setPushOnConnect(false);
    }
    // Pushed as a trigger: the bound action counts every push.
    AnyValue value() const override { return AnyValue(false); }
    void setStateFromValue(const QVariant& value) override { Traits::restoreState(value, m_state); }

protected:
    bool m_state = false;
};

template<class Traits>
class BoolInputRessource final : public SwitchInputRessource<Traits>
{
public:
    ~BoolInputRessource() override { this->leaveManager(); }
    void onMessage(typename Traits::Message message) override
    {
        if (Traits::fires(message, this->m_state))
            this->pushValue(this->value());
    }
};

template<class Traits>
class ToggleInputRessource final : public SwitchInputRessource<Traits>
{
public:
    ~ToggleInputRessource() override { this->leaveManager(); }
    void onMessage(typename Traits::Message message) override
    {
        if (const std::optional<bool> pushed = Traits::toggle(message, this->binding(), this->m_state))
            this->pushValue(AnyValue(*pushed));
    }
};

// A new input ressource of the protocol for an action of that value type
// (ActionValueType: 0 bool, 1 toggle, 2 float); null for another type.
template<class Traits>
typename Traits::Input* newInputRessource(int valueType)
{
    switch (valueType) {
    case 0: return new BoolInputRessource<Traits>();
    case 1: return new ToggleInputRessource<Traits>();
    case 2: return new FloatInputRessource<Traits>();
    default: return nullptr;
    }
}

} // namespace OV2
