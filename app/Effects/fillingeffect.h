#pragma once

// The colour filling a group shows: plain colour, a gradient of one of four
// shapes, or random colours. A gradient always carries its shape and the
// other two never do.

#include "app/Effects/effect.h"

#include <QDebug>
#include <QMetaType>

#include <optional>

namespace OV2 {

struct FillingEffect
{
    // 0 linear, 1 radial, 2 angular, 3 diamond.
    enum GradientMode { Linear = 0, Radial = 1, Angular = 2, Diamond = 3 };

    FillingEffect() = default;
    // A gradient without a shape is taken as linear, and a shape given to
    // another effect is dropped: the value stays one the editors can show.
    explicit FillingEffect(Effect e, std::optional<int> mode = std::nullopt) : effect(e)
    {
        if (e == Effect::PlainColorGradient)
            gradientMode = mode.value_or(Linear);
        else if (e != Effect::PlainColorNormal && e != Effect::PlainColorRandom) {
            qWarning() << "FillingEffect: effect" << toInt(e) << "is no colour filling; plain colour is used";
            effect = Effect::PlainColorNormal;
        }
    }

    bool operator==(const FillingEffect& o) const { return effect == o.effect && gradientMode == o.gradientMode; }
    bool operator!=(const FillingEffect& o) const { return !(*this == o); }

    Effect effect = Effect::PlainColorNormal;
    std::optional<int> gradientMode;
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::FillingEffect)
