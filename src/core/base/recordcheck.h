#pragma once

// Checks of what a file says, beside ov_verify's checks of the program: a
// value out of place in a record read from a file (a project, a preset) is
// the file's fault, so it is logged as a warning, with no crash dump, and
// the reader goes on with its fallback. While a StrictRecordReading lives on
// the thread (a preset library being scanned), the first failed check
// refuses the whole record instead: it throws RecordRefused.

#include <QString>

#include <stdexcept>
#include <type_traits>

namespace OV2 {

class RecordRefused : public std::runtime_error
{
public:
    explicit RecordRefused(const QString& message);
};

// condition, after logging message when it is false (or throwing, inside a
// StrictRecordReading).
bool recordCheck(bool condition, const QString& message);
// The same with the message made only when the check fails: a reader checks
// every value of a file, and nearly all pass.
template<class MakeMessage, std::enable_if_t<std::is_invocable_r_v<QString, MakeMessage>, int> = 0>
bool recordCheck(bool condition, MakeMessage&& makeMessage)
{
    return condition || recordCheck(false, makeMessage());
}

class StrictRecordReading
{
public:
    StrictRecordReading();
    ~StrictRecordReading();
    StrictRecordReading(const StrictRecordReading&) = delete;
    StrictRecordReading& operator=(const StrictRecordReading&) = delete;

private:
    bool m_previous;
};

} // namespace OV2
