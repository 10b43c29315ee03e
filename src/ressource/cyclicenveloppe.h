#pragma once

// An attack, decay, sustain and release envelope repeated every cycle. It runs
// from 0 to (maximum - minimum): the centre is not added.

#include "src/ressource/lfo.h"

namespace OV2 {

class CyclicEnveloppe : public LFO
{
public:
    using LFO::LFO;
    float wave() const override;

    void setAttack(float ms) { m_attack = ms; }
    void setDecay(float ms) { m_decay = ms; }
    void setSustain(float ms) { m_sustain = ms; }
    void setRelease(float ms) { m_release = ms; }
    void setSustainLevel(float level) { m_sustainLevel = level; }
    float attack() const { return m_attack; }
    float decay() const { return m_decay; }
    float sustain() const { return m_sustain; }
    float release() const { return m_release; }
    float sustainLevel() const { return m_sustainLevel; }

private:
    float m_attack = 40.0f;
    float m_decay = 20.0f;
    float m_sustain = 100.0f;
    float m_release = 500.0f;
    float m_sustainLevel = 0.95f;
};

} // namespace OV2
