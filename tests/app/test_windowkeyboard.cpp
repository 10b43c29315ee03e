// The keyboard handed to a window of the program on X with no window
// manager: the server refuses a focus request stamped earlier than its last
// change of the keyboard's owner, and Qt stamps its own with the time of
// the last event it read. Here another client moves the keyboard to the
// screen's root at the server's current time, as a window that hides with
// the keyboard does and as any program may: a hand-over stamped with the
// program's last event is then refused, and the window never becomes the
// active one.
#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/windowkeyboard.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Another client of the same X server.
class OtherClient
{
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    // The keyboard to the root window, stamped with the server's time now.
    void takeKeyboardToRoot() const
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        std::free(xcb_request_check(m_connection, xcb_set_input_focus_checked(m_connection, XCB_INPUT_FOCUS_NONE,
                                                                              root, XCB_CURRENT_TIME)));
    }

    xcb_window_t keyboardOwner() const
    {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t owner = reply ? reply->focus : XCB_WINDOW_NONE;
        std::free(reply);
        return owner;
    }

private:
    xcb_connection_t* m_connection;
};

TEST(WindowKeyboard, TheWindowGivenTheKeyboardAfterAnotherClientMovedItIsTheActiveOne)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the X server's focus rules";
    OtherClient other;
    ASSERT_TRUE(other.connected());

    // Each hands the keyboard back to the main window after the other
    // client took it: directly, and as a framed dialog that hides does.
    const struct
    {
        const char* name;
        std::function<void(QMainWindow&)> handBack;
    } cases[] = {
        {"given directly",
         [&other](QMainWindow& main) {
             other.takeKeyboardToRoot();
             ASSERT_TRUE(OV2::test::spinUntil([] { return QApplication::activeWindow() == nullptr; }));
             OV2::giveKeyboard(&main);
         }},
        {"a dialog keeping the keyboard while shown hides",
         [&other](QMainWindow& main) {
             auto dialog = std::make_unique<QDialog>(&main);
             OV2::keepKeyboardWhileShown(dialog.get());
             dialog->resize(200, 120);
             dialog->show();
             ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), 30000));
             other.takeKeyboardToRoot();
             ASSERT_NE(other.keyboardOwner(), xcb_window_t(dialog->winId()));
             dialog->hide();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMainWindow main;
        main.resize(400, 300);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 30000));
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 30000));

        c.handBack(main);
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(OV2::test::spinUntil([&] { return QApplication::activeWindow() == &main; }));
        EXPECT_EQ(other.keyboardOwner(), xcb_window_t(main.winId()));
    }
}

} // namespace
