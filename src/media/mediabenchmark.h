#pragma once

// Where the media write their timing records in benchmark mode: a played
// file gets the record "video_<base name>" with its path, its decoders and
// its media information, then one sample per shown frame with the time
// since the frame before ("render_video_interval_msec") and since the
// previous due frame ("new_frame_ready_interval_msec").
//
// The media layer only sees this interface; the program installs the one
// that goes to its benchmarker. With none installed, the media skip all of
// it. install and installed may be called from any thread.

#include <QString>
#include <QVariantMap>

#include <memory>

namespace OV2 {

class MediaBenchmark
{
public:
    // The room a record asks for at once, so that sampling a long run does
    // not reallocate (the benchmark keeps a bounded number of samples).
    static constexpr unsigned ReservedSamples = 216000;

    virtual ~MediaBenchmark() = default;

    virtual void createRecord(const QString& name, const QVariantMap& metadata, unsigned reserved) = 0;
    virtual bool hasRecord(const QString& name) const = 0;
    virtual void addTimestamp(const QString& name, const QVariantMap& values) = 0;

    // The program's; null: none.
    static std::shared_ptr<MediaBenchmark> installed();
    // Gives back the one installed before.
    static std::shared_ptr<MediaBenchmark> install(std::shared_ptr<MediaBenchmark> benchmark);
    // "video_" and the file's base name.
    static QString videoRecordName(const QString& path);
};

} // namespace OV2
