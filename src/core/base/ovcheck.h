#pragma once

// Program-wide checks.
//
// ov_verify: a condition that should hold. On failure it logs
//   "ov_verify failed : <message>", writes a dump without stopping and
//   returns false; the caller skips its operation. Every failure is logged;
//   a given message gets at most one dump a minute (and a run at most 50),
//   so a check failing on every controller message cannot fill the disk.
// ov_assert: a condition that must never fail. On failure it logs
//   "ov_assert failed : <message>", writes a dump and ends the process.
//
// The message is "<unit path> <line> <text>"; OV_CHECK_MSG builds it.
// Both may be called from any thread; the message is evaluated only on
// failure.

#include <QString>

bool(ov_assert)(bool condition, const QString& message);
bool(ov_verify)(bool condition, const QString& message);

// The message is built only when the condition fails: checks sit on hot
// paths (every point of a drag, every controller message).
#define ov_assert(condition, message) \
    (Q_LIKELY(static_cast<bool>(condition)) ? true : (ov_assert)(false, (message)))
#define ov_verify(condition, message) \
    (Q_LIKELY(static_cast<bool>(condition)) ? true : (ov_verify)(false, (message)))

#define OV_CHECK_MSG(unit, text) \
    (QStringLiteral(unit " ") + QString::number(__LINE__) + QLatin1Char(' ') + (text))
