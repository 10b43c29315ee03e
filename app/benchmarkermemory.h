#pragma once

// Benchmark mode's memory report: the record "memory", one sample per live
// memory account (frame buffers, texture pools, QML engines: what each
// holds, at which size) and, in its results, the process's resident set and
// the bytes of each kind.

namespace OV2 {

class Benchmarker;

// Adds the record with the accounts as they are now; nothing when the
// benchmarker is disabled or already holds the record.
void recordMemoryReport(Benchmarker& benchmarker);

} // namespace OV2
