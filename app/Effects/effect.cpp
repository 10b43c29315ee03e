#include "app/Effects/effect.h"

namespace OV2 {

int effectCategory(int effect)
{
    if (!hasParameterSet(effect))
        return -1;
    return static_cast<int>(effectKind(effect).category);
}

QString effectElementName(int effect)
{
    if (effect < 0 || effect >= EffectCount)
        return {};
    return QString::fromLatin1(effectKind(effect).element);
}

std::vector<Effect> effectsOf(std::initializer_list<EffectType> categories)
{
    std::vector<Effect> out;
    for (int id = 0; id < EffectCount; ++id)
        for (EffectType category : categories)
            if (effectKind(id).category == category)
                out.push_back(toEffect(id));
    return out;
}

void registerEffectMetaTypes()
{
    qRegisterMetaType<Effect>("OV2::Effect");
    qRegisterMetaType<Direction>("OV2::Direction");
    qRegisterMetaType<MotionMode>("OV2::MotionMode");
    qRegisterMetaType<GradientBlendMode>("OV2::GradientBlendMode");
}

} // namespace OV2
