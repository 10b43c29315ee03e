#pragma once

// The three colour effects: one animable colour, a two-colour gradient
// whose angle stands, turns, swings or jumps, and a random colour drawn per
// shape from a weighted pool.

#include "app/Effects/effectfields.h"

#include <deque>
#include <functional>
#include <vector>

namespace OV2 {

class PlainColorNormalEffectParameters : public FieldTableSet<PlainColorNormalEffectParameters>
{
public:
    PlainColorNormalEffectParameters();
    PlainColorNormalEffectParameters(const PlainColorNormalEffectParameters& other) = default;

    static const EffectFields<PlainColorNormalEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;

    AnimableEffectParameter color;
};

class PlainColorGradientEffectParameters : public FieldTableSet<PlainColorGradientEffectParameters>
{
public:
    PlainColorGradientEffectParameters();
    PlainColorGradientEffectParameters(const PlainColorGradientEffectParameters& other) = default;

    static const EffectFields<PlainColorGradientEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    // The animable angle: older files hold a plain "angle" instead.
    void writeFieldByHand(QXmlStreamWriter& xml, const char* element) const;
    void readFieldByHand(QXmlGet& xml, const char* element);

    void setAngle(float angle, const GroupObjectList& objects, quint32 phaseIndex);
    void setAngleRange(float a, float b);
    // 0 still, 1 turning, 2 swinging, 3 jumping.
    void setMotionMode(int mode, const GroupObjectList& objects, quint32 phaseIndex);
    void setRotateDirection(int direction, const GroupObjectList& objects, quint32 phaseIndex);
    void setGradientMode(int mode, const GroupObjectList& objects, quint32 phaseIndex);
    // The angle's animation the modes give it: none in gradient mode 1 or
    // when still, the saw of the turning direction, a sine when swinging, a
    // square when jumping.
    static int angleAnimationFor(int gradientMode, int motionMode, int rotateDirection);
    // A detached set (a blueprint) written field by field: the angle's
    // animation and range follow the modes, as applying the set makes them,
    // so that the set reads back from its file as it was.
    void settleDetachedAngle();
    // The angle's range for the motion mode: a turn for rotating, the set's
    // angles for the swinging ones; a still angle keeps its range.
    void applyMotionRange();

    glm::vec4 color1{0.0f, 0.6f, 1.0f, 1.0f};
    glm::vec4 color2{1.0f, 0.0f, 0.6f, 1.0f};
    AnimableEffectParameter angle;
    float minAngle = 0.0f;
    float maxAngle = 0.25f;
    int motionMode = 0;
    int rotateDirection = LEFT;
    int gradientMode = 0;
    float colorsProportion = 0.5f;
    int blendMode = 0;
};

struct WeightedColor
{
    glm::vec4 color{1.0f};
    int weight = 5;
    bool operator==(const WeightedColor& o) const { return color == o.color && weight == o.weight; }
};

class PlainColorRandomEffectParameters : public FieldTableSet<PlainColorRandomEffectParameters>
{
public:
    PlainColorRandomEffectParameters();
    PlainColorRandomEffectParameters(const PlainColorRandomEffectParameters& other);
    // Removes the sources it made, so none is left drawing colours.
    ~PlainColorRandomEffectParameters() override;

    static const EffectFields<PlainColorRandomEffectParameters>& fields();
    // The pool of weighted colours.
    void writeFieldByHand(QXmlStreamWriter& xml, const char* element) const;
    void readFieldByHand(QXmlGet& xml, const char* element);
    // One random colour source per object, bound to its "plainColor".
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    void release(const GroupObjectList& objects) override;
    int ownedSourceCount() const override { return int(m_sources.size()); }

    void addColor(const glm::vec4& color, int weight);
    // The index is clamped into the pool; nothing on an empty pool.
    void removeColor(int index);
    void setPoolColor(int index, const glm::vec4& color);
    void setWeight(int index, int weight);
    void setColorsPool(const std::vector<WeightedColor>& pool);
    void setFade(float fade);
    void setFrequency(float frequency);
    void setTempoMultiplier(float multiplier);
    void setTempoMode(bool tempo);

    const std::vector<WeightedColor>& pool() const { return m_pool; }
    bool isReady() const { return m_ready; }
    // The frequency the sources run at now.
    float effectiveFrequency() const;

    float frequency = 2.0f;
    float tempoMultiplier = 1.0f;
    bool tempoMode = true;
    float fade = 0.0f;

private:
    struct Source
    {
        AbstractGroupObject* object = nullptr;
        RessourceID id;
        // The source's own oscillator, driven by the sample clock; it goes
        // before the source that owns it.
        RessourceID lfo;
    };
    void post(std::function<void()> call);
    void runDeferred();
    // Rebuilds a source's pool, fade and frequency from this set.
    void tuneSource(RessourceID id) const;
    void connectTempo();
    void removeSources();

    std::vector<WeightedColor> m_pool;
    std::vector<Source> m_sources;
    // Sources removed while their oscillator was on its way: they go once
    // it is back, after it.
    std::shared_ptr<std::vector<RessourceID>> m_doomed = std::make_shared<std::vector<RessourceID>>();
    std::deque<std::function<void()>> m_deferred;
    bool m_ready = false;
    // Sources made by an apply that was released before they came back are
    // removed on arrival.
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace OV2
