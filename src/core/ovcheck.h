#pragma once

// Program-wide checks.
//
// ov_verify: a condition that should hold. On failure it logs
//   "ov_verify failed : <message>", writes a dump without stopping and
//   returns false; the caller skips its operation.
// ov_assert: a condition that must never fail. On failure it logs
//   "ov_assert failed : <message>", writes a dump and ends the process.
//
// The message is "<unit path> <line> <text>"; OV_CHECK_MSG builds it.

#include <QString>

bool ov_assert(bool condition, const QString& message);
bool ov_verify(bool condition, const QString& message);

#define OV_CHECK_MSG(unit, text) \
    (QStringLiteral(unit " ") + QString::number(__LINE__) + QLatin1Char(' ') + (text))
