#pragma once

// Controller inputs with a JACK server of the suite's own, through which
// the MIDI manager's JACK backend reaches a test's devices.

#include "src/ressource/midimanager.h"
#include "src/ressource/rtmidibackend.h"

#include "support_bindingfixture.h"
#include "support/jackcontroller.h"
#include "support/jackserver.h"

#include <gtest/gtest.h>

#include <string>

namespace OV2::test {

class JackMidiFixture : public ControllerInputsFixture
{
protected:
    static void SetUpTestSuite() { server = new JackServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void TearDown() override
    {
        onRender([] { MidiManager::instance().setBackend(nullptr); });
        ControllerInputsFixture::TearDown();
    }

    // The suite's server runs; else what stopped it.
    static ::testing::AssertionResult serverRuns()
    {
        if (server && server->isRunning())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (server ? server->error().toStdString() : "");
    }

    // The MIDI manager on the JACK backend, switched to the device; its
    // JACK clients may be refused as a controller's are.
    bool openDevice(const std::string& device)
    {
        bool open = false;
        onRender([&] {
            std::string error;
            MidiManager& midi = MidiManager::instance();
            midi.setBackend(RtMidiBackend::create(RtMidiBackend::Service::Jack, error));
            for (int attempt = 0; attempt < JackController::Attempts && !open; ++attempt)
                open = midi.switchToDevice(device);
        });
        return open;
    }

    static inline JackServer* server = nullptr;
};

} // namespace OV2::test
