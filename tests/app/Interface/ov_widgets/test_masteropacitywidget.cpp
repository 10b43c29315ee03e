// The master opacity box over the real projection manager and timeline.

#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/masteropacitywidget.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/timelineaudioplayer.h"
#include "app/sequences/timelinebackend.h"
#include "src/interface/learnablecontrols.h"
#include "src/interface/projectionmanager.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSlider>

#include <memory>

namespace OV2::test {
namespace {

// Joins a widget to a manager of its own for each test. The engine and the timeline stay null
// except in the test that creates them.
class MasterOpacityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<ProjectionManager>(nullptr);
        widget = std::make_unique<MasterOpacityWidget>();
        widget->setProjectionManager(manager.get());
    }
    void TearDown() override
    {
        // The order matters: the widget holds plain pointers to the manager and the timeline, so
        // it goes first. The timeline is stopped, and the stop waited for, before it is destroyed,
        // and it goes before the engine it was built on.
        widget.reset();
        if (timeline) {
            timeline->stop();
            spinUntil([&] { return timeline->isStopped(); });
        }
        timeline.reset();
        engine.reset();
        manager.reset();
    }
    std::unique_ptr<ProjectionManager> manager;
    std::unique_ptr<MasterOpacityWidget> widget;
    std::unique_ptr<SequenceDisplayerPrivate> engine;
    std::unique_ptr<TimelineBackend> timeline;
};

TEST_F(MasterOpacityTest, TheSliderAtZeroUnchecksTheToggleAndTheToggleBringsBackTheLastOpacity)
{
    widget->slider()->setValue(0);
    EXPECT_EQ(manager->masterOpacity(), 0.0f);
    EXPECT_FALSE(widget->toggle()->isChecked());
    EXPECT_EQ(widget->spinBox()->value(), 0);
    // Zero is never remembered as the opacity to return to. The manager started at 1.0, so that is
    // what the click below restores.
    EXPECT_EQ(widget->lastNonZeroOpacity(), 1.0f);
    widget->toggle()->click();
    EXPECT_EQ(manager->masterOpacity(), 1.0f);
    EXPECT_EQ(widget->slider()->value(), 100);

    // A change from outside is remembered as well: switching off and on again returns to 0.37, not
    // to the earlier 1.0.
    manager->setMasterOpacity(0.37f);
    EXPECT_EQ(widget->slider()->value(), 37);
    widget->toggle()->click();
    EXPECT_EQ(manager->masterOpacity(), 0.0f);
    widget->toggle()->click();
    EXPECT_EQ(manager->masterOpacity(), 0.37f);
    EXPECT_TRUE(widget->toggle()->isChecked());
}

TEST_F(MasterOpacityTest, AnOutsideOpacityOfNoWholePercentageEndsRounded)
{
    // 0.504 is 50.4 percent, which the slider can only show as 50; the manager is then brought to
    // 0.5 as well, so that both sides agree.
    manager->setMasterOpacity(0.504f);
    EXPECT_EQ(manager->masterOpacity(), 0.5f);
    EXPECT_EQ(widget->slider()->value(), 50);
    EXPECT_EQ(int(widget->spinBox()->value()), 50);
}

TEST_F(MasterOpacityTest, WithoutAManagerTheControlsChangeNothingOutside)
{
    // Covers both ways of having no manager: one taken away, and a widget that never had one. The
    // manager keeps the 1.0 it started with.
    widget->setProjectionManager(nullptr);
    MasterOpacityWidget lone;
    lone.slider()->setValue(10);
    lone.toggle()->click();
    EXPECT_EQ(manager->masterOpacity(), 1.0f);
}

TEST_F(MasterOpacityTest, DisabledWhileThePausedTimelineOverridesTheOpacity)
{
    engine = std::make_unique<SequenceDisplayerPrivate>();
    timeline = std::make_unique<TimelineBackend>(engine.get(), std::make_unique<NullTimelineAudioPlayer>(5000));
    widget->setTimeline(timeline.get());
    timeline->toggleOverrideMasterOpacityWhenPaused(true);
    timeline->play();
    ASSERT_TRUE(spinUntil([&] { return timeline->isPlaying(); }));
    // The override is already on, but it locks the controls only in pause, so they stay usable
    // during playback.
    EXPECT_TRUE(widget->slider()->isEnabled());
    timeline->pause();
    ASSERT_TRUE(spinUntil([&] { return !widget->slider()->isEnabled(); }));
    EXPECT_FALSE(widget->toggle()->isEnabled());
    EXPECT_FALSE(widget->spinBox()->isEnabled());
    // The timeline is still paused here, so lifting the override must be enough to give the
    // controls back.
    timeline->toggleOverrideMasterOpacityWhenPaused(false);
    ASSERT_TRUE(spinUntil([&] { return widget->slider()->isEnabled(); }));
    EXPECT_TRUE(widget->toggle()->isEnabled());
    EXPECT_TRUE(widget->spinBox()->isEnabled());
}

} // namespace
} // namespace OV2::test
