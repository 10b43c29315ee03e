// The keyboard handed to a window of the program on X with no window
// manager: the server refuses a focus request stamped earlier than its last
// change of the keyboard's owner, and Qt stamps its own with the time of
// the last event it read. Here another client moves the keyboard to the
// screen's root at the server's current time, as a window that hides with
// the keyboard does and as any program may: a hand-over stamped with the
// program's last event is then refused, and the window never becomes the
// active one. Each dialog, and each output, that closes hands the keyboard
// back the same way.
#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/qml/qmldialog.h"
#include "app/windowkeyboard.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QProcess>
#include <QShortcut>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <QWindow>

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

// A key typed on the X server (xdotool's, through the server's test
// extension), which goes to the window that has the keyboard there.
bool typeKey(const char* key)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    return !tool.isEmpty() && QProcess::execute(tool, {QStringLiteral("key"), QString::fromLatin1(key)}) == 0;
}

// Until the server counts window as the keyboard's owner.
bool spinUntilOwner(const OtherClient& other, QWindow& window)
{
    const xcb_window_t id = xcb_window_t(window.winId());
    return OV2::test::spinUntil([&] { return other.keyboardOwner() == id; });
}

// Why these tests cannot watch the X server's keyboard here, or null.
const char* whyTheServerCannotBeWatched()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return "the X server's focus rules";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return "keys typed on the server need xdotool";
    return nullptr;
}

// A main window whose F9 shortcut counts the keys that reach it.
struct KeyedMainWindow
{
    QMainWindow main;
    QShortcut shortcut{QKeySequence(Qt::Key_F9), &main};
    int shortcuts = 0;

    KeyedMainWindow()
    {
        main.resize(400, 300);
        QObject::connect(&shortcut, &QShortcut::activated, [this] { ++shortcuts; });
    }
    // Shown, and active with the keyboard.
    bool showActive()
    {
        main.show();
        if (!QTest::qWaitForWindowExposed(&main, 30000))
            return false;
        main.activateWindow();
        return QTest::qWaitForWindowActive(&main, 30000);
    }
};

// A dialog shown over the main window with the keyboard, then closed after
// another client took the keyboard to the root (as the server does when a
// window with the keyboard hides): the main window gets the keys again, the
// next key typed reaches its shortcuts.
TEST(WindowKeyboard, TheMainWindowHasTheKeysAgainAfterAnotherClientMovedThem)
{
    if (const char* why = whyTheServerCannotBeWatched())
        GTEST_SKIP() << why;
    OtherClient other;
    ASSERT_TRUE(other.connected());
    // As the main window does when it is made.
    OV2::handKeyboardBackAfterDialogs();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString document = dir.filePath(QStringLiteral("Dialog.qml"));
    OV2::test::writeAll(document, "import QtQuick 2.0\nRectangle { width: 240; height: 140; color: \"#406080\" }\n");

    using Make = std::function<std::unique_ptr<QDialog>(QMainWindow&)>;
    using Close = std::function<void(QDialog&)>;
    const struct
    {
        const char* name;
        // Null: no dialog, the keyboard is given to the main window directly.
        Make make;
        Close close;
    } cases[] = {
        {"given directly", nullptr, nullptr},
        {"a framed dialog keeping the keyboard while shown hides",
         [](QMainWindow& main) {
             auto dialog = std::make_unique<QDialog>(&main);
             OV2::keepKeyboardWhileShown(dialog.get());
             dialog->resize(200, 120);
             dialog->show();
             return dialog;
         },
         [](QDialog& dialog) { dialog.hide(); }},
        {"a QML dialog closes",
         [&document](QMainWindow& main) {
             std::unique_ptr<QDialog> dialog =
                 std::make_unique<OV2::QmlDialog>(QUrl::fromLocalFile(document), &main);
             dialog->show();
             dialog->activateWindow();
             return dialog;
         },
         [](QDialog& dialog) { dialog.close(); }},
        {"a widget dialog is rejected",
         [](QMainWindow& main) {
             auto dialog = std::make_unique<QDialog>(&main);
             dialog->resize(200, 120);
             dialog->setModal(true);
             dialog->show();
             dialog->activateWindow();
             return dialog;
         },
         [](QDialog& dialog) { dialog.reject(); }},
        {"the save file dialog is cancelled",
         [&dir](QMainWindow& main) {
             auto dialog = std::make_unique<QFileDialog>(&main, QStringLiteral("Save As"), dir.path());
             dialog->setOption(QFileDialog::DontUseNativeDialog, true);
             dialog->setAcceptMode(QFileDialog::AcceptSave);
             dialog->open();
             dialog->activateWindow();
             return std::unique_ptr<QDialog>(std::move(dialog));
         },
         [](QDialog& dialog) { dialog.reject(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyedMainWindow keyed;
        QMainWindow& main = keyed.main;
        const int& shortcuts = keyed.shortcuts;
        ASSERT_TRUE(keyed.showActive());

        std::unique_ptr<QDialog> dialog;
        if (c.make) {
            dialog = c.make(main);
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), 30000));
            // Qt may count the dialog active before the server moved the keyboard.
            ASSERT_TRUE(
                OV2::test::spinUntil([&] { return other.keyboardOwner() == xcb_window_t(dialog->winId()); }));
        }
        other.takeKeyboardToRoot();
        ASSERT_NE(other.keyboardOwner(), xcb_window_t(main.winId()));
        if (dialog) {
            ASSERT_NE(other.keyboardOwner(), xcb_window_t(dialog->winId()));
            c.close(*dialog);
        } else {
            ASSERT_TRUE(OV2::test::spinUntil([] { return QApplication::activeWindow() == nullptr; }));
            OV2::giveKeyboard(&main);
        }

        EXPECT_TRUE(OV2::test::spinUntil([&] { return QApplication::activeWindow() == &main; }));
        EXPECT_EQ(other.keyboardOwner(), xcb_window_t(main.winId()));
        ASSERT_TRUE(typeKey("F9"));
        EXPECT_TRUE(OV2::test::spinUntil([&] { return shortcuts == 1; }));
    }
}

// A dialog that hides while another window of the program has the keyboard
// (an output that took it as it showed) leaves it there: handed to the main
// window, the keys would no longer reach the output.
TEST(WindowKeyboard, ADialogThatHidesLeavesTheKeysWithTheWindowThatHasThem)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the X server's focus rules";
    OtherClient other;
    ASSERT_TRUE(other.connected());
    OV2::handKeyboardBackAfterDialogs();

    const struct
    {
        const char* name;
        // Whether the dialog takes the keyboard as it shows.
        bool takesKeyboard;
    } cases[] = {
        {"a dialog that had the keyboard before the window took it", true},
        {"a dialog shown without taking the keyboard", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMainWindow main;
        main.resize(400, 300);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 30000));
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 30000));

        QDialog dialog(&main);
        dialog.resize(200, 120);
        if (!c.takesKeyboard) {
            dialog.setAttribute(Qt::WA_ShowWithoutActivating);
            dialog.setWindowFlag(Qt::WindowTransparentForInput);
        }
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
        if (c.takesKeyboard) {
            dialog.activateWindow();
            ASSERT_TRUE(OV2::test::spinUntil([&] { return other.keyboardOwner() == xcb_window_t(dialog.winId()); }));
        }

        // A window that is no widget's, as an output is.
        QWindow output;
        output.resize(320, 200);
        output.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&output, 30000));
        OV2::giveKeyboard(&output);
        ASSERT_TRUE(OV2::test::spinUntil([&] { return QGuiApplication::focusWindow() == &output; }));

        // A hand-over made by the hide is done when it returns: the server
        // has answered it.
        dialog.hide();
        EXPECT_EQ(other.keyboardOwner(), xcb_window_t(output.winId()));
    }
}

// An output window that had the keyboard closes (hidden, or deleted while
// shown): the server hands the keys to the screen's root, and the main
// window gets them back, its shortcuts answer the next key. An output shown
// at once in its place (windowed to fullscreen) keeps the keys it asks for.
TEST(WindowKeyboard, TheMainWindowHasTheKeysAgainAfterAnOutputCloses)
{
    if (const char* why = whyTheServerCannotBeWatched())
        GTEST_SKIP() << why;
    OtherClient other;
    ASSERT_TRUE(other.connected());
    OV2::handKeyboardBackAfterDialogs();

    enum class Close { Hide, Delete, Replace };
    const struct
    {
        const char* name;
        Close close;
    } cases[] = {
        {"the output hides", Close::Hide},
        {"the output is deleted while shown", Close::Delete},
        {"another output shows in its place", Close::Replace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyedMainWindow keyed;
        QMainWindow& main = keyed.main;
        const int& shortcuts = keyed.shortcuts;
        ASSERT_TRUE(keyed.showActive());

        // Windows that are no widget's, as outputs are; each takes the
        // keyboard as it is exposed.
        auto output = std::make_unique<QWindow>();
        output->resize(320, 200);
        output->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(output.get(), 30000));
        output->requestActivate();
        ASSERT_TRUE(spinUntilOwner(other, *output));

        QWindow replacement;
        replacement.resize(320, 200);
        switch (c.close) {
        case Close::Hide: output->hide(); break;
        case Close::Delete: output.reset(); break;
        case Close::Replace:
            output.reset();
            replacement.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&replacement, 30000));
            replacement.requestActivate();
            break;
        }
        QWindow* const heir = c.close == Close::Replace ? &replacement : main.windowHandle();
        EXPECT_TRUE(spinUntilOwner(other, *heir));
        EXPECT_TRUE(OV2::test::spinUntil([&] { return QGuiApplication::focusWindow() == heir; }));
        if (c.close == Close::Replace)
            continue;
        ASSERT_TRUE(typeKey("F9"));
        EXPECT_TRUE(OV2::test::spinUntil([&] { return shortcuts == 1; }));
    }
}

} // namespace
