// The animable editors' rules carried by their panel: editors in a host set
// no sheet of their own and look, pixel for pixel, as editors styled by
// their own sheets do (fixed, LFO, audio band and named editors, colour
// editors, the open mode list); an editor under a sheet that is no host's
// keeps its own.

#include "app/Interface/ov_widgets/animationmodecontrols.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace test_animationmodecontrols {

using OV2::test::spinUntil;

// A panel of animable editors in every look, with the panel's own rules
// (a universal one the editors' rules must outweigh, as the effect pages
// have) and, when hosting, the editors' rules after them.
struct Panel
{
    explicit Panel(bool host)
    {
        window.setStyleSheet(QStringLiteral("background: #2d2d2d; border: none; margin: 0; padding: 0; color: #c4c4c4;"));
        if (host)
            OV2::hostAnimableEditors(&window);
        auto* layout = new QVBoxLayout(&window);
        for (int mode : {0, 1, 8, 0}) {
            auto* editor = new OV_Widget_SlidersMode;
            editor->setRange(0.f, 100.f);
            editor->setParameterAnimationMode(mode);
            layout->addWidget(editor);
            editors.push_back(editor);
        }
        static_cast<OV_Widget_SlidersMode*>(editors.back())->setEffectName(QStringLiteral("Width"));
        for (int mode : {0, 1, 9}) {
            auto* color = new OV_Widget_Color;
            color->setParameterAnimationMode(mode);
            layout->addWidget(color);
            editors.push_back(color);
        }
        window.setFixedSize(420, 760);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    }
    QImage popup(QComboBox* box)
    {
        box->showPopup();
        QAbstractItemView* view = box->view();
        EXPECT_TRUE(spinUntil([&] { return view->isVisible(); }));
        QImage image = view->window()->grab().toImage();
        box->hidePopup();
        return image;
    }
    QWidget window;
    std::vector<QWidget*> editors;
};

TEST(AnimationModeControls, EditorsInAHostSetNoSheetAndLookAsWithTheirOwn)
{
    Panel own(false);
    Panel hosted(true);
    for (std::size_t i = 0; i < own.editors.size(); ++i) {
        EXPECT_FALSE(own.editors[i]->styleSheet().isEmpty()) << "editor " << i;
        EXPECT_TRUE(hosted.editors[i]->styleSheet().isEmpty()) << "editor " << i;
    }
    const QImage expected = own.window.grab().toImage();
    const QImage actual = hosted.window.grab().toImage();
    ASSERT_EQ(expected.size(), actual.size());
    EXPECT_TRUE(expected == actual) << "the hosted panel differs from the editors' own sheets";

    auto* ownSlider = static_cast<OV_Widget_SlidersMode*>(own.editors[1]);
    auto* hostedSlider = static_cast<OV_Widget_SlidersMode*>(hosted.editors[1]);
    EXPECT_TRUE(own.popup(ownSlider->modeBox()) == hosted.popup(hostedSlider->modeBox())) << "mode list";
    auto* ownColor = static_cast<OV_Widget_Color*>(own.editors[5]);
    auto* hostedColor = static_cast<OV_Widget_Color*>(hosted.editors[5]);
    EXPECT_TRUE(own.popup(ownColor->modeBox()) == hosted.popup(hostedColor->modeBox())) << "colour mode list";
}

TEST(AnimationModeControls, AnEditorUnderASheetOfNoHostKeepsItsOwn)
{
    // The host's rules are outweighed by a nearer sheet: the editor styles
    // itself, also when moved there from a host.
    QWidget host;
    OV2::hostAnimableEditors(&host);
    auto* layout = new QVBoxLayout(&host);
    auto* inner = new QWidget;
    inner->setStyleSheet(QStringLiteral("padding: 0;"));
    auto* innerLayout = new QVBoxLayout(inner);
    auto* nested = new OV_Widget_SlidersMode;
    innerLayout->addWidget(nested);
    auto* moved = new OV_Widget_SlidersMode;
    layout->addWidget(moved);
    layout->addWidget(inner);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 30000));
    EXPECT_FALSE(nested->styleSheet().isEmpty());
    EXPECT_TRUE(moved->styleSheet().isEmpty());
    innerLayout->addWidget(moved);
    EXPECT_FALSE(moved->styleSheet().isEmpty());
    EXPECT_EQ(moved->numberBox()->palette().color(QPalette::Base), QColor(0x28, 0x28, 0x28));
}

} // namespace test_animationmodecontrols
