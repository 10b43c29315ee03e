#pragma once

// The structure effects: radial glow, wire frame, round trip, strokes,
// origami and elastic. All share an animable colour, thickness and speed,
// an inner phase, a per-shape phase offset and the custom-centre flag;
// the counts, path direction and elastic settings belong to some of them.

#include "app/Effects/effectfields.h"

namespace OV2 {

class StructEffectParameters : public EffectParameters
{
public:
    // The bounds of the counts' rows: counts from a file, a panel or a
    // controller are kept in 1..50, as more would cost a draw per unit and
    // shape every frame.
    static constexpr quint32 MinCount = 1;
    static constexpr quint32 MaxCount = 50;

    // How a set's colour, thickness and speed start: from its table's rows.
    struct CommonStarts
    {
        const AnimableStart& color;
        const AnimableStart& thickness;
        const AnimableStart& speed;
    };

    void setInnerPhase(float phase, const GroupObjectList& objects);
    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);
    void setUsesCustomCenter(bool on, const GroupObjectList& objects);

    AnimableEffectParameter color;
    AnimableEffectParameter thickness;
    // Sent as "frequency" by the origami set.
    AnimableEffectParameter speed;
    // Zero until a set starts those its table has rows for.
    quint32 strokes{};
    quint32 waves{};
    quint32 instances{};
    float innerPhase{};
    float phaseOffset{};
    qint32 direction{};
    qint32 type{};
    bool usesCustomCenter{};
    bool stringToggled{};

protected:
    StructEffectParameters(Effect effect, const CommonStarts& starts);
    StructEffectParameters(const StructEffectParameters& other);

    void setStrokesCount(quint32 count, const GroupObjectList& objects);
    void setWavesCount(quint32 count, const GroupObjectList& objects);
    void setInstancesCount(quint32 count, const GroupObjectList& objects);
    void setPathDirection(int direction, const GroupObjectList& objects);
    // The phase-offset steps of apply: factor to the speed, spread uniform.
    void phaseOffsetSteps(const GroupObjectList& objects, quint32 phaseIndex);
    void pushCommon(const GroupObjectList& objects, quint32 phaseIndex);
    void reapplyCommon(const GroupObjectList& objects, quint32 phaseIndex);
    // The stored inner phase under the set's uniform.
    virtual const char* innerPhaseUniform() const { return "innerPhase"; }
};

class StructRadialGlowEffectParameters : public FieldTableSet<StructRadialGlowEffectParameters, StructEffectParameters>
{
public:
    StructRadialGlowEffectParameters();
    StructRadialGlowEffectParameters(const StructRadialGlowEffectParameters& other) = default;
    static const EffectFields<StructRadialGlowEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    void setStrokes(float count, const GroupObjectList& objects)
    {
        setStrokesCount(clampedCount(&StructEffectParameters::strokes, count), objects);
    }
    void setWaves(float count, const GroupObjectList& objects)
    {
        setWavesCount(clampedCount(&StructEffectParameters::waves, count), objects);
    }
};

class StructWireFrameEffectParameters : public FieldTableSet<StructWireFrameEffectParameters, StructEffectParameters>
{
public:
    StructWireFrameEffectParameters();
    StructWireFrameEffectParameters(const StructWireFrameEffectParameters& other) = default;
    static const EffectFields<StructWireFrameEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    void setStrokes(float count, const GroupObjectList& objects)
    {
        setStrokesCount(clampedCount(&StructEffectParameters::strokes, count), objects);
    }
    void setWaves(float count, const GroupObjectList& objects)
    {
        setWavesCount(clampedCount(&StructEffectParameters::waves, count), objects);
    }
    void setDirection(int direction, const GroupObjectList& objects) { setPathDirection(direction, objects); }
};

class StructRoundTripEffectParameters : public FieldTableSet<StructRoundTripEffectParameters, StructEffectParameters>
{
public:
    StructRoundTripEffectParameters();
    StructRoundTripEffectParameters(const StructRoundTripEffectParameters& other);
    static const EffectFields<StructRoundTripEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    void setStrokes(float count, const GroupObjectList& objects)
    {
        setStrokesCount(clampedCount(&StructEffectParameters::strokes, count), objects);
    }
    void setWaves(float count, const GroupObjectList& objects)
    {
        setWavesCount(clampedCount(&StructEffectParameters::waves, count), objects);
    }
    void setDirection(int direction, const GroupObjectList& objects) { setPathDirection(direction, objects); }

    AnimableEffectParameter depth;
};

class StructStrokesEffectParameters : public FieldTableSet<StructStrokesEffectParameters, StructEffectParameters>
{
public:
    StructStrokesEffectParameters();
    StructStrokesEffectParameters(const StructStrokesEffectParameters& other) = default;
    static const EffectFields<StructStrokesEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    void setStrokes(float count, const GroupObjectList& objects)
    {
        setStrokesCount(clampedCount(&StructEffectParameters::strokes, count), objects);
    }
    void setDirection(int direction, const GroupObjectList& objects) { setPathDirection(direction, objects); }
};

class StructOrigamiEffectParameters : public FieldTableSet<StructOrigamiEffectParameters, StructEffectParameters>
{
public:
    StructOrigamiEffectParameters();
    StructOrigamiEffectParameters(const StructOrigamiEffectParameters& other) = default;
    static const EffectFields<StructOrigamiEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    void setInstances(float count, const GroupObjectList& objects)
    {
        setInstancesCount(clampedCount(&StructEffectParameters::instances, count), objects);
    }

protected:
    const char* innerPhaseUniform() const override { return "innerOffset"; }
};

class StructElasticEffectParameters : public FieldTableSet<StructElasticEffectParameters, StructEffectParameters>
{
public:
    StructElasticEffectParameters();
    StructElasticEffectParameters(const StructElasticEffectParameters& other) = default;
    static const EffectFields<StructElasticEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    void setInstances(float count, const GroupObjectList& objects)
    {
        setInstancesCount(clampedCount(&StructEffectParameters::instances, count), objects);
    }
    void setType(int type, const GroupObjectList& objects);
    void setStringToggled(bool on, const GroupObjectList& objects);
    // The string flag: older files have none and show the string.
    void writeFieldByHand(QXmlStreamWriter& xml, const char* element) const;
    void readFieldByHand(QXmlGet& xml, const char* element);
};

} // namespace OV2
