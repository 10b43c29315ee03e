#include "app/Groups/groupeffectsapplications.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace OV2 {

namespace {

std::atomic<int> g_underWay{0};
// Bumped at each end of the last application: a settling queued before a
// later one started and ended is stale.
std::atomic<unsigned> g_settlings{0};

struct Waiter
{
    QPointer<QObject> context;
    std::function<void()> then;
};

// GUI thread.
std::vector<Waiter>& waiters()
{
    static std::vector<Waiter> list;
    return list;
}

void settle(unsigned settling)
{
    if (g_underWay.load() != 0 || g_settlings.load() != settling)
        return;
    std::vector<Waiter> ready = std::exchange(waiters(), {});
    for (Waiter& w : ready)
        if (w.context)
            w.then();
}

void queueSettling()
{
    const unsigned settling = g_settlings.fetch_add(1) + 1;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [settling] { settle(settling); }, Qt::QueuedConnection);
}

void applicationEnded()
{
    if (g_underWay.fetch_sub(1) == 1)
        queueSettling();
}

// One application, ended once: at its completion's call, or when the last
// copy of a completion nobody called goes.
struct UnderWay
{
    UnderWay() { g_underWay.fetch_add(1); }
    ~UnderWay() { end(); }
    void end()
    {
        if (!ended.exchange(true))
            applicationEnded();
    }
    std::atomic<bool> ended{false};
};

} // namespace

GroupEffectsApplications::Done GroupEffectsApplications::countedUntilDone(Done done)
{
    auto underWay = std::make_shared<UnderWay>();
    return [underWay, done = std::move(done)](bool ok) {
        if (done)
            done(ok);
        underWay->end();
    };
}

int GroupEffectsApplications::underWay()
{
    return g_underWay.load();
}

void GroupEffectsApplications::whenSettled(QObject* context, std::function<void()> then)
{
    waiters().push_back({context, std::move(then)});
    if (g_underWay.load() == 0)
        queueSettling();
}

} // namespace OV2
