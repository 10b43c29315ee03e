#pragma once

// A colour ressource that changes to a colour drawn from a weighted list once
// per cycle of its own LFO: at once (square) or fading from the previous one
// (smooth). The owner adds lfo() to the ressource manager without ownership
// so that the sample clock drives it. Render thread.

#include "src/ressource/ressourceclient.h"
#include "src/ressource/squareorsmoothsteplfo.h"
#include "src/ressource/typedressource.h"

#include <glm/vec4.hpp>

#include <memory>
#include <vector>

namespace OV2 {

class RandomColorRessource : public TypedRessource<3>
{
public:
    RandomColorRessource();
    ~RandomColorRessource() override;

    AnyValue value() const override;

    void addColor(const glm::vec4& colour, int weight);
    // -1: the last entry; other indices outside the list change nothing.
    void removeColor(int index);
    void setColor(int index, const glm::vec4& colour);
    void setWeight(int index, int weight);
    // Above 0.5 the colours fade, otherwise they switch.
    void setSmoothness(float smoothness);
    void setFrequency(float hz);

    SquareOrSmoothstepLFO* lfo() const { return m_lfo.get(); }
    // Run on every wrap of the LFO: the current colour becomes the previous
    // one and a new one is drawn (r in [0, total weight)).
    void pickNextColor();
    void pickNextColor(int r);
    const glm::vec4& currentColor() const { return m_current; }
    const glm::vec4& previousColor() const { return m_previous; }
    int totalWeight() const { return m_totalWeight; }

private:
    struct Weighted
    {
        glm::vec4 colour;
        int weight = 0;
    };
    std::unique_ptr<SquareOrSmoothstepLFO> m_lfo;
    std::unique_ptr<RessourceClient> m_input;
    std::vector<Weighted> m_colours;
    int m_totalWeight = 0;
    float m_blend = 0.0f;
    glm::vec4 m_previous{0.0f};
    glm::vec4 m_current{0.0f};
    float m_smoothness = 0.0f;
};

} // namespace OV2
