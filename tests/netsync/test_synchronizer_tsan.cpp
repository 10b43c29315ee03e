#include "support_loopbackpair.h"

#include <atomic>
#include <thread>

using namespace netsync;

// Callers on several threads send, register and unregister while the
// network threads receive and run calls.
TEST_F(LoopbackPair, ConcurrentCallsAndRegistrationsAreSafe)
{
    start(QByteArray("k"), QByteArray("k"));
    const FunctionKey counted = makeFunctionKey(QStringLiteral("/counted"));
    const FunctionKey churn = makeFunctionKey(QStringLiteral("/churn"));
    std::atomic<int> onA {0}, onB {0};
    a->registerFunction(counted, [&](const Args&, const CallInfo&) { ++onA; });
    b->registerFunction(counted, [&](const Args&, const CallInfo&) { ++onB; });

    constexpr int threads = 4, perThread = 25;
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                (t % 2 ? a : b)->distributeFunctionCall(counted, {std::int32_t(i)}, true);
                (t % 2 ? b : a)->distributeFunctionCall(churn, {}, false);
            }
        });
    std::thread registrar([&] {
        for (int i = 0; i < 200; ++i) {
            a->registerFunction(churn, [](const Args&, const CallInfo&) {});
            a->unregisterFunction(churn);
            b->setLeader(QString::number(i));
        }
    });
    for (auto& s : senders)
        s.join();
    registrar.join();
    EXPECT_TRUE(waitFor([&] { return onA == threads * perThread && onB == threads * perThread; }))
        << onA << " " << onB;
}
