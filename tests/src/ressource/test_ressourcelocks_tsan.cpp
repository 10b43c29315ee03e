// The locks of ressources and their clients while the render thread pushes
// values every frame and the GUI thread edits: an LFO pushes into an
// interpolator's input inside its own lock, so the interpolator's lock is
// taken inside the LFO's. A client that listens to both and is destroyed on
// the GUI thread must take their locks one at a time; holding both, in its
// order of attachment (interpolator first), would invert that order and
// deadlock the two threads. Values held for a coming client reach it in
// order while another thread pushes.

#include "src/ressource/interpolator.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/sampleclock.h"
#include "src/ressource/sinelfo.h"
#include "src/ressource/typedressource.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace OV2;

namespace {

// A controller input's value: the last one pushed does not matter here.
class FloatInput : public TypedRessource<0>
{
public:
    AnyValue value() const override { return AnyValue(0.0f); }
};

// The render side: ticks the manager once per frame and runs the GUI's
// posted edits between frames, as the GL manager's worker does.
class RenderSide
{
public:
    RenderSide()
    {
        lfo = manager.addRessource(new SineLFO(50.0f, 0.0f, 1.0f), true);
        auto* i = new RangeFloatInterpolator(10.0f, 20.0f);
        interpolatorInput = i->input();
        interpolator = manager.addRessource(i, true);
        manager.connect(lfo, interpolatorInput, true);
        uniform = std::make_unique<RessourceClient>(RessourceClient::Float, [this](const AnyValue& v) {
            const float f = anyCast<float>(v);
            if (!(f >= 10.0f && f <= 20.0f))
                ++outOfRange;
            ++uniformValues;
        });
        manager.connect(interpolator, uniform.get(), false);
        thread = std::thread([this] {
            // The thread name tells the ressource locks whose hold it is.
            QThread::currentThread()->setObjectName(QStringLiteral("Graphics Thread"));
            run();
        });
    }
    ~RenderSide()
    {
        stop = true;
        // A join, which the sanitizer sees: what the render thread did
        // happens before the manager goes.
        thread.join();
        manager.disconnectFromAll(uniform.get());
    }
    void post(std::function<void()> task)
    {
        std::lock_guard<std::mutex> lock(tasksMutex);
        tasks.push_back(std::move(task));
    }

    RessourceManager manager;
    RessourceID lfo;
    RessourceID interpolator;
    RessourceClient* interpolatorInput = nullptr;
    std::unique_ptr<RessourceClient> uniform;
    std::atomic<int> frames{0};
    std::atomic<int> uniformValues{0};
    std::atomic<int> outOfRange{0};

private:
    void run()
    {
        double ms = 0.0;
        while (!stop.load()) {
            std::deque<std::function<void()>> now;
            {
                std::lock_guard<std::mutex> lock(tasksMutex);
                now.swap(tasks);
            }
            for (auto& task : now)
                task();
            ms += 1000.0 / 60.0;
            manager.sampleClock()->tickAt(ms);
            ++frames;
        }
        // Edits posted after the last frame still run.
        std::lock_guard<std::mutex> lock(tasksMutex);
        for (auto& task : tasks)
            task();
        tasks.clear();
    }

    std::atomic<bool> stop{false};
    std::mutex tasksMutex;
    std::deque<std::function<void()>> tasks;
    std::thread thread;
};

} // namespace

TEST(RessourceLocks, ClientsLeaveTheirRessourcesWhileTheRenderThreadPushes)
{
    RenderSide render;
    constexpr int rounds = 300;
    std::atomic<int> viewerValues{0};
    int seenAttached = 0;
    for (int k = 0; k < rounds; ++k) {
        // A client made and destroyed here, attached on the render side:
        // interpolator first, then the LFO that drives it.
        auto* viewer = new RessourceClient(RessourceClient::Float, [&viewerValues](const AnyValue&) { ++viewerValues; });
        std::atomic<bool> attached{false};
        render.post([&render, viewer, &attached] {
            render.manager.connect(render.interpolator, viewer, false);
            render.manager.connect(render.lfo, viewer, false);
            attached = true;
        });
        // A retune from the editor, as the animable parameters post them.
        const float hz = 1.0f + float(k % 7);
        render.post([&render, hz] { render.manager.setLFOFrequency(render.lfo, hz); });
        ASSERT_TRUE(test::spinUntil([&] { return attached.load(); }));
        // The synchronous queries the GUI makes while frames are pushed.
        if (render.manager.hasClient(render.interpolator, viewer) && render.manager.hasClient(render.lfo, viewer))
            ++seenAttached;
        // Wait for a frame that pushes into it, so the destruction below
        // meets a push.
        const int frame = render.frames.load();
        ASSERT_TRUE(test::spinUntil([&] { return render.frames.load() > frame + 1; }));
        delete viewer;
        EXPECT_FALSE(render.manager.hasClient(render.interpolator, viewer));
        EXPECT_FALSE(render.manager.hasClient(render.lfo, viewer));
    }
    EXPECT_EQ(seenAttached, rounds);
    EXPECT_GT(viewerValues.load(), rounds) << "the viewers were pushed to while they lived";
    EXPECT_GT(render.uniformValues.load(), rounds);
    EXPECT_EQ(render.outOfRange.load(), 0);
    EXPECT_EQ(render.manager.clientCount(render.lfo), 1u) << "only the interpolator's input is left";
    EXPECT_EQ(render.manager.clientCount(render.interpolator), 1u);
}

TEST(RessourceLocks, ValuesHeldForAClientThatConnectsWhileAnotherThreadPushes)
{
    // A controller input's network thread pushes while the render thread
    // registers its first client: every value reaches the client once, in
    // the order pushed, whether it was held, handed out, or went straight.
    constexpr int rounds = 50;
    constexpr int values = 200;
    for (int round = 0; round < rounds; ++round) {
        FloatInput input;
        input.setPushOnConnect(false);
        input.holdValuesUntilClient();
        std::vector<float> got;
        RessourceClient client(RessourceClient::Float, [&got](const AnyValue& v) { got.push_back(anyCast<float>(v)); });
        std::atomic<int> pushed{0};
        std::thread network([&] {
            for (int i = 0; i < values; ++i) {
                input.pushValue(AnyValue(float(i)));
                ++pushed;
            }
        });
        // Connects after a share of the values that varies by round.
        const int after = (round * 7) % values;
        ASSERT_TRUE(test::spinUntil([&] { return pushed.load() >= after; }));
        input.addClient(&client);
        network.join();
        ASSERT_EQ(got.size(), std::size_t(values)) << "round " << round;
        for (int i = 0; i < values; ++i)
            ASSERT_FLOAT_EQ(got[std::size_t(i)], float(i)) << "round " << round;
        input.removeClient(&client);
    }
}
