// The message dialog: button visibility and signals, who closes it, Escape
// and the title-bar close, the don't-show-again box, and showDialogChoice's
// callbacks, skip rule, modal run and non-interactive mode.
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The tests either build an OV_DialogChoice themselves or call showDialogChoice() and look for the
// resulting window among the application's top-level widgets. Only visible dialogs are counted, so
// one that is closed but not yet deleted is left out. On the way to the screen a request is first
// checked against the stored don't-show-again key, then offered to the interceptor. The
// interceptor, the stored keys and the environment variable outlive a test, so the fixture resets
// them.
QList<OV_DialogChoice*> openDialogs()
{
    QList<OV_DialogChoice*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<OV_DialogChoice*>(w); d && d->isVisible())
            found << d;
    return found;
}

class DialogChoiceTest : public ::testing::Test
{
protected:
    // These tests count the open dialogs: one left by an earlier test of the
    // program (a main window's first-session message) is closed first.
    void SetUp() override { closeOpenDialogs(); }
    void TearDown() override
    {
        closeOpenDialogs();
        // Interceptors installed by the tests capture local variables by reference; one left in
        // place would be called after those variables are gone.
        OV2::setDialogChoiceInterceptor({});
        OV2::currentSettings().resetWarnings();
        qunsetenv("ORVANE_NO_MODAL_DIALOGS");
    }
    static void closeOpenDialogs()
    {
        // The list is a snapshot, so closing dialogs does not disturb the iteration.
        for (OV_DialogChoice* d : openDialogs())
            d->close();
        // A dialog that deletes itself on close only queues its deletion. Delivering that event
        // here destroys it before the next test begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(DialogChoiceTest, ButtonsFootnoteAndSignals)
{
    OV_DialogChoice dialog(nullptr, "message", "title", false);
    dialog.setButtonsTexts("Left", "", "Right");
    // The dialog has not been shown yet, so isVisible() would be false for every button.
    // isHidden() tells whether the button itself was hidden, as an empty text does to the middle
    // one.
    EXPECT_FALSE(dialog.leftButtonWidget()->isHidden());
    EXPECT_TRUE(dialog.middleButtonWidget()->isHidden());
    EXPECT_FALSE(dialog.rightButtonWidget()->isHidden());
    EXPECT_EQ(dialog.rightButtonWidget()->text(), "Right");
    EXPECT_EQ(dialog.messageLabel()->text(), "message");
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.dontShowAgainCheckBox()->isHidden());

    // The footnote is hidden through the widget that contains it, so the parent is what the test
    // checks.
    EXPECT_TRUE(dialog.footnoteLabel()->parentWidget()->isHidden());
    dialog.setFootnote("note");
    EXPECT_FALSE(dialog.footnoteLabel()->parentWidget()->isHidden());
    EXPECT_EQ(dialog.footnoteLabel()->text(), "note");
    dialog.setFootnote("");
    EXPECT_TRUE(dialog.footnoteLabel()->parentWidget()->isHidden());

    dialog.setButtonsFixedHeight(31);
    dialog.setButtonsMaximumWidth(90);
    for (QPushButton* b : {dialog.leftButtonWidget(), dialog.middleButtonWidget(), dialog.rightButtonWidget()}) {
        EXPECT_EQ(b->minimumHeight(), 31);
        EXPECT_EQ(b->maximumHeight(), 31);
        EXPECT_EQ(b->maximumWidth(), 90);
    }

    // Without the owner flag a button emits its signal and closes the dialog.
    const struct { QPushButton* button; const char* signal; } cases[] = {
        {dialog.leftButtonWidget(), SIGNAL(leftButton())},
        {dialog.rightButtonWidget(), SIGNAL(rightButton())},
    };
    for (const auto& c : cases) {
        dialog.show();
        // The spies are created anew in each pass, so their counts start at 0. The cancelled spy
        // shows that closing through a button is not also reported as a cancel.
        QSignalSpy spy(&dialog, c.signal);
        QSignalSpy cancelled(&dialog, SIGNAL(cancelled()));
        c.button->click();
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(cancelled.count(), 0);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(DialogChoiceTest, EscapeAndCloseButtonDependOnOwnerFlag)
{
    // Escape counts as the left button. With the flag false a button closes the dialog, with true
    // it stays open for its owner to close, so visibility afterwards equals the flag. The
    // title-bar button cancels and closes in both cases.
    for (const bool ownerCloses : {false, true}) {
        SCOPED_TRACE(ownerCloses);
        QPointer<OV_DialogChoice> dialog = new OV_DialogChoice(nullptr, "m", "t", ownerCloses);
        dialog->setButtonsTexts("A", "B", "C");
        dialog->show();
        QSignalSpy left(dialog.data(), SIGNAL(leftButton()));
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
        EXPECT_EQ(left.count(), 1);
        EXPECT_EQ(dialog->isVisible(), ownerCloses);

        // With the flag false the Escape above has closed the dialog, so it is shown again before
        // the next click.
        dialog->show();
        QSignalSpy middle(dialog.data(), SIGNAL(middleButton()));
        dialog->middleButtonWidget()->click();
        EXPECT_EQ(middle.count(), 1);
        EXPECT_EQ(dialog->isVisible(), ownerCloses);

        dialog->show();
        QSignalSpy cancelled(dialog.data(), SIGNAL(cancelled()));
        dialog->closeButtonWidget()->click();
        EXPECT_EQ(cancelled.count(), 1);
        EXPECT_FALSE(dialog->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only the owner-closed dialog deletes itself.
        EXPECT_EQ(dialog.isNull(), ownerCloses);
        // This frees the dialog that did not delete itself. For the other one the QPointer is
        // already null, and deleting null does nothing.
        delete dialog.data();
    }
}

TEST_F(DialogChoiceTest, DontShowAgainBoxStoresEveryClick)
{
    OV2::Settings& settings = OV2::currentSettings();
    const int key = OV2::Settings::MultithreadGraphicsPopup;
    ASSERT_FALSE(settings.dontShowAgain(key));
    OV_DialogChoice dialog(nullptr, "m", "t", true);
    // An owner-closed dialog deletes itself when closed. This one lives on the stack, so that has
    // to be switched off.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.setDontShowAgainOption(key, "Never again");
    dialog.show();
    QCheckBox* box = dialog.dontShowAgainCheckBox();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "Never again");
    box->click();
    EXPECT_TRUE(settings.dontShowAgain(key));
    box->click();
    EXPECT_FALSE(settings.dontShowAgain(key));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DialogChoiceTest, ShowRunsTheClickedButtonsActionThenCloses)
{
    const struct { const char* name; int index; } buttons[] = {{"left", 0}, {"middle", 1}, {"right", 2}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        // Slots 0 to 2 count the button actions and slot 3 the cancel action. A click on "right"
        // must leave 0, 0, 1, 0.
        int calls[4] = {0, 0, 0, 0};
        OV2::DialogChoiceParameters p("Choose", "Pick one");
        p.leftButtonText = "L";
        p.rightButtonText = "R";
        p.width = 380;
        p.leftAction = [&] { ++calls[0]; };
        p.middleAction = [&] { ++calls[1]; };
        p.rightAction = [&] { ++calls[2]; };
        p.cancelAction = [&] { ++calls[3]; };
        OV2::showDialogChoice(p);

        const QList<OV_DialogChoice*> dialogs = openDialogs();
        ASSERT_EQ(dialogs.size(), 1);
        OV_DialogChoice* d = dialogs[0];
        EXPECT_EQ(d->width(), 380);
        EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
        QPushButton* widgets[] = {d->leftButtonWidget(), d->middleButtonWidget(), d->rightButtonWidget()};
        widgets[b.index]->click();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(calls[i], i == b.index ? 1 : 0) << i;
        }
        // The actions refer to this pass's counters, and the next pass expects exactly one open
        // dialog, so this one must be gone first.
        EXPECT_TRUE(OV2::test::spinUntil([] { return openDialogs().isEmpty(); }));
    }

    bool cancelled = false;
    OV2::DialogChoiceParameters p("Cancel me", "text");
    p.cancelAction = [&] { cancelled = true; };
    OV2::showDialogChoice(p);
    ASSERT_EQ(openDialogs().size(), 1);
    openDialogs()[0]->closeButtonWidget()->click();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(openDialogs().isEmpty());
}

TEST_F(DialogChoiceTest, SkippedWhenDontShowKeyIsSet)
{
    int requests = 0;
    // Returning true lets the dialog appear, so this interceptor only counts the requests that
    // reach it.
    OV2::setDialogChoiceInterceptor([&](const OV2::DialogChoiceParameters&) { ++requests; return true; });
    OV2::DialogChoiceParameters p("Tip", "A tip");
    p.showDontShowAgain = true;
    p.dontShowAgainKey = OV2::Settings::SnapshotExportDialog;

    OV2::showDialogChoice(p);
    ASSERT_EQ(openDialogs().size(), 1);
    QCheckBox* box = openDialogs()[0]->dontShowAgainCheckBox();
    EXPECT_FALSE(box->isHidden());
    box->click(); // stored at once
    openDialogs()[0]->middleButtonWidget()->click();
    EXPECT_TRUE(OV2::currentSettings().dontShowAgain(OV2::Settings::SnapshotExportDialog));

    OV2::showDialogChoice(p);
    EXPECT_TRUE(openDialogs().isEmpty());
    // Still 1: the stored key ended the second request before the interceptor was asked.
    EXPECT_EQ(requests, 1);

    // The key only counts when the record offers the box.
    p.showDontShowAgain = false;
    OV2::showDialogChoice(p);
    EXPECT_EQ(openDialogs().size(), 1);
    EXPECT_EQ(requests, 2);
}

TEST_F(DialogChoiceTest, InterceptorDecidesWhetherToShow)
{
    QStringList seen;
    OV2::setDialogChoiceInterceptor([&](const OV2::DialogChoiceParameters& p) {
        seen << p.title;
        return p.title == "shown";
    });
    OV2::showDialogChoice(OV2::DialogChoiceParameters("hidden", "x"));
    EXPECT_TRUE(openDialogs().isEmpty());
    OV2::showDialogChoice(OV2::DialogChoiceParameters("shown", "x"));
    EXPECT_EQ(openDialogs().size(), 1);
    // The interceptor is told of the dialog it suppresses as well as the one it lets through.
    EXPECT_EQ(seen, QStringList({"hidden", "shown"}));
}

TEST_F(DialogChoiceTest, ModalDialogBlocksUntilClosed)
{
    bool accepted = false;
    bool wasModal = false;
    OV2::DialogChoiceParameters p("Modal", "Wait for me");
    p.modal = true;
    p.middleAction = [&] { accepted = true; };
    // showDialogChoice() does not return while a modal dialog is open, so the click is queued
    // beforehand. The timer fires once the dialog's own event loop is running.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<OV_DialogChoice*>(QApplication::activeModalWidget());
        wasModal = d != nullptr;
        if (d)
            d->middleButtonWidget()->click();
    });
    OV2::showDialogChoice(p);
    EXPECT_TRUE(wasModal);
    // No waiting is needed here, because the button's action has run by the time the modal call
    // returns.
    EXPECT_TRUE(accepted);
}

TEST_F(DialogChoiceTest, NonInteractiveModeNeverBlocks)
{
    qputenv("ORVANE_NO_MODAL_DIALOGS", "1");
    OV2::test::MessageCapture capture;
    bool accepted = false;
    bool cancelled = false;
    OV2::DialogChoiceParameters p("Welcome", "text");
    p.modal = true;
    p.middleAction = [&] { accepted = true; };
    // Should the dialog run modally after all, this ends it and tells.
    bool blocked = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        blocked = true;
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    // The guard has to be running before the call, since only a modal dialog's event loop could
    // deliver its timeout while the call blocks.
    guard.start(3000);
    OV2::showDialogChoice(p);
    EXPECT_FALSE(blocked);
    EXPECT_TRUE(capture.contains("Dialog skipped (non-interactive): Welcome"));
    // The call returns first and the default action follows from the event loop, hence the wait.
    EXPECT_TRUE(OV2::test::spinUntil([&] { return accepted; }));
    EXPECT_TRUE(OV2::test::spinUntil([] { return openDialogs().isEmpty(); }));

    // Without a default button the dialog is cancelled.
    OV2::DialogChoiceParameters q("Question", "text");
    q.modal = true;
    // The middle button is the default one. Clearing its text leaves only "Delete everything",
    // which must not be chosen in its place.
    q.middleButtonText.clear();
    q.leftButtonText = "Delete everything";
    q.leftAction = [&] { accepted = false; };
    q.cancelAction = [&] { cancelled = true; };
    OV2::showDialogChoice(q);
    EXPECT_TRUE(OV2::test::spinUntil([&] { return cancelled; }));
    // The left action would have set this to false, so true shows that the question was cancelled
    // without running it.
    EXPECT_TRUE(accepted);
}

TEST_F(DialogChoiceTest, LinksGoThroughTheFilteredOpener)
{
    OV2::test::MessageCapture capture;
    // The last constructor argument is tried both ways, and the refusal must come either way.
    for (const bool labelOpens : {false, true}) {
        OV2::showDialogChoice(OV2::DialogChoiceParameters("Links", "<a href=\"file:///etc\">x</a>", labelOpens));
        ASSERT_EQ(openDialogs().size(), 1);
        OV_DialogChoice* d = openDialogs()[0];
        // The signal is emitted directly, so the address that counts is the one passed here and
        // not the one in the message text.
        emit d->messageLabel()->linkActivated("file:///etc/passwd");
        d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // One refusal for each pass; a higher count would mean that one activation was handled twice.
    EXPECT_EQ(capture.count("Refused to open link: file:///etc/passwd"), 2);
}

} // namespace
