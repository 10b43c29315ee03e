#pragma once

// A GL manager that takes the controller inputs and that the binding
// controller reaches, as the main window sets them up; with the bindings
// dialog for the tests of its pages and rows.

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "src/ressource/learnmodeswitch.h"

#include "support/glmanagerfixture.h"

#include <memory>
#include <optional>

namespace OV2::test {

// The protocols that learn.
inline constexpr LearnProtocol learnProtocols[] = {LearnProtocol::Midi, LearnProtocol::Keyboard, LearnProtocol::OSC,
                                                   LearnProtocol::Artnet};

// Every protocol's learning off and no action waiting to be learnt.
inline void stopAllLearning()
{
    for (LearnProtocol p : learnProtocols)
        LearnModeSwitch::of(p).setLearningActive(false);
    BindingController::instance().clearActiveLearningAction();
}

class ControllerInputsFixture : public GLManagerTest
{
protected:
    void SetUp() override
    {
        GLManagerTest::SetUp();
        if (HasFatalFailure())
            return;
        manager->useForControllerInputs();
        GLManager* gl = manager.get();
        BindingController::instance().setGLManagerSource([gl] { return gl; });
    }
    void TearDown() override
    {
        BindingController::instance().setGLManagerSource([] { return nullptr; });
        GLManagerTest::TearDown();
    }

    // Binds the action as the binding says and waits for the controller's
    // answer: whether it bound.
    static bool apply(const Binding& binding, int actionId)
    {
        std::optional<bool> result;
        BindingController::instance().applyBinding(binding, actionId, [&](bool ok) { result = ok; });
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    // OSC off, on its default ports, as a test leaves it.
    void resetOsc()
    {
        manager->setOSCEnabled(false);
        manager->setOSCInputPort(7000);
        manager->setOSCOutputPort(7001);
    }
};

class BindingsDialogFixture : public ControllerInputsFixture
{
protected:
    void SetUp() override
    {
        ControllerInputsFixture::SetUp();
        if (HasFatalFailure())
            return;
        dialog = std::make_unique<BindingsDialog>();
    }
    void TearDown() override
    {
        // What the dialog queued on the render side runs before it goes.
        manager->post([] {}, true);
        dialog.reset();
        ControllerInputsFixture::TearDown();
    }

    std::unique_ptr<BindingsDialog> dialog;
};

} // namespace OV2::test
