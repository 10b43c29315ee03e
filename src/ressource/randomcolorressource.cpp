/*
 * Blends two colours under control of an LFO: the LFO's output reaches the setter of m_input,
 * which stores the blend factor and pushes the mixed value, while its cycle callback moves the
 * current colour to previous and draws a new one. The draw uses the weights in the list and their
 * running sum m_totalWeight, which every edit of the list must keep in step.
 */
#include "src/ressource/randomcolorressource.h"

#include "src/ressource/randomvalues.h"

namespace OV2 {

namespace {

RessourceClientDescriptor randomColourInputDescriptor()
{
    RessourceClientDescriptor d;
    d.name = "Random color ressource";
    d.label = d.name;
    return d;
}

} // namespace

RandomColorRessource::RandomColorRessource()
    : m_lfo(std::make_unique<SquareOrSmoothstepLFO>(1.0f, 0.0f, 1.0f))
{
    m_input = std::make_unique<RessourceClient>(RessourceClient::Float, randomColourInputDescriptor(), [](const AnyValue&) {},
                                                [] {}, false);
    m_input->setSetter([this](const AnyValue& v) {
        const float x = anyCast<float>(v);
        // A square wave would show the new colour for half a cycle and
        // flip back to the old one: square mode holds the new colour.
        m_blend = m_smoothness > 0.5f ? x : 1.0f;
        pushValue(value());
    });
    m_lfo->addCycleCallback(this, [this] { pickNextColor(); });
    // The LFO gets a raw pointer; m_input stays owned here.
    m_lfo->addClient(m_input.get());
}

// The client and the callback that captures this go while the LFO still exists.
RandomColorRessource::~RandomColorRessource()
{
    m_input.reset();
    m_lfo->removeCycleCallbacks(this);
    m_lfo.reset();
}

AnyValue RandomColorRessource::value() const
{
    // With m_blend 0.25 the result is a quarter of the current colour and three quarters of the
    // previous one.
    return AnyValue(m_blend * m_current + (1.0f - m_blend) * m_previous);
}

void RandomColorRessource::addColor(const glm::vec4& colour, int weight)
{
    // The first colour fills both ends of the blend, so it shows at once instead of transparent
    // black.
    if (m_colours.empty()) {
        m_previous = colour;
        m_current = colour;
    }
    m_colours.push_back(Weighted{colour, weight});
    m_totalWeight += weight;
}

void RandomColorRessource::removeColor(int index)
{
    if (index == -1)
        index = int(m_colours.size()) - 1;
    if (index < 0 || index >= int(m_colours.size()))
        return;
    // Subtracted before the erase, while the entry can still be read. A removed colour that is
    // showing stays until later draws replace it.
    m_totalWeight -= m_colours[std::size_t(index)].weight;
    m_colours.erase(m_colours.begin() + index);
}

void RandomColorRessource::setColor(int index, const glm::vec4& colour)
{
    if (index >= 0 && index < int(m_colours.size()))
        m_colours[std::size_t(index)].colour = colour;
}

void RandomColorRessource::setWeight(int index, int weight)
{
    if (index < 0 || index >= int(m_colours.size()))
        return;
    m_totalWeight += weight - m_colours[std::size_t(index)].weight;
    m_colours[std::size_t(index)].weight = weight;
}

void RandomColorRessource::setSmoothness(float smoothness)
{
    m_smoothness = smoothness;
    m_lfo->setSmooth(smoothness > 0.5f);
}

// Reads the smoothness in force at the call, so set that first: 3 Hz is passed on as 6 when
// smooth, as 3 when square.
void RandomColorRessource::setFrequency(float hz)
{
    m_lfo->setFrequency(m_smoothness > 0.5f ? 2.0f * hz : hz);
}

void RandomColorRessource::pickNextColor()
{
    pickNextColor(m_totalWeight > 0 ? randomInt(0, m_totalWeight - 1) : 0);
}

// Walks the cumulative weights and takes the first entry whose sum exceeds r. Weights 2, 0, 3 give
// sums 2, 2, 5: r = 1 picks the first, r = 2 the third, and the zero weight is never drawn. If all
// weights are 0, the first entry stays chosen.
void RandomColorRessource::pickNextColor(int r)
{
    m_previous = m_current;
    if (m_colours.empty()) {
        m_current = glm::vec4(0.0f);
        return;
    }
    const Weighted* chosen = &m_colours.front();
    int sum = 0;
    for (const Weighted& w : m_colours) {
        sum += w.weight;
        if (sum != 0 && sum > r) {
            chosen = &w;
            break;
        }
    }
    m_current = chosen->colour;
}

} // namespace OV2
