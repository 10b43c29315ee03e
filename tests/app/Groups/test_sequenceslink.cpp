// How a group reaches its sequences: through the link the sequence manager
// installs while it lives. The group finds groups again, asks whether it is
// the edited sequence's current group, names itself after its sequence and
// makes itself current through whichever link is installed, and asks
// nothing while none is.

#include "support_groupfixture.h"

#include "app/Groups/groupbackend.h"
#include "app/Groups/sequenceslink.h"

#include <vector>

using namespace OV2;
using namespace OV2::test;

namespace {

// A link that answers from what the test gives it and keeps what it was
// asked.
class RecordingSequencesLink final : public SequencesLink
{
public:
    OV_GroupContent* current = nullptr;
    OV_GroupContent* found = nullptr;
    QString name;
    std::vector<quint32> editedGroupsAsked;
    std::vector<OV_GroupContent*> selected;

protected:
    bool groupOfSequence(SceneID, quint32, const GroupFunction& function) const override
    {
        if (found)
            function(*found);
        return found != nullptr;
    }
    bool groupOfEditedSequence(quint32 groupId, const GroupFunction&) const override
    {
        const_cast<RecordingSequencesLink*>(this)->editedGroupsAsked.push_back(groupId);
        return false;
    }
    bool currentGroupOfEditedSequence(const GroupFunction& function) const override
    {
        if (current)
            function(*current);
        return current != nullptr;
    }
    QString sequenceName(SceneID) const override { return name; }
    void select(OV_GroupContent& group) override { selected.push_back(&group); }
};

class SequencesLinkTest : public OneGroupFixture
{
protected:
    void SetUp() override
    {
        OneGroupFixture::SetUp();
        if (HasFatalFailure())
            return;
        managers = SequencesLink::installed();
        // The manager's own answers, which the recording link's must win
        // over: the group is its edited sequence's current group.
        sequence->setCurrentGroup(group->groupId);
        ASSERT_TRUE(group->isSelectedInEditedSequence());
    }
    void TearDown() override
    {
        SequencesLink::install(managers);
        OneGroupFixture::TearDown();
    }
    SequencesLink* managers = nullptr;
};

TEST_F(SequencesLinkTest, TheSequenceManagerIsInstalledWhileItLives)
{
    ASSERT_NE(managers, nullptr);
    OV_GroupContent* found = nullptr;
    EXPECT_TRUE(SequencesLink::applyOnGroupOfSequence(sceneId, group->groupId, [&](OV_GroupContent& g) { found = &g; }));
    EXPECT_EQ(found, group);
    EXPECT_FALSE(SequencesLink::applyOnGroupOfSequence(sceneId, group->groupId + 10, [](OV_GroupContent&) {}));
    EXPECT_EQ(SequencesLink::sequenceNameOf(sceneId), sequence->name());
    EXPECT_EQ(group->groupBackend()->learnablePrefix(), sequence->name() + QStringLiteral(" / ") + group->name);

    // The Select action makes another group current through the manager.
    OV_GroupContent* other = makeGroup(7);
    ASSERT_NE(other, nullptr);
    other->groupBackend()->triggerSelect();
    EXPECT_EQ(sequence->currentGroupContent(), other);
    EXPECT_FALSE(group->isSelectedInEditedSequence());
    EXPECT_TRUE(other->isSelectedInEditedSequence());

    sequences.reset();
    EXPECT_EQ(SequencesLink::installed(), nullptr);
    managers = nullptr;
}

TEST_F(SequencesLinkTest, AGroupAsksTheInstalledLink)
{
    RecordingSequencesLink link;
    link.name = QStringLiteral("Elsewhere");
    SequencesLink::install(&link);

    EXPECT_FALSE(group->isSelectedInEditedSequence()) << "the link has no current group";
    link.current = group;
    EXPECT_TRUE(group->isSelectedInEditedSequence());

    EXPECT_EQ(group->groupBackend()->learnablePrefix(), QStringLiteral("Elsewhere / ") + group->name);

    group->groupBackend()->previewBlendMode(5);
    EXPECT_EQ(link.editedGroupsAsked, std::vector<quint32>{group->groupId});

    group->groupBackend()->triggerSelect();
    EXPECT_EQ(link.selected, std::vector<OV_GroupContent*>{group});
}

TEST_F(SequencesLinkTest, WithoutALinkAGroupAsksNothing)
{
    SequencesLink::install(nullptr);
    bool ran = false;
    EXPECT_FALSE(SequencesLink::applyOnGroupOfSequence(sceneId, group->groupId, [&](OV_GroupContent&) { ran = true; }));
    EXPECT_FALSE(SequencesLink::applyOnGroupOfEditedSequence(group->groupId, [&](OV_GroupContent&) { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(group->isSelectedInEditedSequence());
    EXPECT_EQ(SequencesLink::sequenceNameOf(sceneId), QString());
    EXPECT_EQ(group->groupBackend()->learnablePrefix(), QStringLiteral(" / ") + group->name);
    // Nothing to select it in: the sequence keeps its current group.
    OV_GroupContent* other = makeGroup(7);
    ASSERT_NE(other, nullptr);
    // On the GUI thread the Select action runs at once.
    other->groupBackend()->triggerSelect();
    EXPECT_EQ(sequence->currentGroupContent(), group);
}

} // namespace
