// The message dialog: button visibility and signals, who closes it, Escape
// and the title-bar close, the don't-show-again box, its place over its
// parent, its look on screen, and showDialogChoice's callbacks, skip rule,
// calls from other threads, modal run and non-interactive mode. The look is
// read from the screen (QScreen::grabWindow).
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "support/testsupport.h"
#include "tests/app/Help/support_dialogpixels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <thread>

namespace {

// Exercises the message dialog both directly, as an OV_DialogChoice, and through showDialogChoice,
// which takes a parameter record and opens the dialog itself. Tests of the second kind find the
// dialog through this list of visible top-level dialogs, click its buttons and check which
// callbacks ran. A closed dialog drops out of the list at once, though its deletion may still be
// queued. The interceptor, stored warnings and environment variable outlive a test, so the fixture
// resets them.
QList<OV_DialogChoice*> openDialogs()
{
    QList<OV_DialogChoice*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<OV_DialogChoice*>(w); d && d->isVisible())
            found << d;
    return found;
}

// Holds a presenter for the length of each test, so that showDialogChoice has something to turn
// its requests into dialogs, and undoes afterwards what a test changed for the whole process.
class DialogChoiceTest : public ::testing::Test
{
protected:
    // These tests count the open dialogs: one left by an earlier test of the
    // program (a main window's first-session message) is closed first.
    void SetUp() override { closeOpenDialogs(); }
    // Runs after failed tests too. The interceptor must go because those set here capture locals
    // of the test by reference, and the environment variable because it would keep later modal
    // dialogs from waiting.
    void TearDown() override
    {
        closeOpenDialogs();
        OV2::setDialogChoiceInterceptor({});
        OV2::currentSettings().resetWarnings();
        qunsetenv("ORVANE_NO_MODAL_DIALOGS");
    }
    // What the shell installs: showDialogChoice's requests become dialogs.
    OV2::DialogChoicePresenter presenter;

    // Walks a copy of the list, so closing a dialog does not disturb the loop. Closing only queues
    // the deletion of a dialog that deletes itself; sending the deferred deletes carries it out
    // before the next step.
    static void closeOpenDialogs()
    {
        for (OV_DialogChoice* d : openDialogs())
            d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(DialogChoiceTest, ButtonsFootnoteAndSignals)
{
    OV_DialogChoice dialog(nullptr, "message", "title", false);
    dialog.setButtonsTexts("Left", "", "Right");
    // isHidden is used because the dialog is not shown yet: isVisible would be false for each
    // button, whereas isHidden tells which ones were hidden on purpose. An empty text hides its
    // button.
    EXPECT_FALSE(dialog.leftButtonWidget()->isHidden());
    EXPECT_TRUE(dialog.middleButtonWidget()->isHidden());
    EXPECT_FALSE(dialog.rightButtonWidget()->isHidden());
    EXPECT_EQ(dialog.rightButtonWidget()->text(), "Right");
    EXPECT_EQ(dialog.messageLabel()->text(), "message");
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.dontShowAgainCheckBox()->isHidden());

    EXPECT_TRUE(dialog.infoNoteFrame()->isHidden());
    dialog.setInfoNote("note");
    EXPECT_FALSE(dialog.infoNoteFrame()->isHidden());
    EXPECT_EQ(dialog.infoNoteLabel()->text(), "note");
    dialog.setInfoNote("");
    EXPECT_TRUE(dialog.infoNoteFrame()->isHidden());

    dialog.setButtonsFixedHeight(31);
    dialog.setButtonsMaximumWidth(90);
    // A fixed height sets both limits, so minimum and maximum must agree; the width has only an
    // upper limit. The hidden middle button is included.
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
    // The same dialog is shown again for the second button, so closing must hide it without
    // deleting it. An answer by button must not count as cancelled as well.
    for (const auto& c : cases) {
        dialog.show();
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
    for (const bool ownerCloses : {false, true}) {
        SCOPED_TRACE(ownerCloses);
        // On the heap, because with the owner flag the dialog deletes itself once closed; the
        // QPointer then turns null and tells the test so.
        QPointer<OV_DialogChoice> dialog = new OV_DialogChoice(nullptr, "m", "t", ownerCloses);
        dialog->setButtonsTexts("A", "B", "C");
        dialog->show();
        QSignalSpy left(dialog.data(), SIGNAL(leftButton()));
        // Escape counts as the left button. With the owner flag the signal is still emitted, but
        // the dialog stays open until its owner closes it.
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
        EXPECT_EQ(left.count(), 1);
        EXPECT_EQ(dialog->isVisible(), ownerCloses);

        dialog->show();
        QSignalSpy middle(dialog.data(), SIGNAL(middleButton()));
        dialog->middleButtonWidget()->click();
        EXPECT_EQ(middle.count(), 1);
        EXPECT_EQ(dialog->isVisible(), ownerCloses);

        dialog->show();
        QSignalSpy cancelled(dialog.data(), SIGNAL(cancelled()));
        // Unlike the buttons, the title-bar close ends the dialog whatever the flag says. The
        // object can still be asked for its visibility afterwards, since its deletion is only
        // queued.
        dialog->closeButtonWidget()->click();
        EXPECT_EQ(cancelled.count(), 1);
        EXPECT_FALSE(dialog->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only the owner-closed dialog deletes itself.
        EXPECT_EQ(dialog.isNull(), ownerCloses);
        // Deletes the dialog of the first round; in the second the pointer is already null and
        // this does nothing.
        delete dialog.data();
    }
}

TEST_F(DialogChoiceTest, DontShowAgainBoxStoresEveryClick)
{
    OV2::Settings& settings = OV2::currentSettings();
    const int key = OV2::Settings::MultithreadGraphicsPopup;
    ASSERT_FALSE(settings.dontShowAgain(key));
    OV_DialogChoice dialog(nullptr, "m", "t", true);
    // The owner flag makes a dialog delete itself on closing, which must not happen to one that
    // lives on the stack.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.setDontShowAgainOption(key, "Never again");
    dialog.show();
    QCheckBox* box = dialog.dontShowAgainCheckBox();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "Never again");
    // The first click stores true and the second stores false, each at once and without a button
    // being pressed; neither closes the dialog.
    box->click();
    EXPECT_TRUE(settings.dontShowAgain(key));
    box->click();
    EXPECT_FALSE(settings.dontShowAgain(key));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DialogChoiceTest, ShowRunsTheClickedButtonsActionThenCloses)
{
    // The index is the button's place in calls, where the fourth slot counts cancels. Clicking the
    // middle one must leave {0, 1, 0, 0}: its own action once, no other and no cancel.
    const struct { const char* name; int index; } buttons[] = {{"left", 0}, {"middle", 1}, {"right", 2}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        int calls[4] = {0, 0, 0, 0};
        OV2::DialogChoiceParameters p("Choose", "Pick one");
        p.leftButtonText = "L";
        p.rightButtonText = "R";
        p.width = 380;
        p.onLeft = [&] { ++calls[0]; };
        p.onMiddle = [&] { ++calls[1]; };
        p.onRight = [&] { ++calls[2]; };
        p.onCancel = [&] { ++calls[3]; };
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
        // The action runs before the dialog closes, so the next round waits until none is open;
        // otherwise its count of one dialog could fail.
        EXPECT_TRUE(OV2::test::spinUntil([] { return openDialogs().isEmpty(); }));
    }

    bool cancelled = false;
    OV2::DialogChoiceParameters p("Cancel me", "text");
    p.onCancel = [&] { cancelled = true; };
    OV2::showDialogChoice(p);
    ASSERT_EQ(openDialogs().size(), 1);
    openDialogs()[0]->closeButtonWidget()->click();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(openDialogs().isEmpty());
}

TEST_F(DialogChoiceTest, AShownQuestionHasTheKeyboardAndEscapeAnswersIt)
{
    // Answered, the question hands the keys to the main window.
    QMainWindow main;
    main.resize(400, 300);
    main.show();
    main.activateWindow();
    // The main window must be active first, or the test could not show that the question takes the
    // keyboard from it and gives it back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 30000));
    bool answered = false;
    OV2::DialogChoiceParameters p("Updates", "No feed is set");
    p.onLeft = [&] { answered = true; };
    OV2::showDialogChoice(p);
    ASSERT_EQ(openDialogs().size(), 1);
    OV_DialogChoice* d = openDialogs()[0];
    ASSERT_TRUE(QTest::qWaitForWindowActive(d, 30000));
    // Sends the key where a real key press would go, not straight to the dialog. If the keyboard
    // had stayed with the main window, Escape would not reach the question.
    QWidget* keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(keyboard, nullptr);
    QTest::keyClick(keyboard, Qt::Key_Escape);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(OV2::test::spinUntil([] { return openDialogs().isEmpty(); }));
    EXPECT_TRUE(OV2::test::spinUntil([&] { return main.isActiveWindow(); }));
}

TEST_F(DialogChoiceTest, SkippedWhenDontShowKeyIsSet)
{
    int requests = 0;
    // Returning true lets the dialog open, so this interceptor only counts the requests that get
    // as far as it.
    OV2::setDialogChoiceInterceptor([&](const OV2::DialogChoiceParameters&) { ++requests; return true; });
    OV2::DialogChoiceParameters p("Tip", "A tip");
    p.useDontShowAgain = true;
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
    // Still 1 after two calls: the stored choice is checked before the interceptor is asked, so a
    // skipped dialog never reaches it.
    EXPECT_EQ(requests, 1);

    // The key only counts when the record offers the box.
    p.useDontShowAgain = false;
    OV2::showDialogChoice(p);
    EXPECT_EQ(openDialogs().size(), 1);
    EXPECT_EQ(requests, 2);
}

TEST_F(DialogChoiceTest, InterceptorDecidesWhetherToShow)
{
    QStringList seen;
    // The return value decides: false keeps the dialog from opening. Both titles are recorded
    // because the interceptor is asked in either case.
    OV2::setDialogChoiceInterceptor([&](const OV2::DialogChoiceParameters& p) {
        seen << p.title;
        return p.title == "shown";
    });
    OV2::showDialogChoice(OV2::DialogChoiceParameters("hidden", "x"));
    EXPECT_TRUE(openDialogs().isEmpty());
    OV2::showDialogChoice(OV2::DialogChoiceParameters("shown", "x"));
    EXPECT_EQ(openDialogs().size(), 1);
    EXPECT_EQ(seen, QStringList({"hidden", "shown"}));
}

TEST_F(DialogChoiceTest, ModalDialogBlocksUntilClosed)
{
    bool accepted = false;
    bool wasModal = false;
    OV2::DialogChoiceParameters p("Modal", "Wait for me");
    p.modal = true;
    p.onMiddle = [&] { accepted = true; };
    // Queued before the call, which does not return while the dialog is open. The dialog's own
    // event loop runs the timer, and the click ends the wait.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<OV_DialogChoice*>(QApplication::activeModalWidget());
        wasModal = d != nullptr;
        if (d)
            d->middleButtonWidget()->click();
    });
    OV2::showDialogChoice(p);
    EXPECT_TRUE(wasModal);
    // Checked without spinning: the action must already have run when showDialogChoice returns.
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
    p.onMiddle = [&] { accepted = true; };
    // Should the dialog run modally after all, this ends it and tells.
    bool blocked = false;
    // Started before the call because nothing after it would run while a modal dialog waits. After
    // 3 seconds it closes the dialog, so a failure is reported instead of hanging the run.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        blocked = true;
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(3000);
    OV2::showDialogChoice(p);
    EXPECT_FALSE(blocked);
    EXPECT_TRUE(capture.contains("Dialog skipped (non-interactive): Welcome"));
    // The default action may come after the call has returned, so it is waited for, while the skip
    // message must already be in the log.
    EXPECT_TRUE(OV2::test::spinUntil([&] { return accepted; }));
    EXPECT_TRUE(OV2::test::spinUntil([] { return openDialogs().isEmpty(); }));
    // Scripted runs wait for this line before they send input to the window.
    EXPECT_TRUE(capture.contains("Dialog answered (non-interactive): Welcome"));

    // Without a default button the dialog is cancelled.
    OV2::DialogChoiceParameters q("Question", "text");
    q.modal = true;
    q.middleButtonText.clear();
    q.leftButtonText = "Delete everything";
    // accepted is still true from the first dialog. Setting it to false here would reveal that the
    // left button was taken as the answer although only the middle one is the default.
    q.onLeft = [&] { accepted = false; };
    q.onCancel = [&] { cancelled = true; };
    OV2::showDialogChoice(q);
    EXPECT_TRUE(OV2::test::spinUntil([&] { return cancelled; }));
    EXPECT_TRUE(accepted);
}

TEST_F(DialogChoiceTest, LinksGoThroughTheFilteredOpener)
{
    OV2::test::MessageCapture capture;
    // The flag is the record's third argument. With either value the link must take the same route
    // and be refused, hence the two messages counted at the end.
    for (const bool labelOpens : {false, true}) {
        OV2::showDialogChoice(OV2::DialogChoiceParameters("Links", "<a href=\"file:///etc\">x</a>", labelOpens));
        ASSERT_EQ(openDialogs().size(), 1);
        OV_DialogChoice* d = openDialogs()[0];
        // Emitted directly in place of a click on the text, so the test does not depend on where
        // the link is drawn.
        emit d->messageLabel()->linkActivated("file:///etc/passwd");
        d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(capture.count("Refused to open link: file:///etc/passwd"), 2);
}

TEST_F(DialogChoiceTest, WithoutButtonsEscapeRunsLeftAndTheCloseButtonOnlyCancel)
{
    struct Case
    {
        const char* name;
        bool escape;
        bool closeButtonHidden;
        int left;
        int cancel;
        bool stillOpen;
    };
    // The numbers are the expected left and cancel counts. Escape runs the left action even though
    // no button shows; with the close button hidden as well, it does nothing and the dialog stays
    // open.
    const Case cases[] = {
        {"Escape", true, false, 1, 0, false},
        {"title bar close", false, false, 0, 1, false},
        {"Escape with the close button hidden", true, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int left = 0, middle = 0, right = 0, cancel = 0;
        OV2::DialogChoiceParameters p("No buttons", "text");
        p.middleButtonText.clear();
        p.onLeft = [&] { ++left; };
        p.onMiddle = [&] { ++middle; };
        p.onRight = [&] { ++right; };
        p.onCancel = [&] { ++cancel; };
        OV2::showDialogChoice(p);
        ASSERT_EQ(openDialogs().size(), 1);
        OV_DialogChoice* d = openDialogs()[0];
        for (QPushButton* b : {d->leftButtonWidget(), d->middleButtonWidget(), d->rightButtonWidget()})
            EXPECT_TRUE(b->isHidden());
        if (c.closeButtonHidden)
            d->setCloseButtonVisible(false);
        EXPECT_EQ(d->closeButtonWidget()->isHidden(), c.closeButtonHidden);
        if (c.escape)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            QTest::mouseClick(d->closeButtonWidget(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(cancel, c.cancel);
        // Both counters only go up, so a sum of 0 means that neither action ran.
        EXPECT_EQ(middle + right, 0);
        EXPECT_EQ(openDialogs().size(), c.stillOpen ? 1 : 0);
        // The last case leaves its dialog open on purpose; closing here lets each round start with
        // none, as its count of one requires.
        closeOpenDialogs();
    }
}

TEST_F(DialogChoiceTest, TickThenUntickThenAButtonStoresFalse)
{
    OV2::DialogChoiceParameters p("Tip", "text");
    p.useDontShowAgain = true;
    p.dontShowAgainKey = OV2::Settings::PresetsOverwriteWarning;
    OV2::showDialogChoice(p);
    ASSERT_EQ(openDialogs().size(), 1);
    OV_DialogChoice* d = openDialogs()[0];
    EXPECT_FALSE(d->dontShowAgainCheckBox()->isChecked());
    d->dontShowAgainCheckBox()->click();
    d->dontShowAgainCheckBox()->click();
    d->middleButtonWidget()->click();
    const QString key = OV2::currentSettings().dontShowAgainKey(OV2::Settings::PresetsOverwriteWarning);
    // A missing key would also read as false, so the test first makes sure that something was
    // stored.
    ASSERT_TRUE(OV2::currentSettings().store().contains(key));
    EXPECT_FALSE(OV2::currentSettings().store().value(key).toBool());

    // An index the table does not know: the box shows, clicks store nothing,
    // and the dialog always shows.
    OV2::DialogChoiceParameters q("Unknown", "text");
    q.useDontShowAgain = true;
    q.dontShowAgainKey = 99;
    OV2::showDialogChoice(q);
    ASSERT_EQ(openDialogs().size(), 1);
    openDialogs()[0]->dontShowAgainCheckBox()->click();
    openDialogs()[0]->middleButtonWidget()->click();
    // The box was ticked on the first dialog, yet a second one opens, since nothing could be
    // stored for index 99.
    OV2::showDialogChoice(q);
    EXPECT_EQ(openDialogs().size(), 1);
}

TEST_F(DialogChoiceTest, AModalCallFromAWorkerReturnsAtOnceAndRunsOnTheGuiThread)
{
    // Atomic because the worker sets it; ranOn needs no such care, as the action that sets it is
    // expected on the GUI thread.
    std::atomic<bool> returned{false};
    QThread* ranOn = nullptr;
    OV2::DialogChoiceParameters p("From a worker", "text");
    p.modal = true;
    p.onMiddle = [&] { ranOn = QThread::currentThread(); };
    std::thread worker([&] {
        OV2::showDialogChoice(p);
        returned = true;
    });
    // The worker returns though nothing on the GUI thread has run yet.
    worker.join();
    EXPECT_TRUE(returned);
    // join() held the GUI thread without running its event loop, so the request can only be
    // waiting there.
    EXPECT_TRUE(openDialogs().isEmpty());
    bool wasModal = false;
    // Set up before the loop runs again. It is meant to fire inside the modal dialog's own loop,
    // where it can click the button that ends it.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<OV_DialogChoice*>(QApplication::activeModalWidget())) {
            wasModal = true;
            d->middleButtonWidget()->click();
        }
    });
    EXPECT_TRUE(OV2::test::spinUntil([&] { return ranOn != nullptr; }));
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST_F(DialogChoiceTest, AfterAResizeTheBottomEdgeSitsOnTheParentsCentreLine)
{
    QWidget parent;
    // The odd height shows the rounding: 601 / 2 is 300, so with the parent's top at 80 the centre
    // line is at 380. A dialog 180 high then starts at y 200.
    parent.setGeometry(100, 80, 900, 601);
    parent.show();
    OV_DialogChoice dialog(&parent, "short", "t", false);
    dialog.setButtonsTexts("", "Ok", "");
    dialog.show();
    // The second text is 12 words of 40 letters, which needs more room. The dialog must grow
    // upwards, its bottom edge staying on the line, and remain centred sideways.
    for (const QString& text : {QString("short"), QString(40, QChar('w')).append(' ').repeated(12)}) {
        dialog.setInfoText(text);
        dialog.adjustSize();
        ASSERT_TRUE(OV2::test::spinUntil([&] {
            return dialog.y() + dialog.height() == parent.y() + parent.height() / 2;
        })) << dialog.geometry().bottom();
        EXPECT_EQ(dialog.x(), parent.x() + (parent.width() - dialog.width()) / 2);
    }
    // A width below the content's minimum: the layout's minimum wins.
    dialog.resize(100, dialog.height());
    EXPECT_TRUE(OV2::test::spinUntil([&] { return dialog.width() >= 300; })) << dialog.width();
}

TEST_F(DialogChoiceTest, OnScreenThePanelAndTitleStripHaveTheirColours)
{
    OV_DialogChoice dialog(nullptr, "A message", "Look", false);
    dialog.setButtonsTexts("Cancel", "", "Go");
    // Without a parent to centre on, the dialog gets a fixed place, so that the sampled points lie
    // on the screen.
    dialog.move(200, 200);
    dialog.show();
    const QWidget* strip = dialog.titleBar()->findChild<QWidget*>("frame_titleBar");
    ASSERT_TRUE(strip);
    const QWidget* panel = dialog.findChild<QWidget*>("widget_content");
    // Samples the panel 6 pixels in from its lower left corner, and below the strip in the middle,
    // 6 pixels under its top edge. Both wait, since the first frame may come late.
    EXPECT_TRUE(OV2::test::waitForColourAt(panel, QPoint(6, panel->height() - 6), QColor("#2c2c2c")));
    EXPECT_TRUE(OV2::test::waitForColourAt(strip, QPoint(strip->width() / 2, 6), QColor("#343434")));
    EXPECT_EQ(dialog.titleBar()->title(), "Look");
    EXPECT_FALSE(dialog.leftButtonWidget()->isHidden());
    EXPECT_TRUE(dialog.middleButtonWidget()->isHidden());
}

} // namespace
