/*
 * Passes the media's timing records on to a Benchmarker it does not own. With a null benchmarker
 * the writing calls do nothing and hasRecord answers false, so a caller can record without testing
 * first.
 */
#include "app/media/benchmarkermediarecords.h"

#include "app/benchmarker.h"

namespace OV2 {

BenchmarkerMediaRecords::BenchmarkerMediaRecords(Benchmarker* benchmarker)
    : m_benchmarker(benchmarker)
{
}

void BenchmarkerMediaRecords::createRecord(const QString& name, const QVariantMap& metadata, unsigned reserved)
{
    if (m_benchmarker)
        m_benchmarker->createRecord(name, metadata, {}, reserved);
}

bool BenchmarkerMediaRecords::hasRecord(const QString& name) const
{
    return m_benchmarker && m_benchmarker->hasRecord(name);
}

void BenchmarkerMediaRecords::addTimestamp(const QString& name, const QVariantMap& values)
{
    if (m_benchmarker)
        m_benchmarker->addTimestamp(name, values);
}

} // namespace OV2
