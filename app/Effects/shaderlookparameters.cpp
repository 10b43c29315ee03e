#include "app/Effects/shaderlookparameters.h"

#include "src/ressource/animableparameterblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <glm/common.hpp>

#include <exception>

namespace OV2 {

namespace {

glm::vec4 keptInRange(const ShaderLookUniform& u, const glm::vec4& value)
{
    glm::vec4 out(0.0f);
    for (int c = 0; c < u.components; ++c)
        out[c] = glm::clamp(value[c], glm::min(u.minimum[c], u.maximum[c]), glm::max(u.minimum[c], u.maximum[c]));
    return out;
}

// A value of the look, the same on every shape. A number's fixed value is
// the descriptor's default, its LFO ends and its absolute range the
// descriptor's range. A colour's fixed value is the default and its ends
// run, as the built-in looks' colours do, from the default made transparent
// to the default; its absolute range is the descriptor's.
std::unique_ptr<AnimableEffectParameter> animableOf(const ShaderLookUniform& u, Effect effect)
{
    const glm::vec4 start = keptInRange(u, u.defaultValue);
    if (u.components != 1) {
        const glm::vec4 low = glm::min(u.minimum, u.maximum), high = glm::max(u.minimum, u.maximum);
        const glm::vec4 faded(start.r, start.g, start.b, low.a);
        return std::make_unique<AnimableEffectParameter>(u.uniform, effect, AnyValue(start), AnyValue(faded),
                                                         AnyValue(start), AnyValue(low), AnyValue(high), false);
    }
    const float low = glm::min(u.minimum.x, u.maximum.x);
    const float high = glm::max(u.minimum.x, u.maximum.x);
    return std::make_unique<AnimableEffectParameter>(u.uniform, effect, AnyValue(start.x), AnyValue(low),
                                                     AnyValue(high), AnyValue(low), AnyValue(high), false);
}

// The value in the uniform's type: a number's first component, a colour.
AnyValue typed(const ShaderLookUniform& u, const glm::vec4& value)
{
    const glm::vec4 kept = keptInRange(u, value);
    return u.components == 1 ? AnyValue(kept.x) : AnyValue(kept);
}

glm::vec4 asVec4(const AnyValue& value)
{
    if (const float* f = std::any_cast<float>(&value))
        return glm::vec4(*f, 0.0f, 0.0f, 0.0f);
    return anyCast<glm::vec4>(value);
}

} // namespace

ShaderLookParameters::ShaderLookParameters(const ShaderLookRow& row) : EffectParameters(row.effect), m_row(row)
{
    for (const ShaderLookUniform& u : row.uniforms)
        m_animables.push_back(animableOf(u, row.effect));
}

ShaderLookParameters::ShaderLookParameters(const ShaderLookParameters& other)
    : EffectParameters(other), m_row(other.m_row)
{
    for (const auto& a : other.m_animables)
        m_animables.push_back(std::make_unique<AnimableEffectParameter>(*a));
}

glm::vec4 ShaderLookParameters::value(int index) const
{
    const AnimableEffectParameter* a = animable(index);
    return a ? asVec4(a->value()) : glm::vec4(0.0f);
}

AnimableEffectParameter* ShaderLookParameters::animable(int index)
{
    return index >= 0 && index < valueCount() ? m_animables[std::size_t(index)].get() : nullptr;
}

const AnimableEffectParameter* ShaderLookParameters::animable(int index) const
{
    return index >= 0 && index < valueCount() ? m_animables[std::size_t(index)].get() : nullptr;
}

int ShaderLookParameters::indexOf(const std::string& uniform) const
{
    for (int i = 0; i < int(m_row.uniforms.size()); ++i)
        if (m_row.uniforms[std::size_t(i)].uniform == uniform)
            return i;
    return -1;
}

void ShaderLookParameters::setValue(int index, const glm::vec4& value, const GroupObjectList& objects)
{
    if (AnimableEffectParameter* a = animable(index))
        a->applyValue(typed(m_row.uniforms[std::size_t(index)], value), objects, 0);
}

QXmlStreamWriter& ShaderLookParameters::writeXml(QXmlStreamWriter& xml) const
{
    for (int i = 0; i < valueCount(); ++i)
        effectxml::putParameter(xml, m_row.uniforms[std::size_t(i)].uniform.c_str(), *animable(i));
    return xml;
}

void ShaderLookParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    for (int i = 0; i < valueCount(); ++i) {
        AnimableEffectParameter* a = animable(i);
        a->applyValue(a->value(), objects, phaseIndex);
    }
    // The animations after the fixed values, as the built-in sets do.
    for (int i = 0; i < valueCount(); ++i)
        animable(i)->reapplyAnimation(objects, phaseIndex);
}

std::unique_ptr<EffectParameters> ShaderLookParameters::clone() const
{
    return std::make_unique<ShaderLookParameters>(*this);
}

std::unique_ptr<ShaderLookParameters> ShaderLookParameters::fromXml(const ShaderLookRow& row, QXmlGet& xml)
{
    auto set = std::make_unique<ShaderLookParameters>(row);
    for (int i = 0; i < set->valueCount(); ++i) {
        const ShaderLookUniform& u = row.uniforms[std::size_t(i)];
        AnimableEffectParameter* a = set->animable(i);
        if (!xml.findNext(QString::fromStdString(u.uniform)))
            continue;
        // The value's numbers alone are its fixed value; otherwise the
        // element holds the animable value, an unreadable one keeping the
        // whole of its default.
        const QVector<double> numbers = xml.getDoubleVector();
        if (numbers.size() == u.components) {
            glm::vec4 read(0.0f);
            for (int c = 0; c < u.components; ++c)
                read[c] = float(numbers[c]);
            a->applyValue(typed(u, read), {}, 0);
            continue;
        }
        if (!xml.descend())
            continue;
        AnimableEffectParameter read(*a);
        try {
            read.readXml(xml);
            read.setMinValue(typed(u, asVec4(read.minValue())));
            read.setMaxValue(typed(u, asVec4(read.maxValue())));
            read.applyValue(typed(u, asVec4(read.value())), {}, 0);
            set->m_animables[std::size_t(i)] = std::make_unique<AnimableEffectParameter>(read);
        } catch (const std::exception&) {
        }
        xml.rise();
    }
    return set;
}

} // namespace OV2
