// The colour filling selector: its edits carry the filling as the effect
// and, for gradients, their shape; the setter takes every shape; it never
// emits the generic change signal.

#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_fillingmodes.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using OV2::Effect;
using OV2::FillingEffect;

// Selects fillings by button and by setter and compares the stored filling, the checked button,
// the title and the position in values(). A filling is an effect plus, for gradients, a number for
// the shape, and both must survive in the signals. Clicks are expected to raise edited and changed
// signals, the setter no edited signal.
TEST(OV_Widget_FillingModes, EditsCarryTheFillingAndItsGradientShape)
{
    OV_Widget_FillingModes selector;
    selector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector, 30000));
    QSignalSpy edited(&selector, &OV_Widget_FillingModes::colorModeEdited);
    QSignalSpy changed(&selector, &OV_Widget_FillingModes::colorModeChanged);
    // Watches the base class signal, which must stay silent while the selector's own signals go
    // out.
    QSignalSpy value(&selector, &OV_EffectSubGroupProperties::valueChanged);
    QTest::mouseClick(selector.findChild<QPushButton*>(QStringLiteral("pb_gradientRadial")), Qt::LeftButton);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].value<FillingEffect>(), FillingEffect(Effect::PlainColorNormal));
    // The second number is the gradient's shape; the radial button stands for 1.
    EXPECT_EQ(edited[0][1].value<FillingEffect>(), FillingEffect(Effect::PlainColorGradient, 1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(value.count(), 0);
    EXPECT_EQ(selector.fillingMode(), FillingEffect(Effect::PlainColorGradient, 1));

    QTest::mouseClick(selector.findChild<QPushButton*>(QStringLiteral("pb_random")), Qt::LeftButton);
    ASSERT_EQ(edited.count(), 2);
    // The old filling is reported with its shape, so whoever handles the edit can restore the same
    // gradient.
    EXPECT_EQ(edited[1][0].value<FillingEffect>(), FillingEffect(Effect::PlainColorGradient, 1));
    EXPECT_EQ(edited[1][1].value<FillingEffect>(), FillingEffect(Effect::PlainColorRandom));
    EXPECT_EQ(selector.titleBar()->title(), QStringLiteral("Random"));
}

TEST(OV_Widget_FillingModes, TheSetterShowsEveryFilling)
{
    struct Case
    {
        FillingEffect mode;
        const char* button;
        const char* title;
        // The expected entry in values(). The plain filling is 0, a gradient is its shape plus
        // one, so shape 2 is at 3, and random follows at 5.
        int position;
    };
    // The plain filling comes last because a new selector already shows it; here it has to be set
    // back from another one. The refused gradient below then finds it selected.
    const Case cases[] = {
        {FillingEffect(Effect::PlainColorGradient, 0), "pb_gradientLinear", "Linear Gradient", 1},
        {FillingEffect(Effect::PlainColorGradient, 2), "pb_gradientAngular", "Angular Gradient", 3},
        {FillingEffect(Effect::PlainColorGradient, 3), "pb_gradientDiamond", "Diamond Gradient", 4},
        {FillingEffect(Effect::PlainColorRandom), "pb_random", "Random", 5},
        {FillingEffect(Effect::PlainColorNormal), "pb_normal", "Plain Color", 0},
    };
    OV_Widget_FillingModes selector;
    QSignalSpy edited(&selector, &OV_Widget_FillingModes::colorModeEdited);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        selector.setFillingMode(c.mode);
        EXPECT_EQ(selector.fillingMode(), c.mode);
        EXPECT_TRUE(selector.findChild<QPushButton*>(QString::fromLatin1(c.button))->isChecked());
        EXPECT_EQ(selector.titleBar()->title(), QString::fromLatin1(c.title));
        EXPECT_EQ(selector.values(), std::list<int>{c.position});
    }
    EXPECT_EQ(edited.count(), 0);

    // A gradient shape without a button leaves the selection alone.
    QSignalSpy changed(&selector, &OV_Widget_FillingModes::colorModeChanged);
    selector.setFillingMode(FillingEffect(Effect::PlainColorGradient, 7));
    // The refused shape changes neither the filling nor the signal count.
    EXPECT_EQ(selector.fillingMode(), FillingEffect(Effect::PlainColorNormal));
    EXPECT_EQ(changed.count(), 0);
}
