// The foldable section: folded at first with the closed arrow and the
// title "no name"; a click on the title bar opens or closes it, reported
// each time; setUnfolded reports only a change; the factories append
// editors set up from their arguments, without the section's title.

#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_filldirection.h"
#include "app/Interface/ov_widgets/ov_widget_number.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"
#include "app/Interface/ov_widgets/ov_widget_togglethreechoices.h"
#include "src/interface/learnablecontrols.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Returns the style sheet that holds the fold arrow's picture. The arrow is looked up as a child
// frame by its object name; when there is no such frame, the title bar's own style sheet is
// returned instead, so the callers can search for the picture's file name in either case.
QString iconOf(OV_Widget_SimpleWidget& section)
{
    QFrame* icon = section.titleBar()->findChild<QFrame*>(QStringLiteral("frame_foldIcon"));
    return icon ? icon->styleSheet() : section.titleBar()->styleSheet();
}

} // namespace

TEST(OV_Widget_SimpleWidget, TheTitleBarFoldsAndUnfolds)
{
    OV_Widget_SimpleWidget section;
    EXPECT_EQ(section.title(), QStringLiteral("no name"));
    EXPECT_EQ(section.titleBar()->title(), QStringLiteral("no name"));
    // Without a title the two names differ: the title falls back to "no name" and the editor name
    // to "simple". Once a title is set, both give it.
    EXPECT_EQ(section.editorName(), QStringLiteral("simple"));
    section.setTitle(QStringLiteral("Speed"));
    EXPECT_EQ(section.titleBar()->title(), QStringLiteral("Speed"));
    EXPECT_EQ(section.editorName(), QStringLiteral("Speed"));
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section, 30000));
    EXPECT_TRUE(section.isFolded());
    EXPECT_FALSE(section.settingsFrame()->isVisible());
    // The two file names can be told apart by a plain search, as "arrow90_32x32.png" does not
    // contain "arrow0_32x32.png".
    EXPECT_TRUE(iconOf(section).contains(QStringLiteral("arrow0_32x32.png")));

    QSignalSpy folds(&section, &OV_Widget_SimpleWidget::foldOrUnfold);
    QTest::mouseClick(section.titleBar(), Qt::LeftButton);
    EXPECT_TRUE(section.settingsFrame()->isVisible());
    EXPECT_TRUE(iconOf(section).contains(QStringLiteral("arrow90_32x32.png")));
    QTest::mouseClick(section.titleBar(), Qt::LeftButton);
    EXPECT_FALSE(section.settingsFrame()->isVisible());
    EXPECT_TRUE(iconOf(section).contains(QStringLiteral("arrow0_32x32.png")));
    ASSERT_EQ(folds.count(), 2);
    EXPECT_TRUE(folds[0][0].toBool());
    EXPECT_FALSE(folds[1][0].toBool());

    // The second click left the section folded, so the first call opens it and reports true, and
    // the second finds it open and stays silent: the count goes from 2 to 3.
    section.setUnfolded(true);
    section.setUnfolded(true);
    EXPECT_TRUE(section.settingsFrame()->isVisible());
    ASSERT_EQ(folds.count(), 3);
    EXPECT_TRUE(folds[2][0].toBool());
    EXPECT_EQ(section.values(), std::list<int>{});
}

TEST(OV_Widget_SimpleWidget, FactoriesAppendEditorsSetFromTheirArguments)
{
    OV_Widget_SimpleWidget section;
    section.setTitle(QStringLiteral("Border"));
    // The factories hand back a general pointer. The cast gives null for an editor of another
    // class, so the check after it proves the kind made as well as that one was made.
    auto* number = qobject_cast<OV_Widget_Number*>(section.addNumber(QStringLiteral("Count"), true, 1, 50, 15, 1, 5, 3));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->value(), 15);
    auto* sliders = qobject_cast<OV_Widget_SlidersMode*>(section.addSlidersMode(0, 100, 50, 20, 80));
    ASSERT_NE(sliders, nullptr);
    EXPECT_FLOAT_EQ(sliders->value(), 50.0f);
    EXPECT_FLOAT_EQ(sliders->leftValue(), 20.0f);
    EXPECT_FLOAT_EQ(sliders->rightValue(), 80.0f);
    auto* direction = qobject_cast<OV_Widget_FillDirection*>(section.addFillDirection(QStringLiteral("Angle"), 0, 45, 0));
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->titleLabel()->text(), QStringLiteral("Angle"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(direction->values(), (std::list<int>{45, 0}));
    auto* three = qobject_cast<OV_Widget_ToggleThreeChoices*>(
        section.addThreeChoices(QStringLiteral("Shape"), QStringLiteral("A"), QString(), QStringLiteral("C")));
    ASSERT_NE(three, nullptr);
    // The empty second text takes the middle button away. isHidden() is asked because the section
    // is never shown here, and isVisible() would be false for a button that is merely waiting for
    // its window.
    EXPECT_TRUE(three->button(Middle)->isHidden());
    QWidget* toggle = section.addTextToggle(QStringLiteral("Way"), QStringLiteral("In"), QStringLiteral("Out"));
    ASSERT_NE(qobject_cast<OV_Widget_textToggle*>(toggle), nullptr);
    QWidget* phase = section.addPhase();
    QWidget* rotation = section.add3dRotation();
    QWidget* sens = section.addSensRotation();
    QWidget* centre = section.addCenter();

    // All of them, in order, inside the part that folds.
    auto* layout = section.settingsFrame()->layout();
    // The array repeats the order of the calls above. An editor added there has to be added here
    // at the same place, or the count or the comparison by index fails.
    const QWidget* expected[] = {number, sliders, direction, three, toggle, phase, rotation, sens, centre};
    ASSERT_EQ(layout->count(), int(std::size(expected)));
    for (int i = 0; i < layout->count(); ++i) {
        EXPECT_EQ(layout->itemAt(i)->widget(), expected[i]) << i;
        // Being in the layout is not enough: the editor must be a child of the folding frame,
        // since hiding a parent is what hides its children.
        EXPECT_EQ(expected[i]->parentWidget(), section.settingsFrame()) << i;
    }
}
