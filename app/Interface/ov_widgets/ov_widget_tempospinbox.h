#pragma once

// Chooses the tempo multiplier of an animation in tempo mode: "x0", "x1/64"
// up to "x1/2", "x1", "x2", "x4"; each step doubles or halves it. The text
// cannot be typed into: the arrows, the keys and the wheel step it, code
// sets it with setTempoMultiplier, and bound controllers choose a position.
// Only steps are edits (tempoMultiplierEdited with the multipliers).

#include "src/interface/learnablecontrols.h"

#include <QAbstractSpinBox>
#include <QVariantList>

#include <functional>

class OV_Widget_TempoSpinbox : public QAbstractSpinBox, public OV2::LearnableControl
{
    Q_OBJECT
public:
    explicit OV_Widget_TempoSpinbox(QWidget* parent = nullptr);

    // The nearest power of two, within x1/64..x4; 0 gives "x0".
    void setTempoMultiplier(float multiplier);
    float tempoMultiplier() const { return multiplierAt(m_index); }
    int index() const { return m_index; }
    void stepBy(int steps) override;
    // Positions 0 to 9, whole numbers.
    std::unique_ptr<OV2::RangedSettings> rangedSettings() const override;
    // Moves by delta positions within the bounds; emits valueChanged when it moved.
    void moveIndex(int delta);

    static QString textAt(int index);
    static float multiplierAt(int index);
    // The position of {"text": "x1", "value": 1} in the list, -1 when absent.
    static int unitMultiplierIndex(const QVariantList& multipliers);
    // Its position in the shared tempo multipliers: where a spin box starts
    // and the pivot of its powers of two (7).
    static int defaultTempoMultiplierIndex();

signals:
    // The new position in the tempo multipliers.
    void valueChanged(int);
    void tempoMultiplierEdited(float oldTempoMult, float newTempoMult);

protected:
    StepEnabled stepEnabled() const override;

private:
    int m_index;
    int m_minIndex = 0;
    int m_maxIndex;
};

namespace OV2 {
// Makes the box answer controllers under the command: a controller's 0..1
// chooses a position (0 "x0", 1 "x4"), which is not an edit.
// Returns what a controller value (0..1) for the box runs.
std::function<void(float)> registerLearnableTempoSpinbox(OV_Widget_TempoSpinbox* spinBox, const QString& command,
                                                         bool withOscAddress);
} // namespace OV2
