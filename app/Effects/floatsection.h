#pragma once

// An animable float of an effect parameter set as an effect page shows it,
// read from the value's row in the set's table: the section it sits in is
// titled by the row's label, its editor's range, default and LFO ends are
// the row's absolute range, value and animation range in steps of the
// row's step (the editor's numbers times the step are the parameter's),
// and its learn name is the row's learn word after the page's name. GUI
// thread.

#include "app/Effects/effectfields.h"

#include <QString>

class OV_FoldableSection;
class OV_Widget_SlidersMode;

namespace OV2 {

struct FloatSection
{
    const AnimableStart* start = nullptr;
    // The row's label and learn word.
    const char* label = nullptr;
    const char* learn = nullptr;

    // The member's row; a member a page shows has a step, a label and a
    // learn word in its row.
    template<class Set>
    static FloatSection of(AnimableEffectParameter Set::*member)
    {
        const EffectField<Set>& row = effectfields::find(Set::fields(), typename EffectField<Set>::Member(member));
        if (row.start.step <= 0.0f || !row.label || !row.learn)
            std::abort();
        return {&row.start, row.label, row.learn};
    }

    // The parameter's value of one editor step.
    float step() const { return start->step; }
    // The section's title.
    QString title() const { return QLatin1String(label); }
    // What the editor's learn name adds to its page's: " / " and the learn
    // word, nothing for an empty word.
    QString learnName() const;
    // The editor, added at the end of the section's editors.
    OV_Widget_SlidersMode* addEditor(OV_FoldableSection* section) const;
};

// A value of a row in editor steps of the given size.
int inEditorSteps(const AnyValue& value, float step);

} // namespace OV2
