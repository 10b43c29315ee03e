// The per-key setters of the group effects backend: each edit reaches the
// right uniform of the right look of every shape, whether its effect is on
// or not (off: stored, shown at the next switch-on).

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/support_groupeffects.h"
#include "src/ressource/randomcolorressource.h"
#include "src/ressource/tempo.h"
#include "support/samevalue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace OV2::test {
namespace {

// One edit and what it must send. The table test checks the row against its effect's look; the
// reference test uses only the name and the call.
struct SetterRow
{
    // Names the row in failure messages and heads its section in the reference text, so renaming
    // it changes the reference.
    const char* setter;
    std::function<void(GroupEffectsBackend&)> call;
    // The effect's number, used to find the look that must receive the uniform. For the rotation,
    // 23, the table test looks at the border's look instead.
    int effect;
    // Not unique across the table: phaseOffset and usesCustomCenter, for example, belong to
    // several effects, so a send is identified by uniform and look together.
    const char* uniform;
    // The value as the uniform receives it, which can differ from the setter's argument in value
    // and in type. setRadialGlowStrokes(3u) is expected as the int 3, and setLineDirection(3) as
    // the bool false.
    AnyValue expected;
};

// The rows run in order on one group: a row sees the values the rows
// before it stored (a phase factor spreads the percentage set just before).
std::vector<SetterRow> setterTable()
{
    // The expected values assume one shape and 120 beats per minute. A phase offset of 0.3 is
    // expected as 0 because a single shape has no neighbour to be shifted against. Some rows lean
    // on the row before: setGradientMotionMode(0) shows the angle 0.3 again, and
    // setRotationFrequency(0.3f) gives -0.3 because setRotationDirection(1) has already turned the
    // sign. Moving, adding or removing a row can therefore change what later rows must expect, as
    // well as the reference file.
    return {
        {"setBorderColor", [](GroupEffectsBackend& b) { b.setBorderColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 0, "borderColor", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setBorderThickness", [](GroupEffectsBackend& b) { b.setBorderThickness(0.3f); }, 0, "borderThickness", AnyValue(0.3f)},
        {"setBorderDepth", [](GroupEffectsBackend& b) { b.setBorderDepth(0.3f); }, 0, "repeatDepth", AnyValue(0.3f)},
        {"setBorderRepeatsNumber", [](GroupEffectsBackend& b) { b.setBorderRepeatsNumber(3); }, 0, "repeatInstancesNumber", AnyValue(3)},
        {"setBorderInnerOffset", [](GroupEffectsBackend& b) { b.setBorderInnerOffset(0.3f); }, 0, "innerOffset", AnyValue(0.3f)},
        {"setBorderMode", [](GroupEffectsBackend& b) { b.setBorderMode(2); }, 0, "borderMode", AnyValue(2)},
        {"setBorderPhaseOffset", [](GroupEffectsBackend& b) { b.setBorderPhaseOffset(0.3f); }, 0, "phaseOffset", AnyValue(0.0f)},
        {"setBorderScaleMode", [](GroupEffectsBackend& b) { b.setBorderScaleMode(false); }, 0, "repeatScaleFactor", AnyValue(0.5f)},
        {"setBorderSpeedOrTempo", [](GroupEffectsBackend& b) { b.setBorderSpeedOrTempo(1); }, 0, "borderSwitchFrequency", AnyValue(0.5f)},
        {"setBorderTempoMultiplier", [](GroupEffectsBackend& b) {
             // The row before left mode 1, where the frequency is the stored speed, so the tempo
             // mode has to be set first. At 120 beats per minute there are 2 beats a second, and
             // the multiplier 2 makes that 4.
             b.setBorderSpeedOrTempo(0);
             b.setBorderTempoMultiplier(2.0f);
         }, 0, "borderSwitchFrequency", AnyValue(4.0f)},
        {"setBorderUsesCustomCenter", [](GroupEffectsBackend& b) { b.setBorderUsesCustomCenter(false); }, 0, "usesCustomCenter", AnyValue(false)},
        {"setLineColor", [](GroupEffectsBackend& b) { b.setLineColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 1, "linesColor", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setLineThickness", [](GroupEffectsBackend& b) { b.setLineThickness(0.3f); }, 1, "linesThickness", AnyValue(0.3f)},
        {"setLineFade", [](GroupEffectsBackend& b) { b.setLineFade(0.3f); }, 1, "linesFade", AnyValue(0.3f)},
        {"setLineSpeed", [](GroupEffectsBackend& b) { b.setLineSpeed(0.3f); }, 1, "linesRevolutionFrequency", AnyValue(0.3f)},
        {"setLineLength", [](GroupEffectsBackend& b) { b.setLineLength(0.3f); }, 1, "linesLength", AnyValue(0.3f)},
        {"setLineDepth", [](GroupEffectsBackend& b) { b.setLineDepth(0.3f); }, 1, "repeatDepth", AnyValue(0.3f)},
        {"setLineRepeatsNumber", [](GroupEffectsBackend& b) { b.setLineRepeatsNumber(3); }, 1, "repeatInstancesNumber", AnyValue(3)},
        {"setLineInnerOffset", [](GroupEffectsBackend& b) { b.setLineInnerOffset(0.3f); }, 1, "linesRepeatDephase", AnyValue(0.3f)},
        {"setLineMode", [](GroupEffectsBackend& b) { b.setLineMode(2); }, 1, "linesMode", AnyValue(2)},
        {"setLineDashesNumber", [](GroupEffectsBackend& b) { b.setLineDashesNumber(3); }, 1, "linesDashesNumber", AnyValue(3)},
        {"setLinePhaseOffset", [](GroupEffectsBackend& b) { b.setLinePhaseOffset(0.3f); }, 1, "phaseOffset", AnyValue(0.0f)},
        {"setLineDirection", [](GroupEffectsBackend& b) { b.setLineDirection(3); }, 1, "linesClockwisePath", AnyValue(false)},
        {"setLineScaleMode", [](GroupEffectsBackend& b) { b.setLineScaleMode(true); }, 1, "repeatScaleFactor", AnyValue(1.0f)},
        {"setLineUsesCustomCenter", [](GroupEffectsBackend& b) { b.setLineUsesCustomCenter(false); }, 1, "usesCustomCenter", AnyValue(false)},
        {"setPlainColor", [](GroupEffectsBackend& b) { b.setPlainColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 3, "plainColor", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setGradientColor1", [](GroupEffectsBackend& b) { b.setGradientColor1(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 4, "gradientColor1", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setGradientColor2", [](GroupEffectsBackend& b) { b.setGradientColor2(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 4, "gradientColor2", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setGradientColorsProportion", [](GroupEffectsBackend& b) { b.setGradientColorsProportion(0.3f); }, 4, "colorsProportion", AnyValue(0.3f)},
        {"setGradientBlendMode", [](GroupEffectsBackend& b) { b.setGradientBlendMode(2); }, 4, "blendMode", AnyValue(2)},
        {"setGradientMode", [](GroupEffectsBackend& b) { b.setGradientMode(2); }, 4, "gradientMode", AnyValue(2)},
        {"setGradientAngle", [](GroupEffectsBackend& b) { b.setGradientAngle(0.3f); }, 4, "gradientAngle", AnyValue(0.3f)},
        {"setGradientMotionMode", [](GroupEffectsBackend& b) { b.setGradientMotionMode(0); }, 4, "gradientAngle", AnyValue(0.3f)},
        {"setFillInsideColor", [](GroupEffectsBackend& b) { b.setFillInsideColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 6, "insideColor", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setFillInsidePercentage", [](GroupEffectsBackend& b) { b.setFillInsidePercentage(0.3f); }, 6, "fillPercentage", AnyValue(0.3f)},
        {"setFillInsideFade", [](GroupEffectsBackend& b) { b.setFillInsideFade(0.3f); }, 6, "insideSmooth", AnyValue(0.3f)},
        {"setFillInsidePhaseFactor", [](GroupEffectsBackend& b) { b.setFillInsidePhaseFactor(0.3f); }, 6, "fillPercentage", AnyValue(0.3f)},
        {"setFillInsideUsesCustomCenter", [](GroupEffectsBackend& b) { b.setFillInsideUsesCustomCenter(false); }, 6, "usesCustomCenter", AnyValue(false)},
        {"setFillOutsideColor", [](GroupEffectsBackend& b) { b.setFillOutsideColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 7, "outsideColor", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setFillOutsidePercentage", [](GroupEffectsBackend& b) { b.setFillOutsidePercentage(0.3f); }, 7, "fillPercentage", AnyValue(0.3f)},
        {"setFillOutsideFade", [](GroupEffectsBackend& b) { b.setFillOutsideFade(0.3f); }, 7, "outsideSmooth", AnyValue(0.3f)},
        {"setFillOutsidePhaseFactor", [](GroupEffectsBackend& b) { b.setFillOutsidePhaseFactor(0.3f); }, 7, "fillPercentage", AnyValue(0.3f)},
        {"setFillOutsideUsesCustomCenter", [](GroupEffectsBackend& b) { b.setFillOutsideUsesCustomCenter(false); }, 7, "usesCustomCenter", AnyValue(false)},
        {"setFillCornerColor", [](GroupEffectsBackend& b) { b.setFillCornerColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 8, "cornersColor", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setFillCornerPercentage", [](GroupEffectsBackend& b) { b.setFillCornerPercentage(0.3f); }, 8, "fillPercentage", AnyValue(0.3f)},
        {"setFillCornerPhaseFactor", [](GroupEffectsBackend& b) { b.setFillCornerPhaseFactor(0.3f); }, 8, "fillPercentage", AnyValue(0.3f)},
        {"setFillSwipeSoloColor", [](GroupEffectsBackend& b) { b.setFillSwipeSoloColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 9, "swipeColor", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setFillSwipeSoloAngle", [](GroupEffectsBackend& b) { b.setFillSwipeSoloAngle(0.3f); }, 9, "swipeAngle", AnyValue(0.3f)},
        {"setFillSwipeSoloFade", [](GroupEffectsBackend& b) { b.setFillSwipeSoloFade(0.3f); }, 9, "swipeSmooth", AnyValue(0.3f)},
        {"setFillSwipeSoloPercentage", [](GroupEffectsBackend& b) { b.setFillSwipeSoloPercentage(0.3f); }, 9, "fillPercentage", AnyValue(0.3f)},
        {"setFillSwipeSoloPhaseFactor", [](GroupEffectsBackend& b) { b.setFillSwipeSoloPhaseFactor(0.3f); }, 9, "fillPercentage", AnyValue(0.3f)},
        {"setFillSwipeGlobalColor", [](GroupEffectsBackend& b) { b.setFillSwipeGlobalColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 10, "swipeColor", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setFillSwipeGlobalAngle", [](GroupEffectsBackend& b) { b.setFillSwipeGlobalAngle(0.3f); }, 10, "swipeAngle", AnyValue(0.3f)},
        {"setFillSwipeGlobalFade", [](GroupEffectsBackend& b) { b.setFillSwipeGlobalFade(0.3f); }, 10, "swipeSmooth", AnyValue(0.3f)},
        {"setFillSwipeGlobalPercentage", [](GroupEffectsBackend& b) { b.setFillSwipeGlobalPercentage(0.3f); }, 10, "fillPercentage", AnyValue(0.3f)},
        {"setFillStairsColor", [](GroupEffectsBackend& b) { b.setFillStairsColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 11, "stairsColor", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setFillStairsAngle", [](GroupEffectsBackend& b) { b.setFillStairsAngle(0.3f); }, 11, "stairsAngle", AnyValue(0.3f)},
        {"setFillStairsFade", [](GroupEffectsBackend& b) { b.setFillStairsFade(0.3f); }, 11, "stairsSmooth", AnyValue(0.3f)},
        {"setFillStairsPercentage", [](GroupEffectsBackend& b) { b.setFillStairsPercentage(0.3f); }, 11, "fillPercentage", AnyValue(0.3f)},
        {"setFillStairsPhaseFactor", [](GroupEffectsBackend& b) { b.setFillStairsPhaseFactor(0.3f); }, 11, "fillPercentage", AnyValue(0.3f)},
        {"setFillHypnoColor", [](GroupEffectsBackend& b) { b.setFillHypnoColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 12, "color", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setFillHypnoFrequency", [](GroupEffectsBackend& b) { b.setFillHypnoFrequency(0.3f); }, 12, "frequency", AnyValue(0.3f)},
        {"setFillHypnoPhaseOffset", [](GroupEffectsBackend& b) { b.setFillHypnoPhaseOffset(0.3f); }, 12, "phaseOffset", AnyValue(0.0f)},
        {"setFillHypnoUsesCustomCenter", [](GroupEffectsBackend& b) { b.setFillHypnoUsesCustomCenter(false); }, 12, "usesCustomCenter", AnyValue(false)},
        {"setFillStripesColor", [](GroupEffectsBackend& b) { b.setFillStripesColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 13, "inColor", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setFillStripesWidth", [](GroupEffectsBackend& b) { b.setFillStripesWidth(0.3f); }, 13, "width", AnyValue(0.3f)},
        {"setFillStripesSpacing", [](GroupEffectsBackend& b) { b.setFillStripesSpacing(0.3f); }, 13, "spacing", AnyValue(0.3f)},
        {"setFillStripesAngle", [](GroupEffectsBackend& b) { b.setFillStripesAngle(0.3f); }, 13, "angle", AnyValue(0.3f)},
        {"setFillStripesSpeed", [](GroupEffectsBackend& b) { b.setFillStripesSpeed(0.3f); }, 13, "speed", AnyValue(0.3f)},
        {"setFillStripesPhaseOffset", [](GroupEffectsBackend& b) { b.setFillStripesPhaseOffset(0.3f); }, 13, "phaseOffset", AnyValue(0.0f)},
        {"setFillDoubleStripesColor", [](GroupEffectsBackend& b) { b.setFillDoubleStripesColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 14, "inColor", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setFillDoubleStripesWidth1", [](GroupEffectsBackend& b) { b.setFillDoubleStripesWidth1(0.3f); }, 14, "width1", AnyValue(0.3f)},
        {"setFillDoubleStripesWidth2", [](GroupEffectsBackend& b) { b.setFillDoubleStripesWidth2(0.3f); }, 14, "width2", AnyValue(0.3f)},
        {"setFillDoubleStripesSpacing1", [](GroupEffectsBackend& b) { b.setFillDoubleStripesSpacing1(0.3f); }, 14, "spacing1", AnyValue(0.3f)},
        {"setFillDoubleStripesSpacing2", [](GroupEffectsBackend& b) { b.setFillDoubleStripesSpacing2(0.3f); }, 14, "spacing2", AnyValue(0.3f)},
        {"setFillDoubleStripesSpeed1", [](GroupEffectsBackend& b) { b.setFillDoubleStripesSpeed1(0.3f); }, 14, "speed1", AnyValue(0.3f)},
        {"setFillDoubleStripesSpeed2", [](GroupEffectsBackend& b) { b.setFillDoubleStripesSpeed2(0.3f); }, 14, "speed2", AnyValue(0.3f)},
        {"setFillDoubleStripesAngle1", [](GroupEffectsBackend& b) { b.setFillDoubleStripesAngle1(0.3f); }, 14, "angle1", AnyValue(0.3f)},
        {"setFillDoubleStripesAngle2", [](GroupEffectsBackend& b) { b.setFillDoubleStripesAngle2(0.3f); }, 14, "angle2", AnyValue(0.3f)},
        {"setFillDoubleStripesPhaseOffset", [](GroupEffectsBackend& b) { b.setFillDoubleStripesPhaseOffset(0.3f); }, 14, "phaseOffset", AnyValue(0.0f)},
        {"setFillMosaicColor", [](GroupEffectsBackend& b) { b.setFillMosaicColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 15, "mosaicColor", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setFillMosaicFrequency", [](GroupEffectsBackend& b) { b.setFillMosaicFrequency(0.3f); }, 15, "mosaicSparkleFrequency", AnyValue(0.3f)},
        {"setFillMosaicPhaseOffset", [](GroupEffectsBackend& b) { b.setFillMosaicPhaseOffset(0.3f); }, 15, "phaseOffset", AnyValue(0.0f)},
        {"setFillMosaicUsesCustomCenter", [](GroupEffectsBackend& b) { b.setFillMosaicUsesCustomCenter(false); }, 15, "usesCustomCenter", AnyValue(false)},
        {"setRadialGlowColor", [](GroupEffectsBackend& b) { b.setRadialGlowColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 16, "color", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setRadialGlowThickness", [](GroupEffectsBackend& b) { b.setRadialGlowThickness(0.05f); }, 16, "thickness", AnyValue(0.05f)},
        {"setRadialGlowSpeed", [](GroupEffectsBackend& b) { b.setRadialGlowSpeed(0.3f); }, 16, "speed", AnyValue(0.3f)},
        {"setRadialGlowInnerPhase", [](GroupEffectsBackend& b) { b.setRadialGlowInnerPhase(0.3f); }, 16, "innerPhase", AnyValue(0.3f)},
        {"setRadialGlowPhaseOffset", [](GroupEffectsBackend& b) { b.setRadialGlowPhaseOffset(0.3f); }, 16, "phaseOffset", AnyValue(0.0f)},
        {"setRadialGlowStrokes", [](GroupEffectsBackend& b) { b.setRadialGlowStrokes(3u); }, 16, "strokes", AnyValue(3)},
        {"setRadialGlowWaves", [](GroupEffectsBackend& b) { b.setRadialGlowWaves(3u); }, 16, "waves", AnyValue(3)},
        {"setRadialGlowUsesCustomCenter", [](GroupEffectsBackend& b) { b.setRadialGlowUsesCustomCenter(false); }, 16, "usesCustomCenter", AnyValue(false)},
        {"setWireFrameColor", [](GroupEffectsBackend& b) { b.setWireFrameColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 17, "color", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setWireFrameThickness", [](GroupEffectsBackend& b) { b.setWireFrameThickness(0.05f); }, 17, "thickness", AnyValue(0.05f)},
        {"setWireFrameSpeed", [](GroupEffectsBackend& b) { b.setWireFrameSpeed(0.3f); }, 17, "speed", AnyValue(0.3f)},
        {"setWireFrameInnerPhase", [](GroupEffectsBackend& b) { b.setWireFrameInnerPhase(0.3f); }, 17, "innerPhase", AnyValue(0.3f)},
        {"setWireFramePhaseOffset", [](GroupEffectsBackend& b) { b.setWireFramePhaseOffset(0.3f); }, 17, "phaseOffset", AnyValue(0.0f)},
        {"setWireFrameStrokes", [](GroupEffectsBackend& b) { b.setWireFrameStrokes(3u); }, 17, "strokes", AnyValue(3)},
        {"setWireFrameWaves", [](GroupEffectsBackend& b) { b.setWireFrameWaves(3u); }, 17, "waves", AnyValue(3)},
        {"setWireFrameDirection", [](GroupEffectsBackend& b) { b.setWireFrameDirection(1); }, 17, "path", AnyValue(1)},
        {"setRoundTripColor", [](GroupEffectsBackend& b) { b.setRoundTripColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 18, "color", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setRoundTripThickness", [](GroupEffectsBackend& b) { b.setRoundTripThickness(0.05f); }, 18, "thickness", AnyValue(0.05f)},
        {"setRoundTripSpeed", [](GroupEffectsBackend& b) { b.setRoundTripSpeed(0.3f); }, 18, "speed", AnyValue(0.3f)},
        {"setRoundTripInnerPhase", [](GroupEffectsBackend& b) { b.setRoundTripInnerPhase(0.3f); }, 18, "innerPhase", AnyValue(0.3f)},
        {"setRoundTripPhaseOffset", [](GroupEffectsBackend& b) { b.setRoundTripPhaseOffset(0.3f); }, 18, "phaseOffset", AnyValue(0.0f)},
        {"setRoundTripStrokes", [](GroupEffectsBackend& b) { b.setRoundTripStrokes(3u); }, 18, "strokes", AnyValue(3)},
        {"setRoundTripWaves", [](GroupEffectsBackend& b) { b.setRoundTripWaves(3u); }, 18, "waves", AnyValue(3)},
        {"setRoundTripDirection", [](GroupEffectsBackend& b) { b.setRoundTripDirection(1); }, 18, "path", AnyValue(1)},
        {"setRoundTripUsesCustomCenter", [](GroupEffectsBackend& b) { b.setRoundTripUsesCustomCenter(false); }, 18, "usesCustomCenter", AnyValue(false)},
        {"setRoundTripDepth", [](GroupEffectsBackend& b) { b.setRoundTripDepth(0.3f); }, 18, "depth", AnyValue(0.3f)},
        {"setStrokesColor", [](GroupEffectsBackend& b) { b.setStrokesColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 19, "color", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setStrokesThickness", [](GroupEffectsBackend& b) { b.setStrokesThickness(0.05f); }, 19, "thickness", AnyValue(0.05f)},
        {"setStrokesSpeed", [](GroupEffectsBackend& b) { b.setStrokesSpeed(0.3f); }, 19, "speed", AnyValue(0.3f)},
        {"setStrokesInnerPhase", [](GroupEffectsBackend& b) { b.setStrokesInnerPhase(0.3f); }, 19, "innerPhase", AnyValue(0.3f)},
        {"setStrokesPhaseOffset", [](GroupEffectsBackend& b) { b.setStrokesPhaseOffset(0.3f); }, 19, "phaseOffset", AnyValue(0.0f)},
        {"setStrokesStrokes", [](GroupEffectsBackend& b) { b.setStrokesStrokes(3u); }, 19, "strokes", AnyValue(3)},
        {"setStrokesDirection", [](GroupEffectsBackend& b) { b.setStrokesDirection(1); }, 19, "path", AnyValue(1)},
        {"setOrigamiColor", [](GroupEffectsBackend& b) { b.setOrigamiColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 20, "color", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setOrigamiThickness", [](GroupEffectsBackend& b) { b.setOrigamiThickness(0.05f); }, 20, "thickness", AnyValue(0.05f)},
        {"setOrigamiSpeed", [](GroupEffectsBackend& b) { b.setOrigamiSpeed(0.3f); }, 20, "frequency", AnyValue(0.3f)},
        {"setOrigamiInnerPhase", [](GroupEffectsBackend& b) { b.setOrigamiInnerPhase(0.3f); }, 20, "innerOffset", AnyValue(0.3f)},
        {"setOrigamiPhaseOffset", [](GroupEffectsBackend& b) { b.setOrigamiPhaseOffset(0.3f); }, 20, "phaseOffset", AnyValue(0.0f)},
        {"setOrigamiInstances", [](GroupEffectsBackend& b) { b.setOrigamiInstances(3u); }, 20, "instances", AnyValue(3)},
        {"setElasticColor", [](GroupEffectsBackend& b) { b.setElasticColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }, 21, "color", AnyValue(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f))},
        {"setElasticThickness", [](GroupEffectsBackend& b) { b.setElasticThickness(0.05f); }, 21, "thickness", AnyValue(0.05f)},
        {"setElasticSpeed", [](GroupEffectsBackend& b) { b.setElasticSpeed(0.3f); }, 21, "speed", AnyValue(0.3f)},
        {"setElasticInnerPhase", [](GroupEffectsBackend& b) { b.setElasticInnerPhase(0.3f); }, 21, "innerPhase", AnyValue(0.3f)},
        {"setElasticPhaseOffset", [](GroupEffectsBackend& b) { b.setElasticPhaseOffset(0.3f); }, 21, "phaseOffset", AnyValue(0.0f)},
        {"setElasticInstances", [](GroupEffectsBackend& b) { b.setElasticInstances(3u); }, 21, "instances", AnyValue(3)},
        {"setElasticUsesCustomCenter", [](GroupEffectsBackend& b) { b.setElasticUsesCustomCenter(false); }, 21, "usesCustomCenter", AnyValue(false)},
        {"setElasticType", [](GroupEffectsBackend& b) { b.setElasticType(2); }, 21, "type", AnyValue(2)},
        {"setElasticStringToggled", [](GroupEffectsBackend& b) { b.setElasticStringToggled(true); }, 21, "stringToggled", AnyValue(true)},
        {"setRotationXActive", [](GroupEffectsBackend& b) { b.setRotationXActive(false); }, 23, "rotationXActive", AnyValue(false)},
        {"setRotationYActive", [](GroupEffectsBackend& b) { b.setRotationYActive(true); }, 23, "rotationYActive", AnyValue(true)},
        {"setRotationZActive", [](GroupEffectsBackend& b) { b.setRotationZActive(true); }, 23, "rotationZActive", AnyValue(true)},
        {"setRotationDirection", [](GroupEffectsBackend& b) { b.setRotationDirection(1); }, 23, "rotationFrequency", AnyValue(-0.5f)},
        {"setRotationFrequency", [](GroupEffectsBackend& b) { b.setRotationFrequency(0.3f); }, 23, "rotationFrequency", AnyValue(-0.3f)},
        {"setRotationPhaseOffset", [](GroupEffectsBackend& b) { b.setRotationPhaseOffset(0.3f); }, 23, "rotationPhaseOffset", AnyValue(0.0f)},
        {"setRotationUsesCustomCenter", [](GroupEffectsBackend& b) { b.setRotationUsesCustomCenter(false); }, 23, "usesCustomRotationCenter", AnyValue(false)},    };
}

// Runs the table on a single shape with the effects switched on, and checks that the wanted
// uniform arrives with the right value and that no other look is written, the rotation excepted.
TEST(GroupEffectsSetters, EverySetterReachesItsUniformOnItsEffectsLook)
{
    // The tempo is one instance shared by all tests of the process, so it is set here rather than
    // taken as found. The row of the border's tempo multiplier needs 120 to arrive at 4.
    Tempo::instance().setBpm(120);
    // One shape, because the phase offset rows expect 0.
    EffectsGroupFixture f(1);
    // The effects must be on, since a setter whose effect is off sends nothing. Numbers without a
    // parameter set are skipped, and so are the snake and the random colour, which have no row in
    // the table: their setters reach sources instead of uniforms and are tested further down.
    for (int e = 0; e <= 23; ++e)
        if (hasParameterSet(e) && e != int(Effect::Snake) && e != int(Effect::PlainColorRandom))
            f.toggle(toEffect(e), true);
    FakeGroupObject& shape = *f.owned[0];
    const std::vector<SetterRow> table = setterTable();
    // The fixed count makes a row that is dropped or added by accident show up; it has to be
    // changed together with the table.
    EXPECT_EQ(table.size(), 139u);
    for (const SetterRow& row : table) {
        // Puts the setter's name into any failure of this pass, which the line number alone could
        // not tell.
        SCOPED_TRACE(row.setter);
        // Without this, lastSent could find a value left by the switch-on or by an earlier row and
        // pass although this setter sent nothing.
        f.side->clearRecords();
        row.call(*f.backend);
        // The rotation writes the common uniforms of the other looks.
        const int lookOf = row.effect == int(Effect::Rotation) ? int(Effect::Border) : row.effect;
        // Asked for afresh in each pass, as the look depends on the row.
        const GLAppearanceID look = shape.getAppearanceID(lookOf);
        ASSERT_FALSE(look.isNull());
        // The last send counts, because one row may send a uniform more than once: the tempo
        // multiplier row makes two calls, and only the second leads to 4.
        const SentParameter* sent = f.side->lastSent(row.uniform, look);
        // Ends the test here, as the checks below read through the pointer.
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->object, shape.sceneObjectID);
        EXPECT_TRUE(sameValue(sent->value, row.expected));
        // Every send of the row is examined, not just the expected uniform, so an edit that also
        // leaks into another effect's look fails. The rotation is left out because writing to
        // several looks is its normal work.
        if (row.effect != int(Effect::Rotation)) {
            for (const SentParameter& p : f.side->sent)
                EXPECT_EQ(p.appearance, look) << p.name;
        }
    }
}

// One value as text, exact for floats.
QString valueText(const AnyValue& v)
{
    // The pointer form of any_cast gives null when the held type is a different one, so the tests
    // can be tried in turn without exceptions. Nine significant digits are enough to tell any two
    // floats apart: 0.3f becomes 0.300000012, while 0.5f stays 0.5.
    if (const float* x = std::any_cast<float>(&v))
        return QString::number(double(*x), 'g', 9);
    // The type must match exactly. An unsigned count would not be taken for an int and would end
    // at the question mark.
    if (const int* x = std::any_cast<int>(&v))
        return QString::number(*x);
    if (const bool* x = std::any_cast<bool>(&v))
        return *x ? QStringLiteral("true") : QStringLiteral("false");
    // The four components are joined by semicolons and contain no space, so the colour 0.5, 0, 0,
    // 1 reads 0.5;0;0;1.
    if (const glm::vec4* x = std::any_cast<glm::vec4>(&v))
        return QStringLiteral("%1;%2;%3;%4")
            .arg(double(x->r), 0, 'g', 9)
            .arg(double(x->g), 0, 'g', 9)
            .arg(double(x->b), 0, 'g', 9)
            .arg(double(x->a), 0, 'g', 9);
    // A value of some other type keeps its line in the text, but shows only this mark.
    return QStringLiteral("?");
}

// The sends since the last clear, one line each: shape, effect whose look
// received it, uniform and value; sorted by shape, look and uniform, with
// the sends of one uniform in the order they went (the last one stays).
QString sendsText(const EffectsGroupFixture& f)
{
    QStringList lines;
    for (const SentParameter& p : f.side->sent) {
        // Both numbers stay at -1 when no shape or look matches, so such a send still appears in
        // the text instead of being dropped.
        int shape = -1;
        int effect = -1;
        for (std::size_t i = 0; i < f.owned.size(); ++i) {
            // The shape is recognised by its scene object, and its position in the fixture is
            // written rather than the id itself.
            if (f.owned[i]->sceneObjectID != p.object)
                continue;
            shape = int(i);
            // Looks are matched by id over all effect numbers. A send without a look is kept from
            // matching an effect that has none, since both ids would be null. The search does not
            // stop at a match, so if two effects had the same look the higher number would be
            // written.
            for (int e = 0; e < EffectCount; ++e)
                if (!p.appearance.isNull() && f.owned[i]->getAppearanceID(e) == p.appearance)
                    effect = e;
        }
        // The name and the value go in through one arg call, which fills both places in a single
        // pass, so a percent sign in the name could not be mistaken for the place of the value.
        lines << QStringLiteral("%1 %2 %3 %4").arg(shape).arg(effect).arg(QString::fromStdString(p.name), valueText(p.value));
    }
    // The sort must be stable: two sends of one uniform to the same look have equal keys and have
    // to keep the order they went in. The key is the first three words, without the value. It is
    // compared as text, so effect 10 comes before effect 2; that is the order in the reference
    // file too. A uniform name containing a space would break the key.
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return a.section(QLatin1Char(' '), 0, 2) < b.section(QLatin1Char(' '), 0, 2);
    });
    // An edit that sends nothing adds no blank line, and otherwise the text ends with a line break
    // so that the next heading starts on its own line.
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A group with every effect on, every setter of the table used once: what
// the switch-ons and the edits send to the looks, and the group's effects
// record, are kept word for word in a reference file, so that a change in
// how the sets store, send or write their values shows here.
TEST(GroupEffectsSetters, EveryEffectOnAndEverySetterUsedSendsAndWritesTheReference)
{
    // The reference holds frequencies derived from the tempo, so the test has to run at the same
    // 120 each time.
    Tempo::instance().setBpm(120);
    // Two shapes instead of one, so that values spread over the shapes can show in the reference
    // as well.
    EffectsGroupFixture f(2);
    QString text;
    // The effects stay on once switched, so a section shows what one switch-on sends while those
    // before it are already running. Changing the order of this list reorders the sections and may
    // change their content.
    for (Effect e : parameterEffects) {
        // Cleared before the toggle, so the section holds the sends of this switch-on alone.
        f.side->clearRecords();
        f.toggle(e, true);
        text += QStringLiteral("== on %1\n").arg(toInt(e)) + sendsText(f);
    }
    // The same rows as in the table test, here with their expected column unused. They run after
    // the last switch-on, so an edit meets all the effects at work, and the values left by one row
    // stay for the next.
    for (const SetterRow& row : setterTable()) {
        f.side->clearRecords();
        row.call(*f.backend);
        text += QStringLiteral("== %1\n").arg(QLatin1String(row.setter)) + sendsText(f);
    }
    // Captured after the last edit, so the record contains what the whole run stored, including
    // sets whose setters sent nothing.
    const QByteArray record = GroupEffectsBlueprint(*f.backend).toXml(QStringLiteral("groupEffects"));
    // Compared as bytes, so a change in spacing or in the number of digits counts as a difference.
    const QByteArray actual = text.toUtf8() + "== record\n" + record + "\n";

    // Built from the source folder given at compile time, so the result does not depend on the
    // folder the test is started from.
    const QString path = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/groupeffects/everyeffect.txt");
    QFile file(path);
    // Only an EXPECT: if the file cannot be opened, the test goes on with an empty expectation,
    // reports the difference below and writes the actual text out, which is how a new reference
    // can be obtained.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray expected = file.readAll();
    if (actual != expected) {
        // The actual text goes to the temporary folder and the reference itself is never
        // overwritten by a run. Compare the two files before taking over a change that was
        // intended.
        QFile out(QDir::temp().filePath(QStringLiteral("everyeffect.actual.txt")));
        // If this file cannot be opened either, the failure below is still reported.
        if (out.open(QIODevice::WriteOnly))
            out.write(actual);
        // Not fatal, so the reading back of the record is checked even when the text differs.
        ADD_FAILURE() << "differs from " << path.toStdString() << "; written: " << out.fileName().toStdString();
    }
    // The record reads back to the same bytes.
    std::unique_ptr<GroupEffectsBlueprint> read = GroupEffectsBlueprint::fromXml(record);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toXml(QStringLiteral("groupEffects")), record);
}

TEST(GroupEffectsSetters, AnEffectThatIsOffStoresTheValueAndShowsItWhenSwitchedOn)
{
    // The effect is left off at first, unlike in the table test.
    EffectsGroupFixture f(2);
    f.backend->setFillInsideColor(glm::vec4(0.5f, 0.0f, 0.0f, 1.0f));
    // The edit must not reach any uniform while the effect is off, whatever its name, so the whole
    // list of sends is checked.
    EXPECT_TRUE(f.side->sent.empty());
    // The colour set above is sent now, by the switch-on itself, without another call of the
    // setter.
    f.toggle(Effect::FillInside, true);
    EXPECT_EQ(f.side->lastSent("insideColor")->asColor(), glm::vec4(0.5f, 0.0f, 0.0f, 1.0f));
}

// The speed and the tempo both feed borderSwitchFrequency, and the mode decides which one is sent:
// 1 takes the stored speed, 0 takes the tempo.
TEST(GroupEffectsSetters, BorderSpeedFollowsItsMode)
{
    Tempo::instance().setBpm(120);
    EffectsGroupFixture f(1);
    f.toggle(Effect::Border, true);
    // Switching on may already send a frequency, and that would spoil the null check two lines
    // below.
    f.side->clearRecords();
    // The border starts in tempo mode, so the speed is only stored and nothing is sent.
    f.backend->setBorderSpeed(2.0f);
    EXPECT_EQ(f.side->lastSent("borderSwitchFrequency"), nullptr);
    // Switching the mode brings out the speed 2 stored a moment ago.
    f.backend->setBorderSpeedOrTempo(1);
    EXPECT_FLOAT_EQ(f.side->lastSent("borderSwitchFrequency")->asFloat(), 2.0f);
    // 120 beats per minute make 2 a second, the same number as the stored speed, so this check
    // alone could not tell the two modes apart.
    f.backend->setBorderSpeedOrTempo(0);
    EXPECT_FLOAT_EQ(f.side->lastSent("borderSwitchFrequency")->asFloat(), 2.0f);
    // Now it can: in tempo mode a change of tempo is sent without any setter being called, and 60
    // beats per minute give 1, while the stored speed is still 2.
    Tempo::instance().setBpm(60);
    EXPECT_FLOAT_EQ(f.side->lastSent("borderSwitchFrequency")->asFloat(), 1.0f);
    // Put back because the tempo instance outlives this test.
    Tempo::instance().setBpm(120);
}

TEST(GroupEffectsSetters, GradientRangeAndDirection)
{
    EffectsGroupFixture f(1);
    // The ends are given in the wrong order on purpose: the setter must sort them, and the lower
    // one, 0.2, must also become the left value of the angle.
    f.backend->setGradientAngleRange(0.8f, 0.2f);
    EXPECT_FLOAT_EQ(f.backend->plainColorGradient().minAngle, 0.2f);
    EXPECT_FLOAT_EQ(f.backend->plainColorGradient().maxAngle, 0.8f);
    EXPECT_FLOAT_EQ(f.backend->plainColorGradient().angle.leftValue<float>(), 0.2f);
    f.backend->setGradientMotionMode(1);
    // Called after the motion mode is set, and seen through the animation mode of the angle, not
    // through a field of its own.
    f.backend->setGradientRotateDirection(RIGHT);
    EXPECT_EQ(f.backend->plainColorGradient().angle.animationMode(), 6);
}

TEST(GroupEffectsSetters, RandomPoolEdits)
{
    EffectsGroupFixture f(1);
    // A reference to the backend's own set, so the edits made through the backend below are
    // visible here without asking again.
    PlainColorRandomEffectParameters& random = f.backend->plainColorRandom();
    ASSERT_EQ(random.pool().size(), 3u);
    // Copied by value before the pool is edited, to be recognised after colours have come and
    // gone.
    const glm::vec4 third = random.pool()[2].color;
    // An index below the range must be accepted without harm; the colour found first afterwards is
    // checked.
    f.backend->removeRandomPoolColor(-1);
    EXPECT_EQ(random.pool()[0].color, glm::vec4(0.0f, 0.6f, 1.0f, 1.0f));
    // A colour is added at the end and starts with weight 5.
    f.backend->addRandomPoolColor(glm::vec4(0.5f));
    EXPECT_EQ(random.pool().back().weight, 5);
    // An index past the end takes off the last colour. The one just added goes, and the colour
    // that was third at the start is last again.
    f.backend->removeRandomPoolColor(10);
    EXPECT_EQ(random.pool().back().color, third);
    // Index 3 lies past the end of the pool by now, so this call must do no harm; the check below
    // is for the entry at index 1.
    f.backend->setRandomPoolWeight(3, 7);
    f.backend->setRandomPoolWeight(1, 7);
    EXPECT_EQ(random.pool()[1].weight, 7);
    f.backend->setRandomPoolColor(1, glm::vec4(0.25f));
    EXPECT_EQ(random.pool()[1].color, glm::vec4(0.25f));
    f.backend->setRandomFade(0.7f);
    f.backend->setRandomFrequency(3.0f);
    f.backend->setRandomTempoMultiplier(0.5f);
    // With the tempo mode off, the effective frequency is the plain 3. The multiplier 0.5 set
    // before is stored but plays no part, otherwise the result would not be 3.
    f.backend->setRandomTempoMode(false);
    EXPECT_FLOAT_EQ(random.effectiveFrequency(), 3.0f);
    EXPECT_FLOAT_EQ(random.fade, 0.7f);
}

TEST(GroupEffectsSetters, SnakeSettersReachItsEnvelopeOnceItExists)
{
    Tempo::instance().setBpm(120);
    EffectsGroupFixture f(2);
    // Holds the work of the fake side back until flush, so the edits and the switch-on all come
    // before the envelope exists.
    f.side->deferred = true;
    f.backend->setSnakeTempoMode(false);
    f.backend->setSnakeFrequency(3.0f);
    // Stored but not used while the tempo mode is off. At 120 beats per minute it would give 4,
    // which keeps the two cases apart in the check for 3 below.
    f.backend->setSnakeTempoMultiplier(2.0f);
    f.backend->setSnakeSustain(100);
    f.backend->setSnakeRelease(200);
    f.backend->setSnakeApplyOnColor(false);
    f.backend->setSnakeApplyOnSpecial(false);
    f.backend->setSnakeDirection(LEFT);
    // The switch-on only asks for the envelope; with the side deferred, no frequency can be sent
    // to it yet.
    f.toggle(Effect::Snake, true);
    EXPECT_TRUE(f.side->frequencies.empty());
    f.side->flush();
    // The stored frequency must arrive once the envelope is there, although its setter ran long
    // before.
    ASSERT_FALSE(f.side->frequencies.empty());
    // Speed mode: the frequency, not the tempo's.
    EXPECT_FLOAT_EQ(f.side->frequencies.back().second, 3.0f);
    SnakeEffectParameters& snake = f.backend->snake();
    EXPECT_EQ(snake.sustain, 100);
    EXPECT_EQ(snake.releaseMs, 200);
    // Effect 3 is the plain colour and 6 the inside fill, one effect for each of the two switches
    // turned off above.
    EXPECT_FALSE(snake.appliesTo(3));
    EXPECT_FALSE(snake.appliesTo(6));
}

// The random colours' and the snake's setters send no uniform: they reach
// the sources those sets made, each source of the group.
TEST(GroupEffectsSetters, RandomColourAndSnakeSettersReachTheirSources)
{
    Tempo::instance().setBpm(120);
    EffectsGroupFixture f(2);
    f.toggle(Effect::PlainColorRandom, true);
    // Plain pointers to sources that the fake side keeps. They are collected once and used through
    // all the edits, so the test also relies on an edit changing the existing source, not
    // replacing it.
    std::vector<RandomColorRessource*> sources;
    for (const BoundParameter& b : f.side->bound)
        if (b.name == "plainColor")
            sources.push_back(dynamic_cast<RandomColorRessource*>(f.side->ressource(b.ressource)));
    // One source for each of the two shapes.
    ASSERT_EQ(sources.size(), 2u);
    for (RandomColorRessource* r : sources) {
        ASSERT_NE(r, nullptr);
        // Three colours of weight 5 each.
        EXPECT_EQ(r->totalWeight(), 15);
    }
    // The first weight goes from 5 to 9 and a fourth colour brings 5 more: 9 + 5 + 5 + 5 = 24.
    f.backend->setRandomPoolWeight(0, 9);
    f.backend->addRandomPoolColor(glm::vec4(0.5f));
    // Changes the colour just added, at index 3, and leaves its weight alone.
    f.backend->setRandomPoolColor(3, glm::vec4(0.25f));
    for (RandomColorRessource* r : sources) {
        EXPECT_EQ(r->totalWeight(), 24);
        // The running sums of the weights are 9, 14, 19 and 24, so 23 falls into the last part,
        // the fourth colour. Its new value shows that the recolouring reached the source as well.
        r->pickNextColor(23);
        EXPECT_EQ(r->currentColor(), glm::vec4(0.25f));
    }
    // Takes away the colour of weight 9, so 24 falls back to 15.
    f.backend->removeRandomPoolColor(0);
    for (RandomColorRessource* r : sources)
        EXPECT_EQ(r->totalWeight(), 15);

    // The random colour starts in tempo mode: 2 beats a second times the multiplier 2 gives 4.
    f.backend->setRandomTempoMultiplier(2.0f);
    for (RandomColorRessource* r : sources)
        EXPECT_FLOAT_EQ(r->lfo()->frequency(), 4.0f);
    // Leaves the tempo and falls back to the set's own frequency, 2, which this test has not
    // touched so far.
    f.backend->setRandomTempoMode(false);
    for (RandomColorRessource* r : sources)
        EXPECT_FLOAT_EQ(r->lfo()->frequency(), 2.0f);
    f.backend->setRandomFrequency(3.0f);
    for (RandomColorRessource* r : sources)
        EXPECT_FLOAT_EQ(r->lfo()->frequency(), 3.0f);
    // Checked before the fade is set, so that the change to smooth below can only come from
    // setRandomFade.
    for (RandomColorRessource* r : sources)
        EXPECT_FALSE(r->lfo()->smooth());
    f.backend->setRandomFade(0.7f);
    for (RandomColorRessource* r : sources)
        EXPECT_TRUE(r->lfo()->smooth());

    // The snake over both shapes, driving a colour and a special effect.
    f.toggle(Effect::PlainColorNormal, true);
    f.toggle(Effect::FillInside, true);
    // The ids 1 and 2 name the two shapes of the fixture. The path is set before the switch-on,
    // which then makes the envelope over both.
    f.backend->setSnakePath({MappingGeoObjectID(1), MappingGeoObjectID(2)});
    f.toggle(Effect::Snake, true);
    // Kept to check that the later edits go to this very envelope and do not make a new one.
    const RessourceID envelope = f.backend->snake().envelope();
    ASSERT_FALSE(envelope.isNull());
    // Drops what the switch-on recorded, so that the values below come from the edits, and so that
    // the unbound list searched at the end starts empty.
    f.side->clearRecords();
    f.backend->setSnakeSustain(100);
    ASSERT_FALSE(f.side->envelopes.empty());
    EXPECT_EQ(f.side->envelopes.back().first, envelope);
    // Slot 2 carries the sustain and slot 3 the release. An edit fills its own slot and puts -1 in
    // the other, so the release edit below sends -1 for the sustain and does not repeat 100.
    EXPECT_FLOAT_EQ(f.side->envelopes.back().second[2], 100.0f);
    EXPECT_FLOAT_EQ(f.side->envelopes.back().second[3], -1.0f);
    f.backend->setSnakeRelease(200);
    EXPECT_FLOAT_EQ(f.side->envelopes.back().second[3], 200.0f);
    EXPECT_FLOAT_EQ(f.side->envelopes.back().second[2], -1.0f);

    // Still in tempo mode, so 2 beats a second times 2 gives 4.
    f.backend->setSnakeTempoMultiplier(2.0f);
    ASSERT_FALSE(f.side->frequencies.empty());
    EXPECT_EQ(f.side->frequencies.back().first, envelope);
    EXPECT_FLOAT_EQ(f.side->frequencies.back().second, 4.0f);
    // Out of tempo mode the snake's own frequency counts, 1 until the next call sets it to 3.
    f.backend->setSnakeTempoMode(false);
    EXPECT_FLOAT_EQ(f.side->frequencies.back().second, 1.0f);
    f.backend->setSnakeFrequency(3.0f);
    EXPECT_FLOAT_EQ(f.side->frequencies.back().second, 3.0f);

    // The direction is sent as the sign of the phase factor: 0.5 to the left, -0.5 to the right.
    f.backend->setSnakeDirection(LEFT);
    ASSERT_FALSE(f.side->phaseFactors.empty());
    EXPECT_EQ(f.side->phaseFactors.back().first, envelope);
    EXPECT_FLOAT_EQ(f.side->phaseFactors.back().second, 0.5f);
    f.backend->setSnakeDirection(RIGHT);
    EXPECT_FLOAT_EQ(f.side->phaseFactors.back().second, -0.5f);

    // The looks of the first shape stand for the group here, one of a colour effect and one of a
    // special effect.
    const GLAppearanceID plain = f.owned[0]->getAppearanceID(toInt(Effect::PlainColorNormal));
    const GLAppearanceID fill = f.owned[0]->getAppearanceID(toInt(Effect::FillInside));
    // Looks for a record that the envelope was taken off the opacity of the given look. Uniform,
    // source and look must all match, since other bindings may be undone in the same step.
    auto unboundFrom = [&](GLAppearanceID look) {
        for (const BoundParameter& b : f.side->unbound)
            if (b.appearance == look && b.ressource == envelope && b.name == "mainOpacity")
                return true;
        return false;
    };
    // Only the colour look may lose the envelope. That the fill still has it must be checked
    // before the next edit, because the list of unbound records keeps growing.
    f.backend->setSnakeApplyOnColor(false);
    EXPECT_TRUE(unboundFrom(plain));
    EXPECT_FALSE(unboundFrom(fill));
    f.backend->setSnakeApplyOnSpecial(false);
    EXPECT_TRUE(unboundFrom(fill));
}

} // namespace
} // namespace OV2::test
