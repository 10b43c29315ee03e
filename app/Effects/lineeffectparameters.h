#pragma once

// The line: dashes running along each shape's outline in a direction.

#include "app/Effects/effectfields.h"

namespace OV2 {

class LineEffectParameters : public FieldTableSet<LineEffectParameters>
{
public:
    LineEffectParameters();
    LineEffectParameters(const LineEffectParameters& other) = default;

    static const EffectFields<LineEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    // The direction: a stored direction neither left nor right falls back
    // to the default.
    void writeFieldByHand(QXmlStreamWriter& xml, const char* element) const;
    void readFieldByHand(QXmlGet& xml, const char* element);

    // A direction other than LEFT or RIGHT is refused (logged).
    void setDirection(int direction, const GroupObjectList& objects);
    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);

    AnimableEffectParameter color;
    AnimableEffectParameter thickness;
    AnimableEffectParameter fade;
    AnimableEffectParameter speed;
    AnimableEffectParameter length;
    AnimableEffectParameter depth;
    int direction;
    int linesNumber;
    float phaseOffset;
    int mode;
    float innerOffset;
    bool scaleMode;
    int nbRepeats;
    bool usesCustomCenter;
};

} // namespace OV2
