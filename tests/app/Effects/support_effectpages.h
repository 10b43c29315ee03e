#pragma once

// What the walks over the effect pages' editors share: the three pages,
// the title of the section an editor sits in, and an outline editor in
// each of the border or line modes that show it.

#include "app/Binding/learnableregistration.h"
#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Effects/ov_effectgroup_outline.h"
#include "app/Effects/ov_effectgroup_transformation.h"
#include "app/Groups/support_groupfixture.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget_toggle.h"
#include "app/Interface/ov_widgets/ov_widget_speedmode.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace OV2::test {

// The title of the section an editor sits in; a speed/tempo section is
// read in speed mode, where its head names the speed.
inline QString sectionTitle(QWidget* editor)
{
    for (QWidget* w = editor->parentWidget(); w; w = w->parentWidget()) {
        if (auto* box = qobject_cast<OV_Widget_SimpleWidget*>(w))
            return box->title();
        if (auto* toggle = qobject_cast<OV_Widget_SimpleWidget_Toggle*>(w)) {
            toggle->setTempoMode(true, false);
            return toggle->header()->titleBar()->title();
        }
    }
    return QString();
}

class EffectPagesTest : public GroupFixture
{
protected:
    // The pages' controls register as the main window has them register.
    LearnableRegistration learnables;
};

// The outline, filling and transformation pages, hidden: they read no
// group, so each editor shows how it starts.
struct EffectPages
{
    using Outline = OV_EffectGroup_Outline;

    // An editor of the border page in each mode from `first` on, with the
    // learn name its mode gives before the row's word.
    template <class Editor>
    std::vector<std::pair<Editor*, QString>> onBorder(Editor* Outline::BorderPage::*editor, int first) const
    {
        const char* const modes[] = {"Basic", "Blinking", "Half", "Quarter"};
        std::vector<std::pair<Editor*, QString>> all;
        for (int mode = first; mode <= Outline::Quarter; ++mode)
            all.emplace_back(outline->borderPage(mode).*editor, prefix + "Border / " + modes[mode]);
        return all;
    }

    // The same, for the line page's modes up to `last`.
    template <class Editor>
    std::vector<std::pair<Editor*, QString>> onLine(Editor* Outline::LinePage::*editor, int last) const
    {
        const char* const modes[] = {"Normal", "Boomerang", "Yoyo"};
        std::vector<std::pair<Editor*, QString>> all;
        for (int mode = Outline::Normal; mode <= last; ++mode)
            all.emplace_back(outline->linePage(mode).*editor, prefix + "Line / " + modes[mode]);
        return all;
    }

    const std::unique_ptr<Outline> outline = std::make_unique<Outline>();
    const std::unique_ptr<OV_EffectGroup_Filling> filling = std::make_unique<OV_EffectGroup_Filling>();
    const std::unique_ptr<OV_EffectGroup_Transformation> transformation =
        std::make_unique<OV_EffectGroup_Transformation>();

private:
    const QString prefix = QStringLiteral("SelectedSeq / SelectedGroup / Outline / ");
};

// The editors alone, without their learn names.
template <class Editor>
std::vector<QWidget*> editorsOf(const std::vector<std::pair<Editor*, QString>>& named)
{
    std::vector<QWidget*> all;
    for (const auto& one : named)
        all.push_back(one.first);
    return all;
}

} // namespace OV2::test
