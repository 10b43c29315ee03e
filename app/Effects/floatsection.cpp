/*
 * Turns a table row into what a page shows: its learn name and a sliders editor counting in steps.
 */
#include "app/Effects/floatsection.h"

#include "app/Interface/ov_widgets/ov_foldablesection.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "src/core/base/anyvalue.h"

#include <cmath>

namespace OV2 {

QString FloatSection::learnName() const
{
    // The word must not be null, which FloatSection::of() ensures; it may be empty.
    if (!*learn)
        return QString();
    return QStringLiteral(" / ") + QLatin1String(learn);
}

OV_Widget_SlidersMode* FloatSection::addEditor(OV_FoldableSection* section) const
{
    const AnimableStart& s = *start;
    return qobject_cast<OV_Widget_SlidersMode*>(section->addSlidersMode(
        inEditorSteps(s.absoluteMinimum, s.step), inEditorSteps(s.absoluteMaximum, s.step),
        inEditorSteps(s.value, s.step), inEditorSteps(s.minimum, s.step), inEditorSteps(s.maximum, s.step)));
}

int inEditorSteps(const AnyValue& value, float step)
{
    // Rounded, since the division may land just below a whole number: 0.025 at a step of 0.005
    // gives 5.
    return int(std::lround(double(anyCast<float>(value)) / double(step)));
}

} // namespace OV2
