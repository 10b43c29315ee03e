#pragma once

// A ressource whose output lies between two ends a and b at a position x in
// [0, 1] that another ressource drives through the input client (an audio
// band, or the 0..1 LFO of an animated colour). Render thread, like every
// ressource: owners on the GUI thread edit the ends through posted tasks.

#include "src/ressource/ressourceclient.h"
#include "src/ressource/typedressource.h"

#include <glm/vec4.hpp>

#include <memory>

namespace OV2 {

class InterpolatorBase : public virtual Ressource
{
public:
    static constexpr const char* InputName = "interpx";

    InterpolatorBase();
    // The input client goes first, so no ressource keeps pushing into it.
    ~InterpolatorBase() override;

    virtual void setA(const AnyValue& value) = 0;
    virtual void setB(const AnyValue& value) = 0;
    virtual void setInverted(bool inverted) = 0;

    RessourceClient* input() const { return m_input.get(); }
    float x() const { return m_x; }

protected:
    // Installs the real input setter: a float becomes x and the new output
    // is pushed. Until then inputs do not move x.
    void bindInput();

private:
    float m_x = 0.5f;
    std::unique_ptr<RessourceClient> m_input;
};

template<class T, int N>
class Interpolator : public InterpolatorBase, public TypedRessource<N>
{
public:
    Interpolator(T a, T b) : m_a(a), m_b(b) { bindInput(); }

    // A value of another type throws std::bad_any_cast and changes nothing.
    void setA(const AnyValue& value) override { m_a = anyCast<T>(value); }
    void setB(const AnyValue& value) override { m_b = anyCast<T>(value); }
    void setInverted(bool inverted) override { m_inverted = inverted; }
    bool inverted() const { return m_inverted; }
    T a() const { return m_a; }
    T b() const { return m_b; }

    T output() const
    {
        const float t = m_inverted ? 1.0f - x() : x();
        return m_a + (m_b - m_a) * t;
    }
    AnyValue value() const override { return AnyValue(output()); }

private:
    T m_a;
    T m_b;
    bool m_inverted = false;
};

class RangeFloatInterpolator : public Interpolator<float, 0>
{
public:
    using Interpolator::Interpolator;
};

class ColorInterpolator : public Interpolator<glm::vec4, 3>
{
public:
    using Interpolator::Interpolator;
};

} // namespace OV2
