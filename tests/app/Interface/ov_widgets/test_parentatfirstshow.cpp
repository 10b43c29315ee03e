// A dialog held apart from its parent until its own first show: the parent's
// first show does not polish it, and once shown it is the same as a dialog
// made with that parent: its parent's child, styled by its parent's style
// sheet, kept above its parent and placed where the plain one is. Its
// parent's teardown deletes it, shown or not.
#include "app/Interface/ov_widgets/parentatfirstshow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

using HeldDialog = OV2::ParentAtFirstShow<QDialog>;

const QColor kNoteColour(0x12, 0x34, 0x56);

// A dialog's contents: a label the parent's style sheet colours.
QLabel* fill(QDialog& dialog)
{
    auto* layout = new QVBoxLayout(&dialog);
    auto* note = new QLabel(QStringLiteral("A note"), &dialog);
    note->setObjectName(QStringLiteral("note"));
    layout->addWidget(note);
    dialog.setFixedSize(240, 120);
    return note;
}

std::unique_ptr<QWidget> shownParent()
{
    auto parent = std::make_unique<QWidget>();
    parent->setStyleSheet(QStringLiteral("QLabel#note { color: #123456; }"));
    parent->setGeometry(200, 150, 800, 600);
    return parent;
}

struct ShowCase
{
    const char* name;
    bool movedFirst; // moved before its show, as the quit question is
};

class ParentAtFirstShowCases : public ::testing::TestWithParam<ShowCase>
{
};

TEST_P(ParentAtFirstShowCases, IsPolishedAtItsOwnShowAndThenMatchesAPlainDialog)
{
    std::unique_ptr<QWidget> parent = shownParent();
    auto* held = new HeldDialog(parent.get());
    auto* plain = new QDialog(parent.get());
    QLabel* heldNote = fill(*held);
    QLabel* plainNote = fill(*plain);
    if (GetParam().movedFirst) {
        held->move(310, 260);
        plain->move(310, 260);
    }
    EXPECT_EQ(held->heldParent(), parent.get());
    EXPECT_EQ(held->parentWidget(), nullptr);

    parent->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    // The polish requests posted with the widgets are delivered too.
    QCoreApplication::sendPostedEvents();
    // The plain dialog was polished with its parent; the held one was not.
    EXPECT_TRUE(plain->testAttribute(Qt::WA_WState_Polished));
    EXPECT_FALSE(held->testAttribute(Qt::WA_WState_Polished));
    EXPECT_FALSE(heldNote->testAttribute(Qt::WA_WState_Polished));

    held->show();
    plain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(held));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plain));
    EXPECT_EQ(held->parentWidget(), parent.get());
    EXPECT_TRUE(held->isWindow());
    EXPECT_EQ(held->windowFlags(), plain->windowFlags());
    EXPECT_TRUE(heldNote->testAttribute(Qt::WA_WState_Polished));
    EXPECT_EQ(heldNote->palette().color(QPalette::WindowText), kNoteColour);
    EXPECT_EQ(plainNote->palette().color(QPalette::WindowText), kNoteColour);
    ASSERT_NE(held->windowHandle(), nullptr);
    EXPECT_EQ(held->windowHandle()->transientParent(), parent->windowHandle());
    EXPECT_EQ(held->geometry(), plain->geometry());
    if (GetParam().movedFirst)
        EXPECT_EQ(held->pos(), QPoint(310, 260));

    // Hidden and shown again it stays its parent's.
    held->hide();
    held->show();
    EXPECT_EQ(held->parentWidget(), parent.get());
}

INSTANTIATE_TEST_SUITE_P(Shows, ParentAtFirstShowCases,
                         ::testing::Values(ShowCase{"PlacedOnItsParent", false}, ShowCase{"MovedFirst", true}),
                         [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

struct TeardownCase
{
    const char* name;
    bool shown;
};

class ParentAtFirstShowTeardown : public ::testing::TestWithParam<TeardownCase>
{
};

TEST_P(ParentAtFirstShowTeardown, TheParentsTeardownDeletesIt)
{
    std::unique_ptr<QWidget> parent = shownParent();
    auto* before = new QObject(parent.get());
    QPointer<HeldDialog> held = new HeldDialog(parent.get());
    fill(*held);
    auto* after = new QObject(parent.get());
    parent->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    if (GetParam().shown) {
        held->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(held.data()));
    }
    // It goes in the place a dialog made with the parent has among the
    // parent's children: after what was made before it, before what came
    // after.
    bool beforeGone = false, heldGoneBeforeAfter = false;
    QObject::connect(before, &QObject::destroyed, [&] { beforeGone = !held.isNull(); });
    QObject::connect(after, &QObject::destroyed, [&] { heldGoneBeforeAfter = held.isNull(); });
    parent.reset();
    EXPECT_TRUE(held.isNull());
    EXPECT_TRUE(beforeGone);
    EXPECT_TRUE(heldGoneBeforeAfter);
}

TEST(ParentAtFirstShow, ADialogDeletedFirstLeavesItsParentWhole)
{
    std::unique_ptr<QWidget> parent = shownParent();
    QPointer<HeldDialog> held = new HeldDialog(parent.get());
    delete held.data();
    EXPECT_TRUE(held.isNull());
    parent->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    parent.reset();
}

INSTANTIATE_TEST_SUITE_P(Teardowns, ParentAtFirstShowTeardown,
                         ::testing::Values(TeardownCase{"NeverShown", false}, TeardownCase{"Shown", true}),
                         [](const ::testing::TestParamInfo<TeardownCase>& info) { return std::string(info.param.name); });

} // namespace
