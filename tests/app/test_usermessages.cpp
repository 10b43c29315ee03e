// The road of a message request: the don't-show-again rule and the
// interceptor first, then the presenter installed last, or none.
#include "app/usermessages.h"

#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <memory>
#include <thread>

namespace {

using OV2::DialogChoiceParameters;
using OV2::UserMessages;

// Constructing one installs it, so the order of declaration in a test decides which presenter is
// on top.
class RecordingPresenter : public UserMessages
{
public:
    RecordingPresenter() { install(this); }
    void present(const DialogChoiceParameters& parameters) override
    {
        titles << parameters.title;
        // Noted inside the call, the only place where the delivering thread can be seen.
        onGuiThread << (QThread::currentThread() == qApp->thread());
        if (parameters.onMiddle)
            parameters.onMiddle();
    }
    QStringList titles;
    QList<bool> onGuiThread;
};

class UserMessagesTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so a leftover presenter cannot
    // distort its results.
    void SetUp() override { ASSERT_EQ(UserMessages::existing(), nullptr) << "a presenter left by another test"; }
    void TearDown() override
    {
        // An interceptor may hold references to a test's locals, which are gone by now; it must
        // not outlive the test.
        OV2::setDialogChoiceInterceptor({});
        // The settings are shared between tests, and a remembered choice would silence a later
        // test's request.
        OV2::currentSettings().resetWarnings();
    }
};

TEST_F(UserMessagesTest, TheLastInstalledPresenterShowsUntilItGoes)
{
    RecordingPresenter first;
    // Held by pointer so that the test can destroy it while the first still lives.
    auto second = std::make_unique<RecordingPresenter>();
    EXPECT_EQ(UserMessages::existing(), second.get());

    OV2::showDialogChoice(DialogChoiceParameters("one", "text"));
    EXPECT_TRUE(first.titles.isEmpty());
    EXPECT_EQ(second->titles, QStringList{"one"});

    // The first one installed again stands above the second.
    UserMessages::install(&first);
    OV2::showDialogChoice(DialogChoiceParameters("two", "text"));
    EXPECT_EQ(first.titles, QStringList{"two"});

    // Removing one in the middle or at the top brings the one below back.
    UserMessages::remove(&first);
    EXPECT_EQ(UserMessages::existing(), second.get());
    UserMessages::install(&first);
    // Destruction alone has to take a presenter off, here from below the first, which stays on
    // top.
    second.reset();
    EXPECT_EQ(UserMessages::existing(), &first);
    UserMessages::remove(&first);
    EXPECT_EQ(UserMessages::existing(), nullptr);
}

TEST_F(UserMessagesTest, WithoutAPresenterNothingRunsAndTheRequestIsLogged)
{
    OV2::test::MessageCapture capture;
    bool ran = false;
    DialogChoiceParameters p("Nobody shows me", "text");
    // Both callbacks set the same flag: a request nobody shows is dropped, not answered as
    // accepted or cancelled.
    p.onMiddle = [&] { ran = true; };
    p.onCancel = [&] { ran = true; };
    OV2::showDialogChoice(p);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(capture.contains(QStringLiteral("Nobody shows me")));
}

TEST_F(UserMessagesTest, TheInterceptorAndDontShowAgainComeBeforeThePresenter)
{
    RecordingPresenter presenter;
    QStringList intercepted;
    OV2::setDialogChoiceInterceptor([&](const DialogChoiceParameters& p) {
        intercepted << p.title;
        // Returning false stops the request here, so "held" is seen by the interceptor but not by
        // the presenter.
        return p.title != QLatin1String("held");
    });
    OV2::showDialogChoice(DialogChoiceParameters("held", "text"));
    OV2::showDialogChoice(DialogChoiceParameters("passed", "text"));
    EXPECT_EQ(intercepted, (QStringList{"held", "passed"}));
    EXPECT_EQ(presenter.titles, QStringList{"passed"});

    // A remembered "Don't show this again" reaches neither.
    OV2::currentSettings().setDontShowAgain(OV2::Settings::PresetsOverwriteWarning, true);
    DialogChoiceParameters remembered("remembered", "text");
    // The request has to opt in with this flag and name its key for the stored choice to apply.
    remembered.useDontShowAgain = true;
    remembered.dontShowAgainKey = OV2::Settings::PresetsOverwriteWarning;
    OV2::showDialogChoice(remembered);
    // Still the two earlier titles, which shows that the stored choice is checked before the
    // interceptor is called.
    EXPECT_EQ(intercepted.size(), 2);
    EXPECT_EQ(presenter.titles, QStringList{"passed"});
}

TEST_F(UserMessagesTest, ARequestFromAnotherThreadReachesThePresenterOnTheGuiThread)
{
    RecordingPresenter presenter;
    std::thread worker([] { OV2::showDialogChoice(DialogChoiceParameters("From a worker", "text")); });
    // The GUI thread blocks here without handling events, so the worker's call must return without
    // waiting for the presenter, or neither thread would go on.
    worker.join();
    // Running the event loop lets the handed-over request arrive.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return !presenter.titles.isEmpty(); }));
    EXPECT_EQ(presenter.titles, QStringList{"From a worker"});
    EXPECT_EQ(presenter.onGuiThread, QList<bool>{true});
}

} // namespace
