// The QML dialog host with real documents on a real display: Escape and
// the close button honour `closable`, only the document's close emits
// `closed`, the title bar drags the window with deltas truncated toward
// zero, and a root not based on DialogBase is not listened to.

#include "app/Interface/qmldialog.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace test_qmldialog {

using OV2::test::spinUntil;

// Loads small QML documents into a dialog host and checks which ways of closing and moving it
// work. Each test writes its document to a temporary file, shows a dialog on it, then acts through
// key events, signals invoked on the root item, or the real pointer where xdotool can be used.
// Signal spies and the window's position tell the outcome. Since events may arrive late, results
// are awaited, and checks that nothing happened first let the event loop run.
class HostedDialog : public OV2::QmlDialog
{
public:
    explicit HostedDialog(const QUrl& source) : QmlDialog(nullptr)
    {
        auto* view = new OV2::QmlWidgetBase(this);
        view->load(source, {});
        host(view);
    }
};

class QmlDialogTest : public ::testing::Test
{
protected:
    // The counter gives each document its own file and so its own URL, Doc1.qml then Doc2.qml,
    // because QML engines cache components by URL. The files last as long as the fixture.
    QUrl document(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("Doc%1.qml").arg(++m_count));
        OV2::test::writeAll(path, text);
        return QUrl::fromLocalFile(path);
    }

    // A fatal ASSERT cannot be used in a function that returns a value, so a window that is not
    // exposed is recorded as a failure and the dialog is returned all the same.
    std::unique_ptr<HostedDialog> shown(const QByteArray& text)
    {
        auto dialog = std::make_unique<HostedDialog>(document(text));
        dialog->move(200, 200);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // Searches depth first, the item itself before its children, and returns the first match. A
    // null item comes straight back as null, so a document without a root needs no check by the
    // caller.
    static QQuickItem* find(QQuickItem* item, const QString& name)
    {
        if (!item || item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }

    // The centre goes from item to scene, then from the view to the screen. A missing item fails
    // the test and yields (0, 0).
    static QPoint globalCentre(HostedDialog& dialog, const char* name)
    {
        QQuickItem* target = find(dialog.view()->rootObject(), QString::fromLatin1(name));
        EXPECT_TRUE(target) << name;
        if (!target)
            return {};
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        return dialog.view()->mapToGlobal(centre.toPoint());
    }

    // False means only that the real pointer cannot be used, without the tool or off X11, and the
    // caller may take another way. A run that fails is a test failure but still returns true, so
    // no caller repeats the action by signal.
    static bool xdotool(const QStringList& arguments)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (tool.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            return false;
        EXPECT_EQ(QProcess::execute(tool, arguments), 0);
        return true;
    }

    static constexpr const char* dialogBase =
        "import QtQuick 2.15\nimport \"qrc:/ui_qml/Components\"\nDialogBase { width: 300; height: 200; title: \"Test\" }\n";

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(QmlDialogTest, EscapeHonoursClosableAndNeverEmitsClosed)
{
    auto dialog = shown(dialogBase);
    QSignalSpy closed(dialog.get(), &OV2::QmlDialog::closed);
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);

    dialog->setClosable(false);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_EQ(closed.count(), 0);

    dialog->setClosable(true);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(QmlDialogTest, TheCloseButtonClosesOnceAndOnlyWhenClosable)
{
    auto dialog = shown(dialogBase);
    QSignalSpy closed(dialog.get(), &OV2::QmlDialog::closed);
    QSignalSpy hidden(dialog.get(), &OV2::QmlDialog::hidden);
    QQuickItem* root = dialog->view()->rootObject();
    ASSERT_TRUE(root);
    // Clicks the button with the real pointer, or else invokes the signal on the root. The
    // position is worked out on each call, in case the window has moved.
    const auto pressClose = [&] {
        const QPoint at = globalCentre(*dialog, "closeButton");
        // --sync waits for the pointer to move: it starts elsewhere.
        if (!xdotool({"mousemove", "--sync", "0", "0", "mousemove", "--sync", QString::number(at.x()),
                      QString::number(at.y()), "click", "1"}))
            QMetaObject::invokeMethod(root, "closeRequested");
    };

    dialog->setClosable(false);
    pressClose();
    // The result is ignored on purpose: this gives an unwanted close half a second to show itself
    // before the checks.
    spinUntil([&] { return !dialog->isVisible(); }, 500);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(closed.count(), 0);

    dialog->setClosable(true);
    pressClose();
    ASSERT_TRUE(spinUntil([&] { return closed.count() > 0; }));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(hidden.count(), 1);
    // One more pass of the event loop lets a second closed signal arrive before the count is
    // checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(QmlDialogTest, TheTitleBarDragsTheWindow)
{
    auto dialog = shown(dialogBase);
    QQuickItem* root = dialog->view()->rootObject();
    ASSERT_TRUE(root);
    const QPoint start = dialog->pos();
    // 10.7 becomes 10 and -3.9 becomes -3. Rounding would give 11 and -4, and rounding down would
    // also give -4 for the second.
    QMetaObject::invokeMethod(root, "mouseMoved", Q_ARG(double, 10.7), Q_ARG(double, -3.9));
    EXPECT_EQ(dialog->pos(), start + QPoint(10, -3)) << "truncated toward zero";

    // A real drag by the pointer.
    const QPoint from = dialog->mapToGlobal(QPoint(60, 12));
    const QPoint before = dialog->pos();
    if (xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"})) {
        for (int step = 1; step <= 4; ++step) {
            xdotool({"mousemove", "--sync", QString::number(from.x() + 10 * step), QString::number(from.y() + 6 * step)});
            // The next step waits until the window has caught up, or three seconds have passed.
            // Four steps of (10, 6) add up to the (40, 24) checked at the end.
            spinUntil([&] { return dialog->pos() == before + QPoint(10 * step, 6 * step); }, 3000);
        }
        xdotool({"mouseup", "1"});
        EXPECT_EQ(dialog->pos(), before + QPoint(40, 24));
    }
}

TEST_F(QmlDialogTest, ARootNotBasedOnDialogBaseIsNotListenedTo)
{
    // The plain rectangle declares signals with the same names as those used above, so invoking
    // them works and only the missing base type can explain why the dialog stays still.
    auto dialog = shown("import QtQuick 2.15\nRectangle { width: 200; height: 100\n"
                        "  signal closeRequested()\n  signal mouseMoved(real x, real y) }\n");
    QQuickItem* root = dialog->view()->rootObject();
    ASSERT_TRUE(root);
    QSignalSpy closed(dialog.get(), &OV2::QmlDialog::closed);
    const QPoint start = dialog->pos();
    QMetaObject::invokeMethod(root, "closeRequested");
    QMetaObject::invokeMethod(root, "mouseMoved", Q_ARG(double, 20.0), Q_ARG(double, 20.0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(dialog->pos(), start);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !dialog->isVisible(); })) << "Escape still closes it";
}

} // namespace test_qmldialog
