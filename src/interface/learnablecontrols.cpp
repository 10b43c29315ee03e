/*
 * Ties each Qt control's change signal to outgoing controller feedback. The constructors connect
 * the signal, the slot turns the new value into a normalised one, and the inherited feedback()
 * passes it on to sendLearnableFeedback. Qt emits these signals for changes made by code too, so
 * those are reported like an operator's. The managers are looked up at each send, and a protocol
 * without a running manager is skipped.
 */
#include "src/interface/learnablecontrols.h"

#include "src/core/glmanager.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscmanager.h"

namespace OV2 {

void sendLearnableOscFeedback(LearnableBase& osc, float value)
{
    // Sent from here: the control's value leaves as it changes.
    if (!osc.glManager())
        return;
    if (OSCManager* manager = OSCManager::existingInstance())
        manager->feedbackIfNotReceiving(osc.bindingText(), osc.command(), value);
}

void sendLearnableFeedback(LearnableBase& midi, LearnableBase& osc, float midiValue, float oscValue)
{
    // OSC goes first, because a control without a MIDI binding returns below.
    sendLearnableOscFeedback(osc, oscValue);
    const QString midiText = midi.bindingText();
    if (midiText.isEmpty())
        return;
    if (MidiManager* manager = MidiManager::existingInstance())
        manager->feedbackForLearnable(midiText, midi.command(), midiValue);
}

float learnableValue(const LearnableBase& learnable, float v, float minimum, float maximum)
{
    // A binding range takes precedence; minimum and maximum serve only as the fallback.
    if (const auto& getter = learnable.rangedSettingsGetter())
        if (const RangedSettings* range = getter())
            return range->normalize(v);
    // For example, 25 in 0..100 gives 0.25. Bounds that coincide give 0 instead of a division by
    // zero.
    return maximum - minimum > 1e-9f ? (v - minimum) / (maximum - minimum) : 0.0f;
}

LearnableCheckBox::LearnableCheckBox(QWidget* parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::toggled, this, [this](bool on) { feedback(on ? 1.0f : 0.0f, on ? 1.0f : 0.0f); });
}

LearnablePushButton::LearnablePushButton(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::toggled, this, [this](bool on) { feedback(on ? 1.0f : 0.0f, on ? 1.0f : 0.0f); });
}

LearnableComboBox::LearnableComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        const std::unique_ptr<RangedSettings> range = rangedSettings();
        // A list with at most one item sends 0, since its range 0..0 has no width.
        const float x = count() > 1 && range ? range->normalize(float(index)) : 0.0f;
        feedback(x, x);
    });
}

std::unique_ptr<RangedSettings> LearnableComboBox::rangedSettings() const
{
    // max keeps the upper bound of an empty list at 0 rather than -1.
    return std::make_unique<CountedRangedSettings>(0.0f, float(std::max(0, count() - 1)));
}

LearnableSlider::LearnableSlider(QWidget* parent) : LearnableSlider(Qt::Horizontal, parent) {}

LearnableSlider::LearnableSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    connect(this, &QSlider::valueChanged, this, &LearnableSlider::onValueChanged);
}

std::unique_ptr<RangedSettings> LearnableSlider::rangedSettings() const
{
    return std::make_unique<RangedSettings>(float(minimum()), float(maximum()), 0);
}

void LearnableSlider::onValueChanged(int value)
{
    const float low = float(minimum());
    const float high = float(maximum());
    // Each protocol's learnable can have its own binding range, so one slider position may leave
    // as two different numbers.
    feedback(learnableValue(learnable(LearnProtocol::Midi), float(value), low, high),
             learnableValue(learnable(LearnProtocol::OSC), float(value), low, high));
}

} // namespace OV2
