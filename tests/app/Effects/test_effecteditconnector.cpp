// A finished edit becomes one undo step of the selected group: undo and
// redo set the old and new values through the panel's setter and refresh
// the editor only while its group is selected; a completion-form setter
// refreshes when it completes, possibly later.

#include "app/Groups/support_groupfixture.h"

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/effecteditconnector.h"
#include "app/Groups/groupeffectsbackend.h"

#include <QTimer>

using namespace OV2;
using namespace OV2::test;

namespace {

// An editor as the panels have them: an Edited signal with the values
// before and after, and a setter of its display.
class TestEditor : public QObject
{
    Q_OBJECT
public:
    float shown = 0.0f;
    int refreshes = 0;
    void setValue(float value)
    {
        shown = value;
        ++refreshes;
    }
signals:
    void valueEdited(float before, float after);
};

class TestModeEditor : public QObject
{
    Q_OBJECT
public:
    int shown = -1;
    void setMode(int mode) { shown = mode; }
signals:
    void modeEdited(int before, int after);
};

} // namespace

namespace OV2 {
template<>
struct EffectEditTraits<TestEditor>
{
    using Value = float;
    static constexpr auto signal = &TestEditor::valueEdited;
    static void refresh(TestEditor& editor, Value value) { editor.setValue(value); }
};
template<>
struct EffectEditTraits<TestModeEditor>
{
    using Value = int;
    static constexpr auto signal = &TestModeEditor::modeEdited;
    static void refresh(TestModeEditor& editor, Value value) { editor.setMode(value); }
};
} // namespace OV2

namespace {

class EffectEditConnectorTest : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        group = makeGroup(2);
        other = makeGroup(3);
        ASSERT_NE(group, nullptr);
        sequence->setCurrentGroup(2);
        connectEffectEdited(&editor, &refreshing,
                            EffectSetter<float>([](GroupEffectsBackend& effects, float value) {
                                effects.setBorderPhaseOffset(value);
                            }));
    }
    float phase(OV_GroupContent* g) const { return g->groupEffectsBackend()->border().phaseOffset; }

    OV_GroupContent* group = nullptr;
    OV_GroupContent* other = nullptr;
    TestEditor editor;
    bool refreshing = false;
};

TEST_F(EffectEditConnectorTest, OneEditIsOneAlreadyDoneStep)
{
    // The immediate road has set 40 already; the step only records it.
    group->groupEffectsBackend()->setBorderPhaseOffset(40.0f);
    emit editor.valueEdited(10.0f, 40.0f);
    EXPECT_EQ(undo->doneCount(), 1u);
    EXPECT_EQ(editor.refreshes, 0) << "pushed as done: nothing runs";
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return phase(group) == 10.0f; }));
    EXPECT_EQ(editor.shown, 10.0f);
    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return phase(group) == 40.0f; }));
    EXPECT_EQ(editor.shown, 40.0f);
    // Equal values are recorded like any other.
    emit editor.valueEdited(40.0f, 40.0f);
    EXPECT_EQ(undo->doneCount(), 2u);
}

TEST_F(EffectEditConnectorTest, AnotherSelectedGroupKeepsItsEditor)
{
    group->groupEffectsBackend()->setBorderPhaseOffset(40.0f);
    emit editor.valueEdited(10.0f, 40.0f);
    sequence->setCurrentGroup(3);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return phase(group) == 10.0f; }));
    EXPECT_EQ(editor.refreshes, 0) << "the editor shows the other group now";
    EXPECT_NE(phase(other), 10.0f);

    sequences->setEditedSequence(SceneID());
    const std::size_t done = undo->doneCount();
    emit editor.valueEdited(1.0f, 2.0f);
    EXPECT_EQ(undo->doneCount(), done) << "no selected group: nothing recorded";
}

TEST_F(EffectEditConnectorTest, ACompletionFormSetterRefreshesWhenItCompletes)
{
    TestModeEditor modes;
    std::vector<int> set;
    std::vector<int> shownWhenSet;
    connectEffectEdited(&modes, &refreshing,
                        EffectSetterWithCompletion<int>(
                            [&](GroupEffectsBackend&, int value, const std::function<void()>& done) {
                                set.push_back(value);
                                shownWhenSet.push_back(modes.shown);
                                // Completes on a later turn of the event loop.
                                QTimer::singleShot(0, qApp, done);
                            }));
    emit modes.modeEdited(1, 3);
    undo->undoLastDoneAction();
    EXPECT_EQ(set, std::vector<int>{1});
    EXPECT_EQ(shownWhenSet, std::vector<int>{-1}) << "the editor is refreshed after the setter";
    EXPECT_EQ(modes.shown, 1);
    undo->redoLastUndoneAction();
    EXPECT_EQ(modes.shown, 3);
}

} // namespace

#include "test_effecteditconnector.moc"
