#include "src/core/base/ovcheck.h"

#include "src/core/base/crashdump.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>

#include <cstdlib>
#include <mutex>

namespace {

// A failing check inside a stream of events (controller messages, frames)
// would otherwise write one dump per event: the log keeps every line, but a
// given message gets a dump at most once a minute and a run at most
// MaxVerifyDumps of them.
constexpr qint64 DumpIntervalMs = 60 * 1000;
constexpr int MaxVerifyDumps = 50;

struct DumpLimiter
{
    std::mutex mutex;
    QElapsedTimer clock;
    QHash<QString, qint64> lastDump;
    int dumps = 0;

    bool allow(const QString& message)
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!clock.isValid())
            clock.start();
        if (dumps >= MaxVerifyDumps)
            return false;
        const qint64 now = clock.elapsed();
        const auto it = lastDump.constFind(message);
        if (it != lastDump.constEnd() && now - it.value() < DumpIntervalMs)
            return false;
        lastDump.insert(message, now);
        ++dumps;
        return true;
    }
};

DumpLimiter& limiter()
{
    static DumpLimiter instance;
    return instance;
}

} // namespace

bool(ov_assert)(bool condition, const QString& message)
{
    if (Q_LIKELY(condition))
        return true;
    const QString line = QStringLiteral("ov_assert failed : ") + message;
    qWarning().noquote() << line;
    OV2::crashdump::abortWithDump(line);
}

bool(ov_verify)(bool condition, const QString& message)
{
    if (Q_LIKELY(condition))
        return true;
    const QString line = QStringLiteral("ov_verify failed : ") + message;
    qWarning().noquote() << line;
    if (OV2::crashdump::isInstalled() && limiter().allow(message))
        OV2::crashdump::writeDumpWithoutCrash(line);
    return false;
}
