#include "app/Effects/shaderlooksection.h"

#include "app/Effects/effecteditconnector.h"
#include "app/Effects/effectedittraits.h"
#include "app/Effects/floatsection.h"
#include "app/Effects/shaderlookparameters.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

const char* const kSectionStyle =
    "QLabel[lookValue=\"true\"] { font-family: \"Roboto Light\"; font-size: 12px; color: #cccccc; }\n"
    "QAbstractSpinBox { color: white; background-color: #282828; border: 1px solid #111111; "
    "border-radius: 2px; font-size: 11px; padding-left: 1px; }";

// The decimals that show one hundredth of the range.
int decimalsFor(float range)
{
    if (!(range > 0.0f))
        return 2;
    return std::max(0, std::min(4, int(std::ceil(2.0f - std::log10(range)))));
}

// The step of a number's editor: one hundredth of its range, rounded to a
// power of ten.
float stepFor(const ShaderLookUniform& u)
{
    return float(std::pow(10.0, -decimalsFor(std::fabs(u.maximum.x - u.minimum.x))));
}

AnimableEffectParameter* animableOf(GroupEffectsBackend& b, Effect look, int index)
{
    auto* set = dynamic_cast<ShaderLookParameters*>(b.effectParameters(look));
    return set ? set->animable(index) : nullptr;
}

void setSortedRange(AnimableEffectParameter& p, float a, float b)
{
    p.setMinValue(AnyValue(std::min(a, b)));
    p.setMaxValue(AnyValue(std::max(a, b)));
}

void applyTiming(const OV_Widget_SlidersMode& e, AnimableEffectParameter& p)
{
    const bool tempo = e.isTempoMode();
    p.setTimeMode(tempo ? TempoMode : SpeedMode);
    if (tempo)
        p.setTempoMultiplier(e.tempoMultiplier());
    else
        p.setFrequency(e.frequency());
    p.setPhase(e.phase());
}

} // namespace

ShaderLookSection::ShaderLookSection(const ShaderLookRow& row, QWidget* parent) : QWidget(parent), m_row(row)
{
    setObjectName(QStringLiteral("shaderLookSection"));
    setStyleSheet(QString::fromLatin1(kSectionStyle));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The panel's section head: its title bar folds the editors.
    auto* box = new OV_Widget_SimpleWidget(this);
    box->setObjectName(QStringLiteral("widget_shaderLook"));
    box->setTitle(row.spec.title);
    column->addWidget(box);
    auto* editors = new QWidget(box->settingsFrame());
    box->settingsFrame()->layout()->addWidget(editors);
    auto* grid = new QGridLayout(editors);
    grid->setContentsMargins(0, 2, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    for (int i = 0; i < int(row.uniforms.size()); ++i) {
        const ShaderLookUniform& u = row.uniforms[std::size_t(i)];
        const QString word = QString::fromStdString(u.uniform);
        Editor e;
        if (u.components == 1) {
            // A box of its own, titled with the label, as the built-in
            // pages show a number.
            e.box = new OV_Widget_SimpleWidget(this);
            e.box->setObjectName(QStringLiteral("widget_") + word);
            e.box->setTitle(u.label);
            column->addWidget(e.box);
            e.step = stepFor(u);
            const float low = std::min(u.minimum.x, u.maximum.x), high = std::max(u.minimum.x, u.maximum.x);
            const AnimableStart start{nullptr, std::clamp(u.defaultValue.x, low, high), low, high, low, high, false,
                                      e.step};
            const QByteArray label = u.label.toUtf8();
            e.number = FloatSection{&start, label.constData(), ""}.addEditor(e.box);
            e.number->setObjectName(QStringLiteral("sliders_") + word);
            // Its boxes show the descriptor's numbers.
            e.number->setShownRange(low, high);
            e.box->setUnfolded(true);
        } else {
            e.label = new QLabel(u.label, editors);
            e.label->setObjectName(QStringLiteral("label_") + word);
            e.label->setProperty("lookValue", true);
            e.label->setMinimumWidth(94);
            grid->addWidget(e.label, i, 0);
            e.color = new OV_Widget_Color(editors);
            e.color->setObjectName(QStringLiteral("color_") + word);
            // One fixed colour: the look's value has no animation.
            e.color->modeBox()->hide();
            e.color->modeLine()->hide();
            e.color->setValue(u.defaultValue);
            connect(e.color, &OV_Widget_Color::colorEdited, this, [this, i](glm::vec4 before, glm::vec4 after) {
                if (edited)
                    edited(i, before, after);
            });
            grid->addWidget(e.color, i, 1);
        }
        m_editors.push_back(e);
    }
    grid->setColumnStretch(1, 1);
    box->setUnfolded(true);
}

void ShaderLookSection::showValues(const ShaderLookParameters& set)
{
    for (int i = 0; i < editorCount() && i < set.valueCount(); ++i) {
        const Editor& e = m_editors[std::size_t(i)];
        const AnimableEffectParameter* p = set.animable(i);
        if (!e.number || !p) {
            showValue(i, set.value(i));
            continue;
        }
        const float s = 1.0f / e.step;
        e.number->setValues(p->floatValue() * s, anyCast<float>(p->minValue()) * s,
                            anyCast<float>(p->maxValue()) * s);
        e.number->setParameterAnimationMode(p->animationMode());
        e.number->setTempoMultiplier(p->tempoMultiplier());
        e.number->setFrequency(p->frequency());
        e.number->setTempoMode(p->timeMode() != SpeedMode);
        e.number->setPhase(p->phase());
        e.number->setInvertAudioInterpolator(p->invert());
    }
}

QString ShaderLookSection::labelText(int index) const
{
    if (index < 0 || index >= editorCount())
        return QString();
    return m_row.uniforms[std::size_t(index)].label;
}

void ShaderLookSection::showValue(int index, const glm::vec4& value)
{
    if (index < 0 || index >= editorCount())
        return;
    const Editor& e = m_editors[std::size_t(index)];
    if (e.number) {
        const QSignalBlocker block(e.number);
        e.number->setValue(value.x / e.step);
    } else if (e.color) {
        const QSignalBlocker block(e.color);
        e.color->setValue(value);
    }
}

void ShaderLookSection::wireNumbers(const Write& write, bool* refreshing)
{
    const Effect look = m_row.effect;
    for (int i = 0; i < editorCount(); ++i) {
        using W = OV_Widget_SlidersMode;
        W* e = m_editors[std::size_t(i)].number;
        if (!e)
            continue;
        const float k = m_editors[std::size_t(i)].step;
        // The operator's moves, as they come.
        connect(e, &W::valuesChanged, this, [write, e, look, i, k] {
            write([&](GroupEffectsBackend& b) {
                AnimableEffectParameter* p = animableOf(b, look, i);
                if (!p)
                    return;
                if (e->parameterAnimationMode() == 0)
                    b.setShaderLookValue(look, i, glm::vec4(e->value() * k));
                else
                    setSortedRange(*p, e->leftValue() * k, e->rightValue() * k);
            });
        });
        connect(e, &W::parameterAnimationModeChanged, this, [write, e, look, i](int mode) {
            write([&](GroupEffectsBackend& b) {
                if (AnimableEffectParameter* p = animableOf(b, look, i)) {
                    applyTiming(*e, *p);
                    p->setAnimationMode(mode, b.groupObjects(), 0);
                }
            });
        });
        auto timing = [write, e, look, i] {
            write([&](GroupEffectsBackend& b) {
                if (AnimableEffectParameter* p = animableOf(b, look, i))
                    applyTiming(*e, *p);
            });
        };
        connect(e, &W::frequencyChanged, this, [timing](float) { timing(); });
        connect(e, &W::tempoMultiplierChanged, this, [timing](float) { timing(); });
        connect(e, &W::phaseChanged, this, [timing](float) { timing(); });
        connect(e, &W::invertAudioInterpolatorChanged, this, [write, e, look, i] {
            write([&](GroupEffectsBackend& b) {
                if (AnimableEffectParameter* p = animableOf(b, look, i))
                    p->setInvert(e->invertAudioInterpolator());
            });
        });

        // Each finished edit, one undo step.
        auto on = [look, i](auto change) {
            return [look, i, change](GroupEffectsBackend& b, auto v) {
                if (AnimableEffectParameter* p = animableOf(b, look, i))
                    change(b, *p, v);
            };
        };
        connectEffectEdited(e, refreshing, [look, i, k](GroupEffectsBackend& b, float v) {
            b.setShaderLookValue(look, i, glm::vec4(v * k));
        });
        connectEffectEdited<W, EditLfoMin>(e, refreshing, on([k](GroupEffectsBackend&, AnimableEffectParameter& p, float v) {
            setSortedRange(p, v * k, anyCast<float>(p.maxValue()));
        }));
        connectEffectEdited<W, EditLfoMax>(e, refreshing, on([k](GroupEffectsBackend&, AnimableEffectParameter& p, float v) {
            setSortedRange(p, anyCast<float>(p.minValue()), v * k);
        }));
        connectEffectEdited<W, EditAnimationMode>(e, refreshing, on([](GroupEffectsBackend& b, AnimableEffectParameter& p, int mode) {
            p.setAnimationMode(mode, b.groupObjects(), 0);
        }));
        connectEffectEdited<W, EditTempoMultiplier>(e, refreshing, on([](GroupEffectsBackend&, AnimableEffectParameter& p, float v) {
            p.setTempoMultiplier(v);
        }));
        connectEffectEdited<W, EditFrequency>(e, refreshing, on([](GroupEffectsBackend&, AnimableEffectParameter& p, float v) {
            p.setFrequency(v);
        }));
        connectEffectEdited<W, EditSpeedOrTempo>(e, refreshing, on([](GroupEffectsBackend&, AnimableEffectParameter& p, bool speed) {
            p.setTimeMode(speed ? SpeedMode : TempoMode);
        }));
        connectEffectEdited<W, EditInvert>(e, refreshing, on([](GroupEffectsBackend&, AnimableEffectParameter& p, bool v) {
            p.setInvert(v);
        }));
    }
}

QStringList ShaderLookSection::setLearnableNames(const QString& prefix)
{
    QStringList names;
    for (int i = 0; i < editorCount(); ++i) {
        const Editor& e = m_editors[std::size_t(i)];
        const QString name = prefix + m_row.spec.title + QStringLiteral(" / ") + labelText(i);
        if (e.number)
            e.number->setLearnableNames(name, true);
        else if (e.color)
            e.color->setTempoMultiplierLearnableName(name, true);
        names << name;
    }
    return names;
}

} // namespace OV2
