/*
 * Implements fill looks that either measure the shape or move stripes over it. Gradient and swipe
 * upload the backend's largest distance to the centre, both with the geometry uniforms and when
 * the backend signals a change. The stripe looks pass a change of speed through
 * stripesContinuedPhase, which needs the old factor, width and spacing, so they remember these
 * between calls. Stripes keeps one phase and sends it through the clients, while double stripes
 * keeps two independent sets and uploads their offsets directly.
 */
#include "src/appearance/fillpatternappearances.h"

#include "src/appearance/flatfillbackend.h"
#include "src/appearance/lookclock.h"

#include <cfloat>
#include <cmath>

namespace OV2 {

MeasuredFillLook::MeasuredFillLook(const char* name, int typeId) : NamedLook(name, typeId) {}

void MeasuredFillLook::updateGeometryUniforms()
{
    uploadMaxDistToCenter();
}

void MeasuredFillLook::uploadMaxDistToCenter()
{
    // With no backend, or one of another type, the cast gives null and nothing is uploaded.
    if (auto* b = dynamic_cast<FlatFillBackend*>(backend()))
        upload("maxDistToCenter", b->maxDistToCenter());
}

GradientAppearance::GradientAppearance() : MeasuredFillLook("gradient", GLAppearanceBackend::Gradient)
{
    followMaxDistToCenter<GradientAppearanceBackend>();
}

std::unique_ptr<GLAppearanceBackend> GradientAppearance::createBackend()
{
    return std::make_unique<GradientAppearanceBackend>(geometry());
}

SwipeAppearance::SwipeAppearance() : MeasuredFillLook("swipe", GLAppearanceBackend::Swipe)
{
    connect(this, &GLAppearance::backendInitialized, this, &SwipeAppearance::onBackendInitialized);
}

void SwipeAppearance::onBackendInitialized()
{
    // The signal belongs to the backend, so the connection has to wait until there is one.
    if (auto* b = dynamic_cast<SwipeAppearanceBackend*>(backend()))
        connect(b, &SwipeAppearanceBackend::maxDistToCenterChanged, this, &SwipeAppearance::updateMaxDistToCenterUniform);
}

void SwipeAppearance::updateMaxDistToCenterUniform()
{
    uploadMaxDistToCenter();
}

std::unique_ptr<GLAppearanceBackend> SwipeAppearance::createBackend()
{
    return std::make_unique<SwipeAppearanceBackend>(geometry());
}

float stripesContinuedPhase(float lastSpeedFactor, float newSpeedFactor, double t, float width, float spacing,
                            float offset)
{
    const float s = width + spacing;
    // The negated test also catches a NaN sum, which fabs(s) <= FLT_EPSILON would let through. A
    // width of 3 with a spacing of -3 sums to 0, so the phase restarts at 0. The sum serves this
    // test and does not scale the phase.
    if (!(std::fabs(s) > FLT_EPSILON))
        return 0.0f;
    return continuedPhase(lastSpeedFactor, newSpeedFactor, t, offset);
}

StripesAppearance::StripesAppearance() : NamedLook("stripes", GLAppearanceBackend::Stripes) {}

std::unique_ptr<GLAppearanceBackend> StripesAppearance::createBackend()
{
    return std::make_unique<StripesAppearanceBackend>(geometry());
}

std::vector<ParameterSetter> StripesAppearance::parameterSetters()
{
    return {
        {"width", [this](const AnyValue& v) { m_width = hookFloat(v); }},
        {"spacing", [this](const AnyValue& v) { m_spacing = hookFloat(v); }},
        {"phaseOffset", [this](const AnyValue& v) { m_phase.receive(hookFloat(v)); }},
        // Last, as in the descriptor: the width and spacing are known.
        {"speed",
         [this](const AnyValue& v) {
             // A speed of 250 gives k = 0.25. m_lastSpeedFactor is replaced after the phase has
             // been computed, because the computation needs the factor in force until now.
             const float k = float(double(hookFloat(v)) * 0.001);
             m_phase.move(
                 stripesContinuedPhase(m_lastSpeedFactor, k, renderClockTime(), m_width, m_spacing, m_phase.value()));
             m_lastSpeedFactor = k;
             // Through the client, so that a later upload of the client's
             // older value cannot undo it.
             m_phase.upload(clients());
         }},
    };
}

void StripesAppearance::resetContinuityOffsets()
{
    m_phase.reset(clients());
}

DoubleStripesAppearance::DoubleStripesAppearance() : NamedLook("doublestripes", GLAppearanceBackend::DoubleStripes)
{
}

std::unique_ptr<GLAppearanceBackend> DoubleStripesAppearance::createBackend()
{
    return std::make_unique<DoubleStripesAppearanceBackend>(geometry());
}

// Works on one set at a time, so a new speed for one leaves the other's phase alone. The caller
// must pair the set with its own uniform name.
void DoubleStripesAppearance::updateContinuityOffset(Set& set, float speed, const char* uniform)
{
    const float k = float(double(speed) * 0.001);
    set.offset = stripesContinuedPhase(set.lastSpeedFactor, k, renderClockTime(), set.width, set.spacing, set.offset);
    set.lastSpeedFactor = k;
    upload(uniform, set.offset);
}

void DoubleStripesAppearance::resetContinuityOffsets()
{
    // Members and uniforms are cleared together, so the next speed change continues from the
    // offset the shader has. The speed factors, widths and spacings stay.
    m_sets[0].offset = 0.0f;
    m_sets[1].offset = 0.0f;
    upload("continuityOffset1", 0.0f);
    upload("continuityOffset2", 0.0f);
}

std::vector<ParameterSetter> DoubleStripesAppearance::parameterSetters()
{
    // The speeds stand after the widths and spacings because updateContinuityOffset reads both
    // from the set; a speed handled earlier would be tested against the previous sum.
    return {
        {"width1", [this](const AnyValue& v) { m_sets[0].width = hookFloat(v); }},
        {"width2", [this](const AnyValue& v) { m_sets[1].width = hookFloat(v); }},
        {"spacing1", [this](const AnyValue& v) { m_sets[0].spacing = hookFloat(v); }},
        {"spacing2", [this](const AnyValue& v) { m_sets[1].spacing = hookFloat(v); }},
        {"speed1", [this](const AnyValue& v) { updateContinuityOffset(m_sets[0], hookFloat(v), "continuityOffset1"); }},
        {"speed2", [this](const AnyValue& v) { updateContinuityOffset(m_sets[1], hookFloat(v), "continuityOffset2"); }},
    };
}

} // namespace OV2
