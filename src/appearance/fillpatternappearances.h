#pragma once

// The looks that fill the shape's area with a pattern worked out per
// fragment: a two-colour gradient, moving stripes (one set or two), and a
// swipe that fills the shape from one side. They share the bare fill mesh
// backend; the gradient and the swipe scale by the shape's largest distance
// from its centroid, which their backend re-measures after every edit.

#include "src/appearance/flatfillbackend.h"
#include "src/appearance/namedlook.h"

#include <memory>
#include <vector>

namespace OV2 {

// Gradient, swipe and stairs: "maxDistToCenter" follows the backend's
// measure.
class MeasuredFillLook : public NamedLook
{
public:
    MeasuredFillLook(const char* name, int typeId);

protected:
    void updateGeometryUniforms() override;
    // Sets "maxDistToCenter" from the backend's measure.
    void uploadMaxDistToCenter();
    // Once the backend is acquired, each maxDistToCenterChanged of a backend
    // of that class uploads the new measure.
    template<class Backend>
    void followMaxDistToCenter()
    {
        connect(this, &GLAppearance::backendInitialized, this, [this] {
            if (auto* b = dynamic_cast<Backend*>(backend()))
                connect(b, &Backend::maxDistToCenterChanged, this, [this] { uploadMaxDistToCenter(); });
        });
    }
};

class GradientAppearance : public MeasuredFillLook
{
public:
    GradientAppearance();

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
};

class SwipeAppearance : public MeasuredFillLook
{
    Q_OBJECT

public:
    SwipeAppearance();

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;

private slots:
    void updateMaxDistToCenterUniform();
    // Follows the new backend's measure.
    void onBackendInitialized();
};

// One set of stripes; the speed's continuity goes into "phaseOffset" itself,
// so a "phaseOffset" set from outside replaces it, and a clock reset puts
// back the one last set from outside.
class StripesAppearance : public NamedLook
{
public:
    StripesAppearance();

    float phase() const { return m_phase.value(); }
    float lastSpeedFactor() const { return m_lastSpeedFactor; }
    void resetContinuityOffsets() override;

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    std::vector<ParameterSetter> parameterSetters() override;

private:
    float m_lastSpeedFactor = 0.0f;
    ContinuedPhaseOffset m_phase;
    float m_width = 0.0f;
    float m_spacing = 0.0f;
};

// Two sets; each speed keeps its own continuity offset, added in the
// shader to the user's "phaseOffset".
class DoubleStripesAppearance : public NamedLook
{
public:
    DoubleStripesAppearance();

    void resetContinuityOffsets() override;
    float continuityOffset(int set) const { return m_sets[set & 1].offset; }
    float lastSpeedFactor(int set) const { return m_sets[set & 1].lastSpeedFactor; }

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    std::vector<ParameterSetter> parameterSetters() override;

private:
    struct Set
    {
        float offset = 0.0f;
        float lastSpeedFactor = 0.0f;
        float width = 0.0f;
        float spacing = 0.0f;
    };
    void updateContinuityOffset(Set& set, float speed, const char* uniform);
    Set m_sets[2];
};

// The phase offset a stripes speed change leaves: time x speed continues,
// or 0 when width + spacing vanishes (the shader divides by it).
float stripesContinuedPhase(float lastSpeedFactor, float newSpeedFactor, double t, float width, float spacing,
                            float offset);

} // namespace OV2
