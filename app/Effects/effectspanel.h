#pragma once

// The "Group Effects" panel: for the selected group of the edited sequence,
// one row per effect category showing whether it is on (EffectToggleWidget),
// exactly one of which holds the effect focus, and below them the page of
// the focused category on its tab. Switching a category is one undo step of
// its group; the panel follows the selected group, project loads, undo and
// redo of its steps and effects applied to the selected group elsewhere
// (presets, randomising). GUI thread.

#include "app/Effects/buildsteps.h"
#include "app/Effects/effect.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QStackedWidget;
class OV_EffectGroup_Outline;
class OV_EffectGroup_Filling;
class OV_EffectGroup_Transformation;
class EffectToggleWidget;

namespace OV2 {
class EffectGroupPage;

// Runs loaded after each project load, while context lives.
using FollowProjectLoads = std::function<void(QObject* context, std::function<void()> loaded)>;
} // namespace OV2

class EffectsPanel : public QWidget
{
    Q_OBJECT

public:
    // followLoads: how the panel hears of project loads, which refresh it
    // (may be empty).
    // With later, the header and the category rows are made at once and the
    // pages by the steps added there: the panel is whole once they have run.
    explicit EffectsPanel(QWidget* parent = nullptr, OV2::FollowProjectLoads followLoads = {},
                          OV2::BuildSteps* later = nullptr);
    ~EffectsPanel() override;

    void showEffectCategory(OV2::EffectType type);
    OV2::EffectType focusedEffectType() const;
    EffectToggleWidget* toggle(OV2::EffectType type) const;
    // The outline page of the type; null for the filling categories
    // (fillingPage) and the transformation ones (transformationPage).
    // Each page is made whole when first shown or first asked for; until
    // then its controls' names and OSC addresses make it, and a value sent
    // to one of its addresses reaches the made control.
    OV2::EffectGroupPage* page(OV2::EffectType type) const;
    OV_EffectGroup_Transformation* transformationPage() const;
    OV_EffectGroup_Filling* fillingPage() const;
    // Whether the page of the type is made whole (asks nothing of it).
    bool isPageMade(OV2::EffectType type) const;
    // While the panel is hidden, makes the next part of the outline page,
    // the one its first show shows, so that the show finds it made rather
    // than making it whole under the click; false once it is made, or while
    // the panel is shown (its show makes what is left).
    bool makeOutlinePagePart();
    QStackedWidget* stack() const { return m_stack; }
    QLabel* header() const { return m_header; }
    // Header, toggles and the three pages, filling first.
    void fullRefresh();

private slots:
    void updateUIFromCurrentGroup();
    void onEffectFocusChanged(OV2::EffectType effectType, bool activated);
    void onEffectToggled(OV2::EffectType effectType, bool checked);
    void onEffectToggledEdited(OV2::EffectType effectType, bool checked);
    void updateEffectsPanel();
    // Refreshes what is visible and marks the rest for refresh (the
    // selected group changed, a project loaded, an undo step ran).
    void markAsDirty();

protected:
    // Makes the outline page as it is first shown, before it reads the group.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The made pages in their stack, the rows' and the groups' signals, the
    // first category's focus.
    void connectPages(const OV2::FollowProjectLoads& followLoads);
    OV2::Effect effectOf(OV2::EffectType type) const;
    // Visible pages read the selected group, hidden ones will when shown.
    void refreshOrMarkPages();
    // Runs the steps of the page at the stack index, once; the page then
    // reads the selected group when shown.
    void ensureMade(int index) const;
    // While shown, the panel makes the pages not made yet, one a turn after a
    // pause: a category chosen later finds its page made, rather than
    // making it under the click.
    void makeLatePagesWhileShown();
    // The page's controls' names and addresses, until it is made.
    void nameUnmadePage(int index, const QStringList& names);

    // A page made when first needed: its steps, and the owner of the names
    // and addresses that stand for its controls until then.
    struct LatePage
    {
        OV2::BuildSteps steps;
        QObject* standIns = nullptr;
        bool made = false;
    };
    mutable std::array<LatePage, 3> m_late{};

    QLabel* m_header = nullptr;
    std::array<EffectToggleWidget*, 7> m_toggles{};
    QStackedWidget* m_stack = nullptr;
    OV_EffectGroup_Outline* m_outline = nullptr;
    OV_EffectGroup_Filling* m_filling = nullptr;
    OV_EffectGroup_Transformation* m_transformation = nullptr;
};
