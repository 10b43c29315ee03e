// The effects panel's head on a real group: it follows the shown group's
// renames only, randomizes once per running randomization, shows its
// tooltips after 500 ms and turns add-shader entries into shader numbers.

#include "app/Groups/groupbackend.h"
#include "app/Groups/support_groupfixture.h"
#include "app/Interface/ov_widgets/ov_grouplabel.h"
#include "app/presets/grouppresetsprovider.h"
#include "src/interface/learnablecontrols.h"

#include <QComboBox>
#include <QHoverEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

namespace OV2::test {
namespace {

// Builds the header on top of the one-group fixture, with the group already made current in its
// sequence. That order matters because the base SetUp provides both the sequence and the group
// used here.
class GroupLabelTest : public OneGroupFixture
{
protected:
    void SetUp() override
    {
        OneGroupFixture::SetUp();
        sequence->setCurrentGroup(group->groupId);
        header = std::make_unique<OV_GroupLabel>();
    }
    void TearDown() override
    {
        // The header goes before the base fixture tears down, so it never outlives the group it
        // shows.
        header.reset();
        OneGroupFixture::TearDown();
    }
    // The dice's target, as the presets manager provides it.
    GroupPresetsProvider presets;
    std::unique_ptr<OV_GroupLabel> header;
};

TEST_F(GroupLabelTest, FollowsTheShownGroupsRenamesAsPlainTextAndNoneOfAnotherOnce)
{
    // Without a group the label falls back to "Group 0" rather than staying empty.
    header->highlightGroup(nullptr);
    EXPECT_EQ(header->groupLabel()->text(), QStringLiteral("Group 0"));
    header->highlightGroup(group);
    EXPECT_EQ(header->groupLabel()->text(), group->groupBackend()->name());
    EXPECT_TRUE(header->colorSwatch()->styleSheet().contains(group->groupBackend()->color().name()));
    // The markup must come out letter for letter, so a group name cannot change how the label is
    // drawn.
    group->groupBackend()->setName(QStringLiteral("<b>Stage</b>"));
    EXPECT_EQ(header->groupLabel()->text(), QStringLiteral("<b>Stage</b>"));
    EXPECT_EQ(header->groupLabel()->textFormat(), Qt::PlainText);

    OV_GroupContent* other = makeGroup(4);
    ASSERT_NE(other, nullptr);
    // Moving to another group has to drop the first one's rename signal, or "Old" would overwrite
    // the new group's name.
    header->highlightGroup(other);
    group->groupBackend()->setName(QStringLiteral("Old"));
    EXPECT_EQ(header->groupLabel()->text(), other->groupBackend()->name());
}

TEST_F(GroupLabelTest, TwoQuickDiceClicksRandomizeOnceAndTheDiceComesBack)
{
    // Each finished randomization is one undo step, so the undo count tells how often the dice
    // really ran. The second click comes while the first run is still going and adds nothing:
    // steps + 1, not steps + 2.
    const std::size_t steps = undo->doneCount();
    header->randomButton()->click();
    header->randomButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !header->isRandomizing(); }));
    settle();
    EXPECT_EQ(undo->doneCount(), steps + 1);
    header->randomButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !header->isRandomizing(); }));
    settle();
    EXPECT_EQ(undo->doneCount(), steps + 2) << "the dice works again";

    // Without an edited sequence there is nothing to randomize: the dice
    // stays usable.
    sequences->setEditedSequence(SceneID());
    // With no edited sequence the click must not leave the header in its randomizing state, since
    // no run would follow to end it.
    header->randomButton()->click();
    EXPECT_FALSE(header->isRandomizing());
}

TEST_F(GroupLabelTest, TooltipsShowAfterTheMouseRests500Ms)
{
    header->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(header.get(), 30000));
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
    QCoreApplication::sendEvent(header->randomButton(), &enter);
    // 200 ms is well inside the 500 ms delay. The text is checked along with the visibility
    // because QToolTip is shared by the whole application.
    QTest::qWait(200);
    EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text() == QStringLiteral("Randomize values"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Randomize values"));
    QToolTip::hideText();
    QCoreApplication::sendEvent(header->presetsButton(), &enter);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
    QCoreApplication::sendEvent(header->presetsButton(), &leave);
    // 800 ms is past the delay, so a tooltip that the leave event had not cancelled would be up by
    // now.
    QTest::qWait(800);
    EXPECT_FALSE(QToolTip::isVisible()) << "left before 500 ms";
}

TEST_F(GroupLabelTest, ChoosingAShaderEmitsItsNumberAndRemovesTheEntry)
{
    QComboBox* box = header->addShaderBox();
    box->addItems({QString(), QStringLiteral("Blur"), QStringLiteral("Glow")});
    QSignalSpy added(header.get(), &OV_GroupLabel::shaderAdded);
    // Index 2 is "Glow", which is emitted as shader number 6, not as its place in the list.
    // Removing it leaves the empty entry and "Blur", with the empty one current again.
    box->setCurrentIndex(2);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toInt(), 6);
    EXPECT_EQ(box->findText(QStringLiteral("Glow")), -1);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(OV_GroupLabel::shaderNumber(QStringLiteral("Twist")), 15);
    // The lookup is case-sensitive, and -1 stands for an unknown name.
    EXPECT_EQ(OV_GroupLabel::shaderNumber(QStringLiteral("glow")), -1);
}

} // namespace
} // namespace OV2::test
