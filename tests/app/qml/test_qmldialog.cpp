// The QML dialog host with real documents on a real display: Escape and
// the close button honour `closable`, only the document's close emits
// `closed`, the title bar drags the window with deltas truncated toward
// zero, and a root not based on DialogBase is not listened to.

#include "app/qml/qmldialog.h"

#include "support/quickitems.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QQmlEngine>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace test_qmldialog {

using OV2::test::spinUntil;

// The dialog of the window tests: a document in a view and nothing else, so what a test observes
// comes from QmlDialog and the document it was given. view() afterwards returns the view handed to
// host().
class HostedDialog : public OV2::QmlDialog
{
public:
    explicit HostedDialog(const QUrl& source) : QmlDialog(nullptr)
    {
        // The empty function is the hook that a view runs before it loads its document; these
        // tests have nothing to set up there.
        host(new OV2::QmlWidget(source, this, [](OV2::QmlWidget*) {}));
    }
};

// The resize slot is private: the document's resizeRequested reaches it
// through the meta-object, as here.
void requestResize(OV2::QmlDialog& dialog, int width, int height)
{
    // The slot is looked up by name and argument types at run time, so renaming it or changing an
    // int still compiles and fails here. ASSERT_TRUE returns from this helper alone: the calling
    // test goes on with the failure recorded.
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "onResizeRequested", Q_ARG(int, width), Q_ARG(int, height)));
}

// gtest builds a new fixture for each test, so each has its own directory and numbering. Views and
// dialogs that are locals of a test body die before the fixture does, so their document files
// outlive them.
class QmlDialogTest : public ::testing::Test
{
protected:
    // Writes the text to a new file, Doc1.qml, then Doc2.qml and so on, and returns its URL. The
    // same text given twice makes two URLs, so two views never load the same file unless a test
    // reuses the URL itself.
    QUrl document(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("Doc%1.qml").arg(++m_count));
        OV2::test::writeAll(path, text);
        return QUrl::fromLocalFile(path);
    }

    // Returns a dialog that has been shown and, unless the wait timed out, exposed. The wait is an
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value;
    // after a timeout the caller still gets a dialog it can dereference.
    std::unique_ptr<HostedDialog> shown(const QByteArray& text)
    {
        auto dialog = std::make_unique<HostedDialog>(document(text));
        // Away from the corner, so the screen point (0, 0), where the close button test first
        // sends the pointer, lies outside the dialog.
        dialog->move(200, 200);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 30000));
        return dialog;
    }

    // Goes from the item's own coordinates to the scene's, which are also the view's, and from
    // there to the screen's. An item of 20 x 20 at (270, 5) in the scene has its centre at (280,
    // 15); with the view at (200, 200) on the screen that gives (480, 215). A missing item records
    // a failure and gives (0, 0).
    static QPoint globalCentre(HostedDialog& dialog, const char* name)
    {
        QQuickItem* target = OV2::test::findItem(dialog.view()->rootObject(), QString::fromLatin1(name));
        EXPECT_TRUE(target) << name;
        if (!target)
            return {};
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        return dialog.view()->mapToGlobal(centre.toPoint());
    }

    // True means the tool was there and was run, not that it succeeded: a non-zero exit is
    // recorded as a failure and still gives true. Callers use false to choose another way or to
    // skip the step. The call blocks until the tool ends, so the test's own event loop handles the
    // input only afterwards.
    static bool xdotool(const QStringList& arguments)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        // xdotool drives an X11 display, so being installed is not enough: under any other Qt
        // platform its pointer would not reach these windows.
        if (tool.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            return false;
        EXPECT_EQ(QProcess::execute(tool, arguments), 0);
        return true;
    }

    // The 300 x 200 matters beyond this text: the test of a size asked before the first show
    // expects it as the initial size and computes the centred position from it.
    static constexpr const char* dialogBase =
        "import QtQuick 2.15\nimport \"qrc:/ui_qml/Components\"\nDialogBase { width: 300; height: 200; title: \"Test\" }\n";

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(QmlDialogTest, EscapeHonoursClosableAndNeverEmitsClosed)
{
    // Sent to the dialog, and typed into its view, which has the keyboard
    // while no item of the document has the focus.
    for (const bool intoView : {false, true}) {
        SCOPED_TRACE(intoView ? "into the view" : "to the dialog");
        // A new dialog for each target, since the second Escape of a round leaves it hidden.
        auto dialog = shown(dialogBase);
        QWidget* target = intoView ? static_cast<QWidget*>(dialog->view()) : dialog.get();
        QSignalSpy closed(dialog.get(), &OV2::QmlDialog::closed);
        QSignalSpy rejected(dialog.get(), &QDialog::rejected);

        dialog->setClosable(false);
        QTest::keyClick(target, Qt::Key_Escape);
        // A count of zero proves something only once queued work has run, so pending events are
        // handled before the checks.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(rejected.count(), 0);
        EXPECT_EQ(closed.count(), 0);

        // The same dialog, already shown, now accepts the key: closable is consulted at each
        // Escape and not fixed at the show. QDialog reports the close as rejected, while closed
        // stays silent because the document did not ask for it.
        dialog->setClosable(true);
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_TRUE(spinUntil([&] { return !dialog->isVisible(); }));
        EXPECT_EQ(rejected.count(), 1);
        EXPECT_EQ(closed.count(), 0);
    }
}

TEST_F(QmlDialogTest, TheCloseButtonClosesOnceAndOnlyWhenClosable)
{
    auto dialog = shown(dialogBase);
    QSignalSpy closed(dialog.get(), &OV2::QmlDialog::closed);
    QSignalSpy hidden(dialog.get(), &OV2::QmlDialog::hidden);
    QQuickItem* root = dialog->view()->rootObject();
    ASSERT_TRUE(root);
    // Clicks the button with the real pointer where xdotool works, which covers the button as well
    // as the dialog. Elsewhere it emits the root's closeRequested by name, which covers only the
    // dialog's side. The position is worked out at each press, so it follows the dialog if it has
    // moved.
    const auto pressClose = [&] {
        const QPoint at = globalCentre(*dialog, "closeButton");
        // --sync waits for the pointer to move: it starts elsewhere.
        if (!xdotool({"mousemove", "--sync", "0", "0", "mousemove", "--sync", QString::number(at.x()),
                      QString::number(at.y()), "click", "1"}))
            QMetaObject::invokeMethod(root, "closeRequested");
    };

    dialog->setClosable(false);
    pressClose();
    // Gives a wrong, late hide time to happen. The result is dropped on purpose, since running out
    // of time is the good outcome here and the next line decides.
    spinUntil([&] { return !dialog->isVisible(); }, 500);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(closed.count(), 0);

    dialog->setClosable(true);
    pressClose();
    ASSERT_TRUE(spinUntil([&] { return closed.count() > 0; }));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(hidden.count(), 1);
    // One more turn of events lets a second closed signal arrive, so the count of one below also
    // rules out a duplicate.
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(QmlDialogTest, TheTitleBarDragsTheWindow)
{
    auto dialog = shown(dialogBase);
    QQuickItem* root = dialog->view()->rootObject();
    ASSERT_TRUE(root);
    const QPoint start = dialog->pos();
    // 10.7 becomes 10 and -3.9 becomes -3. The negative value is what tells truncation apart:
    // rounding or flooring would both give -4. The position is read without a wait, so the move
    // has to happen while the signal is being emitted.
    QMetaObject::invokeMethod(root, "mouseMoved", Q_ARG(double, 10.7), Q_ARG(double, -3.9));
    EXPECT_EQ(dialog->pos(), start + QPoint(10, -3)) << "truncated toward zero";

    // A real drag by the pointer.
    const QPoint from = dialog->mapToGlobal(QPoint(60, 12));
    // Taken after the emitted move above, so the pointer's drag is measured from where the dialog
    // is now.
    const QPoint before = dialog->pos();
    if (xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"})) {
        for (int step = 1; step <= 4; ++step) {
            xdotool({"mousemove", "--sync", QString::number(from.x() + 10 * step), QString::number(from.y() + 6 * step)});
            // Lets the window catch up before the pointer goes on. A step that never arrives is
            // not reported here; the total of four steps of (10, 6), which is (40, 24), is checked
            // after the release.
            spinUntil([&] { return dialog->pos() == before + QPoint(10 * step, 6 * step); });
        }
        // Released before the check, so that a failing comparison does not leave the button held
        // down for the tests that follow.
        xdotool({"mouseup", "1"});
        EXPECT_EQ(dialog->pos(), before + QPoint(40, 24));
    }
}

TEST_F(QmlDialogTest, ARootNotBasedOnDialogBaseIsNotListenedTo)
{
    // The root declares signals with the same names as those the dialog obeys on a DialogBase.
    // Matching names must therefore not be enough: what counts is the root's base.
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
    // The key goes to the dialog and needs nothing from the document. setClosable was not called,
    // so this also shows that a dialog is closable by default.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !dialog->isVisible(); })) << "Escape still closes it";
}

TEST_F(QmlDialogTest, AResizeKeepsTheCentreAndStaysOnTheScreen)
{
    auto dialog = shown("import QtQuick 2.15\nimport \"qrc:/ui_qml/Components\"\n"
                        "DialogBase { width: 400; height: 300; title: \"Test\" }\n");
    QQuickItem* root = dialog->view()->rootObject();
    ASSERT_TRUE(root);
    // The expected positions are relative to this point because a screen in a multi-screen desktop
    // need not start at (0, 0).
    const QPoint origin = dialog->screen()->geometry().topLeft();
    struct Case
    {
        QSize size;
        QPoint expected; // from the screen's top-left, the dialog at (50, 50) as 400 x 300
    };
    // At (50, 50) with 400 x 300 the centre is (250, 200). Growing to 600 x 500 around it would
    // put the corner at (-50, -50), which is held at the screen's (0, 0). Shrinking to 200 x 100
    // gives (250 - 100, 200 - 50), so (150, 150).
    for (const Case& c : {Case{{600, 500}, {0, 0}}, Case{{200, 100}, {150, 150}}}) {
        SCOPED_TRACE(c.size.width());
        // Resets what the previous case left. The size comes first because a resize also shifts
        // the dialog to keep its centre, which would undo an earlier move.
        requestResize(*dialog, 400, 300);
        dialog->move(origin + QPoint(50, 50));
        ASSERT_TRUE(spinUntil([&] { return dialog->size() == QSize(400, 300) && dialog->pos() == origin + QPoint(50, 50); }));
        // Emitted by the document this time, so the connection from its signal to the dialog's
        // slot is covered too.
        QMetaObject::invokeMethod(root, "resizeRequested", Q_ARG(int, c.size.width()), Q_ARG(int, c.size.height()));
        EXPECT_TRUE(spinUntil([&] { return dialog->size() == c.size; })) << dialog->width() << "x" << dialog->height();
        EXPECT_TRUE(spinUntil([&] { return dialog->pos() == origin + c.expected; }))
            << dialog->pos().x() << "," << dialog->pos().y();
    }
}

TEST_F(QmlDialogTest, ASizeAskedBeforeTheFirstShowWaitsAndComesBackAtEveryShow)
{
    // Built without shown(), since the request has to come while the dialog has never been
    // visible.
    auto dialog = std::make_unique<HostedDialog>(document(dialogBase));
    dialog->setCenteredOnShow(true);
    requestResize(*dialog, 360, 240);
    EXPECT_EQ(dialog->size(), QSize(300, 200)) << "not applied before the first show";
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 30000));
    EXPECT_TRUE(spinUntil([&] { return dialog->size() == QSize(360, 240); }));
    // Growing by 60 x 40 around the centre moves the corner by half of that, 30 and 20. On a 1920
    // x 1080 screen: (1920 - 300) / 2 - 30 = 780 and (1080 - 200) / 2 - 20 = 420.
    const QRect screen = dialog->screen()->geometry();
    // Centred as 300 x 200, then grown around that centre.
    const QPoint centred(screen.left() + (screen.width() - 300) / 2 - 30, screen.top() + (screen.height() - 200) / 2 - 20);
    EXPECT_TRUE(spinUntil([&] { return dialog->pos() == centred; })) << dialog->pos().x() << "," << dialog->pos().y();

    // Expanded by the user meanwhile: the next show puts the early size back.
    requestResize(*dialog, 500, 400);
    // This request came while the dialog was visible, so it applies at once but does not replace
    // the remembered 360 x 240.
    ASSERT_TRUE(spinUntil([&] { return dialog->size() == QSize(500, 400); }));
    dialog->hide();
    dialog->show();
    EXPECT_TRUE(spinUntil([&] { return dialog->size() == QSize(360, 240); }));
}

// Q_OBJECT in a source file needs moc's output included in that same file, hence the include
// further down, with the namespace closed before it and opened again after it.
class Backend : public QObject
{
    Q_OBJECT
};

TEST_F(QmlDialogTest, ThePropertyFormHandsTheBackendToTheRoot)
{
    Backend backend;
    const QUrl declared = document("import QtQuick 2.15\nItem { width: 10; height: 10; property var setupBackendInstance }\n");
    const QUrl undeclared = document("import QtQuick 2.15\nItem { width: 10; height: 10 }\n");
    struct Case
    {
        QUrl source;
        const char* name;
        bool warns;
    };
    // Three outcomes: a declared property receives the backend; a name the root does not declare
    // gives one warning; an empty name means no attempt, so the same root gives no warning.
    for (const Case& c : {Case{declared, "setupBackendInstance", false}, Case{undeclared, "setupBackendInstance", true},
                          Case{undeclared, "", false}}) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the widget, because the warning is issued while the
        // widget is being constructed.
        OV2::test::MessageCapture capture;
        OV2::QmlWidgetWithBackend<Backend> widget(c.source, &backend, QString::fromLatin1(c.name), nullptr,
                                                  [](OV2::QmlWidget*) {});
        EXPECT_EQ(widget.backend(), &backend) << "kept in any case";
        EXPECT_EQ(widget.backendPropertyName(), QString::fromLatin1(c.name));
        EXPECT_EQ(capture.count(QStringLiteral("Failed to set backend property in QmlWidget")), c.warns ? 1 : 0);
        // Read back only where the assignment should have worked; in the other two cases the root
        // has no such property to compare.
        if (!c.warns && *c.name)
            EXPECT_EQ(widget.rootObject()->property(c.name).value<QObject*>(), &backend);
    }
}

TEST_F(QmlDialogTest, TheHookRunsOnceBeforeTheDocumentLoads)
{
    int calls = 0;
    bool loadedAtHook = true;
    OV2::QmlWidget widget(document("import QtQuick 2.15\nItem { width: 10; height: 10 }\n"), nullptr,
                          [&](OV2::QmlWidget* w) {
                              // The hook only records what it sees, and the checks after the
                              // constructor judge it. The import path is the exception: it must
                              // already be there when the hook runs, so it is checked inside.
                              ++calls;
                              loadedAtHook = w->rootObject() != nullptr;
                              EXPECT_TRUE(w->engine()->importPathList().contains(QStringLiteral("qrc:/ui_qml")));
                          });
    // No event loop has run since the constructor, so the hook and the load of a local document
    // are both complete when it returns.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(loadedAtHook);
    EXPECT_TRUE(widget.rootObject());
    // In this mode the root takes the view's size. Later tests rely on it when their Rectangle has
    // no size of its own and still fills the view.
    EXPECT_EQ(widget.resizeMode(), QQuickWidget::SizeRootObjectToView);
}

// A view hidden until asked for, loaded at its first show: before it, no
// document, no memory account and no hook run; the show builds the document
// at the view's size, runs the hook and then the view's own step once, and
// draws it once. Later shows build nothing again.
class LoadedAtShow : public OV2::QmlWidget
{
public:
    LoadedAtShow(const QUrl& source, QWidget* parent, const BeforeLoad& hook)
        : QmlWidget(source, parent, hook, Load::AtFirstShow)
    {
    }
    int steps = 0;
    bool rootAtStep = false;

protected:
    // Notes whether the root existed at that moment, which the test uses to prove that this step
    // comes after the load.
    void documentLoadedAtShow() override
    {
        ++steps;
        rootAtStep = rootObject() != nullptr;
    }
};

TEST_F(QmlDialogTest, AViewLoadedAtItsFirstShowBuildsItsDocumentThere)
{
    QWidget host;
    host.resize(400, 300);
    const QUrl source = document("import QtQuick 2.15\nRectangle { width: 300; height: 200; color: \"#00ff00\" }\n");
    int hooks = 0;
    // Owned by host through Qt's parenting, so it is not deleted here and goes when host leaves
    // the scope.
    auto* view = new LoadedAtShow(source, &host, [&hooks](OV2::QmlWidget*) { ++hooks; });
    // Counts the memory account's engine entries named after this document's file. The numbered
    // file names keep documents of the same test apart.
    const auto accounted = [&source] {
        const std::vector<OV2::MemoryAccount::Entry> entries = OV2::MemoryAccount::entries();
        return std::count_if(entries.begin(), entries.end(), [&source](const OV2::MemoryAccount::Entry& entry) {
            return entry.kind == QLatin1String("QML engine") && entry.name == source.fileName();
        });
    };
    int frames = 0;
    // Connected directly, so the counter goes up during the frame itself and can be read straight
    // after show(), without running events.
    QObject::connect(view->quickWindow(), &QQuickWindow::afterRendering, view, [&frames] { ++frames; },
                     Qt::DirectConnection);
    // Hidden explicitly before the host is shown, because showing a parent also shows the children
    // that were not hidden.
    view->hide();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 30000));
    view->setGeometry(10, 10, 120, 80);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->isLoaded());
    EXPECT_EQ(view->rootObject(), nullptr);
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(view->steps, 0);
    EXPECT_EQ(accounted(), 0);
    EXPECT_EQ(frames, 0);

    // Everything checked from here to the frame count is read without running events, so the load,
    // the hook, the step and the first frame must all happen inside show().
    view->show();
    EXPECT_TRUE(view->isLoaded());
    ASSERT_TRUE(view->rootObject());
    EXPECT_TRUE(view->errors().isEmpty());
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(view->steps, 1);
    EXPECT_TRUE(view->rootAtStep);
    EXPECT_EQ(accounted(), 1);
    EXPECT_EQ(view->rootObject()->size(), QSizeF(120, 80)) << "the view's size, not the document's";
    EXPECT_EQ(frames, 1) << "one frame at the first show";
    // Grabbing renders the scene again, so it has to come after the frame count. The picture is in
    // device pixels: at a ratio of 1.5, 120 x 80 becomes 180 x 120.
    const QImage picture = view->grabFramebuffer();
    EXPECT_EQ(picture.size(), QSize(120, 80) * view->devicePixelRatioF());
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(0, 255, 0));

    // A QPointer turns null if the root is destroyed, so the comparison below cannot be fooled by
    // a new root placed at the old address.
    QPointer<QQuickItem> root = view->rootObject();
    view->hide();
    view->show();
    EXPECT_EQ(view->rootObject(), root.data());
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(view->steps, 1);
    EXPECT_EQ(accounted(), 1);
}

// Views share one engine while any exists: a view going leaves the others'
// documents working and the engine able to build more; the last takes the
// engine with it, and the next view builds on a new one.
TEST_F(QmlDialogTest, ViewsShareOneEngineWhileAnyExists)
{
    // The product is worked out by the engine's script side, so reading 42 after a view has gone
    // shows that the engine still evaluates expressions, not just that the object exists.
    const QByteArray text = "import QtQuick 2.15\nRectangle { width: 20; height: 10; property int answer: 6 * 7 }\n";
    auto first = std::make_unique<OV2::QmlWidget>(document(text), nullptr, [](OV2::QmlWidget*) {});
    auto second = std::make_unique<OV2::QmlWidget>(document(text), nullptr, [](OV2::QmlWidget*) {});
    QQmlEngine* engine = first->engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(second->engine(), engine);
    QSignalSpy engineGone(engine, &QObject::destroyed);
    QPointer<QQuickItem> firstRoot = first->rootObject();
    ASSERT_TRUE(firstRoot);

    first.reset();
    EXPECT_FALSE(firstRoot) << "the document goes with its view";
    EXPECT_EQ(engineGone.count(), 0);
    ASSERT_TRUE(second->rootObject());
    EXPECT_EQ(second->rootObject()->property("answer").toInt(), 42);
    // Built after the first view has gone, to show that the engine can still load a new document
    // and not only keep an old one alive.
    OV2::QmlWidget third(document(text), nullptr, [](OV2::QmlWidget*) {});
    EXPECT_EQ(third.engine(), engine);
    ASSERT_TRUE(third.rootObject());
    EXPECT_EQ(third.rootObject()->property("answer").toInt(), 42);
    EXPECT_TRUE(third.errors().isEmpty());

    second.reset();
    EXPECT_EQ(engineGone.count(), 0) << "the third view still uses it";
}

TEST_F(QmlDialogTest, TheLastViewTakesTheEngineAndTheNextBuildsAnew)
{
    const QByteArray text = "import QtQuick 2.15\nItem { width: 10; height: 10; property string word: \"kept\" }\n";
    auto view = std::make_unique<OV2::QmlWidget>(document(text), nullptr, [](OV2::QmlWidget*) {});
    // The engine is destroyed only when its last view goes, so this test needs every earlier test
    // to have destroyed its own views; one left over would keep the count below at 0.
    QSignalSpy engineGone(view->engine(), &QObject::destroyed);
    view.reset();
    EXPECT_EQ(engineGone.count(), 1);
    // The two engines are not compared by address, as a new one may land where the old one was.
    // The test checks instead that a document loads and that the import path has been set up
    // again.
    OV2::QmlWidget next(document(text), nullptr, [](OV2::QmlWidget*) {});
    ASSERT_TRUE(next.rootObject());
    EXPECT_EQ(next.rootObject()->property("word").toString(), QStringLiteral("kept"));
    EXPECT_TRUE(next.engine()->importPathList().contains(QStringLiteral("qrc:/ui_qml")));
}

// A hidden view makes no frame buffer and draws nothing; its first show
// draws once, at the size it has then.
TEST_F(QmlDialogTest, AHiddenViewDrawsOnlyOnceShownAndOnceAtItsFirstShow)
{
    QWidget host;
    host.resize(400, 300);
    auto* view = new OV2::QmlWidget(document("import QtQuick 2.15\nRectangle { color: \"#00ff00\" }\n"), &host,
                                    [](OV2::QmlWidget*) {});
    int frames = 0;
    QObject::connect(view->quickWindow(), &QQuickWindow::afterRendering, view, [&frames] { ++frames; },
                     Qt::DirectConnection);
    view->hide();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 30000));
    view->resize(120, 80);
    view->move(10, 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, 0) << "hidden";
    EXPECT_FALSE(view->quickWindow()->isSceneGraphInitialized());

    view->show();
    EXPECT_EQ(frames, 1) << "one frame at the first show";
    ASSERT_TRUE(view->rootObject());
    EXPECT_EQ(view->rootObject()->size(), QSizeF(120, 80));
    QTRY_VERIFY(view->quickWindow()->isSceneGraphInitialized());
    const QImage picture = view->grabFramebuffer();
    EXPECT_EQ(picture.size(), QSize(120, 80) * view->devicePixelRatioF());
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(0, 255, 0));

    // Hidden again and resized: the next show draws at the new size.
    view->hide();
    // The size changes while nothing can be drawn, so a picture of 60 x 50 shows that the show
    // does not reuse the earlier 120 x 80 buffer.
    view->resize(60, 50);
    view->show();
    QCoreApplication::processEvents();
    const QImage again = view->grabFramebuffer();
    EXPECT_EQ(again.size(), QSize(60, 50) * view->devicePixelRatioF());
    EXPECT_EQ(again.pixelColor(again.width() / 2, again.height() / 2), QColor(0, 255, 0));
}

// A dialog spends most of the session hidden: its hide lets go of the view's
// scene graph and the driver's programs for it, each hide again; each show
// builds them anew and draws what the document shows.
TEST_F(QmlDialogTest, AHiddenDialogLetsGoOfItsSceneGraphAndItsNextShowDrawsAgain)
{
    auto dialog = shown("import QtQuick 2.15\nRectangle { width: 120; height: 80; color: \"#00ff00\" }\n");
    QQuickWindow* window = dialog->view()->quickWindow();
    ASSERT_TRUE(spinUntil([&] { return window->isSceneGraphInitialized(); }));
    // Attached once the scene graph exists, so it counts only the releases caused by the hides
    // below.
    QSignalSpy invalidated(window, &QQuickWindow::sceneGraphInvalidated);
    for (int round = 1; round <= 2; ++round) {
        dialog->hide();
        // Read right after hide(), so the release must not be left for the event loop. Two rounds
        // show that it also works for a scene graph rebuilt by a show.
        EXPECT_EQ(invalidated.count(), round) << "hide " << round;
        EXPECT_FALSE(window->isSceneGraphInitialized()) << "hide " << round;

        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 30000));
        ASSERT_TRUE(spinUntil([&] { return window->isSceneGraphInitialized(); })) << "show " << round;
        const QImage picture = dialog->view()->grabFramebuffer();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(0, 255, 0)) << "show " << round;
    }
}

// A view built, laid out and shown in the same turn of the event loop (as a
// window's first show does) draws one frame, not the same frame again once
// the requests made while it was hidden come due; what changed while it was
// hidden is in the picture of its next show.
TEST_F(QmlDialogTest, AViewBuiltAndShownAtOnceDrawsOnceAndShowsWhatChangedWhileHidden)
{
    QWidget host;
    host.resize(400, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 30000));
    int frames = 0;
    // Every request the view had pending is due before this timer fires.
    const auto settle = [] {
        bool due = false;
        QTimer::singleShot(100, Qt::PreciseTimer, [&due] { due = true; });
        EXPECT_TRUE(spinUntil([&due] { return due; }));
    };
    auto* view = new OV2::QmlWidget(document("import QtQuick 2.15\nRectangle { color: \"#00ff00\" }\n"), &host,
                                    [](OV2::QmlWidget*) {});
    // The centre of each frame as drawn, read before anything else draws.
    QColor drawn;
    // afterRendering comes while the frame's buffer is still bound, so glReadPixels reads the
    // frame just drawn. The size is taken at each frame because the view is resized later: at a
    // ratio of 1 the pixel is (60, 40) for 120 x 80 and (30, 25) for 60 x 50.
    QObject::connect(
        view->quickWindow(), &QQuickWindow::afterRendering, view,
        [&frames, &drawn, view] {
            ++frames;
            const QSize size = view->size() * view->devicePixelRatioF();
            unsigned char pixel[4] = {};
            QOpenGLContext::currentContext()->functions()->glReadPixels(size.width() / 2, size.height() / 2, 1, 1,
                                                                       GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            drawn = QColor(pixel[0], pixel[1], pixel[2]);
        },
        Qt::DirectConnection);
    view->setGeometry(10, 10, 120, 80);
    view->show();
    // A second, needless frame would come from a pending request, so the count is read only after
    // those have had time to fire.
    settle();
    EXPECT_EQ(frames, 1) << "built and shown at once";
    EXPECT_EQ(drawn, QColor(0, 255, 0));

    view->hide();
    ASSERT_TRUE(view->rootObject());
    // Here the colour of the last frame is checked and not the number of frames: a show that
    // reused the old picture would leave it green.
    view->rootObject()->setProperty("color", QColor(0, 0, 255));
    view->resize(60, 50);
    view->show();
    settle();
    EXPECT_EQ(drawn, QColor(0, 0, 255)) << "changed while hidden, then shown at once";

    // Shown, a change still draws.
    frames = 0;
    view->rootObject()->setProperty("color", QColor(255, 0, 0));
    EXPECT_TRUE(spinUntil([&frames] { return frames > 0; }));
    EXPECT_EQ(drawn, QColor(255, 0, 0));
}

// What the show's frame lays out (a table loading its cells, a row placing
// its texts) is in that frame: the show draws once and leaves no frame to
// draw; a change afterwards still draws.
TEST_F(QmlDialogTest, TheLayoutOfTheShowsFrameDrawsNoSecondFrame)
{
    QWidget host;
    host.resize(400, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 30000));
    // The table starts at y 20 and has six rows of 60 x 20, so its first cell covers x 0 to 60 and
    // y 20 to 40, with its centre at (30, 30). The black background tells a missing cell apart
    // from a drawn one.
    auto* view = new OV2::QmlWidget(document("import QtQuick 2.15\n"
                                             "Rectangle {\n"
                                             "    color: \"#000000\"\n"
                                             "    TableView {\n"
                                             "        y: 20; width: parent.width; height: parent.height - 20\n"
                                             "        model: 6\n"
                                             "        delegate: Rectangle { implicitWidth: 60; implicitHeight: 20;"
                                             " color: \"#00ff00\" }\n"
                                             "    }\n"
                                             "    Row { Repeater { model: 3; Text { text: \"cell \" + index } } }\n"
                                             "}\n"),
                                    &host, [](OV2::QmlWidget*) {});
    // Takes a running precise timer with a non-zero interval, registered on the view, as the sign
    // of a requested frame. This depends on how the view schedules its frames: with another kind
    // of timer the check would always find nothing.
    const auto pendingFrame = [view] {
        const QList<QAbstractEventDispatcher::TimerInfo> timers =
            QAbstractEventDispatcher::instance()->registeredTimers(view);
        return std::any_of(timers.begin(), timers.end(), [](const QAbstractEventDispatcher::TimerInfo& t) {
            return t.timerType == Qt::PreciseTimer && t.interval > 0;
        });
    };
    int frames = 0;
    QColor drawn;
    QObject::connect(
        view->quickWindow(), &QQuickWindow::afterRendering, view,
        [&frames, &drawn, view] {
            // OpenGL counts rows from the bottom, so at a ratio of 1 and a height of 100 the point
            // 30 from the top is row 70.
            ++frames;
            // A cell's centre, 30 pixels from the top (y upwards).
            const int height = int(view->height() * view->devicePixelRatioF());
            unsigned char pixel[4] = {};
            QOpenGLContext::currentContext()->functions()->glReadPixels(
                int(30 * view->devicePixelRatioF()), height - int(30 * view->devicePixelRatioF()), 1, 1, GL_RGBA,
                GL_UNSIGNED_BYTE, pixel);
            drawn = QColor(pixel[0], pixel[1], pixel[2]);
        },
        Qt::DirectConnection);
    view->setGeometry(10, 10, 200, 100);
    view->show();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(drawn, QColor(0, 255, 0)) << "the cells are laid out in the show's frame";
    EXPECT_FALSE(pendingFrame()) << "the show's layout asks for its frame again";
    // Delivers posted events without letting timers fire, so a frame requested by deferred layout
    // would show up as a pending timer and not yet as a frame.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(pendingFrame());

    ASSERT_TRUE(view->rootObject());
    view->rootObject()->setProperty("color", QColor(0, 0, 255));
    // Exactly two: one for the show and one for the change. The check after it makes sure that no
    // third has been asked for.
    EXPECT_TRUE(spinUntil([&frames] { return frames == 2; }));
    EXPECT_FALSE(pendingFrame());
}

} // namespace test_qmldialog

#include "test_qmldialog.moc"

namespace test_qmldialog {

// A popup that closes on an outside press closes at a press elsewhere in the
// view's window, which its scene never sees; a press in another window
// leaves it open, and a popup that never closes by itself stays.
TEST_F(QmlDialogTest, APressElsewhereInTheWindowClosesTheViewsPopupsThatCloseOnAnOutsidePress)
{
    QWidget host;
    host.resize(400, 240);
    auto* view = new OV2::QmlWidget(document("import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                                             "Item {\n"
                                             "  Popup { objectName: \"closing\"; x: 10; y: 10; width: 50; height: 50\n"
                                             "    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape }\n"
                                             "  Popup { objectName: \"staying\"; x: 100; y: 10; width: 50; height: 50\n"
                                             "    closePolicy: Popup.NoAutoClose }\n"
                                             "}\n"),
                                    &host, [](OV2::QmlWidget*) {});
    // The view covers x 0 to 200 and the plain widget starts at 220, so a press on that widget
    // lands in the same window but never on the view.
    view->setGeometry(0, 0, 200, 240);
    auto* beside = new QWidget(&host);
    beside->setGeometry(220, 0, 180, 240);
    // Without a parent this is a window of its own, which is what the first case needs.
    QWidget elsewhere;
    elsewhere.setGeometry(700, 100, 120, 80);
    host.move(100, 100);
    host.show();
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 30000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere, 30000));
    ASSERT_NE(view->rootObject(), nullptr);
    // A Popup is a QObject and not an item of the scene, so it is looked up in the tree of QObject
    // children.
    QObject* closing = view->rootObject()->findChild<QObject*>(QStringLiteral("closing"));
    QObject* staying = view->rootObject()->findChild<QObject*>(QStringLiteral("staying"));
    ASSERT_NE(closing, nullptr);
    ASSERT_NE(staying, nullptr);
    // Qt sets opened only when the popup is fully open, after any enter transition, so no press is
    // sent while one is still opening.
    const auto opened = [](QObject* popup) { return popup->property("opened").toBool(); };
    // Also used when both are still open from the previous case, where the wait ends at once.
    const auto openBoth = [&] {
        for (QObject* popup : {closing, staying})
            QMetaObject::invokeMethod(popup, "open");
        return spinUntil([&] { return opened(closing) && opened(staying); });
    };

    struct Case
    {
        const char* where;
        QWidget* target;
        QPoint at;
        bool closes;
    };
    // The case that must leave the popup open comes first, so it starts from freshly opened
    // popups. Each point is the centre of its target, in the target's own coordinates: (60, 40) in
    // 120 x 80 and (90, 120) in 180 x 240.
    for (const Case c : {Case{"in another window", &elsewhere, QPoint(60, 40), false},
                         Case{"beside the view in its window", beside, QPoint(90, 120), true}}) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(openBoth());
        QTest::mouseClick(c.target, Qt::LeftButton, Qt::NoModifier, c.at);
        // The press is handled at once; the popup's own exit runs queued.
        QCoreApplication::processEvents();
        // Closing may take some turns of the event loop, so it is waited for; staying open is
        // checked directly after the events above.
        if (c.closes)
            EXPECT_TRUE(spinUntil([&] { return !opened(closing); }));
        else
            EXPECT_TRUE(opened(closing));
        EXPECT_TRUE(opened(staying)) << "a popup that never closes by itself stays";
    }
}

} // namespace test_qmldialog
