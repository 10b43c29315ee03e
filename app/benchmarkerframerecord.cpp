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
    // The statistics run over every frame of the run; the file keeps the
    // latest frames' samples.
    benchmarker->createRecord(frameRecordName, metadata, {}, unsigned(Benchmarker::kKeptSamples));
    GLWorker::setSampleSink([benchmarker](const char* key, float value) {
        QVariantMap values;
        values.insert(QLatin1String(key), double(value));
        benchmarker->addTimestamp(frameRecordName, values);
    });
}

} // namespace OV2
