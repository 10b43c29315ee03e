// JACK MIDI clients on a JACK server of the test's own: what an output sends
// reaches the inputs connected to it, whole and in order; a controller's two
// ports can come and go many times while other clients change the graph
// (the way RtMidi's ports crashed: a port dropped on a client that is still
// active while libjack tells it about a change); misuse is refused with a
// reason.

#include "src/ressource/jackmidiclient.h"

#include "support/jackcontroller.h"
#include "support/jackserver.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace OV2;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Direction = JackMidiClient::Direction;

// What an input received, from JACK's process thread.
struct Arrivals
{
    JackMidiClient::Receiver receiver()
    {
        return [this](const Bytes& message) {
            std::lock_guard<std::mutex> guard(mutex);
            messages.push_back(message);
        };
    }
    std::vector<Bytes> taken() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return messages;
    }
    bool has(const Bytes& message) const
    {
        const std::vector<Bytes> all = taken();
        return std::find(all.begin(), all.end(), message) != all.end();
    }
    mutable std::mutex mutex;
    std::vector<Bytes> messages;
};

class JackMidiClients : public ::testing::Test
{
protected:
    // A short cycle (64 frames, 1.3 ms): a client's activation and
    // deactivation each wait for a cycle, and more cycles run while a
    // client closes.
    static void SetUpTestSuite() { server = new test::JackServer(64); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server && server->isRunning()) << (server ? server->error().toStdString() : "");
    }
    void TearDown() override
    {
        if (HasFailure() && server && server->isRunning()) {
            server->keepLog();
            ADD_FAILURE() << "the JACK server's log is kept in " << server->logPath().toStdString();
        }
    }
    // A loaded server refuses a new client now and then.
    static std::unique_ptr<JackMidiClient> open(const std::string& client, Direction direction,
                                                JackMidiClient::Receiver receiver = {})
    {
        std::string error;
        for (int attempt = 0; attempt < test::JackController::Attempts; ++attempt)
            if (auto made = JackMidiClient::open(client, "MIDI 1", direction, receiver, error))
                return made;
        ADD_FAILURE() << error;
        return nullptr;
    }

    static test::JackServer* server;
};

test::JackServer* JackMidiClients::server = nullptr;

} // namespace

TEST_F(JackMidiClients, WhatAnOutputSendsReachesItsInputWholeAndInOrder)
{
    Arrivals arrivals;
    auto input = open("Orvane Test Input", Direction::Input, arrivals.receiver());
    auto output = open("Orvane Test Keys", Direction::Output);
    ASSERT_TRUE(input && output);
    EXPECT_EQ(input->portName(), "Orvane Test Input:MIDI 1");
    EXPECT_EQ(output->direction(), Direction::Output);

    // Each lists the other, never itself.
    const std::vector<std::string> sources = input->peers();
    EXPECT_NE(std::find(sources.begin(), sources.end(), output->portName()), sources.end());
    EXPECT_EQ(std::find(sources.begin(), sources.end(), input->portName()), sources.end());
    const std::vector<std::string> destinations = output->peers();
    EXPECT_NE(std::find(destinations.begin(), destinations.end(), input->portName()), destinations.end());

    std::string error;
    ASSERT_TRUE(input->connect(output->portName(), error)) << error;
    // Connecting again changes nothing.
    ASSERT_TRUE(output->connect(input->portName(), error)) << error;

    // A control change, a program change (two bytes) and a system exclusive
    // message, sent at once. The connection takes effect from a later cycle,
    // and a cycle's messages reach only the inputs that run in that cycle: on
    // a loaded machine a late input misses some. Batches go until one arrives
    // whole in the order sent; whatever arrives is what was sent, batch after
    // batch.
    const auto batch = [](std::uint8_t n) {
        return std::vector<Bytes>{{0xB0, 7, n}, {0xC0, n}, {0xF0, 0x7E, n, 0x06, 0x01, 0xF7}};
    };
    std::vector<Bytes> sent;
    const auto wholeBatch = [&] {
        const std::vector<Bytes> all = arrivals.taken();
        for (std::size_t i = 0; i + 2 < all.size(); ++i)
            if (all[i].size() == 3 && all[i][0] == 0xB0) {
                const std::vector<Bytes> expected = batch(all[i][2]);
                if (std::equal(expected.begin(), expected.end(), all.begin() + i))
                    return true;
            }
        return false;
    };
    std::uint8_t next = 0;
    ASSERT_TRUE(test::sendUntil(
        [&] {
            for (const Bytes& message : batch(next)) {
                ASSERT_TRUE(output->send(message, error)) << error;
                sent.push_back(message);
            }
            next = std::uint8_t((next + 1) % 0x80);
        },
        wholeBatch));
    // Each arrival is a message that was sent, unchanged, and no batch
    // arrives after a later one. (A late input can read a cycle's messages
    // twice: a batch may repeat.)
    const std::vector<Bytes> arrived = arrivals.taken();
    int previous = -1;
    for (const Bytes& message : arrived) {
        ASSERT_GE(message.size(), 2u);
        const std::uint8_t tag = message.size() == 2 ? message[1] : message[2];
        const std::vector<Bytes> its = batch(tag);
        ASSERT_NE(std::find(its.begin(), its.end(), message), its.end()) << "a message changed on the way";
        ASSERT_TRUE(std::find(sent.begin(), sent.end(), message) != sent.end()) << "a message that was never sent";
        if (previous >= 0)
            EXPECT_LT((tag - previous + 0x80) % 0x80, 0x40) << "batch " << int(tag) << " after batch " << previous;
        previous = tag;
    }
}

TEST_F(JackMidiClients, AControllersPortsComeAndGoWhileTheGraphChanges)
{
    // The application's input, connected to each controller in turn; every
    // controller closes its input port and, right after, its output, while
    // the server is still telling the clients about the first change.
    Arrivals arrivals;
    auto input = open("Orvane Test Input", Direction::Input, arrivals.receiver());
    ASSERT_TRUE(input);
    // In each round another program's client (jack_lsp) comes and goes
    // while the controller closes: the server is then telling every client
    // about that change too. A second client of this process opened and
    // closed on another thread instead makes libjack's own clients wait on
    // each other until the server's timeout, round after round.
    std::mutex mutex;
    std::condition_variable wake;
    int asked = 0;
    bool stop = false;
    std::atomic<int> churned{0};
    std::thread churn([&] {
        for (int done = 0;; ++done) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stop || asked > done; });
                if (stop)
                    return;
            }
            // The server is the test's own (JACK_DEFAULT_SERVER). A client
            // the server keeps waiting (a loaded machine) is given up after
            // a few seconds, so that the rounds and the join stay bounded.
            if (std::system("timeout -k 1 5 jack_lsp > /dev/null 2>&1") == 0)
                ++churned;
        }
    });
    // Stops it however the test ends.
    struct Join
    {
        std::mutex& mutex;
        std::condition_variable& wake;
        bool& stop;
        std::thread& thread;
        void operator()()
        {
            {
                std::lock_guard<std::mutex> guard(mutex);
                stop = true;
            }
            wake.notify_all();
            if (thread.joinable())
                thread.join();
        }
        ~Join() { (*this)(); }
    } join{mutex, wake, stop, churn};
    for (int round = 0; round < 30; ++round) {
        auto keys = open("Orvane Test Pad (capture)", Direction::Output);
        auto leds = open("Orvane Test Pad (playback)", Direction::Input);
        ASSERT_TRUE(keys && leds) << "round " << round;
        std::string error;
        ASSERT_TRUE(input->connect(keys->portName(), error)) << error;
        ASSERT_TRUE(keys->connect(leds->portName(), error)) << error;
        if (round % 10 == 0) {
            // Messages still flow between the changes.
            const Bytes message{0xB0, 7, std::uint8_t(round)};
            ASSERT_TRUE(test::sendUntil([&] { keys->send(message, error); }, [&] { return arrivals.has(message); }))
                << "round " << round;
        } else {
            keys->send({0xB0, 8, std::uint8_t(round)}, error);
        }
        {
            std::lock_guard<std::mutex> guard(mutex);
            ++asked;
        }
        wake.notify_all();
        leds.reset();
        keys.reset();
    }
    join();
    EXPECT_GT(churned.load(), 0);
    EXPECT_TRUE(test::spinUntil([&] {
        const std::vector<std::string> left = input->peers();
        return std::none_of(left.begin(), left.end(),
                            [](const std::string& name) { return name.find("Orvane Test Pad") != std::string::npos; });
    })) << "a closed controller's port is still listed";
}

TEST_F(JackMidiClients, MisuseIsRefusedWithAReason)
{
    auto input = open("Orvane Test Input", Direction::Input);
    auto output = open("Orvane Test Keys", Direction::Output);
    ASSERT_TRUE(input && output);
    struct Case
    {
        const char* what;
        std::function<bool(std::string&)> call;
    };
    const std::vector<Case> cases{
        {"an input sending", [&](std::string& e) { return input->send({0xB0, 7, 1}, e); }},
        {"an empty message", [&](std::string& e) { return output->send({}, e); }},
        {"a port that is not there", [&](std::string& e) { return input->connect("Nobody:Nothing", e); }},
        {"two inputs", [&](std::string& e) {
             auto other = open("Orvane Test Other Input", Direction::Input);
             return other && input->connect(other->portName(), e);
         }},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(c.call(error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
