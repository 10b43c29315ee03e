/*
 * Builds the editors for the values of one shader-file look and connects them to the groups'
 * parameter sets. Editors and uniforms share one index throughout. Stored values are pushed into
 * the editors by the show methods; the way back has two paths, a live one through the write
 * callback while a control moves, and one for finished edits through connectEffectEdited. Number
 * editors count in steps of the parameter, so a value is divided by the step on its way in and
 * multiplied by it on its way out, while colours pass unscaled.
 */
#include "app/Effects/shaderlooksection.h"

#include "app/Effects/effecteditconnector.h"
#include "app/Effects/effectedittraits.h"
#include "app/Effects/floatsection.h"
#include "app/Effects/shaderlookparameters.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

const char* const kSectionStyle =
    "QAbstractSpinBox { color: white; background-color: #282828; border: 1px solid #111111; "
    "border-radius: 2px; font-size: 11px; padding-left: 1px; }";

// The decimals that show one hundredth of the range.
int decimalsFor(float range)
{
    // Written as a negation so that a NaN range ends here too, along with zero, whose logarithm is
    // not finite.
    if (!(range > 0.0f))
        return 2;
    // A range of 1 gives 2 decimals, 20 gives ceil(2 - 1.3) = 1, and 1000 gives -1, held at 0.
    // Very small ranges are held at 4.
    return std::max(0, std::min(4, int(std::ceil(2.0f - std::log10(range)))));
}

// The step of a number's editor: one hundredth of its range, rounded to a
// power of ten.
float stepFor(const ShaderLookUniform& u)
{
    // A range from 0 to 20 gives one decimal and so a step of 0.1. The result lies between 0.0001
    // and 1, so dividing by it is defined.
    return float(std::pow(10.0, -decimalsFor(std::fabs(u.maximum.x - u.minimum.x))));
}

AnimableEffectParameter* animableOf(GroupEffectsBackend& b, Effect look, int index)
{
    // Looked up at each call, so that the handlers keep a look and an index instead of a pointer
    // into a set. Null when the group's set is not of this type or the index is outside it;
    // callers test for that before use.
    auto* set = dynamic_cast<ShaderLookParameters*>(b.effectParameters(look));
    return set ? set->animable(index) : nullptr;
}

void setSortedRange(AnimableEffectParameter& p, float a, float b)
{
    // Handles may cross: ends given as 8 and 3 are stored as minimum 3 and maximum 8.
    p.setMinValue(AnyValue(std::min(a, b)));
    p.setMaxValue(AnyValue(std::max(a, b)));
}

// The editor's timing: speed or tempo, its frequency or multiplier, its
// phase.
template<class Editor>
void applyTiming(const Editor& e, AnimableEffectParameter& p)
{
    // The mode decides which rate is written; the other one keeps the value the set already holds.
    const bool tempo = e.isTempoMode();
    p.setTimeMode(tempo ? TempoMode : SpeedMode);
    if (tempo)
        p.setTempoMultiplier(e.tempoMultiplier());
    else
        p.setFrequency(e.frequency());
    p.setPhase(e.phase());
}

// A change of the look's value at index, as an undo step's setter.
auto onParameter(Effect look, int i)
{
    // Two stages: the outer call fixes the change, and the generic lambda it returns takes the
    // edited value, whatever its type. When no animable value is found, the step changes nothing.
    return [look, i](auto change) {
        return [look, i, change](GroupEffectsBackend& b, auto v) {
            if (AnimableEffectParameter* p = animableOf(b, look, i))
                change(b, *p, v);
        };
    };
}

template<class Editor>
void showTiming(Editor& e, const AnimableEffectParameter& p)
{
    // Both rates are shown whatever the mode, so switching between speed and tempo in the editor
    // starts from the set's own numbers.
    e.setParameterAnimationMode(p.animationMode());
    e.setTempoMultiplier(p.tempoMultiplier());
    e.setFrequency(p.frequency());
    e.setTempoMode(p.timeMode() != SpeedMode);
    e.setPhase(p.phase());
}

} // namespace

ShaderLookSection::ShaderLookSection(const ShaderLookRow& row, QWidget* parent) : QWidget(parent), m_row(row)
{
    setObjectName(QStringLiteral("shaderLookSection"));
    setStyleSheet(QString::fromLatin1(kSectionStyle));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    for (int i = 0; i < int(row.uniforms.size()); ++i) {
        const ShaderLookUniform& u = row.uniforms[std::size_t(i)];
        const QString word = QString::fromStdString(u.uniform);
        Editor e;
        // A box of its own, titled with the label, as the built-in pages
        // show a value.
        e.box = new OV_Widget_SimpleWidget(this);
        e.box->setObjectName(QStringLiteral("widget_") + word);
        e.box->setTitle(u.label);
        column->addWidget(e.box);
        if (u.components == 1) {
            e.step = stepFor(u);
            // A descriptor may give its bounds in reverse, and std::clamp needs the low one first.
            const float low = std::min(u.minimum.x, u.maximum.x), high = std::max(u.minimum.x, u.maximum.x);
            const AnimableStart start{nullptr, std::clamp(u.defaultValue.x, low, high), low, high, low, high, false,
                                      e.step};
            // Named, so that the bytes behind constData stay alive through the addEditor call.
            const QByteArray label = u.label.toUtf8();
            e.number = FloatSection{&start, label.constData(), ""}.addEditor(e.box);
            e.number->setObjectName(QStringLiteral("sliders_") + word);
            // Its boxes show the descriptor's numbers.
            e.number->setShownRange(low, high);
        } else {
            e.color = new OV_Widget_Color(e.box);
            e.color->setObjectName(QStringLiteral("color_") + word);
            // The set's start: the default, animated from the default made
            // transparent.
            const glm::vec4 faded(u.defaultValue.r, u.defaultValue.g, u.defaultValue.b,
                                  std::min(u.minimum.a, u.maximum.a));
            e.color->setValue(u.defaultValue);
            e.color->setLeftValue(faded);
            e.color->setRightValue(u.defaultValue);
            e.box->settingsFrame()->layout()->addWidget(e.color);
        }
        e.box->setUnfolded(true);
        // The entry holds plain pointers, since the widgets belong to their Qt parents. One entry
        // is pushed for each uniform, which keeps editor and uniform indices equal.
        m_editors.push_back(e);
    }
}

void ShaderLookSection::showValues(const ShaderLookParameters& set)
{
    // Stops at the shorter of the two, so neither the editors nor the set are read past their end.
    for (int i = 0; i < editorCount() && i < set.valueCount(); ++i) {
        const Editor& e = m_editors[std::size_t(i)];
        const AnimableEffectParameter* p = set.animable(i);
        // Editor and value must agree on the kind, because the ends are cast to float here and to
        // a four-component vector for a colour.
        if (e.number && !p->isColor()) {
            // With a step of 0.1, a stored 3.5 shows as 35 steps.
            const float s = 1.0f / e.step;
            e.number->setValues(p->floatValue() * s, anyCast<float>(p->minValue()) * s,
                                anyCast<float>(p->maxValue()) * s);
            showTiming(*e.number, *p);
            e.number->setInvertAudioInterpolator(p->invert());
        } else if (e.color && p->isColor()) {
            // Without the block, setting one colour could reach the handlers made by wire and
            // write it back together with ends not yet refreshed.
            const QSignalBlocker block(e.color);
            e.color->setValue(p->colorValue());
            e.color->setLeftValue(anyCast<glm::vec4>(p->minValue()));
            e.color->setRightValue(anyCast<glm::vec4>(p->maxValue()));
            showTiming(*e.color, *p);
        }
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
        // Blocked, so that a value shown from outside does not come back as an operator's move.
        const QSignalBlocker block(e.number);
        e.number->setValue(value.x / e.step);
    } else if (e.color) {
        const QSignalBlocker block(e.color);
        e.color->setValue(value);
    }
}

void ShaderLookSection::wire(const Write& write, bool* refreshing)
{
    // Meant to run once for a section: connections to lambdas are not merged, so a second call
    // would make each move write twice. The write callback is copied into the handlers.
    for (int i = 0; i < editorCount(); ++i) {
        if (OV_Widget_SlidersMode* e = m_editors[std::size_t(i)].number)
            wireNumber(e, i, m_editors[std::size_t(i)].step, write, refreshing);
        else if (OV_Widget_Color* e = m_editors[std::size_t(i)].color)
            wireColor(e, i, write, refreshing);
    }
}

void ShaderLookSection::wireNumber(OV_Widget_SlidersMode* e, int i, float k, const Write& write, bool* refreshing)
{
    using W = OV_Widget_SlidersMode;
    const Effect look = m_row.effect;
    // The operator's moves, as they come.
    connect(e, &W::valuesChanged, this, [write, e, look, i, k] {
        // The change captures the handler's variables by reference, so write has to run it before
        // returning and must not keep it for later.
        write([&](GroupEffectsBackend& b) {
            AnimableEffectParameter* p = animableOf(b, look, i);
            if (!p)
                return;
            // Mode 0 is the fixed value, which goes through the backend; in the other modes the
            // two handles are the ends of the animation and the fixed value is left alone. With a
            // step of 0.1, 35 steps store 3.5.
            if (e->parameterAnimationMode() == 0)
                b.setShaderLookValue(look, i, glm::vec4(e->value() * k));
            else
                setSortedRange(*p, e->leftValue() * k, e->rightValue() * k);
        });
    });
    connect(e, &W::parameterAnimationModeChanged, this, [write, e, look, i](int mode) {
        write([&](GroupEffectsBackend& b) {
            if (AnimableEffectParameter* p = animableOf(b, look, i)) {
                // The timing is stored before the mode, so that setAnimationMode finds the
                // editor's rate and phase already in place.
                applyTiming(*e, *p);
                p->setAnimationMode(mode, b.groupObjects(), 0);
            }
        });
    });
    wireTiming(e, i, write);
    connect(e, &W::invertAudioInterpolatorChanged, this, [write, e, look, i] {
        write([&](GroupEffectsBackend& b) {
            if (AnimableEffectParameter* p = animableOf(b, look, i))
                p->setInvert(e->invertAudioInterpolator());
        });
    });

    // Each finished edit, one undo step.
    auto on = onParameter(m_row.effect, i);
    // The edit carries editor steps, so the step is captured by value and the scaling is done when
    // the undo step runs.
    connectEffectEdited(e, refreshing, [look, i, k](GroupEffectsBackend& b, float v) {
        b.setShaderLookValue(look, i, glm::vec4(v * k));
    });
    // The moved end is paired with the other as the set holds it, then both are sorted. With ends
    // 2 and 5, moving the minimum to 8 stores 5 and 8.
    connectEffectEdited<W, EditLfoMin>(e, refreshing, on([k](GroupEffectsBackend&, AnimableEffectParameter& p, float v) {
        setSortedRange(p, v * k, anyCast<float>(p.maxValue()));
    }));
    connectEffectEdited<W, EditLfoMax>(e, refreshing, on([k](GroupEffectsBackend&, AnimableEffectParameter& p, float v) {
        setSortedRange(p, anyCast<float>(p.minValue()), v * k);
    }));
    connectEffectEdited<W, EditInvert>(e, refreshing, on([](GroupEffectsBackend&, AnimableEffectParameter& p, bool v) {
        p.setInvert(v);
    }));
    wireTimingEdits(e, i, refreshing);
}

void ShaderLookSection::wireColor(OV_Widget_Color* e, int i, const Write& write, bool* refreshing)
{
    using W = OV_Widget_Color;
    const Effect look = m_row.effect;
    // The operator's moves, as they come: the fixed colour, or the two
    // ends of the animation.
    connect(e, &OV_EffectSubGroupProperties::valueChanged, this, [write, e, look, i] {
        write([&](GroupEffectsBackend& b) {
            AnimableEffectParameter* p = animableOf(b, look, i);
            if (!p)
                return;
            if (e->parameterAnimationMode() == 0) {
                b.setShaderLookValue(look, i, e->value());
            } else {
                // Colours have no order, so left and right are stored as they stand, without the
                // sorting that numbers get.
                p->setMinValue(AnyValue(e->leftValue()));
                p->setMaxValue(AnyValue(e->rightValue()));
            }
        });
    });
    connect(e, &W::parameterAnimationModeChanged, this, [write, e, look, i](int mode) {
        write([&](GroupEffectsBackend& b) {
            if (AnimableEffectParameter* p = animableOf(b, look, i)) {
                // Both ends are written with the mode, so that the animation runs between the two
                // colours on show even when neither has been moved.
                p->setMinValue(AnyValue(e->leftValue()));
                p->setMaxValue(AnyValue(e->rightValue()));
                applyTiming(*e, *p);
                p->setAnimationMode(mode, b.groupObjects(), 0);
            }
        });
    });
    wireTiming(e, i, write);

    // Each finished edit, one undo step.
    auto on = onParameter(m_row.effect, i);
    connectEffectEdited(e, refreshing, [look, i](GroupEffectsBackend& b, glm::vec4 v) {
        b.setShaderLookValue(look, i, v);
    });
    // Each end is stored by itself, since a colour's ends need no comparison with one another.
    connectEffectEdited<W, EditLfoMin>(e, refreshing, on([](GroupEffectsBackend&, AnimableEffectParameter& p, glm::vec4 v) {
        p.setMinValue(AnyValue(v));
    }));
    connectEffectEdited<W, EditLfoMax>(e, refreshing, on([](GroupEffectsBackend&, AnimableEffectParameter& p, glm::vec4 v) {
        p.setMaxValue(AnyValue(v));
    }));
    wireTimingEdits(e, i, refreshing);
}

template<class Editor>
void ShaderLookSection::wireTiming(Editor* e, int i, const Write& write)
{
    const Effect look = m_row.effect;
    // One handler serves the three signals. It reads the whole timing from the editor, which is
    // why the number each signal carries is ignored.
    auto timing = [write, e, look, i] {
        write([&](GroupEffectsBackend& b) {
            if (AnimableEffectParameter* p = animableOf(b, look, i))
                applyTiming(*e, *p);
        });
    };
    connect(e, &Editor::frequencyChanged, this, [timing](float) { timing(); });
    connect(e, &Editor::tempoMultiplierChanged, this, [timing](float) { timing(); });
    connect(e, &Editor::phaseChanged, this, [timing](float) { timing(); });
}

template<class Editor>
void ShaderLookSection::wireTimingEdits(Editor* e, int i, bool* refreshing)
{
    using P = AnimableEffectParameter;
    using B = GroupEffectsBackend;
    auto on = onParameter(m_row.effect, i);
    // Unlike the live handlers, which rewrite the whole timing, each of these steps touches one
    // property, so undoing it leaves the others as they are.
    connectEffectEdited<Editor, EditAnimationMode>(e, refreshing, on([](B& b, P& p, int mode) {
        p.setAnimationMode(mode, b.groupObjects(), 0);
    }));
    connectEffectEdited<Editor, EditTempoMultiplier>(e, refreshing, on([](B&, P& p, float v) { p.setTempoMultiplier(v); }));
    connectEffectEdited<Editor, EditFrequency>(e, refreshing, on([](B&, P& p, float v) { p.setFrequency(v); }));
    connectPhaseEdited(e, refreshing, on([](B&, P& p, float v) { p.setPhase(v); }));
    // The edit carries true for speed, the reverse of isTempoMode in applyTiming, so the two must
    // not be swapped.
    connectEffectEdited<Editor, EditSpeedOrTempo>(e, refreshing, on([](B&, P& p, bool speed) {
        p.setTimeMode(speed ? SpeedMode : TempoMode);
    }));
}

namespace {

// The name of the editor of the row's value at index.
QString editorName(const ShaderLookRow& row, const QString& prefix, int index)
{
    return prefix + row.spec.title + QStringLiteral(" / ") + row.uniforms[std::size_t(index)].label;
}

} // namespace

QStringList ShaderLookSection::commandNames(const ShaderLookRow& row, const QString& prefix)
{
    // Needs the row alone, so the names can be listed before a section exists. It shares
    // editorName with setLearnableNames; a name built differently in one of them would no longer
    // match the other.
    QStringList names;
    for (int i = 0; i < int(row.uniforms.size()); ++i) {
        const QString name = editorName(row, prefix, i);
        // The widget class expands the base name into its own commands, and the choice between
        // classes must follow the constructor's: one component makes a number editor, anything
        // else a colour editor.
        names << (row.uniforms[std::size_t(i)].components == 1 ? OV_Widget_SlidersMode::commandNames(name)
                                                                : OV_Widget_Color::commandNames(name));
    }
    return names;
}

QStringList ShaderLookSection::setLearnableNames(const QString& prefix)
{
    QStringList names;
    for (int i = 0; i < editorCount(); ++i) {
        const Editor& e = m_editors[std::size_t(i)];
        const QString name = editorName(m_row, prefix, i);
        if (e.number)
            e.number->setLearnableNames(name, true);
        else if (e.color)
            e.color->setTempoMultiplierLearnableName(name, true);
        // One base name goes into the result for each editor, not the expanded list that
        // commandNames gives.
        names << name;
    }
    return names;
}

} // namespace OV2
