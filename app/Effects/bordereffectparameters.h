#pragma once

// The border: a band along each shape's outline that switches sides at a
// speed or a tempo and can repeat inwards.

#include "app/Effects/effectparameters.h"

namespace OV2 {

class BorderEffectParameters : public EffectParameters
{
public:
    BorderEffectParameters();
    BorderEffectParameters(const BorderEffectParameters& other);

    QXmlStreamWriter& writeXml(QXmlStreamWriter& xml) const override;
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    std::unique_ptr<EffectParameters> clone() const override;
    static std::unique_ptr<BorderEffectParameters> fromXml(QXmlGet& xml);

    void setColor(const glm::vec4& color, const GroupObjectList& objects, quint32 phaseIndex);
    void setThickness(float thickness, const GroupObjectList& objects, quint32 phaseIndex);
    void setDepth(float depth, const GroupObjectList& objects, quint32 phaseIndex);
    void setMode(int mode, const GroupObjectList& objects);
    void setInnerOffset(float offset, const GroupObjectList& objects);
    void setScaleMode(bool on, const GroupObjectList& objects);
    void setRepeatsNumber(int repeats, const GroupObjectList& objects);
    void setUsesCustomCenter(bool on, const GroupObjectList& objects);
    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);
    void setSpeed(float speed, const GroupObjectList& objects, quint32 phaseIndex);
    void setTempoMultiplier(float multiplier, const GroupObjectList& objects, quint32 phaseIndex);
    void setSpeedOrTempo(SpeedOrTempoMode mode, const GroupObjectList& objects, quint32 phaseIndex);

    AnimableEffectParameter color;
    AnimableEffectParameter thickness;
    // The switch frequency; in tempo mode it holds the tempo's frequency.
    AnimableEffectParameter speed;
    AnimableEffectParameter depth;
    int mode = 0;
    SpeedOrTempoMode speedOrTempo = TempoMode;
    float phaseOffset = 0.0f;
    float tempoMultiplier = 1.0f;
    // The user's speed, kept apart from the switch frequency.
    float storedSpeed = 0.5f;
    float innerOffset = 0.5f;
    bool scaleMode = true;
    int nbRepeats = 1;
    bool usesCustomCenter = true;
};

} // namespace OV2
