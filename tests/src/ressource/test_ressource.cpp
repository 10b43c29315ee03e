#include "src/ressource/interpolator.h"
#include "src/ressource/rangedfloatressource.h"
#include "src/ressource/ressource.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/typedressource.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace OV2;

namespace {

class FloatRessource : public TypedRessource<0>
{
public:
    AnyValue value() const override { return AnyValue(current); }
    float current = 0.5f;
};

class Ranged : public RangedFloatRessource
{
public:
    Ranged() : RangedFloatRessource(2.0f, -2.0f) {}
    float normalizedValue() const override { return 0.25f; }
};

struct Recorder
{
    std::vector<float> values;
    RessourceClient client{RessourceClient::Float, [this](const AnyValue& v) { values.push_back(anyCast<float>(v)); }};
};

} // namespace

TEST(Ressource, TypedAndRangedValues)
{
    struct Colour : TypedRessource<3>
    {
        AnyValue value() const override { return AnyValue(glm::vec4(1)); }
    } colour;
    EXPECT_TRUE(colour.isType(3));
    EXPECT_FALSE(colour.isType(0));
    EXPECT_FALSE(colour.isType(12));
    EXPECT_TRUE(colour.pushOnConnect());
    Ranged r;
    EXPECT_FLOAT_EQ(anyCast<float>(r.value()), 1.0f);
}

TEST(Ressource, ConnectOncePushesOnceAndHooksRunInOrder)
{
    FloatRessource source;
    Recorder a, b;
    source.addClient(&a.client);
    source.addClient(&a.client);
    EXPECT_EQ(a.values, std::vector<float>{0.5f}); // current value on the first connection only
    source.addClient(&b.client);
    EXPECT_EQ(source.clientCount(), 2u);

    std::vector<std::string> order;
    source.setBeforePushHook([&] { order.push_back("before"); });
    source.setPerClientHook([&](AnyValue& v) {
        order.push_back("client");
        v = AnyValue(anyCast<float>(v) + 1.0f); // the next client gets the replaced value
    });
    source.setAfterPushHook([&] { order.push_back("after"); });
    source.pushValue(AnyValue(3.0f));
    EXPECT_EQ(order, (std::vector<std::string>{"before", "client", "client", "after"}));
    EXPECT_FLOAT_EQ(a.values.back(), 3.0f);
    EXPECT_FLOAT_EQ(b.values.back(), 4.0f);
    EXPECT_TRUE(a.client.isDirty());

    // Without clients the per-client hook never runs, the others do.
    source.removeAllClients();
    order.clear();
    source.pushValue(AnyValue(1.0f));
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(a.client.ressources().empty());
}

TEST(Ressource, RemovalAndDestructionKeepBothSidesInStep)
{
    Recorder r;
    auto s1 = std::make_unique<FloatRessource>();
    FloatRessource s2, s3;
    EXPECT_FALSE(s2.removeClient(&r.client));
    s1->addClient(&r.client);
    s2.addClient(&r.client);
    s3.addClient(&r.client);
    ASSERT_EQ(r.client.ressources().size(), 3u);

    // A silent forget leaves the ressource's list as it was.
    r.client.forgetRessource(&s3, true);
    EXPECT_TRUE(s3.hasClient(&r.client));
    s3.removeClient(&r.client, true);

    s1.reset();
    EXPECT_EQ(r.client.ressources(), std::vector<Ressource*>{&s2});
    {
        Recorder other;
        s2.addClient(&other.client);
        EXPECT_EQ(s2.clientCount(), 2u);
    }
    // A destroyed client left the ressource.
    EXPECT_EQ(s2.clients(), std::vector<RessourceClient*>{&r.client});
    r.client.detachFromAll();
    EXPECT_FALSE(s2.hasClient(&r.client));
    EXPECT_TRUE(r.client.ressources().empty());
}

TEST(Ressource, NotifyRunsChangeCallbacks)
{
    FloatRessource source;
    int changes = 0;
    RessourceClient client(RessourceClient::Float, {}, [](const AnyValue&) {}, [&] { ++changes; }, true);
    source.addClient(&client);
    source.notifyClients();
    EXPECT_EQ(changes, 1);
}

TEST(Ressource, NestedRessourcesDeliverThroughEachOther)
{
    // A source driving an interpolator's input: the interpolator pushes to
    // its own clients from inside the source's delivery, and a change
    // notification reaches a client that notifies further. Neither holds a
    // ressource's lock while the next one takes its own (the test program
    // fails a test on a lock-order report).
    FloatRessource source;
    RangeFloatInterpolator interpolator(10.0f, 20.0f);
    Recorder out;
    source.addClient(interpolator.input());
    interpolator.addClient(&out.client);
    out.values.clear();
    source.pushValue(AnyValue(0.25f));
    EXPECT_EQ(out.values, std::vector<float>{12.5f});

    int changes = 0;
    RessourceClient counter(RessourceClient::Float, {}, [](const AnyValue&) {}, [&] { ++changes; }, true);
    RessourceClient relay(RessourceClient::Float, {}, [](const AnyValue&) {}, [&] { interpolator.notifyClients(); },
                          true);
    interpolator.addClient(&counter);
    source.addClient(&relay);
    source.notifyClients();
    EXPECT_EQ(changes, 1);
}

TEST(Ressource, ClientRemovedInsideADeliveryIsSkippedThenOn)
{
    // The first client's setter removes the second (or itself, or both);
    // the rest of the push skips what it removed, and later pushes too.
    struct Case
    {
        const char* name;
        bool removeSelf;
        bool removeOther;
        std::vector<float> first;
        std::vector<float> second;
    };
    const Case cases[] = {
        {"other", false, true, {1.0f, 2.0f}, {}},
        {"self", true, false, {1.0f}, {1.0f, 2.0f}},
        {"both", true, true, {1.0f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatRessource source;
        Recorder second;
        std::vector<float> first;
        RessourceClient remover(RessourceClient::Float, [&](const AnyValue& v) {
            first.push_back(anyCast<float>(v));
            if (c.removeOther)
                source.removeClient(&second.client);
            if (c.removeSelf)
                source.removeClient(&remover);
        });
        source.setPushOnConnect(false);
        source.addClient(&remover);
        source.addClient(&second.client);
        source.pushValue(AnyValue(1.0f));
        source.pushValue(AnyValue(2.0f));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second.values, c.second);
        EXPECT_EQ(source.hasClient(&second.client), !c.removeOther);
        EXPECT_EQ(source.hasClient(&remover), !c.removeSelf);
    }
}

TEST(Ressource, RemovalOnAnotherThreadWaitsForTheDeliveryInProgress)
{
    // A push on one thread is inside a client's setter when another thread
    // removes that client: the removal returns only once the setter has
    // returned, and no later push reaches the client.
    FloatRessource source;
    source.setPushOnConnect(false);
    std::atomic<int> calls{0};
    std::atomic<bool> removalReturned{false};
    std::atomic<bool> returnedDuringCall{false};
    std::atomic<bool> sawRemoval{false};
    std::atomic<bool> entered{false};
    RessourceClient slow(RessourceClient::Float, [&](const AnyValue&) {
        calls.fetch_add(1);
        entered = true;
        // The remover has taken the client out of the list and waits for
        // this delivery; the bound keeps a fault from hanging the program.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (source.hasClient(&slow) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        sawRemoval = !source.hasClient(&slow);
        returnedDuringCall = removalReturned.load();
    });
    source.addClient(&slow);

    std::thread pusher([&] { source.pushValue(AnyValue(1.0f)); });
    while (!entered)
        std::this_thread::yield();
    std::thread remover([&] {
        source.removeClient(&slow);
        removalReturned = true;
    });
    pusher.join();
    remover.join();
    EXPECT_TRUE(sawRemoval);
    EXPECT_FALSE(returnedDuringCall);
    source.pushValue(AnyValue(2.0f));
    EXPECT_EQ(calls.load(), 1);
}

TEST(Ressource, ValuesHeldUntilAClientGoToTheFirstOneInOrderOnce)
{
    // (push on connect, values pushed before the client) -> what the first
    // client gets; a ressource that holds nothing gets its current value on
    // connect as before.
    struct Case
    {
        bool pushOnConnect;
        std::vector<float> before;
        std::vector<float> received;
    };
    const Case cases[] = {
        {false, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}},
        {true, {1.0f, 2.0f}, {1.0f, 2.0f}},
        {true, {}, {0.5f}},
        {false, {}, {}},
    };
    for (const Case& c : cases) {
        FloatRessource source;
        source.setPushOnConnect(c.pushOnConnect);
        source.holdValuesUntilClient();
        for (float v : c.before)
            source.pushValue(AnyValue(v));
        EXPECT_EQ(source.heldCount(), c.before.size());
        Recorder first, second;
        source.addClient(&first.client);
        EXPECT_EQ(first.values, c.received) << c.before.size() << " held";
        EXPECT_FALSE(source.holdsValues()) << "held only until the first client";
        // From then on pushes go straight to every client, held ones never again.
        source.addClient(&second.client);
        source.pushValue(AnyValue(9.0f));
        EXPECT_EQ(first.values.size(), c.received.size() + 1);
        EXPECT_FLOAT_EQ(first.values.back(), 9.0f);
        EXPECT_EQ(second.values.size(), c.pushOnConnect ? 2u : 1u) << "the second client gets no held value";
        source.removeClient(&first.client);
        source.removeClient(&second.client);
    }
}

TEST(Ressource, AValuePushedWhileHeldOnesAreHandedOutComesAfterThem)
{
    // The client's first value makes the ressource push again (as a message
    // arriving during the hand-out would): it comes after the held ones.
    FloatRessource source;
    source.setPushOnConnect(false);
    source.holdValuesUntilClient();
    source.pushValue(AnyValue(1.0f));
    source.pushValue(AnyValue(2.0f));
    std::vector<float> got;
    RessourceClient client(RessourceClient::Float, [&](const AnyValue& v) {
        got.push_back(anyCast<float>(v));
        if (got.size() == 1)
            source.pushValue(AnyValue(10.0f));
    });
    source.addClient(&client);
    EXPECT_EQ(got, (std::vector<float>{1.0f, 2.0f, 10.0f}));
    source.removeClient(&client);
}

TEST(Ressource, HeldValuesPastTheLimitDropTheOldestWithOneWarning)
{
    test::MessageCapture log;
    FloatRessource source;
    source.setPushOnConnect(false);
    source.holdValuesUntilClient();
    const std::size_t extra = 5;
    for (std::size_t i = 0; i < Ressource::heldLimit + extra; ++i)
        source.pushValue(AnyValue(float(i)));
    EXPECT_EQ(source.heldCount(), Ressource::heldLimit);
    EXPECT_EQ(log.count(QStringLiteral("the oldest are dropped")), 1);
    Recorder recorder;
    source.addClient(&recorder.client);
    ASSERT_EQ(recorder.values.size(), Ressource::heldLimit);
    EXPECT_FLOAT_EQ(recorder.values.front(), float(extra));
    EXPECT_FLOAT_EQ(recorder.values.back(), float(Ressource::heldLimit + extra - 1));
    source.removeClient(&recorder.client);
}

TEST(RessourceClient, DefaultsByType)
{
    using C = RessourceClient;
    EXPECT_FLOAT_EQ(anyCast<float>(C::defaultValueForType(C::Float)), 1.0f);
    EXPECT_EQ(anyCast<glm::mat2>(C::defaultValueForType(C::Mat2)), glm::mat2(0.0f));
    EXPECT_EQ(anyCast<glm::mat2>(C::defaultMaxForType(C::Mat2)), glm::mat2(1.0f));
    EXPECT_EQ(anyCast<int>(C::defaultValueForType(C::Int)), 1);
    EXPECT_EQ(anyCast<int>(C::defaultMaxForType(C::Int)), 20);
    EXPECT_EQ(anyCast<std::uint32_t>(C::defaultMaxForType(C::Sampler2D)), 1000000u);
    EXPECT_EQ(anyCast<glm::bvec4>(C::defaultMinForType(C::BVec4)), glm::bvec4(false));
    EXPECT_EQ(anyCast<glm::vec2>(C::defaultMaxForType(C::Vec2)), glm::vec2(1.0f));
    try {
        C::defaultValueForType(13);
        FAIL() << "no error for type 13";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "static RessourceClient::defaultValueForType(type) : invalid type");
    }
    EXPECT_THROW(C::defaultMaxForType(-1), std::invalid_argument);
}

TEST(RessourceClient, DescriptorFilledAndInitialApply)
{
    std::vector<float> applied;
    RessourceClientDescriptor d;
    d.name = "amount";
    d.minimum = AnyValue(-5.0f);
    RessourceClient client(RessourceClient::Float, d, [&](const AnyValue& v) { applied.push_back(anyCast<float>(v)); },
                           {}, false);
    EXPECT_EQ(applied, std::vector<float>{1.0f});
    EXPECT_FLOAT_EQ(anyCast<float>(client.lastValue()), 1.0f);
    EXPECT_FLOAT_EQ(anyCast<float>(client.descriptor().minimum), -5.0f); // kept
    EXPECT_FLOAT_EQ(anyCast<float>(client.descriptor().maximum), 1.0f); // filled

    applied.clear();
    RessourceClient skipped(RessourceClient::Float, {}, [&](const AnyValue& v) { applied.push_back(anyCast<float>(v)); },
                            {}, true);
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(skipped.isDirty());
    EXPECT_THROW(RessourceClient(42, {}, [](const AnyValue&) {}, {}, true), std::invalid_argument);
}
