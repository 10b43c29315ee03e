#include "app/benchmarkerframerecord.h"

#include "app/benchmarker.h"
#include "src/core/glworker.h"

#include <QLatin1String>
#include <QVariantMap>

namespace OV2 {

const QString frameRecordName = QStringLiteral("render_frames");

void installFrameRecord(Benchmarker* benchmarker)
{
    if (!benchmarker) {
        // The worker calls its sink under the lock this takes: once it
        // returns, no call is under way.
        GLWorker::setSampleSink({});
        return;
    }
    QVariantMap metadata;
    metadata.insert(QStringLiteral("unit"), QStringLiteral("msec"));
    // Room for a few minutes of frames at 60 fps, three samples each.
    benchmarker->createRecord(frameRecordName, metadata, computeRecordsStatistics, 1u << 16);
    GLWorker::setSampleSink([benchmarker](const char* key, float value) {
        QVariantMap values;
        values.insert(QLatin1String(key), double(value));
        benchmarker->addTimestamp(frameRecordName, values);
    });
}

} // namespace OV2
