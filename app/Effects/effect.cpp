/*
 * Answers questions about an effect id from two sources: the rows of the shader looks and the
 * fixed table of built-in kinds. Where both could answer, the look's row is asked first. Ids are
 * checked before the built-in table is read, so an unknown one gives false, -1 or an empty name.
 */
#include "app/Effects/effect.h"

#include "app/Effects/shaderlooks.h"

namespace OV2 {

bool hasParameterSet(int id)
{
    return hasBuiltInParameterSet(id) || shaderLookRow(id) != nullptr;
}

bool effectDrawsLook(int id)
{
    if (shaderLookRow(id))
        return true;
    return id >= 0 && id < EffectCount && effectkinds::drawsLook(effectKind(id));
}

int effectCategory(int effect)
{
    if (const ShaderLookRow* row = shaderLookRow(effect))
        return static_cast<int>(row->spec.category);
    if (!hasBuiltInParameterSet(effect))
        return -1;
    return static_cast<int>(effectKind(effect).category);
}

QString effectElementName(int effect)
{
    if (const ShaderLookRow* row = shaderLookRow(effect))
        return row->spec.element;
    if (effect < 0 || effect >= EffectCount)
        return {};
    return QString::fromLatin1(effectKind(effect).element);
}

// Built-in effects come first, in id order, then the looks marked as randomised. A category listed
// twice yields its effects twice.
std::vector<Effect> effectsOf(std::initializer_list<EffectType> categories)
{
    std::vector<Effect> out;
    for (int id = 0; id < EffectCount; ++id)
        for (EffectType category : categories)
            if (effectKind(id).category == category)
                out.push_back(toEffect(id));
    for (const ShaderLookRow& row : shaderLookRows())
        for (EffectType category : categories)
            if (row.spec.randomised && row.spec.category == category)
                out.push_back(row.effect);
    return out;
}

// Qt needs these names to carry the types through queued signal connections, so this has to run
// before the first such signal.
void registerEffectMetaTypes()
{
    qRegisterMetaType<Effect>("OV2::Effect");
    qRegisterMetaType<Direction>("OV2::Direction");
    qRegisterMetaType<MotionMode>("OV2::MotionMode");
    qRegisterMetaType<GradientBlendMode>("OV2::GradientBlendMode");
}

} // namespace OV2
