#pragma once

// The parameter set of a look made of shader files: one value for each
// uniform its descriptor gives, starting at the descriptor's default and
// kept in its range. A number is animable like the built-in looks' numbers
// (a fixed value, an LFO between two ends, an audio band), its ends starting
// at the descriptor's range; a colour is animable like the built-in looks'
// colours, its ends starting at the default made transparent and the
// default. The set writes each value under its uniform's name and sends it
// as that uniform.

#include "app/Effects/effectparameters.h"
#include "app/Effects/shaderlooks.h"

#include <glm/vec4.hpp>

#include <memory>
#include <vector>

namespace OV2 {

class ShaderLookParameters : public EffectParameters
{
public:
    // The set of the registered look's row, at the descriptor's defaults.
    explicit ShaderLookParameters(const ShaderLookRow& row);
    ShaderLookParameters(const ShaderLookParameters& other);

    const ShaderLookRow& row() const { return m_row; }
    int valueCount() const { return int(m_animables.size()); }
    // The value of the row's uniform at index (a number in its first
    // component); zero for an index outside the row.
    glm::vec4 value(int index) const;
    // The index of the uniform; -1 when the row has none of the name.
    int indexOf(const std::string& uniform) const;
    // Stores the value, kept in the uniform's range, and sends it to the
    // objects carrying the look. An index outside the row changes nothing.
    void setValue(int index, const glm::vec4& value, const GroupObjectList& objects);
    // The animable value of the row's uniform at index; null for an index
    // outside the row.
    AnimableEffectParameter* animable(int index);
    const AnimableEffectParameter* animable(int index) const;

    QXmlStreamWriter& writeXml(QXmlStreamWriter& xml) const override;
    void apply(const GroupObjectList& objects, quint32 phaseIndex) override;
    std::unique_ptr<EffectParameters> clone() const override;

    // The set read from the cursor's parent; a value whose element is
    // absent or unreadable keeps its default.
    static std::unique_ptr<ShaderLookParameters> fromXml(const ShaderLookRow& row, QXmlGet& xml);

private:
    const ShaderLookRow& m_row;
    // One animable value per uniform of the row, in its order.
    std::vector<std::unique_ptr<AnimableEffectParameter>> m_animables;
};

} // namespace OV2
