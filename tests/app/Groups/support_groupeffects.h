#pragma once

// A stand-alone group of fake shapes with its effects backend, on the
// recording render side.

#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/standaloneeffectsgroup.h"
#include "app/support_effectsrenderside.h"

#include <memory>
#include <vector>

namespace OV2::test {

struct EffectsGroupFixture
{
    explicit EffectsGroupFixture(int shapes = 3)
    {
        for (int i = 0; i < shapes; ++i)
            addShape();
        backend = std::make_unique<GroupEffectsBackend>(&group, group.objects);
    }
    FakeGroupObject& addShape()
    {
        owned.push_back(std::make_unique<FakeGroupObject>(quint32(owned.size() + 1)));
        group.objects.push_back(owned.back().get());
        return *owned.back();
    }
    // Switches the effect and returns how often its completion ran.
    int toggle(Effect e, bool on, bool* ok = nullptr)
    {
        int calls = 0;
        backend->toggleEffect(e, on, [&calls, ok](bool success) {
            ++calls;
            if (ok)
                *ok = success;
        });
        return calls;
    }

    InstalledRecorder side;
    StandaloneEffectsGroup group{SceneID(1), RenderGroupID(2)};
    std::vector<std::unique_ptr<FakeGroupObject>> owned;
    std::unique_ptr<GroupEffectsBackend> backend;
};

} // namespace OV2::test
