/*
 * Takes one snapshot of the process's memory accounts and stores it as a benchmark record. The
 * resident figures go into the metadata and each account becomes a sample. The totals per kind are
 * computed later, when the benchmarker writes its results and calls the function given here.
 */
#include "app/benchmarkermemory.h"

#include "app/benchmarker.h"
#include "src/core/base/memoryaccount.h"

namespace OV2 {

namespace {
const QString memoryRecord = QStringLiteral("memory");
// Shared by the samples and the function that totals them; both sides must use the same key or the
// totals come out empty.
const QString kindKey = QStringLiteral("kind");
const QString bytesKey = QStringLiteral("bytes");

constexpr double mebibyte = 1024.0 * 1024.0;
} // namespace

void recordMemoryReport(Benchmarker& benchmarker)
{
    // createRecord would ignore a second creation, but addTimestamp would still append, and each
    // account would be counted twice.
    if (!benchmarker.enabled() || benchmarker.hasRecord(memoryRecord))
        return;
    // Read before the record is created, so the room reserved for it is not part of the figures.
    const std::vector<MemoryAccount::Entry> entries = MemoryAccount::entries();
    const double resident = double(MemoryAccount::residentBytes());
    QVariantMap metadata;
    metadata.insert(QStringLiteral("resident_bytes"), resident);
    metadata.insert(QStringLiteral("resident_mib"), resident / mebibyte);
    const double peak = double(MemoryAccount::peakResidentBytes());
    metadata.insert(QStringLiteral("peak_resident_bytes"), peak);
    metadata.insert(QStringLiteral("peak_resident_mib"), peak / mebibyte);
    const double unbacked = double(MemoryAccount::unbackedResidentBytes());
    metadata.insert(QStringLiteral("unbacked_resident_bytes"), unbacked);
    metadata.insert(QStringLiteral("unbacked_resident_mib"), unbacked / mebibyte);
    // The function outlives this call, so it captures the resident size by value and reports the
    // figure of the snapshot, not that of the time of writing.
    benchmarker.createRecord(
        memoryRecord, metadata,
        [resident](const Benchmarker::Records& samples) {
            // Per kind: how many accounts and how many bytes; then all of
            // them beside the resident set.
            QVariantMap kinds;
            double accounted = 0;
            for (const Benchmarker::Record& sample : samples) {
                const QString kind = sample.values.value(kindKey).toString();
                const double bytes = sample.values.value(bytesKey).toDouble();
                // A copy, empty for a new kind so that counting starts from 0, and put back below.
                // Two accounts of 1 and 3 MiB in one kind end as count 2, bytes 4194304 and mib 4.
                QVariantMap total = kinds.value(kind).toMap();
                total.insert(QStringLiteral("count"), total.value(QStringLiteral("count")).toInt() + 1);
                total.insert(bytesKey, total.value(bytesKey).toDouble() + bytes);
                // Reads the sum just inserted, so it must follow the bytes.
                total.insert(QStringLiteral("mib"), total.value(bytesKey).toDouble() / mebibyte);
                kinds.insert(kind, total);
                accounted += bytes;
            }
            QVariantMap results;
            results.insert(QStringLiteral("kinds"), kinds);
            results.insert(QStringLiteral("accounted_bytes"), accounted);
            results.insert(QStringLiteral("accounted_mib"), accounted / mebibyte);
            results.insert(QStringLiteral("resident_mib"), resident / mebibyte);
            return results;
        },
        unsigned(entries.size()));
    for (const MemoryAccount::Entry& entry : entries) {
        QVariantMap values;
        values.insert(kindKey, entry.kind);
        values.insert(QStringLiteral("name"), entry.name);
        values.insert(QStringLiteral("holds"), entry.holds);
        values.insert(QStringLiteral("width"), entry.width);
        values.insert(QStringLiteral("height"), entry.height);
        values.insert(bytesKey, double(entry.bytes));
        values.insert(QStringLiteral("mib"), double(entry.bytes) / mebibyte);
        benchmarker.addTimestamp(memoryRecord, values);
    }
}

} // namespace OV2
