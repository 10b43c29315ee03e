// The outline page on the real sequence manager, groups and undo history,
// its editors driven by keys and clicks in an active window: each edit
// writes its parameter by its scale, a user edit is one undo step whose
// undo restores the parameter and the editors, reading the group back never
// writes, a hidden page reads only once shown, the border's speed/tempo
// switch acts on its three pages together, every editor registers its
// learn name in order, a mode's page is made when first shown or named and
// then acts as the others, and a typed thickness shows in the drawn frame.

#include "app/Effects/support_commandnames.h"
#include "app/Groups/support_groupfixture.h"
#include "app/Interface/ov_widgets/support_mousedrag.h"

#include "app/Binding/learnableregistration.h"
#include "app/controllerstartup.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Effects/ov_effectgroup_outline.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/ov_foldablesection.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget_toggle.h"
#include "app/Interface/ov_widgets/ov_widget_speedtempo.h"
#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_number.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_widget_speedmode.h"
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"
#include "app/stats/ov_stats.h"
#include "src/interface/learnablecontrols.h"
#include "src/ressource/oscmanager.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QSlider>
#include <QMetaMethod>
#include <QTest>

#include <functional>
#include <utility>

using namespace OV2;
using namespace OV2::test;

namespace {

float floatOf(const AnyValue& v) { return anyCast<float>(v); }

class OutlinePageTest : public GroupFixture
{
public:
    // The page's controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    void SetUp() override
    {
        GroupFixture::SetUp();
        group = makeGroup(2);
        ASSERT_NE(group, nullptr);
        add(*group, A);
        sequence->setCurrentGroup(2);
        effects = group->groupEffectsBackend();
        ASSERT_NE(effects, nullptr);
    }
    void TearDown() override
    {
        page.reset();
        GroupFixture::TearDown();
    }
    void showPage(bool activate = true)
    {
        if (!page)
            page = std::make_unique<OV_EffectGroup_Outline>();
        page->resize(278, 1000);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), 30000));
        unfoldBoxesOf(page.get());
        if (!activate)
            return;
        page->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return page->isActiveWindow(); }));
    }
    // The boxes start folded; the editors are inside. A mode's page made
    // when first chosen has its boxes unfolded as it is chosen.
    static void unfoldBoxesOf(QWidget* widget)
    {
        for (QWidget* child : widget->findChildren<QWidget*>())
            if (OV_FoldableSection* box = OV_FoldableSection::of(child))
                box->setUnfolded(true);
    }
    // A value typed into a box and confirmed with Return, as a person does.
    static void type(QAbstractSpinBox* box, const QString& text)
    {
        box->setFocus();
        ASSERT_TRUE(spinUntil([&] { return box->hasFocus(); }));
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void click(QWidget* button)
    {
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    // One left click on a slider's groove where the handle of `position`
    // sits, as a person clicks: styles that jump to the click go there, the
    // others step once towards it.
    static void clickSliderAt(QSlider* slider, int position)
    {
        ASSERT_TRUE(slider->isVisible());
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, OV2::test::sliderHandleAt(slider, position));
    }
    BorderEffectParameters& border() const { return effects->border(); }
    LineEffectParameters& line() const { return effects->line(); }
    const OV_EffectGroup_Outline::BorderPage& borderPage(int mode) const { return page->borderPage(mode); }
    const OV_EffectGroup_Outline::LinePage& linePage(int mode) const { return page->linePage(mode); }
    void chooseBorder(int mode)
    {
        click(page->borderModeButton(mode));
        unfoldBoxesOf(page->borderPage(mode).page);
    }
    void chooseLine(int mode)
    {
        page->tabs()->setCurrentIndex(1);
        click(page->lineModeButton(mode));
        unfoldBoxesOf(page->linePage(mode).page);
    }

    OV_GroupContent* group = nullptr;
    GroupEffectsBackend* effects = nullptr;
    std::unique_ptr<OV_EffectGroup_Outline> page;
};

using Page = OV_EffectGroup_Outline;

// The page on a render side that draws the group's shape.
class DrawnOutlinePage : public OutlinePageTest
{
protected:
    QSize drawingResolution() const override { return QSize(320, 180); }
    bool thicknessIs(float expected) const { return std::fabs(floatOf(border().thickness.value()) - expected) < 1e-6f; }
    // Pixels the outline lights.
    static int lit(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
        return n;
    }
};

TEST_F(DrawnOutlinePage, ABorderThicknessTypedInItsEditorShowsInTheDrawnFrame)
{
    bool on = false;
    effects->toggleEffect(Effect::Border, true, [&](bool) { on = true; });
    ASSERT_TRUE(spinUntil([&] { return on; }));
    showPage();
    type(borderPage(Page::Basic).thickness->numberBox(), "2");
    ASSERT_TRUE(spinUntil([&] { return thicknessIs(0.01f); }));
    const int thin = lit(drawnFrame());
    type(borderPage(Page::Basic).thickness->numberBox(), "40");
    ASSERT_TRUE(spinUntil([&] { return thicknessIs(0.2f); }));
    const int thick = lit(drawnFrame());
    EXPECT_GT(thin, 0) << "the border is nowhere in the frame";
    EXPECT_GT(thick, 2 * thin) << "the thicker border lit " << thick << " pixels, the thin one " << thin;
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return thicknessIs(0.01f); }));
    EXPECT_EQ(lit(drawnFrame()), thin) << "the undone thickness shows otherwise";
}

// Before any group is read into it, each float editor starts where its
// parameter's row starts a new set: its value, LFO ends and range are the
// parameter's value, animation range and absolute range in steps of the
// editor's scale, on every page that shows it.
TEST_F(OutlinePageTest, EachFloatEditorStartsAtItsParametersDefaultsAndRanges)
{
    page = std::make_unique<OV_EffectGroup_Outline>();
    ASSERT_FALSE(page->isVisible()) << "a hidden page reads no group";
    const BorderEffectParameters border;
    const LineEffectParameters line;
    struct Case
    {
        const char* what;
        std::vector<OV_Widget_SlidersMode*> editors;
        const AnimableEffectParameter& parameter;
        // The parameter's value of one editor step.
        float step;
    };
    auto borderEditors = [&](OV_Widget_SlidersMode* OV_EffectGroup_Outline::BorderPage::*editor, bool basic) {
        std::vector<OV_Widget_SlidersMode*> all;
        for (int mode = basic ? int(Page::Basic) : int(Page::Blinking); mode <= Page::Quarter; ++mode)
            all.push_back(borderPage(mode).*editor);
        return all;
    };
    auto lineEditors = [&](OV_Widget_SlidersMode* OV_EffectGroup_Outline::LinePage::*editor, int last) {
        std::vector<OV_Widget_SlidersMode*> all;
        for (int mode = Page::Normal; mode <= last; ++mode)
            all.push_back(linePage(mode).*editor);
        return all;
    };
    using BP = OV_EffectGroup_Outline::BorderPage;
    using LP = OV_EffectGroup_Outline::LinePage;
    const std::vector<Case> cases{
        {"border thickness", borderEditors(&BP::thickness, true), border.thickness, 0.005f},
        {"border speed", borderEditors(&BP::speed, false), border.speed, 0.1f},
        {"border depth", borderEditors(&BP::depth, true), border.depth, 0.01f},
        {"line thickness", lineEditors(&LP::thickness, Page::Yoyo), line.thickness, 0.005f},
        {"line fade", lineEditors(&LP::fade, Page::Yoyo), line.fade, 0.01f},
        {"line length", lineEditors(&LP::length, Page::Boomerang), line.length, 0.01f},
        {"line speed", lineEditors(&LP::speed, Page::Yoyo), line.speed, 0.02f},
        {"line depth", lineEditors(&LP::depth, Page::Yoyo), line.depth, 0.01f},
    };
    constexpr float Tolerance = 1e-4f;
    for (const Case& c : cases) {
        const AnimableEffectParameter& p = c.parameter;
        for (std::size_t i = 0; i < c.editors.size(); ++i) {
            OV_Widget_SlidersMode* editor = c.editors[i];
            ASSERT_NE(editor, nullptr) << c.what << " on page " << i;
            const std::string where = std::string(c.what) + " on page " + std::to_string(i);
            EXPECT_NEAR(editor->value() * c.step, floatOf(p.value()), Tolerance) << where << ": value";
            EXPECT_NEAR(editor->leftValue() * c.step, floatOf(p.minValue()), Tolerance) << where << ": LFO minimum";
            EXPECT_NEAR(editor->rightValue() * c.step, floatOf(p.maxValue()), Tolerance) << where << ": LFO maximum";
            EXPECT_NEAR(editor->slider()->minimum() * c.step, floatOf(p.absoluteMin()), Tolerance) << where;
            EXPECT_NEAR(editor->slider()->maximum() * c.step, floatOf(p.absoluteMax()), Tolerance) << where;
        }
    }
}

// Every editor kind writes by its scale; the read-back of the same page
// shows the value typed.
TEST_F(OutlinePageTest, EditsWriteTheirParametersByTheirScales)
{
    showPage();
    struct Case
    {
        const char* what;
        std::function<void(OutlinePageTest&)> edit;
        std::function<float(OutlinePageTest&)> stored;
        float expected;
    };
    const std::vector<Case> cases{
        {"border thickness 40", [](OutlinePageTest& t) { type(t.borderPage(Page::Basic).thickness->numberBox(), "40"); },
         [](OutlinePageTest& t) { return floatOf(t.border().thickness.value()); }, 0.2f},
        {"border thickness 1", [](OutlinePageTest& t) { type(t.borderPage(Page::Basic).thickness->numberBox(), "1"); },
         [](OutlinePageTest& t) { return floatOf(t.border().thickness.value()); }, 0.005f},
        {"border depth 30", [](OutlinePageTest& t) { type(t.borderPage(Page::Basic).depth->numberBox(), "30"); },
         [](OutlinePageTest& t) { return floatOf(t.border().depth.value()); }, 0.3f},
        {"border duplication 5", [](OutlinePageTest& t) { type(t.borderPage(Page::Basic).duplication->numberBox(), "5"); },
         [](OutlinePageTest& t) { return float(t.border().nbRepeats); }, 6.0f},
        {"border duplication 0", [](OutlinePageTest& t) { type(t.borderPage(Page::Basic).duplication->numberBox(), "0"); },
         [](OutlinePageTest& t) { return float(t.border().nbRepeats); }, 1.0f},
        {"border phase -50",
         [](OutlinePageTest& t) {
             t.chooseBorder(Page::Blinking);
             type(t.borderPage(Page::Blinking).phase->spinBox(), "-0.5");
         },
         [](OutlinePageTest& t) { return t.border().phaseOffset; }, -0.5f},
        {"border inner offset on Quarter -20",
         [](OutlinePageTest& t) {
             t.chooseBorder(Page::Quarter);
             type(t.borderPage(Page::Quarter).innerOffset->spinBox(), "-0.2");
         },
         [](OutlinePageTest& t) { return t.border().innerOffset; }, -0.2f},
        {"line thickness 30", [](OutlinePageTest& t) {
             t.chooseLine(Page::Normal);
             type(t.linePage(Page::Normal).thickness->numberBox(), "30"); },
         [](OutlinePageTest& t) { return floatOf(t.line().thickness.value()); }, 0.15f},
        {"line thickness 2", [](OutlinePageTest& t) { type(t.linePage(Page::Normal).thickness->numberBox(), "2"); },
         [](OutlinePageTest& t) { return floatOf(t.line().thickness.value()); }, 0.01f},
        {"line speed 100", [](OutlinePageTest& t) { type(t.linePage(Page::Normal).speed->numberBox(), "100"); },
         [](OutlinePageTest& t) { return floatOf(t.line().speed.value()); }, 2.0f},
        {"dashes 10", [](OutlinePageTest& t) { type(t.linePage(Page::Normal).dashes->numberBox(), "10"); },
         [](OutlinePageTest& t) { return float(t.line().linesNumber); }, 10.0f},
        {"dashes 0 stops at 1", [](OutlinePageTest& t) { type(t.linePage(Page::Normal).dashes->numberBox(), "0"); },
         [](OutlinePageTest& t) { return float(t.line().linesNumber); }, 1.0f},
        {"line phase 25 on Yoyo",
         [](OutlinePageTest& t) {
             t.chooseLine(Page::Yoyo);
             type(t.linePage(Page::Yoyo).phase->spinBox(), "0.25");
         },
         [](OutlinePageTest& t) { return t.line().phaseOffset; }, 0.25f},
        {"line duplication 30 on Yoyo",
         [](OutlinePageTest& t) { type(t.linePage(Page::Yoyo).duplication->numberBox(), "30"); },
         [](OutlinePageTest& t) { return float(t.line().nbRepeats); }, 31.0f},
    };
    for (const Case& c : cases) {
        c.edit(*this);
        EXPECT_TRUE(spinUntil([&] { return std::abs(c.stored(*this) - c.expected) < 1e-5f; }))
            << c.what << ": " << c.stored(*this);
    }
    // The grouped editors of the other pages show what was typed.
    EXPECT_FLOAT_EQ(borderPage(Page::Half).thickness->value(), 1.0f);
    EXPECT_EQ(borderPage(Page::Quarter).duplication->value(), 0);
    EXPECT_EQ(borderPage(Page::Half).innerOffset->sliderPositionFromSpinBox(), -20);
    EXPECT_EQ(linePage(Page::Normal).duplication->value(), 30);

    // Clicks: "None" stores no scaling, "Default" the shape's own centre,
    // the left direction LEFT.
    click(linePage(Page::Yoyo).direction->leftButton());
    EXPECT_EQ(line().direction, int(LEFT));
    click(linePage(Page::Yoyo).perspective->leftButton());
    EXPECT_TRUE(line().scaleMode);
    click(linePage(Page::Yoyo).center->defaultButton());
    EXPECT_FALSE(line().usesCustomCenter);
    page->tabs()->setCurrentIndex(0);
    click(borderPage(Page::Quarter).perspective->rightButton());
    EXPECT_FALSE(border().scaleMode);
}

// One step per user edit, pushed as done; its undo sets the parameter and
// the editors of every page back, its redo the edit again.
TEST_F(OutlinePageTest, AUserEditIsOneUndoStepThatBringsTheEditorsBack)
{
    showPage();
    const std::size_t before = undo->doneCount();
    type(borderPage(Page::Basic).thickness->numberBox(), "40");
    ASSERT_TRUE(spinUntil([&] { return std::abs(floatOf(border().thickness.value()) - 0.2f) < 1e-6f; }));
    EXPECT_EQ(undo->doneCount(), before + 1);
    EXPECT_FLOAT_EQ(borderPage(Page::Quarter).thickness->value(), 40.0f);

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return std::abs(floatOf(border().thickness.value()) - 0.005f) < 1e-6f; }));
    ASSERT_TRUE(spinUntil([&] { return borderPage(Page::Basic).thickness->value() == 1.0f; }));
    EXPECT_FLOAT_EQ(borderPage(Page::Quarter).thickness->value(), 1.0f);
    EXPECT_EQ(undo->doneCount(), before);

    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return std::abs(floatOf(border().thickness.value()) - 0.2f) < 1e-6f; }));
    ASSERT_TRUE(spinUntil([&] { return borderPage(Page::Basic).thickness->value() == 40.0f; }));

    // A duplication typed on Half: one step, its undo the stored count.
    chooseBorder(Page::Half);
    const std::size_t afterMode = undo->doneCount();
    type(borderPage(Page::Half).duplication->numberBox(), "7");
    ASSERT_TRUE(spinUntil([&] { return border().nbRepeats == 8; }));
    EXPECT_EQ(undo->doneCount(), afterMode + 1);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return border().nbRepeats == 1; }));
    ASSERT_TRUE(spinUntil([&] { return borderPage(Page::Half).duplication->value() == 0; }));
}

// Half writes "mode" 2 at once and is one step; its undo shows Basic again.
TEST_F(OutlinePageTest, ChoosingAModeWritesItInOneStep)
{
    showPage();
    const std::size_t before = undo->doneCount();
    chooseBorder(Page::Half);
    EXPECT_EQ(border().mode, 2);
    EXPECT_EQ(page->borderStack()->currentIndex(), 2);
    EXPECT_EQ(undo->doneCount(), before + 1);
    // The same mode again is no edit.
    chooseBorder(Page::Half);
    EXPECT_EQ(undo->doneCount(), before + 1);

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return border().mode == 0; }));
    ASSERT_TRUE(spinUntil([&] { return page->borderStack()->currentIndex() == 0; }));
    EXPECT_EQ(page->borderMode(), 0);

    chooseLine(Page::Boomerang);
    EXPECT_EQ(line().mode, 1);
    EXPECT_EQ(page->lineStack()->currentIndex(), 1);
}

// Reading the group (a full refresh, a tab, a page that a mode choice makes
// current) writes nothing back, records nothing, and keeps values the
// editors cannot show.
TEST_F(OutlinePageTest, ReadingTheGroupNeverWritesIt)
{
    effects->setLineDashesNumber(12);
    effects->setLineRepeatsNumber(40);
    effects->setBorderThickness(0.025f);
    effects->setBorderInnerOffset(-0.2f);
    showPage();
    const std::size_t before = undo->doneCount();
    page->updateFromSelectedGroup();
    EXPECT_FLOAT_EQ(borderPage(Page::Basic).thickness->value(), 5.0f);
    EXPECT_EQ(borderPage(Page::Blinking).innerOffset->sliderPositionFromSpinBox(), -20);

    chooseLine(Page::Boomerang);
    chooseLine(Page::Normal);
    EXPECT_EQ(linePage(Page::Normal).dashes->value(), 10) << "shown at the end of its range";
    EXPECT_EQ(linePage(Page::Normal).duplication->value(), 30);
    settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(line().linesNumber, 12) << "the page switch wrote the shown value back";
    EXPECT_EQ(line().nbRepeats, 40);
    EXPECT_EQ(undo->doneCount(), before + 2) << "only the two mode choices are steps";
    EXPECT_FLOAT_EQ(border().innerOffset, -0.2f);
    EXPECT_FALSE(page->isRefreshing());
}

// A read that throws leaves the page answering the user.
TEST_F(OutlinePageTest, AFailedReadIsLoggedAndEditsStillWrite)
{
    showPage();
    border().depth.setMinValue(AnyValue(QStringLiteral("not a float")));
    {
        MessageCapture capture;
        page->updateFromSelectedGroup();
        EXPECT_TRUE(capture.contains(QStringLiteral("failed")));
    }
    EXPECT_FALSE(page->isRefreshing());
    type(borderPage(Page::Basic).thickness->numberBox(), "60");
    EXPECT_TRUE(spinUntil([&] { return std::abs(floatOf(border().thickness.value()) - 0.3f) < 1e-6f; }));
}

// Construction reads nothing; a hidden page waits for its show.
TEST_F(OutlinePageTest, AHiddenPageReadsOnlyOnceShown)
{
    effects->setBorderThickness(0.1f);
    page = std::make_unique<OV_EffectGroup_Outline>();
    EXPECT_TRUE(page->isDirty());
    EXPECT_FLOAT_EQ(borderPage(Page::Basic).thickness->value(), 1.0f) << "construction read the group";
    showPage();
    EXPECT_FLOAT_EQ(borderPage(Page::Basic).thickness->value(), 20.0f);
    EXPECT_FALSE(page->isDirty());

    page->hide();
    effects->setBorderThickness(0.2f);
    page->updateFromSelectedGroup();
    EXPECT_FLOAT_EQ(borderPage(Page::Basic).thickness->value(), 20.0f) << "a hidden page read";
    page->markDirty();
    showPage(false);
    EXPECT_FLOAT_EQ(borderPage(Page::Basic).thickness->value(), 40.0f);
}

// One speed-or-tempo choice for Blinking, Half and Quarter.
TEST_F(OutlinePageTest, TheSpeedSwitchActsOnTheThreeTimedPagesTogether)
{
    effects->setBorderSpeed(2.5f);
    showPage();
    chooseBorder(Page::Half);
    for (int mode : {Page::Blinking, Page::Half, Page::Quarter})
        EXPECT_FALSE(borderPage(mode).tempoSpeedBox->usesSpeed());
    EXPECT_FALSE(borderPage(Page::Half).speed->isVisible());
    EXPECT_TRUE(borderPage(Page::Half).tempoMultiplier->isVisible());
    const std::size_t before = undo->doneCount();

    click(borderPage(Page::Half).tempoSpeedBox->header()->timeButton());
    EXPECT_EQ(border().speedOrTempo, SpeedMode);
    EXPECT_EQ(undo->doneCount(), before + 1);
    EXPECT_TRUE(borderPage(Page::Half).speed->isVisible());
    EXPECT_FALSE(borderPage(Page::Half).tempoMultiplier->isVisible());
    for (int mode : {Page::Blinking, Page::Half, Page::Quarter}) {
        EXPECT_TRUE(borderPage(mode).tempoSpeedBox->usesSpeed()) << mode;
        EXPECT_FLOAT_EQ(borderPage(mode).speed->value(), 25.0f) << "the stored speed, read back";
    }
    // In speed mode the speed editor writes the switching frequency.
    type(borderPage(Page::Half).speed->numberBox(), "40");
    EXPECT_TRUE(spinUntil([&] { return std::abs(floatOf(border().speed.value()) - 4.0f) < 1e-5f; }));

    undo->undoLastDoneAction();
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return border().speedOrTempo == TempoMode; }));
    ASSERT_TRUE(spinUntil([&] { return !borderPage(Page::Quarter).tempoSpeedBox->usesSpeed(); }));
    EXPECT_FALSE(borderPage(Page::Half).speed->isVisible());
    EXPECT_TRUE(borderPage(Page::Half).tempoMultiplier->isVisible());

    // The tempo multiplier: a click on its slider's groove at position 3,
    // x 0.5, is one step; its undo shows x 1 on the three pages again.
    const std::size_t beforeTempo = undo->doneCount();
    QSlider* slider = borderPage(Page::Half).tempoMultiplier->slider();
    clickSliderAt(slider, 3);
    ASSERT_TRUE(spinUntil([&] { return border().tempoMultiplier == 0.5f; })) << border().tempoMultiplier;
    EXPECT_FLOAT_EQ(borderPage(Page::Quarter).tempoMultiplier->tempoMultiplier(), 0.5f);
    EXPECT_EQ(undo->doneCount(), beforeTempo + 1);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return border().tempoMultiplier == 1.0f; })) << border().tempoMultiplier;
    for (int mode : {Page::Blinking, Page::Half, Page::Quarter})
        EXPECT_FLOAT_EQ(borderPage(mode).tempoMultiplier->tempoMultiplier(), 1.0f) << mode;
    EXPECT_EQ(undo->doneCount(), beforeTempo);
}

// Undo of an LFO bound keeps the range ordered, and the LFO phase alone
// reaches the parameter and is undoable.
TEST_F(OutlinePageTest, LfoEditsKeepTheirRangeOrderedAndThePhaseIsRecorded)
{
    showPage();
    OV_Widget_SlidersMode* depth = borderPage(Page::Basic).depth;
    depth->setParameterAnimationMode(2);
    settle();
    const std::size_t before = undo->doneCount();
    type(depth->leftBox(), "60");
    ASSERT_TRUE(spinUntil([&] { return std::abs(floatOf(border().depth.minValue()) - 0.6f) < 1e-5f; }));
    type(depth->leftBox(), "20");
    ASSERT_TRUE(spinUntil([&] { return std::abs(floatOf(border().depth.minValue()) - 0.2f) < 1e-5f; }));
    EXPECT_EQ(undo->doneCount(), before + 2);
    type(depth->rightBox(), "10");
    ASSERT_TRUE(spinUntil([&] { return std::abs(floatOf(border().depth.maxValue()) - 0.2f) < 1e-5f; }));
    // Undone: the maximum back to 0.8; then the minimum back to 0.6, below it.
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return std::abs(floatOf(border().depth.maxValue()) - 0.8f) < 1e-5f; }));
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return std::abs(floatOf(border().depth.minValue()) - 0.6f) < 1e-5f; }));
    EXPECT_LE(floatOf(border().depth.minValue()), floatOf(border().depth.maxValue()));

    // The redo of an edit made above the other bound stays ordered too.
    effects->border().depth.setMaxValue(AnyValue(0.3f));
    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return std::abs(floatOf(border().depth.minValue()) - 0.2f) < 1e-5f; }));
    EXPECT_LE(floatOf(border().depth.minValue()), floatOf(border().depth.maxValue()));

    const std::size_t beforePhase = undo->doneCount();
    type(depth->phaseBox(), "25");
    ASSERT_TRUE(spinUntil([&] { return std::abs(border().depth.phase() - 0.25f) < 1e-5f; }));
    EXPECT_EQ(undo->doneCount(), beforePhase + 1);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return std::abs(border().depth.phase()) < 1e-5f; }));
}

// The inner offset of the duplications typed on Half is one step; its undo
// brings the stored offset and the three timed pages' editors back.
TEST_F(OutlinePageTest, TheInnerOffsetIsOneStepShownBackOnItsPages)
{
    showPage();
    chooseBorder(Page::Half);
    const float stored = border().innerOffset;
    const int shown = borderPage(Page::Quarter).innerOffset->sliderPositionFromSpinBox();
    const std::size_t before = undo->doneCount();
    // The box reads the offset as a fraction of the shape's outline.
    type(borderPage(Page::Half).innerOffset->spinBox(), "0.25");
    ASSERT_TRUE(spinUntil([&] { return std::abs(border().innerOffset - 0.25f) < 1e-5f; })) << border().innerOffset;
    EXPECT_EQ(undo->doneCount(), before + 1);
    EXPECT_EQ(borderPage(Page::Blinking).innerOffset->sliderPositionFromSpinBox(), 25);

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return std::abs(border().innerOffset - stored) < 1e-5f; })) << border().innerOffset;
    for (int mode : {Page::Blinking, Page::Half, Page::Quarter})
        EXPECT_TRUE(spinUntil([&] { return borderPage(mode).innerOffset->sliderPositionFromSpinBox() == shown; }))
            << mode;
    undo->redoLastUndoneAction();
    EXPECT_TRUE(spinUntil([&] { return std::abs(border().innerOffset - 0.25f) < 1e-5f; })) << border().innerOffset;
}

// The colour's LFO timing: the switch to speed and the speed typed are one
// step each; undone in turn they bring the stored speed and mode back.
TEST_F(OutlinePageTest, TheColourLfoTimingEditsAreUndoneInTurn)
{
    showPage();
    OV_Widget_Color* color = borderPage(Page::Basic).color;
    color->setParameterAnimationMode(2);
    settle();
    if (!color->isTempoMode())
        color->setTempoMode(true);
    ASSERT_TRUE(spinUntil([&] { return border().color.timeMode() == TempoMode; }));
    const float frequency = border().color.frequency();
    const std::size_t before = undo->doneCount();

    click(color->timeButton());
    ASSERT_TRUE(spinUntil([&] { return border().color.timeMode() == SpeedMode; }));
    EXPECT_EQ(undo->doneCount(), before + 1);
    type(color->speedBox(), "40");
    ASSERT_TRUE(spinUntil([&] { return std::abs(border().color.frequency() - 4.0f) < 1e-5f; }))
        << border().color.frequency();
    EXPECT_EQ(undo->doneCount(), before + 2);
    EXPECT_FLOAT_EQ(borderPage(Page::Quarter).color->frequency(), 4.0f);

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return std::abs(border().color.frequency() - frequency) < 1e-5f; }))
        << border().color.frequency();
    EXPECT_TRUE(spinUntil([&] { return std::abs(color->frequency() - frequency) < 1e-5f; })) << color->frequency();
    EXPECT_EQ(border().color.timeMode(), SpeedMode);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return border().color.timeMode() == TempoMode; }));
    EXPECT_TRUE(spinUntil([&] { return color->isTempoMode(); }));
    EXPECT_EQ(undo->doneCount(), before);
}

// Slots called by something other than their editor change nothing.
TEST_F(OutlinePageTest, ASlotCalledWithoutItsEditorChangesNothing)
{
    showPage();
    MessageCapture capture;
    for (const char* slot : {"onBorderDuplicationsChanged", "onLineDuplicationsChanged", "onBorderHalfPhaseChanged",
                             "onLineYoyoPhaseChanged"})
        ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), slot)) << slot;
    EXPECT_EQ(capture.count(QStringLiteral("Invalid signal sender")), 4);
    // Each check names the slot it guards, so its log line leads to it.
    for (const char* slot : {"onBorderDuplicationsChanged", "onLineDuplicationsChanged", "onBorderHalfPhaseChanged",
                             "onLineYoyoPhaseChanged"})
        EXPECT_EQ(capture.count(QStringLiteral("ov_effectgroup_outline %1: Invalid signal sender").arg(QLatin1String(slot))), 1)
            << slot;
    EXPECT_EQ(border().nbRepeats, 1);
    EXPECT_EQ(line().nbRepeats, 1);
    EXPECT_FLOAT_EQ(border().phaseOffset, 0.0f);
}

// The rows of the effects panel call the page's toggle on every change,
// their refresh included: only a switch of the group's state writes and
// counts.
TEST_F(OutlinePageTest, OnlyARealSwitchOfTheEffectWritesAndCounts)
{
    OV_Stats stats;
    showPage();
    const bool borderOn = effects->hasEffect(Effect::Border);
    page->toggleCategory(EffectType::Border, borderOn);
    EXPECT_EQ(stats.values().clicks[0], 0);
    ASSERT_FALSE(effects->hasEffect(Effect::Line));
    page->toggleCategory(EffectType::Line, true);
    ASSERT_TRUE(spinUntil([&] { return effects->hasEffect(Effect::Line); }));
    EXPECT_EQ(stats.values().clicks[1], 1);
    page->toggleCategory(EffectType::Line, true);
    settle();
    EXPECT_EQ(stats.values().clicks[1], 1) << "a refresh counted";
    page->toggleCategory(EffectType::Line, false);
    ASSERT_TRUE(spinUntil([&] { return !effects->hasEffect(Effect::Line); }));
    EXPECT_EQ(stats.values().clicks[1], 1) << "switching off counts nothing";
}

// Folding a box folds the boxes of its kind on the other pages of its tab.
TEST_F(OutlinePageTest, BoxesOfAKindFoldTogetherWithinTheirTab)
{
    showPage();
    chooseLine(Page::Yoyo);
    click(linePage(Page::Yoyo).thicknessBox->titleBar());
    EXPECT_TRUE(linePage(Page::Yoyo).thicknessBox->isFolded());
    EXPECT_TRUE(linePage(Page::Normal).thicknessBox->isFolded());
    EXPECT_TRUE(linePage(Page::Boomerang).thicknessBox->isFolded());
    EXPECT_FALSE(linePage(Page::Normal).fadeBox->isFolded());
    EXPECT_FALSE(borderPage(Page::Basic).thicknessBox->isFolded()) << "a border box followed a line box";

    page->tabs()->setCurrentIndex(0);
    chooseBorder(Page::Blinking);
    borderPage(Page::Blinking).tempoSpeedBox->hideOrShowSettings();
    for (int mode : {Page::Blinking, Page::Half, Page::Quarter})
        EXPECT_TRUE(borderPage(mode).tempoSpeedBox->isFolded()) << mode;
    EXPECT_FALSE(borderPage(Page::Half).duplicationsBox->isFolded());
}

// The page is made with the first mode's page of each tab; another mode's
// page is made as it is first shown, reads the group, folds as its kind
// folds and keeps in step with the pages made before it. Until the other
// modes are shown the page holds less than half the objects it would.
TEST_F(OutlinePageTest, AModesPageIsMadeWhenFirstShownAndActsAsThoseMadeBefore)
{
    effects->setBorderThickness(0.1f);
    showPage();
    EXPECT_TRUE(page->isBorderPageMade(Page::Basic));
    EXPECT_TRUE(page->isLinePageMade(Page::Normal));
    for (int mode : {Page::Blinking, Page::Half, Page::Quarter})
        EXPECT_FALSE(page->isBorderPageMade(mode)) << mode;
    for (int mode : {Page::Boomerang, Page::Yoyo})
        EXPECT_FALSE(page->isLinePageMade(mode)) << mode;
    const int objects = page->findChildren<QObject*>().size();

    click(page->borderPage(Page::Basic).thicknessBox->titleBar());
    ASSERT_TRUE(page->borderPage(Page::Basic).thicknessBox->isFolded());
    click(page->borderModeButton(Page::Half));
    ASSERT_TRUE(page->isBorderPageMade(Page::Half));
    EXPECT_FALSE(page->isBorderPageMade(Page::Blinking)) << "a mode not shown was made";
    const Page::BorderPage& half = borderPage(Page::Half);
    EXPECT_TRUE(half.page->isVisible());
    EXPECT_FLOAT_EQ(half.thickness->value(), 20.0f) << "the page made late did not read the group";
    EXPECT_TRUE(half.thicknessBox->isFolded());
    EXPECT_FALSE(half.depthBox->isFolded());
    type(half.depth->numberBox(), "30");
    EXPECT_FLOAT_EQ(floatOf(border().depth.value()), 0.3f);
    EXPECT_FLOAT_EQ(borderPage(Page::Basic).depth->value(), 30.0f) << "the pages are out of step";

    for (int mode = Page::Basic; mode <= Page::Quarter; ++mode)
        page->borderPage(mode);
    for (int mode = Page::Normal; mode <= Page::Yoyo; ++mode)
        page->linePage(mode);
    EXPECT_LT(2 * objects, page->findChildren<QObject*>().size());
    EXPECT_FLOAT_EQ(borderPage(Page::Quarter).depth->value(), 30.0f) << "a hidden page made late read nothing";
}

// The page with the OSC addresses of the main window.
class OutlineAddressesTest : public OutlinePageTest
{
public:
    void SetUp() override
    {
        OutlinePageTest::SetUp();
        installLearnableOscCommands();
    }
    void TearDown() override
    {
        OutlinePageTest::TearDown();
        setLearnableOscCommandAdder({});
        setLearnableOscCommandRemover({});
    }
};

// The editors of a mode's page not made yet answer to their names and OSC
// addresses: a binding a project brings for one, or a value sent to one,
// makes that page alone, and the value reaches the made editor.
TEST_F(OutlineAddressesTest, AnUnmadeModesEditorsNameOrAddressMakesItsPageAndReachesIt)
{
    page = std::make_unique<OV_EffectGroup_Outline>();
    const QString base = QString::fromLatin1(Page::learnBase) + QStringLiteral(" / ");
    const QString name = base + QStringLiteral("Line / Boomerang / Thickness / LFO Min");
    ASSERT_FALSE(page->isLinePageMade(Page::Boomerang));
    EXPECT_FALSE(LearnableBase::learnCommands().contains(name));
    EXPECT_TRUE(makeDeferredLearnable(name));
    EXPECT_TRUE(page->isLinePageMade(Page::Boomerang));
    EXPECT_TRUE(LearnableBase::learnCommands().contains(name));
    EXPECT_FALSE(page->isLinePageMade(Page::Yoyo));
    EXPECT_FALSE(makeDeferredLearnable(name)) << "made: none waits";

    OSCCatalogue* catalogue = OSCManager::instance().catalogue();
    ASSERT_NE(catalogue, nullptr);
    const QString path = commandPathFromDisplayName(base + QStringLiteral("Border / Quarter / Thickness / Value"));
    ASSERT_FALSE(page->isBorderPageMade(Page::Quarter));
    EXPECT_TRUE(catalogue->dispatch(path, 1.0f));
    ASSERT_TRUE(spinUntil([&] { return page->isBorderPageMade(Page::Quarter); }));
    EXPECT_FALSE(page->isBorderPageMade(Page::Half));
    OV_Widget_SlidersMode* thickness = page->borderPage(Page::Quarter).thickness;
    const double highest = thickness->numberBox()->maximum();
    EXPECT_TRUE(spinUntil([&] { return thickness->numberBox()->value() == highest; }));
    EXPECT_TRUE(catalogue->dispatch(path, 0.0f));
    EXPECT_TRUE(spinUntil([&] { return thickness->numberBox()->value() < highest; })) << "a later value was lost";
}

// A binding the loading project keeps for an editor of a mode's page makes
// that page as the page is made, and no other; a value sent to the editor's
// address then reaches it once.
TEST_F(OutlineAddressesTest, AProjectsBindingForAModesEditorMakesItsPageWithThePage)
{
    const QString base = QString::fromLatin1(Page::learnBase) + QStringLiteral(" / ");
    Binding kept;
    kept.command = base + QStringLiteral("Border / Half / Thickness / Value");
    kept.osc = binding::OSC(QStringLiteral("/kept"));
    projectLoadingRegistry().addBindings({kept});
    page = std::make_unique<OV_EffectGroup_Outline>();
    projectLoadingRegistry().clear();
    EXPECT_TRUE(page->isBorderPageMade(Page::Half));
    EXPECT_FALSE(page->isBorderPageMade(Page::Quarter));

    OSCCatalogue* catalogue = OSCManager::instance().catalogue();
    ASSERT_NE(catalogue, nullptr);
    OV_Widget_SlidersMode* thickness = page->borderPage(Page::Half).thickness;
    int changes = 0;
    QObject::connect(thickness, &OV_Widget_SlidersMode::valuesChanged, page.get(), [&] { ++changes; });
    EXPECT_TRUE(catalogue->dispatch(commandPathFromDisplayName(kept.command), 1.0f));
    EXPECT_TRUE(spinUntil([&] { return thickness->numberBox()->value() == thickness->numberBox()->maximum(); }));
    EXPECT_EQ(changes, 1) << "the value went through a stand-in too";
}

// The colour editors of a tab write the effect's one colour and show it.
TEST_F(OutlinePageTest, TheColourEditorsWriteAndShowTheEffectsColour)
{
    effects->setLineColor(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    showPage();
    chooseLine(Page::Boomerang);
    EXPECT_EQ(linePage(Page::Boomerang).color->value(), glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    page->tabs()->setCurrentIndex(0);
    borderPage(Page::Basic).color->setValue(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(spinUntil([&] {
        return anyCast<glm::vec4>(border().color.value()) == glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    }));
    EXPECT_EQ(borderPage(Page::Quarter).color->value(), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
}

// The tutorial finds the shown mode's box, made as it is shown.
TEST_F(OutlinePageTest, TheTutorialFindsTheLineDuplicationsBoxesByName)
{
    showPage();
    const char* const names[] = {"LineNormalDuplications", "LineBoomerangDuplications", "LineYoyoDuplications"};
    for (int mode = Page::Normal; mode <= Page::Yoyo; ++mode) {
        chooseLine(mode);
        const QWidget* box = page->findChild<QWidget*>(QString::fromLatin1(names[mode]));
        ASSERT_NE(box, nullptr) << names[mode];
        EXPECT_TRUE(box->isVisible()) << names[mode];
    }
    page->tabs()->setCurrentIndex(0);
    chooseBorder(Page::Quarter);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("widget_borderQuarterTempoSpeedCategory")), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("widget_lineYoyoLineLengthCategory")), nullptr);
}

// The learn names, in registration order, against the list bindings in
// project files refer to.
TEST_F(OutlinePageTest, EveryEditorRegistersItsLearnNameInOrder)
{
    std::vector<QString> registered;
    setLearnableOscCommandAdder([&](QString, QString name, LearnableOscHandler, LearnableOscFeedback, const void*) {
        registered.push_back(name.replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1")));
    });
    page = std::make_unique<OV_EffectGroup_Outline>();
    setLearnableOscCommandAdder({});

    enum Kind { Colour, Sliders, Number, Phase, Toggle, Direction, Centre };
    const std::map<Kind, QStringList> words{
        {Colour, {"Color Tempo Mult."}},
        {Sliders, {"Value", "LFO Min", "LFO Max", "LFO Phase", "LFO Tempo", "LFO Speed", "LFO Mode"}},
        {Number, {"Number", "Multiplier"}},
        {Phase, {"Value"}},
        {Toggle, {"Scale stroke", "None"}},
        {Direction, {"Direction / Left", "Direction / Right"}},
        {Centre, {"Origin / Default", "Origin / Center"}}};
    const QString L = QStringLiteral("SelectedSeq / SelectedGroup / Outline / Line / ");
    const QString B = QStringLiteral("SelectedSeq / SelectedGroup / Outline / Border / ");
    const std::vector<std::pair<QString, Kind>> golden{
        {L + "Normal / Color", Colour}, {L + "Normal / Thickness", Sliders}, {L + "Normal / Fade", Sliders}, {L + "Normal / Dash", Number},
        {L + "Normal / Speed", Sliders}, {L + "Normal / Length", Sliders}, {L + "Normal / Duplication", Number},
        {L + "Normal / Duplication / InnerOffset", Phase}, {L + "Normal / Speed / PhaseOffset", Phase},
        {L + "Normal / Depth", Sliders}, {L + "Normal / Perspective", Toggle}, {L + "Normal", Direction},
        {L + "Normal", Centre},
        {L + "Boomerang / Color", Colour}, {L + "Boomerang / Thickness", Sliders}, {L + "Boomerang / Fade", Sliders}, {L + "Boomerang / Speed", Sliders},
        {L + "Boomerang / Duplication", Number}, {L + "Boomerang / Duplication / InnerOffset", Phase},
        {L + "Boomerang / Speed / PhaseOffset", Phase}, {L + "Boomerang / Length", Sliders},
        {L + "Boomerang / Depth", Sliders}, {L + "Boomerang / Perspective", Toggle}, {L + "Boomerang", Direction},
        {L + "Boomerang", Centre},
        {L + "Yoyo / Color", Colour}, {L + "Yoyo / Thickness", Sliders}, {L + "Yoyo / Fade", Sliders}, {L + "Yoyo / Speed", Sliders},
        {L + "Yoyo / Duplication", Number}, {L + "Yoyo / Duplication / InnerOffset", Phase},
        {L + "Yoyo / Speed / PhaseOffset", Phase}, {L + "Yoyo / Depth", Sliders}, {L + "Yoyo / Perspective", Toggle},
        {L + "Yoyo", Direction}, {L + "Yoyo", Centre},
        {B + "Basic / Color", Colour}, {B + "Basic / Thickness", Sliders}, {L + "Basic / Duplication", Number}, {B + "Basic / Depth", Sliders},
        {B + "Basic / Perspective", Toggle}, {B + "Basic", Centre},
        {B + "Blinking / Color", Colour}, {B + "Blinking / Thickness", Sliders}, {L + "Blinking / Duplication", Number},
        {L + "Blinking / Duplication / InnerOffset", Phase}, {L + "Blinking / Speed / PhaseOffset", Phase},
        {B + "Blinking / Speed", Sliders}, {B + "Blinking / Depth", Sliders}, {B + "Blinking / Perspective", Toggle},
        {B + "Blinking", Centre},
        {B + "Half / Color", Colour}, {B + "Half / Thickness", Sliders}, {L + "Half / Duplication", Number},
        {L + "Half / Duplication / InnerOffset", Phase}, {L + "Half / Speed / PhaseOffset", Phase},
        {B + "Half / Speed", Sliders}, {B + "Half / Depth", Sliders}, {B + "Half / Perspective", Toggle},
        {B + "Half", Centre},
        {B + "Quarter / Color", Colour}, {B + "Quarter / Thickness", Sliders}, {L + "Quarter / Duplication", Number},
        {L + "Quarter / Duplication / InnerOffset", Phase}, {L + "Quarter / Speed / PhaseOffset", Phase},
        {B + "Quarter / Speed", Sliders}, {B + "Quarter / Depth", Sliders}, {B + "Quarter / Perspective", Toggle},
        {B + "Quarter", Centre}};

    // Each registered name belongs to one editor of the list; the editors
    // register one after another, in the list's order.
    std::map<QString, int> owner;
    QStringList expected;
    for (std::size_t i = 0; i < golden.size(); ++i)
        for (const QString& word : words.at(golden[i].second)) {
            owner[golden[i].first + " / " + word] = int(i);
            expected << golden[i].first + " / " + word;
        }
    QStringList seen;
    std::vector<int> order;
    for (const QString& full : registered) {
        // The mode selectors name their own buttons ("... / Select").
        if (!full.startsWith(QStringLiteral("SelectedSeq / SelectedGroup / Outline / ")) ||
            full.endsWith(QStringLiteral(" / Select")))
            continue;
        seen << full;
        const auto it = owner.find(full);
        ASSERT_NE(it, owner.end()) << "not in the list: " << full.toStdString();
        if (order.empty() || order.back() != it->second)
            order.push_back(it->second);
    }
    std::vector<int> inOrder(golden.size());
    for (std::size_t i = 0; i < inOrder.size(); ++i)
        inOrder[i] = int(i);
    EXPECT_EQ(order, inOrder);
    seen.sort();
    expected.sort();
    EXPECT_EQ(seen, expected);
    // The editors of a mode's page made late answer once their maker ran.
    for (const QString& name : {L + "Half / Duplication / InnerOffset / Value", B + "Quarter / Origin / Center"})
        EXPECT_TRUE(LearnableBase::learnCommands().contains(name) ||
                    (makeDeferredLearnable(name) && LearnableBase::learnCommands().contains(name)))
            << name.toStdString();
}

} // namespace

namespace {
// The page's own slots as other code connects and invokes them by name:
// the two switches, the fold slots, then the parameter slots (odd spellings
// kept).
const char* const kOutlineSlots[] = {
    "onBorderToggled", "onLineToggled", "onwidget_lineNormalColorCategoryValueChanged",
    "onwidget_lineNormalThicknessCategoryValueChanged", "onwidget_lineNormalFadeCategoryValueChanged",
    "onwidget_lineNormalLineLengthCategoryValueChanged", "onwidget_lineNormalSpeedCategoryValueChanged",
    "onwidget_lineNormalPathCategoryValueChanged", "onwidget_lineBoomerangColorCategoryValueChanged",
    "onwidget_lineBoomerangThicknessCategoryValueChanged", "onwidget_lineBoomerangFadeCategoryValueChanged",
    "onwidget_lineBoomerangLineLengthCategoryValueChanged", "onwidget_lineBoomerangSpeedCategoryValueChanged",
    "onwidget_lineBoomerangPathCategoryValueChanged", "onwidget_lineYoyoColorCategoryValueChanged",
    "onwidget_lineYoyoThicknessCategoryValueChanged", "onwidget_lineYoyoFadeCategoryValueChanged",
    "onwidget_lineYoyoSpeedCategoryValueChanged", "onwidget_lineYoyoPathCategoryValueChanged",
    "onwidget_borderBasicColorCategoryValueChanged", "onwidget_borderBasicThicknessCategoryValueChanged",
    "onwidget_borderBasicPathCategoryValueChanged", "onwidget_borderBlinkingColorCategoryValueChanged",
    "onwidget_borderBlinkingThicknessCategoryValueChanged", "onwidget_borderBlinkingTempoSpeedCategoryValueChanged",
    "onwidget_borderBlinkingPathCategoryValueChanged", "onwidget_borderHalfColorCategoryValueChanged",
    "onwidget_borderHalfThicknessCategoryValueChanged", "onwidget_borderHalfTempoSpeedCategoryValueChanged",
    "onwidget_borderHalfPathCategoryValueChanged", "onwidget_borderQuarterColorCategoryValueChanged",
    "onwidget_borderQuarterThicknessCategoryValueChanged", "onwidget_borderQuarterTempoSpeedCategoryValueChanged",
    "onwidget_borderQuarterPathCategoryValueChanged", "onwidget_lineNormalDuplicationsCategoryValueChanged",
    "onwidget_lineBoomerangDuplicationsCategoryValueChanged", "onwidget_lineYoyoDuplicationsCategoryValueChanged",
    "onwidget_borderBasicDuplicationsCategoryValueChanged", "onwidget_borderBlinkingDuplicationsCategoryValueChanged",
    "onwidget_borderHalfDuplicationsCategoryValueChanged", "onwidget_borderQuarterDuplicationsCategoryValueChanged",
    "onwidget_lineNormalDepthCategoryValueChanged", "onwidget_lineBoomerangDepthCategoryValueChanged",
    "onwidget_lineYoyoDepthCategoryValueChanged", "onwidget_borderBasicDepthCategoryValueChanged",
    "onwidget_borderBlinkingDepthCategoryValueChanged", "onwidget_borderHalfDepthCategoryValueChanged",
    "onwidget_borderQuarterDepthCategoryValueChanged", "onLineModeChanged", "onLineNormalColorChanged",
    "onLineNormalDirectionChanged", "onLineNormalDashesNumberChanged", "onLineNormalPhaseChanged",
    "onLineNormalColorAnimationModeChanged", "onLineNormalCustomCenterUseChanged", "onLineBoomerangColorChanged",
    "onLineBoomerangPhaseChanged", "onLineBoomerangColorAnimationModeChanged", "onLineBoomerangDirectionChanged",
    "onLineBoomerangCustomCenterUseChanged", "onLineYoyoColorChanged", "onLineYoyoPhaseChanged",
    "onLineYoyoDirectionChanged", "onLineYoyoColorAnimationModeChanged", "onLineYoyoCustomCenterUseChanged",
    "onBorderModeChanged", "onBorderBasicColorChanged", "onBorderBasicColorAnimationModeChanged",
    "onBorderBasicCustomCenterUseChanged", "onBorderBlinkingColorChanged",
    "onBorderBlinkingColorAnimationModeChanged", "onBorderBlinkingPhaseChanged",
    "onBorderBlinkingCustomCenterUseChanged", "onBorderHalfColorChanged", "onBorderHalfColorAnimationModeChanged",
    "onBorderHalfPhaseChanged", "onBorderHalfCustomCenterUseChanged", "onBorderQuarterColorChanged",
    "onBorderQuarterColorAnimationModeChanged", "onBorderQuarterPhaseChanged",
    "onBorderQuarterCustomCenterUseChanged", "onLineDuplicationsChanged", "onLineInnerOffsetChanged",
    "onBorderDuplicationsChanged", "onBorderInnerOffsetChanged", "onLineNormalColorTempoChanged",
    "onLineBoomerangColorTempoChanged", "onLineYoyoColorTempoChanged", "onBorderBasicColorTempoChanged",
    "onBorderBlinkingColorTempoChanged", "onBorderHalfColorTempoChanged", "onBorderQuarterColorTempoChanged",
    "onLinesNormalDepthPerspectiveValueChanged", "onLinesBoormerangDepthPerspectiveValueChanged",
    "onLinesYoyoDepthPerspectiveValueChanged", "onBorderBasicDepthPerspectiveValueChanged",
    "onBorderBlinkingDepthPerspectiveValueChanged", "onBorderHalfDepthPerspectiveValueChanged",
    "onBorderQuarterDepthPerspectiveValueChanged", "onSpeedOrTempoModeChanged",
};

// The names of a meta-object's own methods, in declaration order.
QStringList outlineOwnSlotNames(const QMetaObject* meta)
{
    QStringList names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        names << QString::fromLatin1(meta->method(i).name());
    return names;
}

template<std::size_t N>
QStringList outlineNameList(const char* const (&names)[N])
{
    QStringList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}
} // namespace

TEST_F(OutlinePageTest, TheMetaObjectHoldsItsSlotsByName)
{
    const QMetaObject* meta = &OV_EffectGroup_Outline::staticMetaObject;
    EXPECT_EQ(outlineOwnSlotNames(meta), outlineNameList(kOutlineSlots));
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        EXPECT_EQ(meta->method(i).methodType(), QMetaMethod::Slot) << meta->method(i).name().constData();
    EXPECT_EQ(meta->method(meta->indexOfSlot("onBorderToggled(bool)")).access(), QMetaMethod::Public);
    EXPECT_EQ(meta->method(meta->indexOfSlot("onLinesBoormerangDepthPerspectiveValueChanged()")).access(),
              QMetaMethod::Private);
}

// Built, the page answers to the names its rows and its editors' kinds
// give, and to no other: those of controls it makes late included.
TEST_F(OutlinePageTest, ItsControlsAnswerToTheNamesItsRowsGive)
{
    RecordedOscCommands recorded;
    page = std::make_unique<OV_EffectGroup_Outline>();
    const QString base = QStringLiteral("SelectedSeq / SelectedGroup / Outline");
    expectRegisteredAsNamed(recorded, OV_EffectGroup_Outline::commandNames(base), base);
}
