#pragma once

// A plain value (a number, a choice, a flag, a phase) or a colour of an
// effect parameter set as an effect page shows it, read from the value's
// row in the set's table: the section it sits in is titled by the row's
// label, its editor takes the row's editor start (label, range, value in
// the editor's own numbers, the texts of its choices), and its learn name
// is the row's learn word after the page's name. GUI thread.

#include "app/Effects/effectfields.h"

#include <QString>

class OV_FoldableSection;
class OV_Widget_FillDirection;
class OV_Widget_Number;
class OV_Widget_Phase;
class OV_Widget_SimpleWidget;
class OV_Widget_textToggle;
class OV_Widget_ToggleThreeChoices;

namespace OV2 {

struct PlainSection
{
    const EditorStart* editor = nullptr;
    // The row's label and learn word (null: the row has none).
    const char* label = nullptr;
    const char* learn = nullptr;

    // The member's row in Set's table (the member may be one of the
    // family's base); a member a page shows has a label in its row.
    template<class Set, class Member>
    static PlainSection of(Member member)
    {
        using T = typename effectfields::MemberTypeOf<Member>::type;
        T Set::*const own = member;
        const EffectField<Set>& row = effectfields::find(Set::fields(), typename EffectField<Set>::Member(own));
        if (!row.label)
            std::abort();
        return {&row.editor, row.label, row.learn};
    }

    // The section's title.
    QString title() const { return QLatin1String(label); }
    // The editor's own label; empty when the editor keeps its own.
    QString editorLabel() const { return QLatin1String(editor->label); }
    // The text of a toggle's choice, left to right; empty for none.
    QString choice(std::size_t index) const { return QLatin1String(editor->choices.at(index)); }
    // What the editor's learn name adds to its page's: " / " and the learn
    // word, nothing for an empty word. Only for a row with a learn word.
    QString learnName() const;

    // The editors, added at the end of the section's editors. A number
    // edits a count through its multiplier when the multiplier's row is
    // given, whose start is the multiplier's range and value.
    OV_Widget_Number* addNumber(OV_Widget_SimpleWidget* section, const PlainSection* multiplier = nullptr) const;
    OV_Widget_Phase* addPhase(OV_FoldableSection* section) const;
    OV_Widget_textToggle* addTextToggle(OV_FoldableSection* section) const;
    OV_Widget_ToggleThreeChoices* addThreeChoices(OV_Widget_SimpleWidget* section) const;
    // A direction dial: its first angle in degrees is the start's value.
    OV_Widget_FillDirection* addFillDirection(OV_Widget_SimpleWidget* section) const;
};

} // namespace OV2
