// The per-key setters of the group effects backend: each forwards one edit
// to its effect's parameter set with the group's shapes and phase index 0.

#include "app/Groups/groupeffectsbackend.h"

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Effects/rotationeffectparameters.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Effects/structureeffectparameters.h"

namespace OV2 {

void GroupEffectsBackend::setBorderColor(const glm::vec4& value)
{
    border().setColor(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setBorderThickness(float value)
{
    border().setThickness(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setBorderDepth(float value)
{
    border().setDepth(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setBorderRepeatsNumber(int value)
{
    border().setRepeatsNumber(value, m_groupObjects);
}

void GroupEffectsBackend::setBorderInnerOffset(float value)
{
    border().setInnerOffset(value, m_groupObjects);
}

void GroupEffectsBackend::setBorderMode(const int& value)
{
    border().setMode(value, m_groupObjects);
}

void GroupEffectsBackend::setBorderPhaseOffset(float value)
{
    border().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setBorderScaleMode(bool value)
{
    border().setScaleMode(value, m_groupObjects);
}

void GroupEffectsBackend::setBorderSpeed(float value)
{
    border().setSpeed(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setBorderSpeedOrTempo(const int& value)
{
    border().setSpeedOrTempo(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setBorderTempoMultiplier(float value)
{
    border().setTempoMultiplier(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setBorderUsesCustomCenter(bool value)
{
    border().setUsesCustomCenter(value, m_groupObjects);
}

void GroupEffectsBackend::setLineColor(const glm::vec4& value)
{
    line().setColor(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setLineThickness(float value)
{
    line().setThickness(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setLineFade(float value)
{
    line().setFade(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setLineSpeed(float value)
{
    line().setSpeed(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setLineLength(float value)
{
    line().setLength(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setLineDepth(float value)
{
    line().setDepth(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setLineRepeatsNumber(int value)
{
    line().setRepeatsNumber(value, m_groupObjects);
}

void GroupEffectsBackend::setLineInnerOffset(float value)
{
    line().setInnerOffset(value, m_groupObjects);
}

void GroupEffectsBackend::setLineMode(const int& value)
{
    line().setMode(value, m_groupObjects);
}

void GroupEffectsBackend::setLineDashesNumber(int value)
{
    line().setLinesNumber(value, m_groupObjects);
}

void GroupEffectsBackend::setLinePhaseOffset(float value)
{
    line().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setLineDirection(const int& value)
{
    line().setDirection(value, m_groupObjects);
}

void GroupEffectsBackend::setLineScaleMode(bool value)
{
    line().setScaleMode(value, m_groupObjects);
}

void GroupEffectsBackend::setLineUsesCustomCenter(bool value)
{
    line().setUsesCustomCenter(value, m_groupObjects);
}

void GroupEffectsBackend::setPlainColor(const glm::vec4& value)
{
    plainColorNormal().setColor(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setGradientColor1(const glm::vec4& value)
{
    plainColorGradient().setColor1(value, m_groupObjects);
}

void GroupEffectsBackend::setGradientColor2(const glm::vec4& value)
{
    plainColorGradient().setColor2(value, m_groupObjects);
}

void GroupEffectsBackend::setGradientColorsProportion(float value)
{
    plainColorGradient().setColorsProportion(value, m_groupObjects);
}

void GroupEffectsBackend::setGradientBlendMode(int value)
{
    plainColorGradient().setBlendMode(value, m_groupObjects);
}

void GroupEffectsBackend::setGradientMode(int value)
{
    plainColorGradient().setGradientMode(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setGradientAngle(float value)
{
    plainColorGradient().setAngle(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setGradientAngleRange(float a, float b)
{
    plainColorGradient().setAngleRange(a, b);
}

void GroupEffectsBackend::setGradientMotionMode(int value)
{
    plainColorGradient().setMotionMode(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setGradientRotateDirection(int value)
{
    plainColorGradient().setRotateDirection(value, m_groupObjects, 0);
}

void GroupEffectsBackend::addRandomPoolColor(const glm::vec4& value)
{
    plainColorRandom().addColor(value, 5);
}

void GroupEffectsBackend::removeRandomPoolColor(int index)
{
    plainColorRandom().removeColor(index);
}

void GroupEffectsBackend::setRandomPoolColor(int index, const glm::vec4& value)
{
    plainColorRandom().setPoolColor(index, value);
}

void GroupEffectsBackend::setRandomPoolWeight(int index, int weight)
{
    plainColorRandom().setWeight(index, weight);
}

void GroupEffectsBackend::setRandomFrequency(float value)
{
    plainColorRandom().setFrequency(value);
}

void GroupEffectsBackend::setRandomTempoMultiplier(float value)
{
    plainColorRandom().setTempoMultiplier(value);
}

void GroupEffectsBackend::setRandomTempoMode(bool value)
{
    plainColorRandom().setTempoMode(value);
}

void GroupEffectsBackend::setRandomFade(float value)
{
    plainColorRandom().setFade(value);
}

void GroupEffectsBackend::setFillInsideColor(const glm::vec4& value)
{
    fillInside().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillInsidePercentage(float value)
{
    fillInside().fillPercentage.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillInsideFade(float value)
{
    fillInside().fade.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillInsidePhaseFactor(float value)
{
    fillInside().fillPercentage.setInterSetPhaseFactor(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setFillInsideUsesCustomCenter(bool value)
{
    fillInside().setUsesCustomCenter(value, m_groupObjects);
}

void GroupEffectsBackend::setFillOutsideColor(const glm::vec4& value)
{
    fillOutside().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillOutsidePercentage(float value)
{
    fillOutside().fillPercentage.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillOutsideFade(float value)
{
    fillOutside().fade.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillOutsidePhaseFactor(float value)
{
    fillOutside().fillPercentage.setInterSetPhaseFactor(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setFillOutsideUsesCustomCenter(bool value)
{
    fillOutside().setUsesCustomCenter(value, m_groupObjects);
}

void GroupEffectsBackend::setFillCornerColor(const glm::vec4& value)
{
    fillCorner().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillCornerPercentage(float value)
{
    fillCorner().fillPercentage.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillCornerPhaseFactor(float value)
{
    fillCorner().fillPercentage.setInterSetPhaseFactor(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setFillSwipeSoloColor(const glm::vec4& value)
{
    fillSwipeSolo().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillSwipeSoloAngle(float value)
{
    fillSwipeSolo().setAngle(value, m_groupObjects);
}

void GroupEffectsBackend::setFillSwipeSoloFade(float value)
{
    fillSwipeSolo().fade.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillSwipeSoloPercentage(float value)
{
    fillSwipeSolo().fillPercentage.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillSwipeSoloPhaseFactor(float value)
{
    fillSwipeSolo().fillPercentage.setInterSetPhaseFactor(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setFillSwipeGlobalColor(const glm::vec4& value)
{
    fillSwipeGlobal().setColor(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setFillSwipeGlobalAngle(float value)
{
    fillSwipeGlobal().setAngle(value, m_groupObjects);
}

void GroupEffectsBackend::setFillSwipeGlobalFade(float value)
{
    fillSwipeGlobal().fade.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillSwipeGlobalPercentage(float value)
{
    fillSwipeGlobal().fillPercentage.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillStairsColor(const glm::vec4& value)
{
    fillStairs().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillStairsAngle(float value)
{
    fillStairs().setAngle(value, m_groupObjects);
}

void GroupEffectsBackend::setFillStairsFade(float value)
{
    fillStairs().fade.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillStairsPercentage(float value)
{
    fillStairs().fillPercentage.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillStairsPhaseFactor(float value)
{
    fillStairs().fillPercentage.setInterSetPhaseFactor(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setFillHypnoColor(const glm::vec4& value)
{
    fillHypno().setColor(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setFillHypnoFrequency(float value)
{
    fillHypno().frequency.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillHypnoPhaseOffset(float value)
{
    fillHypno().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setFillHypnoUsesCustomCenter(bool value)
{
    fillHypno().setUsesCustomCenter(value, m_groupObjects);
}

void GroupEffectsBackend::setFillStripesColor(const glm::vec4& value)
{
    fillStripes().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillStripesWidth(float value)
{
    fillStripes().width.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillStripesSpacing(float value)
{
    fillStripes().spacing.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillStripesAngle(float value)
{
    fillStripes().setAngle(value, m_groupObjects);
}

void GroupEffectsBackend::setFillStripesSpeed(float value)
{
    fillStripes().speed.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillStripesPhaseOffset(float value)
{
    fillStripes().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setFillDoubleStripesColor(const glm::vec4& value)
{
    fillDoubleStripes().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillDoubleStripesWidth1(float value)
{
    fillDoubleStripes().width1.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillDoubleStripesWidth2(float value)
{
    fillDoubleStripes().width2.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillDoubleStripesSpacing1(float value)
{
    fillDoubleStripes().spacing1.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillDoubleStripesSpacing2(float value)
{
    fillDoubleStripes().spacing2.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillDoubleStripesSpeed1(float value)
{
    fillDoubleStripes().speed1.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillDoubleStripesSpeed2(float value)
{
    fillDoubleStripes().speed2.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillDoubleStripesAngle1(float value)
{
    fillDoubleStripes().setAngle1(value, m_groupObjects);
}

void GroupEffectsBackend::setFillDoubleStripesAngle2(float value)
{
    fillDoubleStripes().setAngle2(value, m_groupObjects);
}

void GroupEffectsBackend::setFillDoubleStripesPhaseOffset(float value)
{
    fillDoubleStripes().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setFillMosaicColor(const glm::vec4& value)
{
    fillMosaic().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillMosaicFrequency(float value)
{
    fillMosaic().frequency.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setFillMosaicPhaseOffset(float value)
{
    fillMosaic().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setFillMosaicUsesCustomCenter(bool value)
{
    fillMosaic().setUsesCustomCenter(value, m_groupObjects);
}

void GroupEffectsBackend::setRadialGlowColor(const glm::vec4& value)
{
    structRadialGlow().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setRadialGlowThickness(float value)
{
    structRadialGlow().thickness.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setRadialGlowSpeed(float value)
{
    structRadialGlow().speed.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setRadialGlowInnerPhase(float value)
{
    structRadialGlow().setInnerPhase(value, m_groupObjects);
}

void GroupEffectsBackend::setRadialGlowPhaseOffset(float value)
{
    structRadialGlow().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setRadialGlowStrokes(unsigned value)
{
    structRadialGlow().setStrokes(float(value), m_groupObjects);
}

void GroupEffectsBackend::setRadialGlowWaves(unsigned value)
{
    structRadialGlow().setWaves(float(value), m_groupObjects);
}

void GroupEffectsBackend::setRadialGlowUsesCustomCenter(bool value)
{
    structRadialGlow().setUsesCustomCenter(value, m_groupObjects);
}

void GroupEffectsBackend::setWireFrameColor(const glm::vec4& value)
{
    structWireFrame().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setWireFrameThickness(float value)
{
    structWireFrame().thickness.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setWireFrameSpeed(float value)
{
    structWireFrame().speed.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setWireFrameInnerPhase(float value)
{
    structWireFrame().setInnerPhase(value, m_groupObjects);
}

void GroupEffectsBackend::setWireFramePhaseOffset(float value)
{
    structWireFrame().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setWireFrameStrokes(unsigned value)
{
    structWireFrame().setStrokes(float(value), m_groupObjects);
}

void GroupEffectsBackend::setWireFrameWaves(unsigned value)
{
    structWireFrame().setWaves(float(value), m_groupObjects);
}

void GroupEffectsBackend::setWireFrameDirection(int value)
{
    structWireFrame().setDirection(value, m_groupObjects);
}

void GroupEffectsBackend::setRoundTripColor(const glm::vec4& value)
{
    structRoundTrip().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setRoundTripThickness(float value)
{
    structRoundTrip().thickness.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setRoundTripSpeed(float value)
{
    structRoundTrip().speed.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setRoundTripInnerPhase(float value)
{
    structRoundTrip().setInnerPhase(value, m_groupObjects);
}

void GroupEffectsBackend::setRoundTripPhaseOffset(float value)
{
    structRoundTrip().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setRoundTripStrokes(unsigned value)
{
    structRoundTrip().setStrokes(float(value), m_groupObjects);
}

void GroupEffectsBackend::setRoundTripWaves(unsigned value)
{
    structRoundTrip().setWaves(float(value), m_groupObjects);
}

void GroupEffectsBackend::setRoundTripDirection(int value)
{
    structRoundTrip().setDirection(value, m_groupObjects);
}

void GroupEffectsBackend::setRoundTripUsesCustomCenter(bool value)
{
    structRoundTrip().setUsesCustomCenter(value, m_groupObjects);
}

void GroupEffectsBackend::setRoundTripDepth(float value)
{
    structRoundTrip().depth.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setStrokesColor(const glm::vec4& value)
{
    structStrokes().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setStrokesThickness(float value)
{
    structStrokes().thickness.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setStrokesSpeed(float value)
{
    structStrokes().speed.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setStrokesInnerPhase(float value)
{
    structStrokes().setInnerPhase(value, m_groupObjects);
}

void GroupEffectsBackend::setStrokesPhaseOffset(float value)
{
    structStrokes().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setStrokesStrokes(unsigned value)
{
    structStrokes().setStrokes(float(value), m_groupObjects);
}

void GroupEffectsBackend::setStrokesDirection(int value)
{
    structStrokes().setDirection(value, m_groupObjects);
}

void GroupEffectsBackend::setOrigamiColor(const glm::vec4& value)
{
    structOrigami().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setOrigamiThickness(float value)
{
    structOrigami().thickness.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setOrigamiSpeed(float value)
{
    structOrigami().speed.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setOrigamiInnerPhase(float value)
{
    structOrigami().setInnerPhase(value, m_groupObjects);
}

void GroupEffectsBackend::setOrigamiPhaseOffset(float value)
{
    structOrigami().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setOrigamiInstances(unsigned value)
{
    structOrigami().setInstances(float(value), m_groupObjects);
}

void GroupEffectsBackend::setElasticColor(const glm::vec4& value)
{
    structElastic().color.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setElasticThickness(float value)
{
    structElastic().thickness.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setElasticSpeed(float value)
{
    structElastic().speed.applyValue(AnyValue(value), m_groupObjects, 0);
}

void GroupEffectsBackend::setElasticInnerPhase(float value)
{
    structElastic().setInnerPhase(value, m_groupObjects);
}

void GroupEffectsBackend::setElasticPhaseOffset(float value)
{
    structElastic().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setElasticInstances(unsigned value)
{
    structElastic().setInstances(float(value), m_groupObjects);
}

void GroupEffectsBackend::setElasticUsesCustomCenter(bool value)
{
    structElastic().setUsesCustomCenter(value, m_groupObjects);
}

void GroupEffectsBackend::setElasticType(int value)
{
    structElastic().setType(value, m_groupObjects);
}

void GroupEffectsBackend::setElasticStringToggled(bool value)
{
    structElastic().setStringToggled(value, m_groupObjects);
}

void GroupEffectsBackend::setRotationXActive(bool value)
{
    rotation().setApplyOnX(value, m_groupObjects);
}

void GroupEffectsBackend::setRotationYActive(bool value)
{
    rotation().setApplyOnY(value, m_groupObjects);
}

void GroupEffectsBackend::setRotationZActive(bool value)
{
    rotation().setApplyOnZ(value, m_groupObjects);
}

void GroupEffectsBackend::setRotationDirection(const int& value)
{
    rotation().setDirection(value, m_groupObjects);
}

void GroupEffectsBackend::setRotationFrequency(float value)
{
    rotation().setFrequency(value, m_groupObjects);
}

void GroupEffectsBackend::setRotationPhaseOffset(float value)
{
    rotation().setPhaseOffset(value, m_groupObjects, 0);
}

void GroupEffectsBackend::setRotationUsesCustomCenter(bool value)
{
    rotation().setUsesCustomCenter(value, m_groupObjects);
}

void GroupEffectsBackend::setSnakeApplyOnColor(bool value)
{
    snake().setApplyOnColor(value);
}

void GroupEffectsBackend::setSnakeApplyOnSpecial(bool value)
{
    snake().setApplyOnSpecial(value);
}

void GroupEffectsBackend::setSnakeDirection(const int& value)
{
    snake().setDirection(value);
}

void GroupEffectsBackend::setSnakeFrequency(float value)
{
    snake().setFrequency(value);
}

void GroupEffectsBackend::setSnakeTempoMultiplier(float value)
{
    snake().setTempoMultiplier(value);
}

void GroupEffectsBackend::setSnakeTempoMode(bool value)
{
    snake().setTempoMode(value);
}

void GroupEffectsBackend::setSnakeSustain(int value)
{
    snake().setSustain(value);
}

void GroupEffectsBackend::setSnakeRelease(int value)
{
    snake().setRelease(value);
}

} // namespace OV2
