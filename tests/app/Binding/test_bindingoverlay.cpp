// QML learn mode under a real QML engine and X server: with keyboard learn
// on, the "BindingOverlay" over a control takes the learn colour; a click
// (X input through xdotool) makes its action the one being learned, with
// the active border; keys typed then bind to it and show on the overlay and
// as one row of the keyboard page; Delete removes the binding again. The
// window's pixels are read back at chosen points.

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/controllersfabric.h"
#include "app/controllerstartup.h"
#include "app/qmlregistration.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscmanager.h"

#include "support_bindingfixture.h"
#include "support_bindingpeers.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

using namespace OV2;

namespace overlaytest {

// A white control of 200 x 60 with its overlay, at 40, 40 in its window.
const char* const stageQml = R"(
import QtQuick 2.15
import "qrc:/ui_qml/Binding"
Rectangle {
    width: 300; height: 160; color: "black"
    Rectangle {
        objectName: "control"
        x: 40; y: 40; width: 200; height: 60; color: "white"
        BindingOverlay { objectName: "overlay"; assignableInterface: fader; actionId: 1 }
    }
}
)";

using test::Fader;

// Compares red, green and blue separately and ignores alpha. The tolerance leaves room for
// rounding when the overlay is blended with the control.
bool channelsNear(QRgb a, QColor b, int tolerance = 6)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
           && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Shows the stage in a real window and shares one Fader between the QML overlay, the controller
// and the dialog's rows. Tests act through X input and then poll, because clicks and keys arrive
// later through the event loop.
class BindingOverlayTest : public test::ControllerInputsFixture
{
protected:
    void SetUp() override
    {
        ControllerInputsFixture::SetUp();
        // The skip returns from SetUp at once, but TearDown still runs, with the pointers below
        // still null.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        // The static initialiser runs once per process, although SetUp runs again for each
        // threading mode.
        static const bool qmlTypes = (registerQmlTypes(), true);
        (void)qmlTypes;
        // The protocol managers exist on their thread before the controller
        // hears their learning.
        manager->post([] {
            // The first instance() call creates each manager, so it has to happen inside this
            // posted task. The true argument makes post wait, so all three exist when
            // connectProtocolManagers runs.
            MidiManager::instance();
            OSCManager::instance();
            ArtnetManager::instance();
        }, true);
        controller().connectProtocolManagers();
        fabric = std::make_unique<ControllersFabric>();
        dialog = std::make_unique<BindingsDialog>();
        fader = std::make_unique<Fader>();
        ASSERT_TRUE(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("stage.qml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stageQml);
        file.close();
        view = std::make_unique<QQuickView>();
        // Set before the source is loaded, because the stage's "assignableInterface: fader" looks
        // this name up while the overlay is being created.
        view->rootContext()->setContextProperty(QStringLiteral("fader"), fader->interface.get());
        view->setSource(QUrl::fromLocalFile(file.fileName()));
        ASSERT_TRUE(view->errors().isEmpty()) << view->errors().first().toString().toStdString();
        installKeyFilters(*manager, view.get());
        view->setPosition(100, 100);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), 30000));
        view->requestActivate();
        // xdotool sends keys to the window that has the focus, so typing before the view is active
        // could miss it.
        ASSERT_TRUE(test::spinUntil([&] { return view->isActive(); }));
        overlay = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("overlay"));
        ASSERT_NE(overlay, nullptr);
    }
    void TearDown() override
    {
        // Null when SetUp skipped before making the dialog. Learning is switched off while the
        // overlay and the fader still exist.
        if (dialog)
            dialog->editAssignments(LearnProtocol::Keyboard, false);
        // The KeyboardManager outlives this test, so its check is emptied before the view goes.
        KeyboardManager::instance().setTextInputCheck({});
        // The view goes before the fader because its QML context holds a plain pointer to the
        // fader's interface.
        view.reset();
        fader.reset();
        dialog.reset();
        fabric.reset();
        ControllerInputsFixture::TearDown();
    }
    static BindingController& controller() { return BindingController::instance(); }

    QRgb pixel(int x, int y)
    {
        // Each call grabs a new image of the window, so polling sees later frames. The coordinates
        // are image pixels, equal to QML units at a device pixel ratio of 1.
        return view->grabWindow().pixel(x, y);
    }
    // Real X input where xdotool and an X server are there.
    static void xdotool(const QStringList& arguments)
    {
        // A failed assertion returns from this helper only, and the test carries on to its next
        // wait. execute blocks until xdotool exits, not until the window has handled the input.
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(tool.isEmpty()) << "xdotool is missing";
        ASSERT_EQ(QProcess::execute(tool, arguments), 0);
    }
    void clickAt(QPoint local)
    {
        // xdotool takes screen positions: with the view's content at 100, 100, the point 140, 70
        // becomes 240, 170.
        const QPoint global = view->mapToGlobal(local);
        xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
    }
    void typeKey(const QString& name) { xdotool({QStringLiteral("key"), name}); }
    // Read anew from the controller on each call, and empty while the fader has no key bound.
    std::optional<binding::Key> keyBinding() { return controller().getBinding(fader->id()).key; }

    QTemporaryDir dir;
    std::unique_ptr<ControllersFabric> fabric;
    std::unique_ptr<BindingsDialog> dialog;
    std::unique_ptr<Fader> fader;
    std::unique_ptr<QQuickView> view;
    // Owned by the view's item tree, so it must not be used once the view is reset.
    QQuickItem* overlay = nullptr;
};

TEST_P(BindingOverlayTest, ClickThenKeysBindTheControlAndDeleteUnbindsIt)
{
    // The middle of the control: 40 + 200 / 2 and 40 + 60 / 2.
    const QPoint inside(140, 70);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(channelsNear(pixel(inside.x(), inside.y()), Qt::white)) << "no overlay outside learn mode";

    dialog->editAssignments(LearnProtocol::Keyboard, true);
    ASSERT_TRUE(test::spinUntil([&] { return overlay->isVisible(); }));
    // #0099ff at alpha 0.75 over white, with the lighter border around it.
    const QColor fill(qRound(0.75 * 0 + 0.25 * 255), qRound(0.75 * 153 + 0.25 * 255), 255);
    // Three quarters of #0099ff over one quarter of white gives red 64, green 179 and blue 255.
    // Visibility can change before the new colour is drawn, hence a second wait.
    ASSERT_TRUE(test::spinUntil([&] { return channelsNear(pixel(inside.x(), inside.y()), fill); }))
        << QColor(pixel(inside.x(), inside.y())).name().toStdString();
    // The point 41, 70 lies just inside the control's left edge, on the overlay's border. The
    // active colour must not be there before the click, or finding it afterwards would prove
    // nothing.
    EXPECT_FALSE(channelsNear(pixel(41, 70), QColor(QStringLiteral("#FFB11B"))));

    clickAt(inside);
    // The click has to make this action the active one first, since the keys typed next bind to
    // whichever action is being learned.
    ASSERT_TRUE(test::spinUntil([&] { return controller().activeActionId() == fader->id(); }));
    ASSERT_TRUE(test::spinUntil([&] { return channelsNear(pixel(41, 70), QColor(QStringLiteral("#FFB11B"))); }))
        << QColor(pixel(41, 70)).name().toStdString();
    EXPECT_TRUE(overlay->property("active").toBool());

    typeKey(QStringLiteral("a"));
    ASSERT_TRUE(test::spinUntil([&] { return keyBinding() && keyBinding()->key == Qt::Key_A; }));
    ASSERT_TRUE(test::spinUntil([&] { return dialog->keyboardInterface().rowCount() == 1; }));
    // The row's range: 20 to 70 of the control's 0..100.
    BindingWidget* row = dialog->keyboardInterface().rowWidgets().front();
    // The boxes use the control's units while the binding stores fractions of its range: 20 of
    // 0..100 becomes 0.2 and 70 becomes 0.7.
    row->findChild<QDoubleSpinBox*>(QStringLiteral("minimum"))->setValue(20.0);
    row->findChild<QDoubleSpinBox*>(QStringLiteral("maximum"))->setValue(70.0);
    ASSERT_TRUE(test::spinUntil([&] { return keyBinding() && std::abs(keyBinding()->min - 0.2f) < 1e-4f; }));

    typeKey(QStringLiteral("b"));
    // A second key replaces the first on the same action and keeps the range set in the row.
    ASSERT_TRUE(test::spinUntil([&] { return keyBinding() && keyBinding()->key == Qt::Key_B; }));
    EXPECT_NEAR(keyBinding()->min, 0.2f, 1e-4f) << "the first range stays";
    EXPECT_NEAR(keyBinding()->max, 0.7f, 1e-4f);
    ASSERT_TRUE(test::spinUntil([&] { return overlay->property("bindingText").toString() == QLatin1String("B"); }));
    ASSERT_TRUE(test::spinUntil([&] { return dialog->keyboardInterface().rowWidgets().front()->dataText() == "B"; }));
    EXPECT_EQ(dialog->keyboardInterface().rowCount(), 1u);
    // One resource left means that the input for A went when B was bound, so A no longer drives
    // the fader.
    EXPECT_EQ(controller().connectionsManager().ressourcesOfAction(fader->id()).size(), 1u);

    // While an action is being learned, Delete clears its binding and is not bound as a key
    // itself.
    typeKey(QStringLiteral("Delete"));
    ASSERT_TRUE(test::spinUntil([&] { return !keyBinding(); }));
    // Checked without waiting: the row has to be gone as soon as the binding is.
    EXPECT_EQ(dialog->keyboardInterface().rowCount(), 0u);
    ASSERT_TRUE(test::spinUntil([&] { return overlay->property("bindingText").toString().isEmpty(); }));

    // Learn mode off: the overlay and the active action go.
    dialog->editAssignments(LearnProtocol::Keyboard, false);
    ASSERT_TRUE(test::spinUntil([&] { return !overlay->isVisible(); }));
    EXPECT_FALSE(controller().hasActiveLearningAction());
    // White again shows that the learn colour was only drawn over the control.
    ASSERT_TRUE(test::spinUntil([&] { return channelsNear(pixel(inside.x(), inside.y()), Qt::white); }));
}

// Runs the whole sequence once per threading mode, with the mode's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Threads, BindingOverlayTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });

} // namespace overlaytest
