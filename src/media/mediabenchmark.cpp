/*
 * Keeps one benchmark pointer for the whole program behind one mutex. Callers get a shared copy,
 * so a benchmark being written to outlives its replacement by another.
 */
#include "src/media/mediabenchmark.h"

#include <QFileInfo>

#include <mutex>

namespace OV2 {

namespace {

std::mutex& installMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<MediaBenchmark>& installedBenchmark()
{
    static std::shared_ptr<MediaBenchmark> benchmark;
    return benchmark;
}

} // namespace

std::shared_ptr<MediaBenchmark> MediaBenchmark::installed()
{
    std::lock_guard<std::mutex> lock(installMutex());
    return installedBenchmark();
}

std::shared_ptr<MediaBenchmark> MediaBenchmark::install(std::shared_ptr<MediaBenchmark> benchmark)
{
    std::lock_guard<std::mutex> lock(installMutex());
    std::swap(installedBenchmark(), benchmark);
    return benchmark;
}

QString MediaBenchmark::videoRecordName(const QString& path)
{
    // baseName stops at the first dot: "/a/clip.v2.mov" gives "video_clip", the same name as
    // "/b/clip.mov".
    return QStringLiteral("video_%1").arg(QFileInfo(path).baseName());
}

} // namespace OV2
