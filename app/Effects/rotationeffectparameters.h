#pragma once

// The rotation: turns the drawings of a group's shapes around their centres
// by writing the rotation uniforms of every other look of each shape.

#include "app/Effects/effectfields.h"

namespace OV2 {

class RotationEffectParameters : public FieldTableSet<RotationEffectParameters>
{
public:
    RotationEffectParameters();
    RotationEffectParameters(const RotationEffectParameters& other) = default;

    // Its values reach every other effect's look, so its setters send them
    // by hand; the table carries its record.
    static const EffectFields<RotationEffectParameters>& fields();

    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    void release(const GroupObjectList& objects) override;

    void setApplyOnX(bool on, const GroupObjectList& objects);
    void setApplyOnY(bool on, const GroupObjectList& objects);
    void setApplyOnZ(bool on, const GroupObjectList& objects);
    void setDirection(int direction, const GroupObjectList& objects);
    void setFrequency(float frequency, const GroupObjectList& objects);
    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);
    void setUsesCustomCenter(bool on, const GroupObjectList& objects);

    bool applyOnX;
    bool applyOnY;
    bool applyOnZ;
    int direction;
    float frequency;
    float phaseOffset;
    bool usesCustomCenter;

private:
    // To every rotatable look each object carries.
    void sendToLooks(const GroupObjectList& objects, const std::string& uniform, const AnyValue& value) const;
};

} // namespace OV2
