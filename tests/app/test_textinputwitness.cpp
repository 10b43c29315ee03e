// Keys typed with real X input (xdotool) against the keyboard bindings, with
// the application's key filters installed as the main window installs them:
// letters typed into a file dialog's file name (while its completer's list
// is open), a file dialog's file list, a dialog's combo box or a QML text
// field never reach a binding of K; a key on a main window's button or list
// and on an output window does. In learn mode a key pressed on the Controls
// window binds itself; typing into one of its range boxes or a file name
// does not.

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Binding/bindingwidget.h"
#include "app/controllersfabric.h"
#include "app/controllerstartup.h"
#include "app/textinputwitness.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/keyboardtoggleressource.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/ressourceclient.h"

#include "app/Binding/support_bindingpeers.h"
#include "support/glmanagerfixture.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QOpenGLWindow>
#include <QProcess>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

using namespace OV2;

namespace typingtest {

// Runs xdotool while the events go on: each key reaches the window that
// holds the keyboard when it is typed, as a person's keys do (a list that
// opens under the typing takes the next keys).
void xdotool(const QStringList& arguments)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(tool.isEmpty()) << "xdotool is missing";
    QProcess process;
    process.start(tool, arguments);
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(test::spinUntil([&] { return process.state() == QProcess::NotRunning; }));
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0);
}

void typeText(const QString& text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), text});
}

// Waits until the window has the keyboard of the X server.
bool activate(QWidget* window)
{
    window->activateWindow();
    return test::spinUntil([window] { return window->isActiveWindow(); });
}

// Files for a file dialog to list and complete.
struct Folder
{
    Folder()
    {
        for (const char* name : {"jolly.txt", "junk.ov", "junk2.ov"})
            test::writeAll(dir.filePath(QLatin1String(name)), "x");
    }
    QTemporaryDir dir;
};

// The places the keyboard can be in, each shown by a row of the table below.
struct Places
{
    Places()
    {
        window.setWindowTitle(QStringLiteral("Main"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        list->addItems({QStringLiteral("jolly"), QStringLiteral("junk"), QStringLiteral("kite")});
        layout->addWidget(list);
        window.resize(300, 300);
        window.move(0, 0);
        window.show();
    }
    // The file dialog of File > Open... and of the sources' "Add media".
    QFileDialog& fileDialog()
    {
        if (!files) {
            files = std::make_unique<QFileDialog>(&window, QStringLiteral("Open"), folder.dir.path(),
                                                  QStringLiteral("All files (*)"));
            files->setOption(QFileDialog::DontUseNativeDialog, true);
            files->setFileMode(QFileDialog::ExistingFile);
            files->move(320, 0);
            files->open();
        }
        return *files;
    }
    QLineEdit* fileName() { return fileDialog().findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
    // The file list shown: the detail view or the list view.
    QAbstractItemView* fileList()
    {
        for (const char* name : {"treeView", "listView"}) {
            auto* view = fileDialog().findChild<QAbstractItemView*>(QLatin1String(name));
            if (view && view->isVisible())
                return view;
        }
        return nullptr;
    }
    QString currentFile()
    {
        QAbstractItemView* view = fileList();
        return view ? view->currentIndex().data().toString() : QString();
    }

    Folder folder;
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Play"));
    QListWidget* list = new QListWidget;
    std::unique_ptr<QFileDialog> files;
    std::unique_ptr<QDialog> dialog;
    QComboBox* combo = nullptr;
    std::unique_ptr<QQuickWidget> quick;
    std::unique_ptr<QOpenGLWindow> output;
};

struct Place
{
    const char* name;
    const char* typed;
    bool reachesBinding;
    // Shows the place with the keyboard in it; false when it could not.
    std::function<bool(Places&)> enter;
    // The place took what was typed, down to its last letter.
    std::function<bool(Places&)> received;
};

const std::vector<Place>& places()
{
    static const std::vector<Place> table = {
        {"the file dialog's file name, its completer's list open", "junk.ov", false,
         [](Places& p) {
             QLineEdit* field = p.fileName();
             return field && activate(&p.fileDialog()) && test::spinUntil([field] { return field->hasFocus(); });
         },
         [](Places& p) {
             QLineEdit* field = p.fileName();
             return field->text() == QLatin1String("junk.ov") && field->completer()
                    && field->completer()->popup()->isVisible();
         }},
        {"the file dialog's file list, searching as typed", "junk2", false,
         [](Places& p) {
             QAbstractItemView* view = p.fileList();
             if (!view || !activate(&p.fileDialog())
                 || !test::spinUntil([view] { return view->model()->rowCount(view->rootIndex()) == 3; }))
                 return false;
             // A click on the first file gives the list the keyboard.
             const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
             const QPoint at = view->viewport()->mapToGlobal(view->visualRect(first).center());
             xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("click"), QStringLiteral("1")});
             return test::spinUntil([view] { return view->hasFocus(); });
         },
         [](Places& p) { return p.currentFile() == QLatin1String("junk2.ov"); }},
        {"a dialog's combo box, choosing as typed", "junk2", false,
         [](Places& p) {
             p.dialog = std::make_unique<QDialog>(&p.window);
             p.combo = new QComboBox(p.dialog.get());
             p.combo->addItems({QStringLiteral("jolly"), QStringLiteral("junk"), QStringLiteral("junk2")});
             p.dialog->move(0, 340);
             p.dialog->show();
             p.combo->setFocus();
             return activate(p.dialog.get()) && test::spinUntil([&p] { return p.combo->hasFocus(); });
         },
         [](Places& p) { return p.combo->currentText() == QLatin1String("junk2"); }},
        {"a QML text field (the sequencer's rename field)", "junk.ov", false,
         [](Places& p) {
             p.quick = std::make_unique<QQuickWidget>();
             p.quick->setResizeMode(QQuickWidget::SizeRootObjectToView);
             const QString qml = p.folder.dir.filePath(QStringLiteral("field.qml"));
             test::writeAll(qml, "import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                                 "TextField { objectName: \"renameField\"; width: 200; height: 30 }\n");
             p.quick->setSource(QUrl::fromLocalFile(qml));
             p.quick->move(0, 340);
             p.quick->resize(200, 30);
             p.quick->show();
             if (!p.quick->rootObject() || !activate(p.quick.get()))
                 return false;
             p.quick->rootObject()->forceActiveFocus();
             return test::spinUntil([&p] { return p.quick->rootObject()->hasActiveFocus(); });
         },
         [](Places& p) { return p.quick->rootObject()->property("text").toString() == QLatin1String("junk.ov"); }},
        {"a button of the main window", "k", true,
         [](Places& p) {
             p.button->setFocus();
             return activate(&p.window) && test::spinUntil([&p] { return p.button->hasFocus(); });
         },
         [](Places&) { return true; }},
        {"a list of the main window", "k", true,
         [](Places& p) {
             p.list->setFocus();
             return activate(&p.window) && test::spinUntil([&p] { return p.list->hasFocus(); });
         },
         [](Places& p) { return p.list->currentItem() && p.list->currentItem()->text() == QLatin1String("kite"); }},
        {"an output window", "k", true,
         [](Places& p) {
             p.output = std::make_unique<QOpenGLWindow>();
             p.output->setGeometry(700, 400, 200, 150);
             p.output->show();
             p.output->requestActivate();
             return test::spinUntil([&p] { return QGuiApplication::focusWindow() == p.output.get(); });
         },
         [](Places&) { return true; }},
    };
    return table;
}

// The key filters on a GL manager's controller inputs, and a toggle input
// bound to K (pushing true on the press and false on the release).
class TypingTest : public test::GLManagerTest
{
protected:
    void SetUp() override
    {
        GLManagerTest::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        manager->useForControllerInputs();
        fabric = std::make_unique<ControllersFabric>();
        host = std::make_unique<QWidget>();
        installKeyFilters(*manager, host.get());
        binding::Key held(static_cast<int>(Qt::Key_K));
        held.forceToggle = false;
        input.setBinding(held, [] {});
        ASSERT_TRUE(KeyboardManager::instance().addActionInput(9100, &input));
        input.addClient(&client);
        bound = true;
    }
    void TearDown() override
    {
        KeyboardManager::instance().setTextInputCheck({});
        if (bound) {
            KeyboardManager::instance().forgetInput(&input);
            input.removeClient(&client);
        }
        host.reset();
        fabric.reset();
        GLManagerTest::TearDown();
    }

    std::unique_ptr<ControllersFabric> fabric;
    std::unique_ptr<QWidget> host;
    KeyboardToggleRessource input;
    bool bound = false;
    std::vector<bool> pushed;
    RessourceClient client{RessourceClient::Bool, [this](const AnyValue& v) { pushed.push_back(anyCast<bool>(v)); }};
};

} // namespace typingtest

using namespace typingtest;

TEST_P(TypingTest, TypingIntoAFieldOrADialogsListNeverReachesABinding)
{
    for (const Place& place : places()) {
        SCOPED_TRACE(place.name);
        Places p;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window, 30000));
        ASSERT_TRUE(place.enter(p));
        QCoreApplication::processEvents();
        pushed.clear();
        ASSERT_NO_FATAL_FAILURE(typeText(QLatin1String(place.typed)));
        EXPECT_TRUE(test::spinUntil([&] { return place.received(p); })) << "the place took the keys";
        if (place.reachesBinding) {
            EXPECT_TRUE(test::spinUntil([&] { return pushed.size() == 2; }));
            EXPECT_EQ(pushed, (std::vector<bool>{true, false}));
        } else {
            EXPECT_TRUE(TextInputWitness::instance()->isTextInputActive());
            EXPECT_TRUE(pushed.empty()) << pushed.size() << " pushes";
        }
    }
}

TEST_P(TypingTest, InLearnModeAKeyOnTheControlsWindowBindsItselfButTypingDoesNot)
{
    BindingController& controller = BindingController::instance();
    GLManager* gl = manager.get();
    controller.setGLManagerSource([gl] { return gl; });
    manager->post([] {
        MidiManager::instance();
        OSCManager::instance();
        ArtnetManager::instance();
    }, true);
    controller.connectProtocolManagers();
    test::Fader fader;
    BindingsDialog dialog;
    const auto keyOf = [&] {
        const std::optional<binding::Key> key = controller.getBinding(fader.id()).key;
        return key ? key->key : -1;
    };

    dialog.showSettings(LearnProtocol::Keyboard);
    dialog.editAssignments(LearnProtocol::Keyboard, true);
    controller.focusLearning(fader.id());
    QPushButton* tab = dialog.tabButton(LearnProtocol::Keyboard);
    tab->setFocus();
    ASSERT_TRUE(activate(&dialog));
    ASSERT_TRUE(test::spinUntil([&] { return tab->hasFocus(); }));
    xdotool({QStringLiteral("key"), QStringLiteral("k")});
    ASSERT_TRUE(test::spinUntil([&] { return keyOf() == Qt::Key_K; }));
    EXPECT_TRUE(pushed.empty()) << "a key being learned reaches no binding";

    ASSERT_TRUE(test::spinUntil([&] { return dialog.keyboardInterface().rowCount() == 1; }));
    auto* minimum = dialog.keyboardInterface().rowWidgets().front()->findChild<QDoubleSpinBox*>(QStringLiteral("minimum"));
    ASSERT_NE(minimum, nullptr);
    minimum->setFocus();
    ASSERT_TRUE(test::spinUntil([&] { return minimum->hasFocus(); }));
    minimum->selectAll();
    typeText(QStringLiteral("5"));
    ASSERT_TRUE(test::spinUntil([&] { return minimum->text().startsWith(QLatin1Char('5')); }))
        << minimum->text().toStdString();
    QCoreApplication::processEvents();
    manager->waitForPendingTasks();
    QCoreApplication::processEvents();
    EXPECT_EQ(keyOf(), int(Qt::Key_K)) << "the typed digit was not learned";

    // A file name typed while learning goes into its field, letter by letter.
    Places p;
    QLineEdit* field = p.fileName();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(activate(&p.fileDialog()));
    ASSERT_TRUE(test::spinUntil([field] { return field->hasFocus(); }));
    typeText(QStringLiteral("junk.ov"));
    EXPECT_TRUE(test::spinUntil([field] { return field->text() == QLatin1String("junk.ov"); }))
        << field->text().toStdString();
    manager->waitForPendingTasks();
    QCoreApplication::processEvents();
    EXPECT_EQ(keyOf(), int(Qt::Key_K));
    EXPECT_TRUE(controller.hasActiveLearningAction());

    dialog.editAssignments(LearnProtocol::Keyboard, false);
    controller.removeKeyboardBinding(fader.id());
    manager->waitForPendingTasks();
    controller.setGLManagerSource([] { return nullptr; });
}

INSTANTIATE_TEST_SUITE_P(Threads, TypingTest, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("RenderThread"); });
