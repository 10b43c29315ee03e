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

// A number of the look: its fixed value the descriptor's default, its LFO
// ends and its absolute range the descriptor's range, the same on every
// shape.
std::unique_ptr<AnimableEffectParameter> animableOf(const ShaderLookUniform& u, Effect effect)
{
    const float low = glm::min(u.minimum.x, u.maximum.x);
    const float high = glm::max(u.minimum.x, u.maximum.x);
    const float start = keptInRange(u, u.defaultValue).x;
    return std::make_unique<AnimableEffectParameter>(u.uniform, effect, AnyValue(start), AnyValue(low),
                                                     AnyValue(high), AnyValue(low), AnyValue(high), false);
}

} // namespace

ShaderLookParameters::ShaderLookParameters(const ShaderLookRow& row) : EffectParameters(row.effect), m_row(row)
{
    for (const ShaderLookUniform& u : row.uniforms) {
        m_values.push_back(keptInRange(u, u.defaultValue));
        m_animables.push_back(u.components == 1 ? animableOf(u, row.effect) : nullptr);
    }
}

ShaderLookParameters::ShaderLookParameters(const ShaderLookParameters& other)
    : EffectParameters(other), m_row(other.m_row), m_values(other.m_values)
{
    for (const auto& a : other.m_animables)
        m_animables.push_back(a ? std::make_unique<AnimableEffectParameter>(*a) : nullptr);
}

glm::vec4 ShaderLookParameters::value(int index) const
{
    if (index < 0 || index >= valueCount())
        return glm::vec4(0.0f);
    if (const AnimableEffectParameter* a = animable(index))
        return glm::vec4(a->floatValue(), 0.0f, 0.0f, 0.0f);
    return m_values[std::size_t(index)];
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
    if (index < 0 || index >= valueCount())
        return;
    const glm::vec4 kept = keptInRange(m_row.uniforms[std::size_t(index)], value);
    if (AnimableEffectParameter* a = animable(index)) {
        a->applyValue(AnyValue(kept.x), objects, 0);
        return;
    }
    m_values[std::size_t(index)] = kept;
    sendValue(index, objects);
}

void ShaderLookParameters::sendValue(int index, const GroupObjectList& objects) const
{
    const ShaderLookUniform& u = m_row.uniforms[std::size_t(index)];
    send(objects, u.uniform, AnyValue(m_values[std::size_t(index)]));
}

QXmlStreamWriter& ShaderLookParameters::writeXml(QXmlStreamWriter& xml) const
{
    for (int i = 0; i < valueCount(); ++i) {
        const ShaderLookUniform& u = m_row.uniforms[std::size_t(i)];
        if (const AnimableEffectParameter* a = animable(i))
            effectxml::putParameter(xml, u.uniform.c_str(), *a);
        else
            effectxml::putColor(xml, u.uniform.c_str(), m_values[std::size_t(i)]);
    }
    return xml;
}

void ShaderLookParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    for (int i = 0; i < valueCount(); ++i) {
        if (AnimableEffectParameter* a = animable(i))
            a->applyValue(a->value(), objects, phaseIndex);
        else
            sendValue(i, objects);
    }
    // The animations after the fixed values, as the built-in sets do.
    for (int i = 0; i < valueCount(); ++i)
        if (AnimableEffectParameter* a = animable(i))
            a->reapplyAnimation(objects, phaseIndex);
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
        const QString tag = QString::fromStdString(u.uniform);
        if (AnimableEffectParameter* a = set->animable(i)) {
            if (!xml.findNext(tag))
                continue;
            // A number alone is its fixed value; otherwise the element
            // holds the animable value, an unreadable one keeping the whole
            // of its default.
            bool isNumber = false;
            const float number = xml.getString().trimmed().toFloat(&isNumber);
            if (isNumber) {
                a->applyValue(AnyValue(keptInRange(u, glm::vec4(number)).x), {}, 0);
                continue;
            }
            if (!xml.descend())
                continue;
            AnimableEffectParameter read(*a);
            try {
                read.readXml(xml);
                read.setMinValue(AnyValue(keptInRange(u, glm::vec4(anyCast<float>(read.minValue()))).x));
                read.setMaxValue(AnyValue(keptInRange(u, glm::vec4(anyCast<float>(read.maxValue()))).x));
                read.applyValue(AnyValue(keptInRange(u, glm::vec4(read.floatValue())).x), {}, 0);
                set->m_animables[std::size_t(i)] = std::make_unique<AnimableEffectParameter>(read);
            } catch (const std::exception&) {
            }
            xml.rise();
            continue;
        }
        if (!xml.findNext(tag))
            continue;
        glm::vec4 read = u.defaultValue;
        {
            try {
                read = anyCast<glm::vec4>(AnimableParameterBlueprint::readTypedValue(xml, 1));
            } catch (const std::exception&) {
                read = u.defaultValue;
            }
        }
        set->m_values[std::size_t(i)] = keptInRange(u, read);
    }
    return set;
}

} // namespace OV2
