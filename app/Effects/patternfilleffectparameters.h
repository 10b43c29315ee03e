/*
 * Declares four parameter sets, each deriving from FieldTableSet of itself, so that the base can
 * reach the class's static table without an instance. Animable parameters sit beside plain floats
 * and flags, and each set overrides apply and adds a setter for its phase offset. The plain
 * members have no initialisers, so a new one needs a starting value from the table or the
 * constructor, or it stays indeterminate.
 */
#pragma once

// The moving-pattern fillings: hypnotic bands, stripes, double stripes and
// a sparkling mosaic, each shifted from one shape to the next by a phase
// offset.

#include "app/Effects/effectfields.h"

namespace OV2 {

class FillHypnoEffectParameters : public FieldTableSet<FillHypnoEffectParameters>
{
public:
    FillHypnoEffectParameters();
    // Copies member by member. Declaring it also suppresses the implicit move constructor, so
    // moving a set copies it.
    FillHypnoEffectParameters(const FillHypnoEffectParameters& other) = default;

    // Static because the constructor needs the table while the object is still being built.
    static const EffectFields<FillHypnoEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;

    void setColor(const glm::vec4& color, const GroupObjectList& objects, quint32 phaseIndex);
    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);

    float bandsNb;
    float phaseOffset;
    float curve;
    // Members are initialised in the order declared here, whatever the constructor's list says, so
    // keep the two in step.
    AnimableEffectParameter color;
    AnimableEffectParameter frequency;
    bool usesCustomCenter;
};

class FillStripesEffectParameters : public FieldTableSet<FillStripesEffectParameters>
{
public:
    FillStripesEffectParameters();
    FillStripesEffectParameters(const FillStripesEffectParameters& other) = default;

    static const EffectFields<FillStripesEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;

    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);

    AnimableEffectParameter width;
    AnimableEffectParameter spacing;
    AnimableEffectParameter color;
    // A plain float among animables: it can be set but has no animation of its own.
    float angle;
    AnimableEffectParameter speed;
    float phaseOffset;
};

class FillDoubleStripesEffectParameters : public FieldTableSet<FillDoubleStripesEffectParameters>
{
public:
    FillDoubleStripesEffectParameters();
    FillDoubleStripesEffectParameters(const FillDoubleStripesEffectParameters& other) = default;

    static const EffectFields<FillDoubleStripesEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;

    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);

    AnimableEffectParameter width1;
    AnimableEffectParameter width2;
    AnimableEffectParameter spacing1;
    AnimableEffectParameter spacing2;
    AnimableEffectParameter color;
    float angle1;
    float angle2;
    // One offset serves both speeds.
    float phaseOffset;
    AnimableEffectParameter speed1;
    AnimableEffectParameter speed2;
};

class FillMosaicEffectParameters : public FieldTableSet<FillMosaicEffectParameters>
{
public:
    FillMosaicEffectParameters();
    FillMosaicEffectParameters(const FillMosaicEffectParameters& other) = default;

    static const EffectFields<FillMosaicEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;

    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);

    AnimableEffectParameter color;
    AnimableEffectParameter frequency;
    float phaseOffset;
    // Starts as true, from the 1 in its table row.
    bool usesCustomCenter;
};

} // namespace OV2
