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
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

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

namespace {
// The render thread held in a task of the test's until it lets it go.
class AudioBandsBusyRender : public AudioBandsRender
{
protected:
    void hold()
    {
        manager->post(
            [this] {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_held = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
            },
            false);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held; });
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    void TearDown() override
    {
        release();
        AudioBandsRender::TearDown();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};
} // namespace

// The main window makes its analysis while the render thread is still
// making its context: the analysis is made without waiting for it, its
// bands are found once the render side ran their registrations, and the
// audio thread's updates meanwhile neither wait nor publish.
TEST_P(AudioBandsBusyRender, AnAnalysisIsMadeWithoutWaitingForTheRenderSide)
{
    analysis.reset();
    ASSERT_TRUE(audioBandRessource(0).isNull());
    hold();
    const auto started = std::chrono::steady_clock::now();
    analysis = std::make_unique<AudioAnalysis>(manager.get(), backend.get());
    analysis->setActivated(true);
    feedBass(2, 1.0f);
    // Far below the registration's 10 s bound, which a wait would reach.
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(audioBandRessource(i).isNull()) << i;

    release();
    const RessourceID ids[3] = {analysis->lowBandRessourceId(), analysis->midBandRessourceId(),
                                analysis->highBandRessourceId()};
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(ids[i].isNull()) << i;
        EXPECT_EQ(audioBandRessource(i), ids[i]) << i;
        EXPECT_TRUE(manager->hasRessource(ids[i])) << i;
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    // The envelope of the bass fed before the registration is there.
    EXPECT_GT(analysis->privateObject()->low()->enveloppe(), 0.9f);
    analysis->setActivated(false);
    analysis.reset();
    for (const RessourceID id : ids)
        EXPECT_FALSE(manager->hasRessource(id));
    EXPECT_TRUE(audioBandRessource(0).isNull());
}

// Only a render thread of its own can be held while the analysis is made.
INSTANTIATE_TEST_SUITE_P(RenderThread, AudioBandsBusyRender, ::testing::Values(false));
