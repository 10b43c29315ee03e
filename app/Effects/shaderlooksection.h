#pragma once

// The page section of a look of shader files, built from its row: under a
// head naming the look, one editor for each value of its descriptor. A
// colour is a swatch beside the uniform's label, its edits told to the
// section's owner with the value's index and the colours before and after.
// A number is the animable editor the built-in pages give their numbers,
// in a box titled with the uniform's label, its range, default and LFO ends
// the descriptor's; wired, it drives the set's value of the selected groups
// and makes each edit one undo step. Showing values is no edit.

#include "app/Effects/shaderlooks.h"

#include <QStringList>
#include <QWidget>

#include <glm/vec4.hpp>

#include <functional>
#include <vector>

class QLabel;
class OV_Widget_Color;
class OV_Widget_SimpleWidget;
class OV_Widget_SlidersMode;

namespace OV2 {

class GroupEffectsBackend;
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
    OV_Widget_SlidersMode* numberEditor(int index) const { return m_editors[std::size_t(index)].number; }
    OV_Widget_Color* colorEditor(int index) const { return m_editors[std::size_t(index)].color; }
    // What names the value: a colour's label, a number's box title.
    QString labelText(int index) const;
    int editorCount() const { return int(m_editors.size()); }
    // The parameter units of one step of the number editor at index.
    float stepOf(int index) const { return m_editors[std::size_t(index)].step; }

    // Drives the numbers' editors: write runs a change on the set of each
    // selected group (the operator's moves as they come), and each finished
    // edit is one undo step of the selected group.
    using Write = std::function<void(const std::function<void(GroupEffectsBackend&)>&)>;
    void wireNumbers(const Write& write, bool* refreshing);

    // Registers each editor for learning under prefix, the look's title and
    // the value's label ("<prefix>Checker / Cells"); the names, in order.
    QStringList setLearnableNames(const QString& prefix);

    // Gets each operator's edit: the value's index, the value before and
    // the new one.
    std::function<void(int, const glm::vec4&, const glm::vec4&)> edited;

private:
    struct Editor
    {
        QLabel* label = nullptr;
        OV_Widget_SimpleWidget* box = nullptr;
        OV_Widget_SlidersMode* number = nullptr;
        OV_Widget_Color* color = nullptr;
        float step = 1.0f;
    };

    const ShaderLookRow& m_row;
    std::vector<Editor> m_editors;
};

} // namespace OV2
