/*
 * Declares one parameter set per filling effect, each a list of animable and plain members
 * described by a static fields() table. The field table base works on that table, while apply()
 * sends the members to a group's objects. Two of the sets derive from another fill with the same
 * members and pass their own effect to its protected constructor.
 */
#pragma once

// The filling effects: a colour growing from the centre, from the outline,
// from the corners, swiped across each shape or the whole group, or filling
// each shape in steps.

#include "app/Effects/effectfields.h"

namespace OV2 {

// Also the base of the outside fill, which keeps these members and this table.
class FillInsideEffectParameters : public FieldTableSet<FillInsideEffectParameters>
{
public:
    FillInsideEffectParameters();
    // Copies the members alone; the table is static and shared by all sets of the type.
    FillInsideEffectParameters(const FillInsideEffectParameters& other) = default;

    static const EffectFields<FillInsideEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;

    AnimableEffectParameter color;
    AnimableEffectParameter fillPercentage;
    AnimableEffectParameter fade;
    // Has no initialiser here: the constructor starts it from its table row, as with the other
    // plain members of the fills.
    bool usesCustomCenter;

protected:
    // The outside set: the same members under its own uniforms (null: the
    // table's, the inside set's).
    FillInsideEffectParameters(Effect effect, const char* colorUniform, const char* fadeUniform);
};

// Redefines clone() and fromXml() so that both yield an outside set and not the inside set it
// derives from.
class FillOutsideEffectParameters : public FillInsideEffectParameters
{
public:
    FillOutsideEffectParameters();
    FillOutsideEffectParameters(const FillOutsideEffectParameters& other) = default;
    std::unique_ptr<EffectParameters> clone() const override;
    static std::unique_ptr<FillOutsideEffectParameters> fromXml(QXmlGet& xml);
};

// Has animable members alone, so its constructor starts no plain ones.
class FillCornerEffectParameters : public FieldTableSet<FillCornerEffectParameters>
{
public:
    FillCornerEffectParameters();
    FillCornerEffectParameters(const FillCornerEffectParameters& other) = default;

    static const EffectFields<FillCornerEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;

    AnimableEffectParameter color;
    AnimableEffectParameter fillPercentage;
    AnimableEffectParameter fade;
};

class FillSwipeSoloEffectParameters : public FieldTableSet<FillSwipeSoloEffectParameters>
{
public:
    FillSwipeSoloEffectParameters();
    FillSwipeSoloEffectParameters(const FillSwipeSoloEffectParameters& other) = default;

    static const EffectFields<FillSwipeSoloEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;

    AnimableEffectParameter color;
    // In radians: the filling page turns its editor's whole degrees into radians before writing
    // it.
    float angle;
    AnimableEffectParameter fade;
    AnimableEffectParameter fillPercentage;

protected:
    // For the global swipe, which passes its own effect.
    explicit FillSwipeSoloEffectParameters(Effect effect);
};

// Adds no member to the solo swipe; its apply() differs by also telling the objects that the swipe
// is global.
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

class FillStairsEffectParameters : public FieldTableSet<FillStairsEffectParameters>
{
public:
    FillStairsEffectParameters();
    FillStairsEffectParameters(const FillStairsEffectParameters& other) = default;

    static const EffectFields<FillStairsEffectParameters>& fields();
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    // The steps: a whole number in the file.
    void writeFieldByHand(QXmlStreamWriter& xml, const char* element) const;
    // Called with the element of the steps' row; the whole number read becomes the float member.
    void readFieldByHand(QXmlGet& xml, const char* element);

    // Stores the count and sends it at once; apply() calls it with the stored count.
    void setStepsNumber(float steps, const GroupObjectList& objects);

    AnimableEffectParameter color;
    float angle;
    AnimableEffectParameter fade;
    // A float because it is sent as one; the file keeps its whole part.
    float stepsNumber;
    AnimableEffectParameter fillPercentage;
};

} // namespace OV2
