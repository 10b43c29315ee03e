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

} // namespace

ShaderLookParameters::ShaderLookParameters(const ShaderLookRow& row) : EffectParameters(row.effect), m_row(row)
{
    for (const ShaderLookUniform& u : row.uniforms)
        m_values.push_back(keptInRange(u, u.defaultValue));
}

ShaderLookParameters::ShaderLookParameters(const ShaderLookParameters& other)
    : EffectParameters(other), m_row(other.m_row), m_values(other.m_values)
{
}

glm::vec4 ShaderLookParameters::value(int index) const
{
    return index >= 0 && index < valueCount() ? m_values[std::size_t(index)] : glm::vec4(0.0f);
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
    m_values[std::size_t(index)] = keptInRange(m_row.uniforms[std::size_t(index)], value);
    sendValue(index, objects);
}

void ShaderLookParameters::sendValue(int index, const GroupObjectList& objects) const
{
    const ShaderLookUniform& u = m_row.uniforms[std::size_t(index)];
    const glm::vec4& v = m_values[std::size_t(index)];
    send(objects, u.uniform, u.components == 1 ? AnyValue(v.x) : AnyValue(v));
}

QXmlStreamWriter& ShaderLookParameters::writeXml(QXmlStreamWriter& xml) const
{
    for (int i = 0; i < valueCount(); ++i) {
        const ShaderLookUniform& u = m_row.uniforms[std::size_t(i)];
        if (u.components == 1)
            effectxml::putFloat(xml, u.uniform.c_str(), m_values[std::size_t(i)].x);
        else
            effectxml::putColor(xml, u.uniform.c_str(), m_values[std::size_t(i)]);
    }
    return xml;
}

void ShaderLookParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    Q_UNUSED(phaseIndex)
    for (int i = 0; i < valueCount(); ++i)
        sendValue(i, objects);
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
        if (!xml.findNext(tag))
            continue;
        glm::vec4 read = u.defaultValue;
        if (u.components == 1) {
            read.x = float(xml.getDouble(double(u.defaultValue.x)));
        } else {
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
