#pragma once

// The filling effects: a colour growing from the centre, from the outline,
// from the corners, swiped across each shape or the whole group, or filling
// each shape in steps.

#include "app/Effects/effectparameters.h"

namespace OV2 {

class FillInsideEffectParameters : public EffectParameters
{
public:
    FillInsideEffectParameters();
    FillInsideEffectParameters(const FillInsideEffectParameters& other);

    QXmlStreamWriter& writeXml(QXmlStreamWriter& xml) const override;
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    std::unique_ptr<EffectParameters> clone() const override;
    static std::unique_ptr<FillInsideEffectParameters> fromXml(QXmlGet& xml);

    void setUsesCustomCenter(bool on, const GroupObjectList& objects);

    AnimableEffectParameter color;
    AnimableEffectParameter fillPercentage;
    AnimableEffectParameter fade;
    bool usesCustomCenter = true;

protected:
    // The outside set: the same members under its own uniforms.
    FillInsideEffectParameters(Effect effect, const char* colorUniform, const char* fadeUniform);
    void readInto(QXmlGet& xml);
};

class FillOutsideEffectParameters : public FillInsideEffectParameters
{
public:
    FillOutsideEffectParameters();
    FillOutsideEffectParameters(const FillOutsideEffectParameters& other) = default;
    std::unique_ptr<EffectParameters> clone() const override;
    static std::unique_ptr<FillOutsideEffectParameters> fromXml(QXmlGet& xml);
};

class FillCornerEffectParameters : public EffectParameters
{
public:
    FillCornerEffectParameters();
    FillCornerEffectParameters(const FillCornerEffectParameters& other);

    QXmlStreamWriter& writeXml(QXmlStreamWriter& xml) const override;
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    std::unique_ptr<EffectParameters> clone() const override;
    static std::unique_ptr<FillCornerEffectParameters> fromXml(QXmlGet& xml);

    AnimableEffectParameter color;
    AnimableEffectParameter fillPercentage;
    AnimableEffectParameter fade;
};

class FillSwipeSoloEffectParameters : public EffectParameters
{
public:
    FillSwipeSoloEffectParameters();
    FillSwipeSoloEffectParameters(const FillSwipeSoloEffectParameters& other);

    QXmlStreamWriter& writeXml(QXmlStreamWriter& xml) const override;
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    std::unique_ptr<EffectParameters> clone() const override;
    static std::unique_ptr<FillSwipeSoloEffectParameters> fromXml(QXmlGet& xml);

    void setAngle(float angle, const GroupObjectList& objects);

    AnimableEffectParameter color;
    float angle = 0.0f;
    AnimableEffectParameter fade;
    AnimableEffectParameter fillPercentage;

protected:
    explicit FillSwipeSoloEffectParameters(Effect effect);
    void readInto(QXmlGet& xml);
};

class FillSwipeGlobalEffectParameters : public FillSwipeSoloEffectParameters
{
public:
    FillSwipeGlobalEffectParameters();
    FillSwipeGlobalEffectParameters(const FillSwipeGlobalEffectParameters& other) = default;

    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    std::unique_ptr<EffectParameters> clone() const override;
    static std::unique_ptr<FillSwipeGlobalEffectParameters> fromXml(QXmlGet& xml);

    // Sends "swipeColor" even while the colour is animated.
    void setColor(const glm::vec4& color, const GroupObjectList& objects, quint32 phaseIndex);
};

class FillStairsEffectParameters : public EffectParameters
{
public:
    FillStairsEffectParameters();
    FillStairsEffectParameters(const FillStairsEffectParameters& other);

    QXmlStreamWriter& writeXml(QXmlStreamWriter& xml) const override;
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    std::unique_ptr<EffectParameters> clone() const override;
    static std::unique_ptr<FillStairsEffectParameters> fromXml(QXmlGet& xml);

    void setAngle(float angle, const GroupObjectList& objects);
    void setStepsNumber(float steps, const GroupObjectList& objects);

    AnimableEffectParameter color;
    float angle = 0.0f;
    AnimableEffectParameter fade;
    float stepsNumber = 10.0f;
    AnimableEffectParameter fillPercentage;
};

} // namespace OV2
