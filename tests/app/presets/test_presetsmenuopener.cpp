// The road from the model's backends to the presets menu: the installed
// opener gets the point, the kind and the target; without one nothing opens.
#include "app/presets/presetsmenuopener.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using OV2::PresetType;

TEST(PresetsMenuOpener, TheInstalledOpenerGetsTheRequestAndNoneLeavesALogLine)
{
    struct Request
    {
        QPoint at;
        PresetType type;
        OV2::PresetTarget* target;
    };
    std::vector<Request> requests;
    OV2::setPresetsMenuOpener([&requests](const QPoint& at, PresetType type, OV2::PresetTarget* target) {
        requests.push_back({at, type, target});
    });
    auto* const target = reinterpret_cast<OV2::PresetTarget*>(std::uintptr_t(0x10));
    OV2::openPresetsMenu(QPoint(3, 4), PresetType::ShaderPreset, target);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at, QPoint(3, 4));
    EXPECT_EQ(requests[0].type, PresetType::ShaderPreset);
    EXPECT_EQ(requests[0].target, target);

    OV2::setPresetsMenuOpener({});
    OV2::test::MessageCapture capture;
    OV2::openPresetsMenu(QPoint(), PresetType::GroupPreset, nullptr);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(capture.contains(QStringLiteral("No presets menu")));
}

} // namespace
