#pragma once

// The border: a band along each shape's outline that switches sides at a
// speed or a tempo and can repeat inwards.

#include "app/Effects/effectfields.h"

namespace OV2 {

class BorderEffectParameters : public FieldTableSet<BorderEffectParameters>
{
public:
    BorderEffectParameters();
    BorderEffectParameters(const BorderEffectParameters& other) = default;

    static const EffectFields<BorderEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    // The speed: the file keeps the user's speed, not the tempo's frequency.
    void writeFieldByHand(QXmlStreamWriter& xml, const char* element) const;
    void readFieldByHand(QXmlGet& xml, const char* element);

    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);
    void setSpeed(float speed, const GroupObjectList& objects, quint32 phaseIndex);
    void setTempoMultiplier(float multiplier, const GroupObjectList& objects, quint32 phaseIndex);
    void setSpeedOrTempo(SpeedOrTempoMode mode, const GroupObjectList& objects, quint32 phaseIndex);

    AnimableEffectParameter color;
    AnimableEffectParameter thickness;
    // The switch frequency; in tempo mode it holds the tempo's frequency.
    AnimableEffectParameter speed;
    AnimableEffectParameter depth;
    int mode;
    SpeedOrTempoMode speedOrTempo;
    float phaseOffset;
    float tempoMultiplier;
    // The user's speed, kept apart from the switch frequency.
    float storedSpeed = 0.5f;
    float innerOffset;
    bool scaleMode;
    int nbRepeats;
    bool usesCustomCenter;
};

} // namespace OV2
