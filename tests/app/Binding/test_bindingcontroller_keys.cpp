// Keys typed in a real window, end to end: bindings applied by the binding
// controller make one key set a group opacity's value and another play a
// sequence (whose action sends feedback on to OSC, under the lock ranks);
// while a text field has the focus, no key reaches them.

#include "app/Binding/bindingcontroller.h"
#include "app/controllersfabric.h"
#include "app/controllerstartup.h"
#include "app/sequences/sequenceactions.h"
#include "app/sequences/sequencebackend.h"
#include "app/textinputwitness.h"
#include "src/ressource/binding.h"
#include "src/ressource/keyboardmanager.h"

#include "support_bindingfixture.h"
#include "support_bindingpeers.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>

using namespace OV2;
using SequenceAction = SharedConstants::SequenceAction;

namespace {

// A shown window with a plain widget and a text field, the application's
// key filters installed as the main window installs them.
class KeysEndToEnd : public test::ControllerInputsFixture
{
protected:
    void SetUp() override
    {
        ControllerInputsFixture::SetUp();
        if (HasFatalFailure())
            return;
        fabric = std::make_unique<ControllersFabric>();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        stage = new QWidget;
        stage->setFocusPolicy(Qt::StrongFocus);
        stage->setMinimumSize(100, 50);
        field = new QLineEdit;
        layout->addWidget(stage);
        layout->addWidget(field);
        installKeyFilters(*manager, window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
        window->activateWindow();
        stage->setFocus();
        ASSERT_TRUE(test::spinUntil([&] { return stage->hasFocus(); }));
    }
    void TearDown() override
    {
        resetOsc();
        // No key is handled once the witness goes.
        KeyboardManager::instance().setTextInputCheck({});
        window.reset();
        fabric.reset();
        ControllerInputsFixture::TearDown();
    }

    std::unique_ptr<ControllersFabric> fabric;
    std::unique_ptr<QWidget> window;
    QWidget* stage = nullptr;
    QLineEdit* field = nullptr;
};

} // namespace

TEST_P(KeysEndToEnd, KeysSetAValueAndPlayASequenceButNotWhileTyping)
{
    QProcess dump;
    test::startOscDump(dump, *manager);
    ASSERT_FALSE(HasFailure());

    test::Opacity opacity;
    const int setValue = opacity.backend.assignableInterface()->globalIdOf(AnimableParameterBackend::SetValue);
    ASSERT_NE(setValue, 0);
    // Playing the sequence shows it, and the opacity it brings goes back to
    // the OSC surface, from within the key's delivery.
    SequenceBackend sequence(SceneID(7));
    sequence.assignName(QStringLiteral("Intro"));
    std::atomic<int> plays{0};
    SequenceActions::Services services;
    services.gridName = [](SceneID) { return QStringLiteral("Main"); };
    services.displayQuantized = [&plays, setValue](SequenceBackend*, Beats) {
        ++plays;
        BindingController::instance().feedback(setValue, QVariant(50.0));
    };
    auto sequenceActions = SequenceActions::createInterface(&sequence, nullptr, services);
    const int play = sequenceActions->globalIdOf(int(SequenceAction::Play));
    ASSERT_NE(play, 0);

    // A held key on the range 0.2..0.6: pressed 60, released 20.
    Binding fader;
    fader.command = opacity.backend.assignableInterface()->actionByGlobalId(setValue)->commandName();
    binding::Key held(Qt::Key_A);
    held.forceToggle = false;
    held.min = 0.2f;
    held.max = 0.6f;
    fader.key = held;
    fader.osc = binding::OSC(QStringLiteral("/group/opacity"));
    ASSERT_TRUE(apply(fader, setValue));
    Binding button;
    button.command = sequenceActions->actionByGlobalId(play)->commandName();
    button.key = binding::Key(Qt::Key_P);
    ASSERT_TRUE(apply(button, play));

    QTest::keyPress(stage, Qt::Key_A);
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(opacity.backend.value() - 60.0f) < 0.01f; })) << opacity.backend.value();
    QTest::keyRelease(stage, Qt::Key_A);
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(opacity.backend.value() - 20.0f) < 0.01f; })) << opacity.backend.value();
    // The sequence plays on the press (its action takes any value).
    QTest::keyPress(stage, Qt::Key_P);
    ASSERT_TRUE(test::spinUntil([&] { return plays >= 1; }));
    QTest::keyRelease(stage, Qt::Key_P);
    ASSERT_TRUE(test::spinUntil([&] { return dump.canReadLine(); }));
    EXPECT_EQ(QString::fromUtf8(dump.readLine()).trimmed().toStdString(), "00000000.00000000 /group/opacity f 0.500000");
    QCoreApplication::processEvents();
    const int played = plays;

    // Typing in the text field: the letters reach the field, not the actions.
    field->setFocus();
    ASSERT_TRUE(test::spinUntil([&] { return field->hasFocus() && TextInputWitness::instance()->isTextInputActive(); }));
    QTest::keyClicks(field, QStringLiteral("ap"));
    ASSERT_TRUE(test::spinUntil([&] { return field->text() == QLatin1String("ap"); }));
    QCoreApplication::processEvents();
    manager->waitForPendingTasks();
    EXPECT_NEAR(opacity.backend.value(), 20.0f, 0.01f);
    EXPECT_EQ(plays, played);

    // Back on the stage, the keys drive them again.
    stage->setFocus();
    ASSERT_TRUE(test::spinUntil([&] { return !TextInputWitness::instance()->isTextInputActive(); }));
    QTest::keyClick(stage, Qt::Key_P);
    ASSERT_TRUE(test::spinUntil([&] { return plays > played; }));

    BindingController::instance().removeKeyboardBinding(setValue);
    BindingController::instance().removeKeyboardBinding(play);
    BindingController::instance().removeOscBinding(setValue);
    manager->waitForPendingTasks();
    dump.kill();
    dump.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Threads, KeysEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });
