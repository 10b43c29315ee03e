// The bands as the render side sees them: float ressources of the GL
// manager that an animated opacity follows, on a real render thread and
// single-threaded.

#include "app/sequences/audioanalysis.h"
#include "app/sequences/audioanalysisband.h"
#include "app/sequences/audiobackend.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/animationhost.h"
#include "src/ressource/ressourceclient.h"

#include "support/glmanagerfixture.h"
#include "support_audiosignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace OV2;
using namespace OV2::test;

namespace {
class AudioBandsRender : public GLManagerTest
{
protected:
    void SetUp() override
    {
        GLManagerTest::SetUp();
        manager->useForAnimableParameters();
        backend = AudioBackend::createNull();
        analysis = std::make_unique<AudioAnalysis>(manager.get(), backend.get());
    }
    void TearDown() override
    {
        analysis.reset();
        setAnimationHost(nullptr);
        GLManagerTest::TearDown();
    }
    void feedBass(int blocks, float amplitude)
    {
        for (int i = 0; i < blocks; ++i, offset += 2048) {
            const auto s = sine(100.0, 2048, amplitude, 44100, offset);
            analysis->feedAudio(s.data(), 2048);
        }
    }
    std::unique_ptr<AudioBackend> backend;
    std::unique_ptr<AudioAnalysis> analysis;
    long long offset = 0;
};
} // namespace

TEST_P(AudioBandsRender, BandsAreRegisteredFloatRessourcesThatAnOpacityFollows)
{
    const RessourceID low = analysis->lowBandRessourceId();
    ASSERT_FALSE(low.isNull());
    EXPECT_NE(analysis->midBandRessourceId(), low);
    EXPECT_EQ(audioBandRessource(0), low);
    EXPECT_TRUE(manager->hasRessource(low));

    std::atomic<float> opacity{-1.0f};
    RessourceClient shown(RessourceClient::Float, [&](const AnyValue& v) { opacity = anyCast<float>(v); }, false);
    RessourceID bound;
    AnimableParameterClientWrapper parameter(
        "opacity", 0, [&](const AnyValue& v) { opacity = anyCast<float>(v); }, [&](RessourceID r) { bound = r; },
        AnyValue(0.0f), AnyValue(0.0f), AnyValue(1.0f));
    bool switched = false;
    parameter.setAnimationMode(8, [&] { switched = true; });
    ASSERT_TRUE(spinUntil([&] { return switched; }));
    ASSERT_FALSE(bound.isNull());
    manager->registerClientForRessource(bound, &shown);

    analysis->setActivated(true);
    feedBass(4, 1.0f);
    EXPECT_TRUE(spinUntil([&] { return opacity.load() > 0.95f; })) << opacity.load();
    // Silence: the opacity falls with the envelope, to 0.
    feedBass(30, 0.0f);
    EXPECT_TRUE(spinUntil([&] { return opacity.load() == 0.0f; })) << opacity.load();
    manager->unregisterClientForRessource(bound, &shown);
    analysis->setActivated(false);
}

TEST_P(AudioBandsRender, TheBandsLeaveTheRenderSideWithTheAnalysis)
{
    const RessourceID ids[3] = {analysis->lowBandRessourceId(), analysis->midBandRessourceId(),
                                analysis->highBandRessourceId()};
    analysis.reset();
    for (const RessourceID id : ids)
        EXPECT_FALSE(manager->hasRessource(id));
    EXPECT_TRUE(audioBandRessource(0).isNull());
}

INSTANTIATE_TEST_SUITE_P(Threads, AudioBandsRender, ::testing::Bool());
