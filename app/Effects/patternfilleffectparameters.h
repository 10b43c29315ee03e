#pragma once

// The moving-pattern fillings: hypnotic bands, stripes, double stripes and
// a sparkling mosaic, each shifted from one shape to the next by a phase
// offset.

#include "app/Effects/effectparameters.h"

namespace OV2 {

class FillHypnoEffectParameters : public EffectParameters
{
public:
    FillHypnoEffectParameters();
    FillHypnoEffectParameters(const FillHypnoEffectParameters& other);

    QXmlStreamWriter& writeXml(QXmlStreamWriter& xml) const override;
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    std::unique_ptr<EffectParameters> clone() const override;
    static std::unique_ptr<FillHypnoEffectParameters> fromXml(QXmlGet& xml);

    void setColor(const glm::vec4& color, const GroupObjectList& objects, quint32 phaseIndex);
    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);
    void setUsesCustomCenter(bool on, const GroupObjectList& objects);

    float bandsNb = 6.0f;
    float phaseOffset = 0.0f;
    float curve = 0.0f;
    AnimableEffectParameter color;
    AnimableEffectParameter frequency;
    bool usesCustomCenter = true;
};

class FillStripesEffectParameters : public EffectParameters
{
public:
    FillStripesEffectParameters();
    FillStripesEffectParameters(const FillStripesEffectParameters& other);

    QXmlStreamWriter& writeXml(QXmlStreamWriter& xml) const override;
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    std::unique_ptr<EffectParameters> clone() const override;
    static std::unique_ptr<FillStripesEffectParameters> fromXml(QXmlGet& xml);

    void setAngle(float angle, const GroupObjectList& objects);
    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);

    AnimableEffectParameter width;
    AnimableEffectParameter spacing;
    AnimableEffectParameter color;
    float angle = 0.0f;
    AnimableEffectParameter speed;
    float phaseOffset = 0.0f;
};

class FillDoubleStripesEffectParameters : public EffectParameters
{
public:
    FillDoubleStripesEffectParameters();
    FillDoubleStripesEffectParameters(const FillDoubleStripesEffectParameters& other);

    QXmlStreamWriter& writeXml(QXmlStreamWriter& xml) const override;
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    std::unique_ptr<EffectParameters> clone() const override;
    static std::unique_ptr<FillDoubleStripesEffectParameters> fromXml(QXmlGet& xml);

    void setAngle1(float angle, const GroupObjectList& objects);
    void setAngle2(float angle, const GroupObjectList& objects);
    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);

    AnimableEffectParameter width1;
    AnimableEffectParameter width2;
    AnimableEffectParameter spacing1;
    AnimableEffectParameter spacing2;
    AnimableEffectParameter color;
    float angle1 = 0.0f;
    float angle2 = 0.0f;
    float phaseOffset = 0.0f;
    AnimableEffectParameter speed1;
    AnimableEffectParameter speed2;
};

class FillMosaicEffectParameters : public EffectParameters
{
public:
    FillMosaicEffectParameters();
    FillMosaicEffectParameters(const FillMosaicEffectParameters& other);

    QXmlStreamWriter& writeXml(QXmlStreamWriter& xml) const override;
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    std::unique_ptr<EffectParameters> clone() const override;
    static std::unique_ptr<FillMosaicEffectParameters> fromXml(QXmlGet& xml);

    void setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex);
    void setUsesCustomCenter(bool on, const GroupObjectList& objects);

    AnimableEffectParameter color;
    AnimableEffectParameter frequency;
    float phaseOffset = 0.0f;
    bool usesCustomCenter = true;
};

} // namespace OV2
