// The special filling selector: edits carry the effects; values() is the
// checked button's place in its table; reset brings back Inside as a change.

#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_fillspecial.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using OV2::Effect;

// Picks special fillings by click, setter and reset() and compares the effect, the button, the
// title and the position in values(). Unlike a click, the setter and reset() must not count as
// edits. Both tests rely on a new selector starting at Inside.
TEST(OV_Widget_FillSpecial, AClickEditsFromTheOldEffectToTheNewOne)
{
    OV_Widget_FillSpecial selector;
    EXPECT_EQ(selector.editorName(), QStringLiteral("fillSpecial"));
    selector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector, 30000));
    QSignalSpy edited(&selector, &OV_Widget_FillSpecial::fillSpecialModeEdited);
    QSignalSpy value(&selector, &OV_EffectSubGroupProperties::valueChanged);
    QTest::mouseClick(selector.findChild<QPushButton*>(QStringLiteral("pb_corner")), Qt::LeftButton);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].value<Effect>(), Effect::FillInside);
    EXPECT_EQ(edited[0][1].value<Effect>(), Effect::FillCorner);
    // The generic signal goes out once along with the edit.
    EXPECT_EQ(value.count(), 1);
    EXPECT_EQ(selector.fillSpecialMode(), Effect::FillCorner);
    EXPECT_EQ(selector.values(), std::list<int>{3});
}

TEST(OV_Widget_FillSpecial, ResetBringsBackInsideAsAChange)
{
    OV_Widget_FillSpecial selector;
    // Moves away from Inside first, since resetting an untouched selector would have nothing to
    // change.
    selector.setFillSpecialMode(Effect::FillMosaic);
    EXPECT_EQ(selector.values(), std::list<int>{8});
    EXPECT_EQ(selector.titleBar()->title(), QStringLiteral("Mosaic"));
    // The spies start after the setter, so they count the reset alone.
    QSignalSpy changed(&selector, &OV_Widget_FillSpecial::fillSpecialModeChanged);
    QSignalSpy edited(&selector, &OV_Widget_FillSpecial::fillSpecialModeEdited);
    selector.reset();
    EXPECT_EQ(selector.fillSpecialMode(), Effect::FillInside);
    EXPECT_TRUE(selector.findChild<QPushButton*>(QStringLiteral("pb_inside"))->isChecked());
    // The old button must be released too, so that only one shows as selected.
    EXPECT_FALSE(selector.findChild<QPushButton*>(QStringLiteral("pb_mosaic"))->isChecked());
    EXPECT_EQ(selector.titleBar()->title(), QStringLiteral("Inside"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 0);

    // A plain colour is no special filling: refused.
    selector.setFillSpecialMode(Effect::PlainColorRandom);
    // The setter accepts any Effect by type, so the refusal happens at run time, without a signal.
    EXPECT_EQ(selector.fillSpecialMode(), Effect::FillInside);
    EXPECT_EQ(changed.count(), 1);
}
