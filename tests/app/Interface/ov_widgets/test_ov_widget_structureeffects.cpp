// The structure selector: edits carry the effects, values() counts from
// Radial Glow, and an effect that is no structure is refused.

#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_structureeffects.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using OV2::Effect;

// Radial Glow is value 0, Strokes 3 and Elastic 5, so values() gives a place in the selector's own
// order, not a raw effect number.
TEST(OV_Widget_StructureEffects, EditsAndValuesFollowTheEffect)
{
    OV_Widget_StructureEffects selector;
    EXPECT_EQ(selector.editorName(), QStringLiteral("structureEffect"));
    EXPECT_EQ(selector.values(), std::list<int>{0});
    selector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector, 30000));
    QSignalSpy edited(&selector, &OV_Widget_StructureEffects::structureSpecialModeEdited);
    QTest::mouseClick(selector.findChild<QPushButton*>(QStringLiteral("pb_elastic")), Qt::LeftButton);
    ASSERT_EQ(edited.count(), 1);
    // The edit carries the old effect first, then the new one.
    EXPECT_EQ(edited[0][0].value<Effect>(), Effect::StructRadialGlow);
    EXPECT_EQ(edited[0][1].value<Effect>(), Effect::StructElastic);
    EXPECT_EQ(selector.values(), std::list<int>{5});
    EXPECT_EQ(selector.titleBar()->title(), QStringLiteral("Elastic"));

    // Made after the click, so the click's own change is not counted.
    QSignalSpy changed(&selector, &OV_Widget_StructureEffects::structureSpecialModeChanged);
    // Elastic is still selected from the click. A fallback to the starting Radial Glow would
    // therefore show up here, not just a missing refusal.
    for (Effect e : {Effect::FillMosaic, Effect::Snake, OV2::toEffect(-3)}) {
        selector.setStructureMode(e);
        EXPECT_EQ(selector.structureMode(), Effect::StructElastic);
    }
    EXPECT_EQ(changed.count(), 0);
    // A valid structure still gets through after the refusals, which shows the zero count above is
    // not a dead signal.
    selector.setStructureMode(Effect::StructStrokes);
    EXPECT_EQ(selector.values(), std::list<int>{3});
    EXPECT_EQ(changed.count(), 1);
}
