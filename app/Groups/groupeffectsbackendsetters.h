#pragma once

// The per-key setters of the group effects backend, one row each: the
// setter, the value it takes, the accessor of its effect's set and where the
// value goes. That is a member of the set, stored and sent as the member's
// row in the set's field table says; or a setter of the set, where the set
// treats the value by hand (a rule between members, a checked read); or a
// member and a setter of that member. GroupEffectsBackend declares each
// row's setter and defines it as one call of its door (setField), with the
// group's shapes and phase index 0 where the target takes them.
//
// Expanded only where the parameter sets' classes are complete.
#define OV2_GROUP_EFFECT_SETTERS(X)                                                                                   \
    X(setBorderColor, const glm::vec4&, border, &BorderEffectParameters::color)                                       \
    X(setBorderThickness, float, border, &BorderEffectParameters::thickness)                                          \
    X(setBorderDepth, float, border, &BorderEffectParameters::depth)                                                  \
    X(setBorderRepeatsNumber, int, border, &BorderEffectParameters::nbRepeats)                                        \
    X(setBorderInnerOffset, float, border, &BorderEffectParameters::innerOffset)                                      \
    X(setBorderMode, const int&, border, &BorderEffectParameters::mode)                                               \
    X(setBorderPhaseOffset, float, border, &BorderEffectParameters::setPhaseOffset)                                   \
    X(setBorderScaleMode, bool, border, &BorderEffectParameters::scaleMode)                                           \
    X(setBorderSpeed, float, border, &BorderEffectParameters::setSpeed)                                               \
    X(setBorderSpeedOrTempo, const int&, border, &BorderEffectParameters::setSpeedOrTempo)                            \
    X(setBorderTempoMultiplier, float, border, &BorderEffectParameters::setTempoMultiplier)                           \
    X(setBorderUsesCustomCenter, bool, border, &BorderEffectParameters::usesCustomCenter)                             \
    X(setLineColor, const glm::vec4&, line, &LineEffectParameters::color)                                             \
    X(setLineThickness, float, line, &LineEffectParameters::thickness)                                                \
    X(setLineFade, float, line, &LineEffectParameters::fade)                                                          \
    X(setLineSpeed, float, line, &LineEffectParameters::speed)                                                        \
    X(setLineLength, float, line, &LineEffectParameters::length)                                                      \
    X(setLineDepth, float, line, &LineEffectParameters::depth)                                                        \
    X(setLineRepeatsNumber, int, line, &LineEffectParameters::nbRepeats)                                              \
    X(setLineInnerOffset, float, line, &LineEffectParameters::innerOffset)                                            \
    X(setLineMode, const int&, line, &LineEffectParameters::mode)                                                     \
    X(setLineDashesNumber, int, line, &LineEffectParameters::linesNumber)                                             \
    X(setLinePhaseOffset, float, line, &LineEffectParameters::setPhaseOffset)                                         \
    X(setLineDirection, const int&, line, &LineEffectParameters::setDirection)                                        \
    X(setLineScaleMode, bool, line, &LineEffectParameters::scaleMode)                                                 \
    X(setLineUsesCustomCenter, bool, line, &LineEffectParameters::usesCustomCenter)                                   \
    X(setPlainColor, const glm::vec4&, plainColorNormal, &PlainColorNormalEffectParameters::color)                    \
    X(setGradientColor1, const glm::vec4&, plainColorGradient, &PlainColorGradientEffectParameters::color1)           \
    X(setGradientColor2, const glm::vec4&, plainColorGradient, &PlainColorGradientEffectParameters::color2)           \
    X(setGradientColorsProportion, float, plainColorGradient, &PlainColorGradientEffectParameters::colorsProportion)  \
    X(setGradientBlendMode, int, plainColorGradient, &PlainColorGradientEffectParameters::blendMode)                  \
    X(setGradientMode, int, plainColorGradient, &PlainColorGradientEffectParameters::setGradientMode)                 \
    X(setGradientAngle, float, plainColorGradient, &PlainColorGradientEffectParameters::setAngle)                     \
    X(setGradientMotionMode, int, plainColorGradient, &PlainColorGradientEffectParameters::setMotionMode)             \
    X(setGradientRotateDirection, int, plainColorGradient, &PlainColorGradientEffectParameters::setRotateDirection)   \
    X(removeRandomPoolColor, int, plainColorRandom, &PlainColorRandomEffectParameters::removeColor)                   \
    X(setRandomFrequency, float, plainColorRandom, &PlainColorRandomEffectParameters::setFrequency)                   \
    X(setRandomTempoMultiplier, float, plainColorRandom, &PlainColorRandomEffectParameters::setTempoMultiplier)       \
    X(setRandomTempoMode, bool, plainColorRandom, &PlainColorRandomEffectParameters::setTempoMode)                    \
    X(setRandomFade, float, plainColorRandom, &PlainColorRandomEffectParameters::setFade)                             \
    X(setFillInsideColor, const glm::vec4&, fillInside, &FillInsideEffectParameters::color)                           \
    X(setFillInsidePercentage, float, fillInside, &FillInsideEffectParameters::fillPercentage)                        \
    X(setFillInsideFade, float, fillInside, &FillInsideEffectParameters::fade)                                        \
    X(setFillInsidePhaseFactor, float, fillInside, &FillInsideEffectParameters::fillPercentage,                       \
      &AnimableEffectParameter::setInterSetPhaseFactor)                                                               \
    X(setFillInsideUsesCustomCenter, bool, fillInside, &FillInsideEffectParameters::usesCustomCenter)                 \
    X(setFillOutsideColor, const glm::vec4&, fillOutside, &FillOutsideEffectParameters::color)                        \
    X(setFillOutsidePercentage, float, fillOutside, &FillOutsideEffectParameters::fillPercentage)                     \
    X(setFillOutsideFade, float, fillOutside, &FillOutsideEffectParameters::fade)                                     \
    X(setFillOutsidePhaseFactor, float, fillOutside, &FillOutsideEffectParameters::fillPercentage,                    \
      &AnimableEffectParameter::setInterSetPhaseFactor)                                                               \
    X(setFillOutsideUsesCustomCenter, bool, fillOutside, &FillOutsideEffectParameters::usesCustomCenter)              \
    X(setFillCornerColor, const glm::vec4&, fillCorner, &FillCornerEffectParameters::color)                           \
    X(setFillCornerPercentage, float, fillCorner, &FillCornerEffectParameters::fillPercentage)                        \
    X(setFillCornerPhaseFactor, float, fillCorner, &FillCornerEffectParameters::fillPercentage,                       \
      &AnimableEffectParameter::setInterSetPhaseFactor)                                                               \
    X(setFillSwipeSoloColor, const glm::vec4&, fillSwipeSolo, &FillSwipeSoloEffectParameters::color)                  \
    X(setFillSwipeSoloAngle, float, fillSwipeSolo, &FillSwipeSoloEffectParameters::angle)                             \
    X(setFillSwipeSoloFade, float, fillSwipeSolo, &FillSwipeSoloEffectParameters::fade)                               \
    X(setFillSwipeSoloPercentage, float, fillSwipeSolo, &FillSwipeSoloEffectParameters::fillPercentage)               \
    X(setFillSwipeSoloPhaseFactor, float, fillSwipeSolo, &FillSwipeSoloEffectParameters::fillPercentage,              \
      &AnimableEffectParameter::setInterSetPhaseFactor)                                                               \
    X(setFillSwipeGlobalColor, const glm::vec4&, fillSwipeGlobal, &FillSwipeGlobalEffectParameters::setColor)         \
    X(setFillSwipeGlobalAngle, float, fillSwipeGlobal, &FillSwipeGlobalEffectParameters::angle)                       \
    X(setFillSwipeGlobalFade, float, fillSwipeGlobal, &FillSwipeGlobalEffectParameters::fade)                         \
    X(setFillSwipeGlobalPercentage, float, fillSwipeGlobal, &FillSwipeGlobalEffectParameters::fillPercentage)         \
    X(setFillStairsColor, const glm::vec4&, fillStairs, &FillStairsEffectParameters::color)                           \
    X(setFillStairsAngle, float, fillStairs, &FillStairsEffectParameters::angle)                                      \
    X(setFillStairsFade, float, fillStairs, &FillStairsEffectParameters::fade)                                        \
    X(setFillStairsPercentage, float, fillStairs, &FillStairsEffectParameters::fillPercentage)                        \
    X(setFillStairsPhaseFactor, float, fillStairs, &FillStairsEffectParameters::fillPercentage,                       \
      &AnimableEffectParameter::setInterSetPhaseFactor)                                                               \
    X(setFillHypnoColor, const glm::vec4&, fillHypno, &FillHypnoEffectParameters::setColor)                           \
    X(setFillHypnoFrequency, float, fillHypno, &FillHypnoEffectParameters::frequency)                                 \
    X(setFillHypnoPhaseOffset, float, fillHypno, &FillHypnoEffectParameters::setPhaseOffset)                          \
    X(setFillHypnoUsesCustomCenter, bool, fillHypno, &FillHypnoEffectParameters::usesCustomCenter)                    \
    X(setFillStripesColor, const glm::vec4&, fillStripes, &FillStripesEffectParameters::color)                        \
    X(setFillStripesWidth, float, fillStripes, &FillStripesEffectParameters::width)                                   \
    X(setFillStripesSpacing, float, fillStripes, &FillStripesEffectParameters::spacing)                               \
    X(setFillStripesAngle, float, fillStripes, &FillStripesEffectParameters::angle)                                   \
    X(setFillStripesSpeed, float, fillStripes, &FillStripesEffectParameters::speed)                                   \
    X(setFillStripesPhaseOffset, float, fillStripes, &FillStripesEffectParameters::setPhaseOffset)                    \
    X(setFillDoubleStripesColor, const glm::vec4&, fillDoubleStripes, &FillDoubleStripesEffectParameters::color)      \
    X(setFillDoubleStripesWidth1, float, fillDoubleStripes, &FillDoubleStripesEffectParameters::width1)               \
    X(setFillDoubleStripesWidth2, float, fillDoubleStripes, &FillDoubleStripesEffectParameters::width2)               \
    X(setFillDoubleStripesSpacing1, float, fillDoubleStripes, &FillDoubleStripesEffectParameters::spacing1)           \
    X(setFillDoubleStripesSpacing2, float, fillDoubleStripes, &FillDoubleStripesEffectParameters::spacing2)           \
    X(setFillDoubleStripesSpeed1, float, fillDoubleStripes, &FillDoubleStripesEffectParameters::speed1)               \
    X(setFillDoubleStripesSpeed2, float, fillDoubleStripes, &FillDoubleStripesEffectParameters::speed2)               \
    X(setFillDoubleStripesAngle1, float, fillDoubleStripes, &FillDoubleStripesEffectParameters::angle1)               \
    X(setFillDoubleStripesAngle2, float, fillDoubleStripes, &FillDoubleStripesEffectParameters::angle2)               \
    X(setFillDoubleStripesPhaseOffset, float, fillDoubleStripes, &FillDoubleStripesEffectParameters::setPhaseOffset)  \
    X(setFillMosaicColor, const glm::vec4&, fillMosaic, &FillMosaicEffectParameters::color)                           \
    X(setFillMosaicFrequency, float, fillMosaic, &FillMosaicEffectParameters::frequency)                              \
    X(setFillMosaicPhaseOffset, float, fillMosaic, &FillMosaicEffectParameters::setPhaseOffset)                       \
    X(setFillMosaicUsesCustomCenter, bool, fillMosaic, &FillMosaicEffectParameters::usesCustomCenter)                 \
    X(setRadialGlowColor, const glm::vec4&, structRadialGlow, &StructRadialGlowEffectParameters::color)               \
    X(setRadialGlowThickness, float, structRadialGlow, &StructRadialGlowEffectParameters::thickness)                  \
    X(setRadialGlowSpeed, float, structRadialGlow, &StructRadialGlowEffectParameters::speed)                          \
    X(setRadialGlowInnerPhase, float, structRadialGlow, &StructRadialGlowEffectParameters::setInnerPhase)             \
    X(setRadialGlowPhaseOffset, float, structRadialGlow, &StructRadialGlowEffectParameters::setPhaseOffset)           \
    X(setRadialGlowStrokes, unsigned, structRadialGlow, &StructRadialGlowEffectParameters::setStrokes)                \
    X(setRadialGlowWaves, unsigned, structRadialGlow, &StructRadialGlowEffectParameters::setWaves)                    \
    X(setRadialGlowUsesCustomCenter, bool, structRadialGlow, &StructRadialGlowEffectParameters::setUsesCustomCenter)  \
    X(setWireFrameColor, const glm::vec4&, structWireFrame, &StructWireFrameEffectParameters::color)                  \
    X(setWireFrameThickness, float, structWireFrame, &StructWireFrameEffectParameters::thickness)                     \
    X(setWireFrameSpeed, float, structWireFrame, &StructWireFrameEffectParameters::speed)                             \
    X(setWireFrameInnerPhase, float, structWireFrame, &StructWireFrameEffectParameters::setInnerPhase)                \
    X(setWireFramePhaseOffset, float, structWireFrame, &StructWireFrameEffectParameters::setPhaseOffset)              \
    X(setWireFrameStrokes, unsigned, structWireFrame, &StructWireFrameEffectParameters::setStrokes)                   \
    X(setWireFrameWaves, unsigned, structWireFrame, &StructWireFrameEffectParameters::setWaves)                       \
    X(setWireFrameDirection, int, structWireFrame, &StructWireFrameEffectParameters::setDirection)                    \
    X(setRoundTripColor, const glm::vec4&, structRoundTrip, &StructRoundTripEffectParameters::color)                  \
    X(setRoundTripThickness, float, structRoundTrip, &StructRoundTripEffectParameters::thickness)                     \
    X(setRoundTripSpeed, float, structRoundTrip, &StructRoundTripEffectParameters::speed)                             \
    X(setRoundTripInnerPhase, float, structRoundTrip, &StructRoundTripEffectParameters::setInnerPhase)                \
    X(setRoundTripPhaseOffset, float, structRoundTrip, &StructRoundTripEffectParameters::setPhaseOffset)              \
    X(setRoundTripStrokes, unsigned, structRoundTrip, &StructRoundTripEffectParameters::setStrokes)                   \
    X(setRoundTripWaves, unsigned, structRoundTrip, &StructRoundTripEffectParameters::setWaves)                       \
    X(setRoundTripDirection, int, structRoundTrip, &StructRoundTripEffectParameters::setDirection)                    \
    X(setRoundTripUsesCustomCenter, bool, structRoundTrip, &StructRoundTripEffectParameters::setUsesCustomCenter)     \
    X(setRoundTripDepth, float, structRoundTrip, &StructRoundTripEffectParameters::depth)                             \
    X(setStrokesColor, const glm::vec4&, structStrokes, &StructStrokesEffectParameters::color)                        \
    X(setStrokesThickness, float, structStrokes, &StructStrokesEffectParameters::thickness)                           \
    X(setStrokesSpeed, float, structStrokes, &StructStrokesEffectParameters::speed)                                   \
    X(setStrokesInnerPhase, float, structStrokes, &StructStrokesEffectParameters::setInnerPhase)                      \
    X(setStrokesPhaseOffset, float, structStrokes, &StructStrokesEffectParameters::setPhaseOffset)                    \
    X(setStrokesStrokes, unsigned, structStrokes, &StructStrokesEffectParameters::setStrokes)                         \
    X(setStrokesDirection, int, structStrokes, &StructStrokesEffectParameters::setDirection)                          \
    X(setOrigamiColor, const glm::vec4&, structOrigami, &StructOrigamiEffectParameters::color)                        \
    X(setOrigamiThickness, float, structOrigami, &StructOrigamiEffectParameters::thickness)                           \
    X(setOrigamiSpeed, float, structOrigami, &StructOrigamiEffectParameters::speed)                                   \
    X(setOrigamiInnerPhase, float, structOrigami, &StructOrigamiEffectParameters::setInnerPhase)                      \
    X(setOrigamiPhaseOffset, float, structOrigami, &StructOrigamiEffectParameters::setPhaseOffset)                    \
    X(setOrigamiInstances, unsigned, structOrigami, &StructOrigamiEffectParameters::setInstances)                     \
    X(setElasticColor, const glm::vec4&, structElastic, &StructElasticEffectParameters::color)                        \
    X(setElasticThickness, float, structElastic, &StructElasticEffectParameters::thickness)                           \
    X(setElasticSpeed, float, structElastic, &StructElasticEffectParameters::speed)                                   \
    X(setElasticInnerPhase, float, structElastic, &StructElasticEffectParameters::setInnerPhase)                      \
    X(setElasticPhaseOffset, float, structElastic, &StructElasticEffectParameters::setPhaseOffset)                    \
    X(setElasticInstances, unsigned, structElastic, &StructElasticEffectParameters::setInstances)                     \
    X(setElasticUsesCustomCenter, bool, structElastic, &StructElasticEffectParameters::setUsesCustomCenter)           \
    X(setElasticType, int, structElastic, &StructElasticEffectParameters::setType)                                    \
    X(setElasticStringToggled, bool, structElastic, &StructElasticEffectParameters::setStringToggled)                 \
    X(setRotationXActive, bool, rotation, &RotationEffectParameters::setApplyOnX)                                     \
    X(setRotationYActive, bool, rotation, &RotationEffectParameters::setApplyOnY)                                     \
    X(setRotationZActive, bool, rotation, &RotationEffectParameters::setApplyOnZ)                                     \
    X(setRotationDirection, const int&, rotation, &RotationEffectParameters::setDirection)                            \
    X(setRotationFrequency, float, rotation, &RotationEffectParameters::setFrequency)                                 \
    X(setRotationPhaseOffset, float, rotation, &RotationEffectParameters::setPhaseOffset)                             \
    X(setRotationUsesCustomCenter, bool, rotation, &RotationEffectParameters::setUsesCustomCenter)                    \
    X(setSnakeApplyOnColor, bool, snake, &SnakeEffectParameters::setApplyOnColor)                                     \
    X(setSnakeApplyOnSpecial, bool, snake, &SnakeEffectParameters::setApplyOnSpecial)                                 \
    X(setSnakeDirection, const int&, snake, &SnakeEffectParameters::setDirection)                                     \
    X(setSnakeFrequency, float, snake, &SnakeEffectParameters::setFrequency)                                          \
    X(setSnakeTempoMultiplier, float, snake, &SnakeEffectParameters::setTempoMultiplier)                              \
    X(setSnakeTempoMode, bool, snake, &SnakeEffectParameters::setTempoMode)                                           \
    X(setSnakeSustain, int, snake, &SnakeEffectParameters::setSustain)                                                \
    X(setSnakeRelease, int, snake, &SnakeEffectParameters::setRelease)
