/*
 * Turns a failed check into a warning or an exception, according to a per-thread flag that scoped
 * guards set and put back.
 */
#include "src/core/base/recordcheck.h"

#include <QDebug>

namespace OV2 {

namespace {
thread_local bool t_strict = false;
} // namespace

RecordRefused::RecordRefused(const QString& message) : std::runtime_error(message.toStdString()) {}

bool recordCheck(bool condition, const QString& message)
{
    if (condition)
        return true;
    if (t_strict)
        throw RecordRefused(message);
    qWarning().noquote() << message;
    return false;
}

// Keeps the old value, so the end of a nested guard leaves strict mode on.
StrictRecordReading::StrictRecordReading() : m_previous(t_strict)
{
    t_strict = true;
}

StrictRecordReading::~StrictRecordReading()
{
    t_strict = m_previous;
}

} // namespace OV2
