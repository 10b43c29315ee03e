#pragma once

// The page section of a look of shader files, built from its row: under a
// head naming the look, one editor for each value of its descriptor, with
// the uniform's label, a number box in the value's range or a colour
// swatch. An operator's edit is told to the section's owner with the
// value's index and the values before and after; showing values is no edit.

#include "app/Effects/shaderlooks.h"

#include <QWidget>

#include <glm/vec4.hpp>

#include <functional>
#include <vector>

class QLabel;
class OV_Widget_Color;

namespace OV2 {

class OV_CustomSpinBox;
class ShaderLookParameters;

class ShaderLookSection : public QWidget
{
public:
    ShaderLookSection(const ShaderLookRow& row, QWidget* parent);

    const ShaderLookRow& row() const { return m_row; }
    // Shows the set's values, or one value, with no edit.
    void showValues(const ShaderLookParameters& set);
    void showValue(int index, const glm::vec4& value);

    // The editors of the value at index: one of the two is null.
    OV_CustomSpinBox* numberEditor(int index) const { return m_editors[std::size_t(index)].number; }
    OV_Widget_Color* colorEditor(int index) const { return m_editors[std::size_t(index)].color; }
    QLabel* label(int index) const { return m_editors[std::size_t(index)].label; }
    int editorCount() const { return int(m_editors.size()); }

    // Gets each operator's edit: the value's index, the value before and
    // the new one.
    std::function<void(int, const glm::vec4&, const glm::vec4&)> edited;

private:
    struct Editor
    {
        QLabel* label = nullptr;
        OV_CustomSpinBox* number = nullptr;
        OV_Widget_Color* color = nullptr;
    };

    const ShaderLookRow& m_row;
    std::vector<Editor> m_editors;
};

} // namespace OV2
