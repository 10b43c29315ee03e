#pragma once

// The program's log file: every Qt message and everything written to the
// standard output and error streams lands, one line at a time, in
// "<documents>/Orvane/Log/orvane.log", which keeps the last sessions of
// earlier runs.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <fstream>
#include <mutex>

namespace OV2 {

// Earlier text is kept only when the old file is smaller than this.
constexpr qint64 logFileSizeLimit = 16 * 1024 * 1024;
// Number of earlier sessions kept at each start.
constexpr int keptLogSessions = 30;

// The line that opens every session of the log.
QString logSessionBanner();

// The process-wide log stream and the lock every write to it takes. Both
// live until the process ends (they are never destroyed), so a message sent
// during static destruction still meets a valid, closed stream.
std::ofstream& logFile();
std::mutex& logFileMutex();

// Opens the log: keeps the recent sessions of the old file, appends the new
// session's banner, binds std::cout / std::cerr to the file and installs
// logMessageHandler. Calling it again while open reopens the file.
void installLogFile();
// Closes the stream; later messages and standard-stream writes are dropped.
void closeLogFile();
bool isLogFileOpen();

// The whole file when it exists and is smaller than logFileSizeLimit, else empty.
QByteArray readLogFile(const QString& path);
// The kept text of the file at path with the new session's banner appended.
QByteArray trimLogSessions(const QString& path, int sessionsToKeep);

// A message the handler wrote less than a second before is held and counted
// (LogRepeatFilter); the counts are written when due, checked every second
// on the thread that opened the log, and at close.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The monotonic clock, in milliseconds, that times the repeats; null gives
// back the steady clock.
using LogClock = std::int64_t (*)();
void setLogClock(LogClock clock);

} // namespace OV2
