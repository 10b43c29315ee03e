#pragma once

// In benchmark mode the render thread's frame times go to the benchmarker's
// "render_frames" record: each sample the render worker measures (CPU and
// GPU time of a frame, the interval between frames, the delays of render
// requests) is one timestamp carrying its key and value, and the results
// give each key's mean, deviation, minimum and maximum.

#include <QString>

namespace OV2 {

class Benchmarker;

extern const QString frameRecordName;

// Creates the record and installs the render worker's sample sink on it;
// null removes the sink (after which no sample reaches the benchmarker).
void installFrameRecord(Benchmarker* benchmarker);

} // namespace OV2
