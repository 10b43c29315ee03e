#pragma once

// The media's timing records go to the program's benchmarker: each record
// gets the mean, deviation, minimum and maximum of its values over every
// sample of the run when the results are written.

#include "src/media/mediabenchmark.h"

namespace OV2 {

class Benchmarker;

class BenchmarkerMediaRecords : public MediaBenchmark
{
public:
    explicit BenchmarkerMediaRecords(Benchmarker* benchmarker);

    void createRecord(const QString& name, const QVariantMap& metadata, unsigned reserved) override;
    bool hasRecord(const QString& name) const override;
    void addTimestamp(const QString& name, const QVariantMap& values) override;

private:
    Benchmarker* m_benchmarker;
};

} // namespace OV2
