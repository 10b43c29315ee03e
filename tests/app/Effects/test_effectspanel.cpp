// The Group Effects panel on the real sequence manager and render side:
// the focus starts on Border and follows the rows, a switched category is
// one undo step of its group whose undo and redo move the checkbox, and
// the panel follows effects applied to the selected group only; a panel
// made a step at a time is the panel made at once, and its area builds it a
// step per turn of the event loop or at once when it is needed; an undone or
// redone effects edit brings back the category the area's panel showed;
// a project load it is told of re-reads the selected group; the filling
// and transformation pages are made when first needed, and a stored
// binding or an OSC value for one of their controls reaches it.

#include "app/Groups/support_groupfixture.h"

#include "app/Effects/effectgrouppages.h"
#include "app/Effects/effectsdock.h"
#include "app/Effects/effectspanel.h"
#include "app/Effects/effecttogglewidget.h"
#include "app/Interface/ov_widgets/commandpath.h"
#include "app/Binding/learnableregistration.h"
#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Effects/ov_effectgroup_outline.h"
#include "app/Effects/ov_effectgroup_transformation.h"
#include "app/Interface/ov_widgets/ov_widget_3drotation.h"
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"
#include "app/controllerstartup.h"
#include "src/interface/learnablebase.h"
#include "src/ressource/oscmanager.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

using namespace OV2;
using namespace OV2::test;

namespace {

class EffectsPanelTest : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        group = makeGroup(2);
        other = makeGroup(3);
        ASSERT_NE(group, nullptr);
        ASSERT_NE(other, nullptr);
        sequence->setCurrentGroup(2);
        panel = std::make_unique<EffectsPanel>();
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 30000));
    }
    void TearDown() override
    {
        panel.reset();
        GroupFixture::TearDown();
    }
    bool active(OV_GroupContent* g, Effect e) const { return g->groupEffectsBackend()->hasEffect(e); }

    OV_GroupContent* group = nullptr;
    OV_GroupContent* other = nullptr;
    std::unique_ptr<EffectsPanel> panel;
};

TEST_F(EffectsPanelTest, BorderHasTheFocusAtStartAndTheFocusMovesWithTheRows)
{
    EXPECT_EQ(panel->focusedEffectType(), EffectType::Border);
    EXPECT_EQ(panel->stack()->currentIndex(), 0);
    EXPECT_EQ(panel->page(EffectType::Border)->tabs()->currentIndex(), 0);

    panel->toggle(EffectType::Snake)->nameButton()->click();
    EXPECT_EQ(panel->focusedEffectType(), EffectType::Snake);
    int focused = 0;
    for (int t = 0; t < 7; ++t)
        focused += panel->toggle(EffectType(t))->hasEffectFocus() ? 1 : 0;
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(panel->stack()->currentIndex(), 1);
    EXPECT_EQ(panel->fillingPage()->tabs()->currentIndex(), 2);

    panel->showEffectCategory(EffectType::Special);
    EXPECT_EQ(panel->focusedEffectType(), EffectType::Special);
}

// Two rows side by side still show each category's whole name, in the
// font the rows draw it with: the panel widens past its usual width when
// the names need it.
TEST_F(EffectsPanelTest, EveryCategoryNameShowsWhole)
{
    EXPECT_GE(panel->width(), 278);
    for (int t = 0; t < 7; ++t) {
        QPushButton* name = panel->toggle(EffectType(t))->nameButton();
        SCOPED_TRACE(name->text().toStdString());
        ASSERT_FALSE(name->text().isEmpty());
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width());
        EXPECT_LE(name->mapTo(panel.get(), QPoint(name->width(), 0)).x(), panel->width());
    }
}

TEST_F(EffectsPanelTest, SwitchingRotationIsOneUndoStepThatMovesTheCheckbox)
{
    ASSERT_FALSE(active(group, Effect::Rotation));
    const std::size_t before = undo->doneCount();
    panel->toggle(EffectType::Rotation)->checkbox()->click();
    ASSERT_TRUE(spinUntil([&] { return active(group, Effect::Rotation); }));
    settle();
    EXPECT_EQ(undo->doneCount(), before + 1);

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return !active(group, Effect::Rotation); }));
    ASSERT_TRUE(spinUntil([&] { return !panel->toggle(EffectType::Rotation)->isToggled(); }));
    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return active(group, Effect::Rotation); }));
    ASSERT_TRUE(spinUntil([&] { return panel->toggle(EffectType::Rotation)->isToggled(); }));
    EXPECT_FALSE(active(other, Effect::Rotation));
}

TEST_F(EffectsPanelTest, ColourRecordsTheModeTheFillingPageShows)
{
    OV_EffectGroup_Filling* filling = panel->fillingPage();
    ASSERT_NE(filling, nullptr);
    filling->setColorMode(Effect::PlainColorGradient);
    panel->toggle(EffectType::Color)->setToggled(false);
    ASSERT_TRUE(spinUntil([&] { return !panel->toggle(EffectType::Color)->isToggled(); }));
    for (Effect e : {Effect::PlainColorNormal, Effect::PlainColorGradient, Effect::PlainColorRandom})
        if (active(group, e)) {
            group->groupEffectsBackend()->toggleEffect(e, false, [](bool) {});
            ASSERT_TRUE(spinUntil([&] { return !active(group, e); }));
        }
    ASSERT_EQ(filling->colorMode().effect, Effect::PlainColorGradient);
    panel->toggle(EffectType::Color)->checkbox()->click();
    ASSERT_TRUE(spinUntil([&] { return active(group, Effect::PlainColorGradient); }));
    EXPECT_FALSE(active(group, Effect::PlainColorNormal));
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return !active(group, Effect::PlainColorGradient); }));
}

TEST_F(EffectsPanelTest, UndoAfterSelectingAnotherGroupLeavesTheRowsAlone)
{
    panel->toggle(EffectType::Rotation)->checkbox()->click();
    ASSERT_TRUE(spinUntil([&] { return active(group, Effect::Rotation); }));
    settle();
    sequence->setCurrentGroup(3);
    ASSERT_TRUE(QMetaObject::invokeMethod(panel.get(), "markAsDirty"));
    ASSERT_TRUE(spinUntil([&] { return !panel->toggle(EffectType::Rotation)->isToggled(); }));
    // The other group gets rotation on by another road; the undo of the
    // first group's step must not show the first group's state.
    other->groupEffectsBackend()->toggleEffect(Effect::Rotation, true, [](bool) {});
    ASSERT_TRUE(spinUntil([&] { return active(other, Effect::Rotation); }));
    ASSERT_TRUE(QMetaObject::invokeMethod(panel.get(), "markAsDirty"));
    ASSERT_TRUE(spinUntil([&] { return panel->toggle(EffectType::Rotation)->isToggled(); }));
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return !active(group, Effect::Rotation); }));
    settle();
    EXPECT_TRUE(panel->toggle(EffectType::Rotation)->isToggled()) << "the panel shows the selected group";
}

TEST_F(EffectsPanelTest, EffectsAppliedElsewhereRefreshOnlyForTheSelectedGroup)
{
    auto withRotation = [](OV_GroupContent* g) {
        auto blueprint = std::make_shared<GroupEffectsBlueprint>(*g->groupEffectsBackend());
        blueprint->activatedEffects.push_back(Effect::Rotation);
        return blueprint;
    };
    bool done = false;
    other->groupEffectsBackend()->applyBlueprint(withRotation(other), [&](bool) { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    settle();
    EXPECT_FALSE(panel->toggle(EffectType::Rotation)->isToggled());
    done = false;
    group->groupEffectsBackend()->applyBlueprint(withRotation(group), [&](bool) { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_TRUE(spinUntil([&] { return panel->toggle(EffectType::Rotation)->isToggled(); }));
}

// The panel hears of project loads only through what it is handed: each
// load re-reads the selected group's categories into the rows.
TEST_F(EffectsPanelTest, AProjectLoadItIsToldOfRereadsTheSelectedGroup)
{
    std::vector<std::pair<QObject*, std::function<void()>>> followed;
    EffectsPanel told(nullptr, [&](QObject* context, std::function<void()> loaded) {
        followed.emplace_back(context, std::move(loaded));
    });
    ASSERT_FALSE(followed.empty());
    for (const auto& [context, loaded] : followed)
        EXPECT_EQ(context, &told) << "followed while the panel lives";
    ASSERT_FALSE(told.toggle(EffectType::Rotation)->isToggled());

    // Rotation on by a road the panel does not follow: the rows stay as
    // they were until a load is told.
    group->groupEffectsBackend()->toggleEffect(Effect::Rotation, true, [](bool) {});
    ASSERT_TRUE(spinUntil([&] { return active(group, Effect::Rotation); }));
    settle();
    ASSERT_FALSE(told.toggle(EffectType::Rotation)->isToggled());
    for (const auto& [context, loaded] : followed)
        loaded();
    EXPECT_TRUE(told.toggle(EffectType::Rotation)->isToggled());
}

// What a widget tree is made of: each descendant's class and name.
QStringList treeOf(const QWidget& root)
{
    QStringList entries;
    for (const QWidget* w : root.findChildren<QWidget*>())
        entries << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    entries.sort();
    return entries;
}

// The entries one tree has more of than the other, for a readable failure:
// empty when both are made of the same widgets.
std::string treeDifference(const QWidget& made, const QWidget& expected)
{
    QStringList extra = treeOf(made);
    QStringList missing = treeOf(expected);
    for (int i = extra.size() - 1; i >= 0; --i)
        if (missing.removeOne(extra[i]))
            extra.removeAt(i);
    if (extra.isEmpty() && missing.isEmpty())
        return {};
    return ("more: " + extra.join(QStringLiteral(", ")) + "; fewer: " + missing.join(QStringLiteral(", "))).toStdString();
}

// Each step adds to the tree, and the steps together make the panel that
// the constructor makes without a list: same widgets, same focus.
TEST_F(EffectsPanelTest, APanelMadeInStepsIsThePanelMadeAtOnce)
{
    BuildSteps steps;
    EffectsPanel staged(nullptr, nullptr, &steps);
    // The stand-in names and the stack's pages wait for their steps; the
    // pages themselves until first needed.
    EXPECT_GE(steps.size(), 2u);
    EXPECT_EQ(staged.stack()->count(), 0);
    int widgets = staged.findChildren<QWidget*>().size();
    while (runNextBuildStep(steps)) {
        const int now = staged.findChildren<QWidget*>().size();
        EXPECT_GE(now, widgets);
        widgets = now;
    }
    // Beside a panel made at once the same way: the fixture's panel follows
    // the selected group, whose animated values make rows of their own.
    const EffectsPanel whole(nullptr, nullptr);
    EXPECT_EQ(treeDifference(staged, whole), "");
    EXPECT_EQ(staged.focusedEffectType(), EffectType::Border);
    EXPECT_EQ(staged.stack()->count(), whole.stack()->count());
    EXPECT_EQ(staged.stack()->currentIndex(), whole.stack()->currentIndex());
    for (const EffectsPanel* panel : {static_cast<const EffectsPanel*>(&staged), &whole})
        EXPECT_FALSE(panel->isPageMade(EffectType::Border)) << "a hidden panel makes no page";
}

// The area builds the panel a step per turn of the event loop and gives it
// out only whole; asked for it meanwhile, it finishes it at once, once.
TEST_F(EffectsPanelTest, TheAreaBuildsThePanelAStepPerTurnOrAtOnceWhenAsked)
{
    struct Case
    {
        const char* name;
        bool askMidway;
    };
    const EffectsPanel atOnce(nullptr, nullptr);
    for (const Case c : {Case{"in steps", false}, Case{"asked early", true}}) {
        SCOPED_TRACE(c.name);
        EffectsPanelArea area(nullptr, nullptr);
        QSignalSpy built(&area, &EffectsPanelArea::panelBuilt);
        // Counts the turns of the event loop while the steps run.
        int turns = 0;
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
        turn.start();
        area.buildInSteps();
        EXPECT_EQ(area.panel(), nullptr);
        if (c.askMidway) {
            // Asked before its steps have had their turns.
            EffectsPanel* whole = area.buildPanel();
            ASSERT_NE(whole, nullptr);
            EXPECT_EQ(area.panel(), whole);
            EXPECT_EQ(built.count(), 1);
            EXPECT_EQ(treeDifference(*whole, atOnce), "");
            // The steps that were left do not run again.
            const int at = turns;
            ASSERT_TRUE(spinUntil([&] { return turns >= at + 5; }));
            EXPECT_EQ(built.count(), 1);
            continue;
        }
        ASSERT_TRUE(built.count() == 1 || built.wait(30000));
        ASSERT_NE(area.panel(), nullptr);
        EXPECT_EQ(area.widget(), area.panel());
        EXPECT_EQ(treeDifference(*area.panel(), atOnce), "");
        // Every step had a turn of its own, with the loop's other work
        // between them.
        EXPECT_GE(turns, 2);
        EXPECT_EQ(area.buildPanel(), area.panel());
        EXPECT_EQ(built.count(), 1);
    }
}

// Whole and hidden, the area's panel makes its outline page a part per turn
// of the event loop, and no other page; the first show then finds it made
// and shows it on the category focused meanwhile.
TEST_F(EffectsPanelTest, TheAreaMakesTheOutlinePageAPartPerTurnBeforeTheFirstShow)
{
    QWidget host;
    host.resize(400, 800);
    QPushButton button;
    button.setCheckable(true);
    EffectsPanelArea* area = createEffectsPanelArea(&host, &button, nullptr);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QSignalSpy built(area, &EffectsPanelArea::panelBuilt);
    area->buildInSteps();
    ASSERT_TRUE(built.count() == 1 || built.wait(30000));
    EffectsPanel* panel = area->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isPageMade(EffectType::Border)) << "the panel comes whole before its page";
    int turns = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
    turn.start();
    ASSERT_TRUE(spinUntil([&] { return panel->isPageMade(EffectType::Border); }));
    EXPECT_GE(turns, 3) << "a part per turn, with the loop's other work between them";
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->isPageMade(EffectType::Color));
    EXPECT_FALSE(panel->isPageMade(EffectType::Rotation));

    panel->showEffectCategory(EffectType::Line);
    EffectGroupPage* page = panel->page(EffectType::Line);
    auto* pageWidget = dynamic_cast<QWidget*>(page);
    ASSERT_NE(pageWidget, nullptr);
    button.setChecked(true);
    ASSERT_TRUE(spinUntil([&] { return panel->isVisible(); }));
    EXPECT_EQ(panel->stack()->currentWidget(), pageWidget);
    EXPECT_TRUE(pageWidget->isVisible());
    EXPECT_EQ(page->shownCategory(), EffectType::Line);
}

// An effects edit undone or redone shows, in the area's visible panel,
// the category the panel showed when the edit was made.
TEST_F(EffectsPanelTest, AnUndoneOrRedoneEffectsEditShowsTheCategoryItWasMadeIn)
{
    const OV_GroupContent::EffectsPanelAccess installed = OV_GroupContent::effectsPanelAccess();
    QWidget host;
    host.resize(400, 800);
    QPushButton button;
    button.setCheckable(true);
    EffectsPanelArea* area = createEffectsPanelArea(&host, &button, nullptr);
    button.setChecked(true);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EffectsPanel* shown = area->buildPanel();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(spinUntil([&] { return shown->isVisible(); }));

    shown->showEffectCategory(EffectType::Snake);
    int undone = 0, redone = 0;
    group->pushEffectsUndoAction(
        [&redone](OV_GroupContent&, std::function<void()> done) {
            ++redone;
            done();
        },
        [&undone](OV_GroupContent&, std::function<void()> done) {
            ++undone;
            done();
        },
        true);
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "redo" : "undo");
        shown->showEffectCategory(EffectType::Border);
        ASSERT_EQ(shown->focusedEffectType(), EffectType::Border);
        if (redo)
            undo->redoLastUndoneAction();
        else
            undo->undoLastDoneAction();
        ASSERT_TRUE(spinUntil([&] { return (redo ? redone : undone) == 1; }));
        EXPECT_EQ(shown->focusedEffectType(), EffectType::Snake);
    }
    OV_GroupContent::setEffectsPanelAccess(installed);
}

// A panel whose controls register as the main window has them register,
// their OSC commands in the OSC manager's catalogue.
class LatePagesTest : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        group = makeGroup(2);
        ASSERT_NE(group, nullptr);
        sequence->setCurrentGroup(2);
        installLearnableOscCommands();
        panel = std::make_unique<EffectsPanel>();
    }
    void TearDown() override
    {
        panel.reset();
        setLearnableOscCommandAdder({});
        setLearnableOscCommandRemover({});
        GroupFixture::TearDown();
    }
    static QString outline(const char* rest)
    {
        return QString::fromLatin1(OV_EffectGroup_Outline::learnBase) + QStringLiteral(" / ") + QLatin1String(rest);
    }
    static QString filling(const char* rest)
    {
        return QString::fromLatin1(OV_EffectGroup_Filling::learnBase) + QStringLiteral(" / ") + QLatin1String(rest);
    }
    static QString transformation(const char* rest)
    {
        return QString::fromLatin1(OV_EffectGroup_Transformation::learnBase) + QStringLiteral(" / ") +
               QLatin1String(rest);
    }

    OV2::LearnableRegistration learnables;
    OV_GroupContent* group = nullptr;
    std::unique_ptr<EffectsPanel> panel;
};

// Shown or asked for, a page is made whole, once; the outline page, shown
// first, when the panel is first shown.
TEST_F(LatePagesTest, APageIsMadeWhenFirstShownOrAskedFor)
{
    EXPECT_FALSE(panel->isPageMade(EffectType::Border));
    EXPECT_TRUE(panel->findChildren<OV_Widget_textToggle*>().isEmpty());
    panel->show();
    EXPECT_TRUE(panel->isPageMade(EffectType::Border));
    EXPECT_TRUE(panel->page(EffectType::Border)->isVisible()) << "shown once made";
    EXPECT_FALSE(panel->findChildren<OV_Widget_textToggle*>().isEmpty());
    // Hidden again, the panel makes the other pages only when asked for.
    panel->hide();
    EXPECT_FALSE(panel->isPageMade(EffectType::Color));
    EXPECT_FALSE(panel->isPageMade(EffectType::Rotation));
    EXPECT_TRUE(panel->findChildren<OV_Widget_3dRotation*>().isEmpty());

    panel->showEffectCategory(EffectType::Special);
    EXPECT_TRUE(panel->isPageMade(EffectType::Color));
    EXPECT_FALSE(panel->isPageMade(EffectType::Structure));
    EXPECT_EQ(panel->stack()->currentWidget(), panel->fillingPage());
    EXPECT_NE(panel->fillingPage()->tabs(), nullptr);

    const int widgets = panel->findChildren<QWidget*>().size();
    ASSERT_NE(panel->transformationPage()->rotationEditors().axes, nullptr);
    EXPECT_TRUE(panel->isPageMade(EffectType::Structure));
    EXPECT_GT(panel->findChildren<QWidget*>().size(), widgets);
    const int made = panel->findChildren<QWidget*>().size();
    panel->showEffectCategory(EffectType::Rotation);
    EXPECT_EQ(panel->findChildren<QWidget*>().size(), made) << "made once";
}

// While shown, the panel makes the pages not made yet in the background,
// after its show and behind the shown page; a panel hidden again makes none.
TEST_F(LatePagesTest, AShownPanelMakesItsOtherPagesAfterTheShow)
{
    auto hidden = std::make_unique<EffectsPanel>();
    hidden->show();
    hidden->hide();
    panel->show();
    ASSERT_TRUE(panel->isPageMade(EffectType::Border));
    EXPECT_FALSE(panel->isPageMade(EffectType::Color)) << "made under the show";
    EXPECT_FALSE(panel->isPageMade(EffectType::Rotation)) << "made under the show";
    EXPECT_TRUE(spinUntil([&] {
        return panel->isPageMade(EffectType::Color) && panel->isPageMade(EffectType::Rotation);
    }));
    EXPECT_EQ(panel->stack()->currentWidget(), panel->page(EffectType::Border)) << "the shown page stays in front";
    EXPECT_TRUE(panel->page(EffectType::Border)->isVisible());
    // Its turns came before the shown panel's last: the hidden one made
    // nothing meanwhile.
    EXPECT_FALSE(hidden->isPageMade(EffectType::Color));
    EXPECT_FALSE(hidden->isPageMade(EffectType::Rotation));
}

// A category of the outline page focused while the panel is hidden makes
// nothing; the first show makes the page and shows that category's tab.
TEST_F(LatePagesTest, TheFirstShowShowsTheOutlineCategoryFocusedMeanwhile)
{
    for (const EffectType type : {EffectType::Line, EffectType::Border}) {
        SCOPED_TRACE(int(type));
        auto hidden = std::make_unique<EffectsPanel>();
        hidden->showEffectCategory(type);
        EXPECT_EQ(hidden->focusedEffectType(), type);
        EXPECT_FALSE(hidden->isPageMade(type));
        hidden->show();
        ASSERT_TRUE(hidden->isPageMade(type));
        EffectGroupPage* page = hidden->page(type);
        EXPECT_EQ(hidden->stack()->currentWidget(), page);
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(page->shownCategory(), type);
    }
}

// A binding a project brings for a control of a page not made yet makes
// the page, and the control, made late by its editor included, answers to
// the name: what restoring a project's bindings asks before binding.
TEST_F(LatePagesTest, AStoredBindingsNameMakesItsPageAndReachesItsControl)
{
    struct Case
    {
        EffectType page;
        QString name;
    };
    // One name for each page, on a row its editor makes late.
    for (const Case& c : {Case{EffectType::Line, outline("Line / Boomerang / Thickness / LFO Min")},
                          Case{EffectType::Special, filling("Special / Inside / Fill / LFO Min")},
                          Case{EffectType::Structure, transformation("Structure / Radial Glow / Thickness / LFO Max")}}) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_FALSE(LearnableBase::learnCommands().contains(c.name));
        EXPECT_TRUE(makeDeferredLearnable(c.name));
        EXPECT_TRUE(panel->isPageMade(c.page));
        EXPECT_TRUE(LearnableBase::learnCommands().contains(c.name));
    }
    EXPECT_FALSE(makeDeferredLearnable(filling("Special / Inside / Fill / LFO Min"))) << "made: none waits";
}

// An OSC value sent to a control of a page not made yet makes the page
// and reaches the made control; later values reach it directly.
TEST_F(LatePagesTest, AnOscValueForAControlOfAnUnmadePageReachesIt)
{
    OSCCatalogue* catalogue = OSCManager::instance().catalogue();
    ASSERT_NE(catalogue, nullptr);
    const QString path = commandPathFromDisplayName(transformation("Rotation / Path / AxisY"));
    ASSERT_FALSE(panel->isPageMade(EffectType::Rotation));
    EXPECT_TRUE(catalogue->dispatch(path, 1.0f));
    ASSERT_TRUE(spinUntil([&] { return panel->isPageMade(EffectType::Rotation); }));
    OV_Widget_3dRotation* axes = panel->transformationPage()->rotationEditors().axes;
    EXPECT_TRUE(spinUntil([&] { return axes->isYChecked(); }));
    EXPECT_TRUE(catalogue->dispatch(path, 0.0f));
    EXPECT_TRUE(spinUntil([&] { return !axes->isYChecked(); }));

    // A button of the outline page, not made until the panel is shown.
    const QString none = commandPathFromDisplayName(outline("Line / Normal / Perspective / None"));
    ASSERT_FALSE(panel->isPageMade(EffectType::Line));
    EXPECT_TRUE(catalogue->dispatch(none, 1.0f));
    ASSERT_TRUE(spinUntil([&] { return panel->isPageMade(EffectType::Line); }));
    auto* page = static_cast<OV_EffectGroup_Outline*>(panel->page(EffectType::Line));
    OV_Widget_textToggle* perspective = page->linePage(0).perspective;
    EXPECT_TRUE(spinUntil([&] { return perspective->isRightChecked(); }));
    EXPECT_FALSE(perspective->isChecked());
}

} // namespace
