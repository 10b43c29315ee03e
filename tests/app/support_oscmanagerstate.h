#pragma once

// The OSC manager's state as the render side holds it, read there once
// what was posted before has run.

#include "src/core/glmanager.h"
#include "src/ressource/oscmanager.h"

#include <QString>

namespace OV2::test {

struct OscManagerState
{
    bool enabled = false;
    bool listening = false;
    int inputPort = 0;
    int outputPort = 0;
    QString outputIp;
    int boundPort = 0;
};

inline OscManagerState oscManagerState(GLManager& manager)
{
    OscManagerState s;
    manager.post([&s] {
        OSCManager& osc = OSCManager::instance();
        s = {osc.isEnabled(), osc.isListening(), osc.inputPort(), osc.outputPort(), osc.outputIp(),
             int(osc.boundPort())};
    }, true);
    return s;
}

} // namespace OV2::test
