#pragma once

// The presets menus asked for while it lives, recorded in place of the
// program's menu: where, of which kind, on which target.

#include "app/presets/presetsmenuopener.h"

#include <QPoint>

#include <vector>

namespace OV2::test {

struct PresetsMenuRequests
{
    struct Request
    {
        QPoint at;
        PresetType type;
        PresetTarget* target;
    };

    PresetsMenuRequests()
    {
        setPresetsMenuOpener([this](const QPoint& at, PresetType type, PresetTarget* target) {
            requests.push_back({at, type, target});
        });
    }
    ~PresetsMenuRequests() { setPresetsMenuOpener({}); }
    PresetsMenuRequests(const PresetsMenuRequests&) = delete;
    PresetsMenuRequests& operator=(const PresetsMenuRequests&) = delete;

    std::vector<Request> requests;
};

} // namespace OV2::test
