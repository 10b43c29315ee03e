// Controls groups on real editors: a lone member copies nothing, a change
// reaches every other member exactly once, each record copies only its own
// property, and a member deleted before the group is skipped.

#include "app/Interface/ov_widgets/controlsgroup.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

using OV2::ControlsGroup;

// Links editors of one kind through a group, changes one member and reads the others, with spies
// counting valueChanged where echoes matter. The members are peers: a change may start from
// whichever one and reaches the rest. Groups are declared after the members on the stack, so they
// are destroyed first.
TEST(ControlsGroup, ALoneMemberCopiesNothingAndEachOtherMemberChangesOnce)
{
    OV_Widget_Phase a, b, c;
    ControlsGroup<OV_Widget_Phase> group;
    group.addMember(&a);
    QSignalSpy aChanged(&a, &OV_EffectSubGroupProperties::valueChanged);
    a.setValue(12);
    EXPECT_EQ(aChanged.count(), 1) << "no copy comes back to the source";

    group.addMember(&b);
    group.addMember(&c);
    EXPECT_EQ(group.memberCount(), 3);
    QSignalSpy bChanged(&b, &OV_EffectSubGroupProperties::valueChanged);
    QSignalSpy cChanged(&c, &OV_EffectSubGroupProperties::valueChanged);
    // Drops the change made while a was alone, so that the counts below belong to the next one
    // only.
    aChanged.clear();
    a.setValue(-30);
    EXPECT_EQ(b.sliderPositionFromSpinBox(), -30);
    EXPECT_EQ(c.sliderPositionFromSpinBox(), -30);
    // One signal for each editor: a copy that came back to its source, or was passed on by b or c,
    // would raise a count above 1.
    EXPECT_EQ(aChanged.count(), 1);
    EXPECT_EQ(bChanged.count(), 1);
    EXPECT_EQ(cChanged.count(), 1);

    // From another member, the first one follows.
    c.setValue(7);
    EXPECT_EQ(a.sliderPositionFromSpinBox(), 7);
    EXPECT_EQ(b.sliderPositionFromSpinBox(), 7);
}

TEST(ControlsGroup, EachRecordCopiesOnlyItsProperty)
{
    OV_Widget_SlidersMode a, b;
    a.setRange(0.f, 100.f);
    b.setRange(0.f, 100.f);
    // Set before b joins, so that 40 can show below that neither joining nor the change of
    // animation type touched the value.
    b.setValue(40.f);
    ControlsGroup<OV_Widget_SlidersMode> group;
    EXPECT_EQ(group.recordCount(), 9);
    group.addMember(&a);
    group.addMember(&b);

    a.setParameterAnimationMode(1);
    EXPECT_EQ(b.parameterAnimationMode(), 1);
    EXPECT_FLOAT_EQ(b.value(), 40.f) << "the animation type alone is copied";

    a.setValue(55.f);
    EXPECT_FLOAT_EQ(b.value(), 55.f);
    a.setPhase(0.25f);
    // Checks that the source took the phase first; otherwise a failure on b would not tell a
    // refused value from a missing copy.
    ASSERT_FLOAT_EQ(a.phase(), 0.25f);
    EXPECT_FLOAT_EQ(b.phase(), 0.25f);
}

TEST(ControlsGroup, OriginEditorsShareTheChoiceAndADeletedMemberIsSkipped)
{
    OV_Widget_Center a, c;
    // Held by pointer so that it can be destroyed while the group still lists it, between two
    // members that live on.
    auto b = std::make_unique<OV_Widget_Center>();
    ControlsGroup<OV_Widget_Center> group;
    group.addMember(&a);
    group.addMember(b.get());
    group.addMember(&c);
    // The test needs this starting state: setting false must be a real change for the group to
    // have something to copy.
    ASSERT_TRUE(c.isCustomCenter());
    a.setCustomCenter(false);
    EXPECT_FALSE(b->isCustomCenter());
    EXPECT_FALSE(c.isCustomCenter());

    b.reset();
    // The copy has to get past the deleted member in the middle to reach c.
    a.setCustomCenter(true);
    EXPECT_TRUE(c.isCustomCenter());
}
