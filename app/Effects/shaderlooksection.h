#pragma once

// The page section of a look of shader files, built from its row: one
// editor for each value of its descriptor, in a box titled with the
// uniform's label, as the built-in pages show their values. A number is the animable editor the
// built-in pages give their numbers, its range, default and LFO ends the
// descriptor's; a colour is the animable colour editor the built-in pages
// give their colours (a fixed colour, an LFO or an audio band between two
// colours). Wired, each editor drives the set's value of the selected
// groups and makes each edit one undo step. Showing values is no edit.

#include "app/Effects/shaderlooks.h"

#include <QStringList>
#include <QWidget>

#include <glm/vec4.hpp>

#include <functional>
#include <vector>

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
    // What names the value: its box's title.
    QString labelText(int index) const;
    int editorCount() const { return int(m_editors.size()); }
    // The parameter units of one step of the number editor at index.
    float stepOf(int index) const { return m_editors[std::size_t(index)].step; }

    // Drives the editors: write runs a change on the set of each selected
    // group (the operator's moves as they come), and each finished edit is
    // one undo step of the selected group.
    using Write = std::function<void(const std::function<void(GroupEffectsBackend&)>&)>;
    void wire(const Write& write, bool* refreshing);

    // Registers each editor for learning under prefix, the look's title and
    // the value's label ("<prefix>Checker / Cells"); the names, in order.
    QStringList setLearnableNames(const QString& prefix);
    // Every name the editors of the row's section register under prefix.
    static QStringList commandNames(const ShaderLookRow& row, const QString& prefix);

private:
    void wireNumber(OV_Widget_SlidersMode* e, int index, float step, const Write& write, bool* refreshing);
    void wireColor(OV_Widget_Color* e, int index, const Write& write, bool* refreshing);
    // The LFO's frequency, multiplier and phase as they move, and the undo
    // steps of the mode and the timing, shared by both editors.
    template<class Editor>
    void wireTiming(Editor* e, int index, const Write& write);
    template<class Editor>
    void wireTimingEdits(Editor* e, int index, bool* refreshing);

    struct Editor
    {
        OV_Widget_SimpleWidget* box = nullptr;
        OV_Widget_SlidersMode* number = nullptr;
        OV_Widget_Color* color = nullptr;
        float step = 1.0f;
    };

    const ShaderLookRow& m_row;
    std::vector<Editor> m_editors;
};

} // namespace OV2
