#pragma once

// An input driven by one MIDI control; the message comes as its bytes.

#include "src/ressource/bindingmidi.h"
#include "src/ressource/input.h"
#include "src/ressource/ressource.h"

#include <cstdint>
#include <vector>

namespace OV2 {

class MidiInput : public Input<binding::MIDI>, public virtual Ressource
{
public:
    MidiInput();
    // Leaves its manager's lists (and stops learning if it was learning).
    ~MidiInput() override;

    void startLearning() override;
    // The completion is always the MIDI manager's filing of this input under
    // the device of its new binding.
    void setBinding(const binding::MIDI& record, std::function<void()> done) override;
    Ressource* asRessource() override { return this; }
    RessourceID ressourceId() const override { return id(); }
    virtual void onMessage(const std::vector<std::uint8_t>& bytes) = 0;
};

} // namespace OV2
