/*
 * Drives the shared MIDI learn switch with two recording members and reads the exact order of its
 * calls from one log. The members and the stop callback write to that same log, so their order
 * among each other is checked as well. The switch is handed pointers to locals and a callback that
 * refers to one, so the test takes them all out before it ends.
 */
#include "src/ressource/learnmodeswitch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OV2;

namespace {

struct Learnable : LearnModeSwitch::Member
{
    Learnable(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void setLearning(bool on) override
    {
        learning = on;
        log.push_back(name + (on ? " on" : " off"));
    }
    bool isLearning() const override { return learning; }
    std::vector<std::string>& log;
    std::string name;
    bool learning = false;
};

} // namespace

TEST(LearnModeSwitch, EveryLearnableFollowsAndTheStopRunsOnceAfterThem)
{
    LearnModeSwitch& midi = LearnModeSwitch::midi();
    std::vector<std::string> log;
    midi.setLearningStopped([&log] { log.push_back("stopped"); });

    midi.setLearningActive(false);
    EXPECT_TRUE(log.empty()) << "nothing to stop without learnables";

    Learnable a(log, "a"), b(log, "b");
    midi.addInstance(&a);
    midi.addInstance(&b);
    midi.setLearningActive(true);
    EXPECT_TRUE(midi.isLearningActive());
    EXPECT_TRUE(LearnModeSwitch::anyLearningActive());
    EXPECT_FALSE(LearnModeSwitch::osc().isLearningActive()) << "one switch per protocol";
    // Switching on twice is not filtered: both members hear it again, hence the second "a on", "b
    // on" in the log.
    midi.setLearningActive(true);
    midi.setLearningActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a on", "b on", "a on", "b on", "a off", "b off", "stopped"}));
    EXPECT_FALSE(a.isLearning());

    midi.removeInstance(&a);
    midi.removeInstance(&b);
    EXPECT_TRUE(midi.instances().empty());
    midi.setLearningStopped({});
    EXPECT_FALSE(LearnModeSwitch::anyLearningActive());
}
