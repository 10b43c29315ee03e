#include "app/Effects/plainsection.h"

#include "app/Interface/ov_widgets/ov_widget_filldirection.h"
#include "app/Interface/ov_widgets/ov_widget_number.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"
#include "app/Interface/ov_widgets/ov_widget_togglethreechoices.h"

namespace OV2 {

QString PlainSection::learnName() const
{
    // Every control named this way has its word in the table.
    if (!learn)
        std::abort();
    if (!*learn)
        return QString();
    return QStringLiteral(" / ") + QLatin1String(learn);
}

OV_Widget_Number* PlainSection::addNumber(OV_Widget_SimpleWidget* section, const PlainSection* multiplier) const
{
    const EditorStart& e = *editor;
    // A number starts at its row's value; without a multiplier, the
    // multiplier keeps 1 in 1..1.
    if (!e.value || (multiplier && !multiplier->editor->value))
        std::abort();
    const EditorStart* m = multiplier ? multiplier->editor : nullptr;
    return qobject_cast<OV_Widget_Number*>(section->addNumber(editorLabel(), m != nullptr, e.minimum, e.maximum,
                                                              *e.value, m ? m->minimum : 1, m ? m->maximum : 1,
                                                              m ? *m->value : 1));
}

OV_Widget_Phase* PlainSection::addPhase(OV_FoldableSection* section) const
{
    const EditorStart& e = *editor;
    auto* phase = qobject_cast<OV_Widget_Phase*>(section->addPhase());
    if (e.label)
        phase->setLabel(editorLabel());
    if (e.scale == EditorStart::Percent)
        phase->setPercentRange();
    else if (e.scale == EditorStart::Seconds)
        phase->setSecondsRange();
    if (e.value)
        phase->setValue(*e.value);
    return phase;
}

OV_Widget_textToggle* PlainSection::addTextToggle(OV_FoldableSection* section) const
{
    return qobject_cast<OV_Widget_textToggle*>(section->addTextToggle(editorLabel(), choice(0), choice(1)));
}

OV_Widget_ToggleThreeChoices* PlainSection::addThreeChoices(OV_Widget_SimpleWidget* section) const
{
    return qobject_cast<OV_Widget_ToggleThreeChoices*>(
        section->addThreeChoices(editorLabel(), choice(0), choice(1), choice(2)));
}

OV_Widget_FillDirection* PlainSection::addFillDirection(OV_Widget_SimpleWidget* section) const
{
    const EditorStart& e = *editor;
    if (!e.value)
        std::abort();
    return qobject_cast<OV_Widget_FillDirection*>(section->addFillDirection(editorLabel(), 0, *e.value, 0));
}

} // namespace OV2
