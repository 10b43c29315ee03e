// The busy spinner: hiding it before it exists does nothing; shown, it is
// a modal dialog on top that Escape or its title bar cannot close, repainted
// by its running timer; hidden, its timer stops and the dialog goes, and a
// show makes it anew.

#include "app/qml/spinner.h"

#include "app/qml/qmldialog.h"
#include "support/quickitems.h"
#include "support/realclick.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace test_spinner {

using namespace OV2;
using namespace OV2::test;

TEST(Spinner, ShownItTurnsOnTopAndOnlyTheProgramHidesIt)
{
    hideSpinner();
    EXPECT_EQ(spinnerDialog(), nullptr) << "hiding it before it was shown does nothing";
    EXPECT_EQ(spinnerTimer(), nullptr);

    showSpinner();
    QmlDialog* dialog = spinnerDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_NE(spinnerTimer(), nullptr);
    EXPECT_TRUE(spinnerTimer()->isActive());
    EXPECT_EQ(spinnerTimer()->interval(), 16);
    QQuickItem* root = dialog->qmlWidget()->root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("title").toString(), QStringLiteral("Opening project..."));
    EXPECT_FALSE(findItem(root, QStringLiteral("closeButton"))->isVisible());

    // The repaint timer's ticks reach the view.
    QSignalSpy ticks(spinnerTimer(), &QTimer::timeout);
    ASSERT_TRUE(ticks.wait(30000));

    // Neither Escape nor a click where a close button would be closes it.
    dialog->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return dialog->isActiveWindow(); }));
    ASSERT_TRUE(pressKey(QStringLiteral("Escape")));
    ASSERT_TRUE(clickItem(dialog->view(), findItem(root, QStringLiteral("closeButton"))));
    ASSERT_TRUE(ticks.wait(30000));
    EXPECT_TRUE(dialog->isVisible());

    const QPointer<QmlDialog> first = dialog;
    const QPointer<QTimer> firstTimer = spinnerTimer();
    const int shows = spinnerShows();
    hideSpinner();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(firstTimer->isActive());
    EXPECT_EQ(spinnerDialog(), nullptr);
    EXPECT_EQ(spinnerTimer(), nullptr);
    // Hidden, the dialog goes with its view, its window and their GL
    // memory; its timer with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull() && firstTimer.isNull(); }, 30000))
        << "the hidden spinner is still held";
    // Shown again, a dialog made as the first was: modal, on top, turning.
    showSpinner();
    EXPECT_EQ(spinnerShows(), shows + 1);
    dialog = spinnerDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_NE(dialog->qmlWidget()->root(), nullptr);
    EXPECT_EQ(dialog->qmlWidget()->root()->property("title").toString(), QStringLiteral("Opening project..."));
    ASSERT_NE(spinnerTimer(), nullptr);
    EXPECT_TRUE(spinnerTimer()->isActive());
    QSignalSpy again(spinnerTimer(), &QTimer::timeout);
    ASSERT_TRUE(again.wait(30000));
    // A show between the hiding and the deletion shows the new dialog.
    const QPointer<QmlDialog> second = dialog;
    hideSpinner();
    showSpinner();
    EXPECT_NE(spinnerDialog(), nullptr);
    EXPECT_NE(spinnerDialog(), second.data());
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 30000));
    ASSERT_NE(spinnerDialog(), nullptr);
    EXPECT_TRUE(spinnerDialog()->isVisible());
    hideSpinner();
}

// A project that opens at once hides the spinner before the server reported
// its window mapped: the keyboard request its modal show left must not reach
// the unmapped window (the server answers BadMatch for SetInputFocus).
TEST(Spinner, HiddenBeforeItIsMappedItAsksTheServerNothing)
{
    MessageCapture log;
    showSpinner();
    const QPointer<QmlDialog> dialog = spinnerDialog();
    ASSERT_NE(dialog, nullptr);
    hideSpinner();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 30000));
    // The server answers in order: once a window mapped after the spinner's
    // report was read is exposed, and a second one mapped after that, any
    // refusal of the spinner's request has been read too.
    for (int round = 0; round < 2; ++round) {
        QWidget probe;
        probe.resize(40, 40);
        probe.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe, 30000));
    }
    EXPECT_EQ(log.count(QStringLiteral("SetInputFocus")), 0) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace test_spinner
