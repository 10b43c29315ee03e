/*
 * Both functions return the condition they were given, so a check can sit inside an if; a failed
 * ov_assert does not return, since it aborts after logging.
 */
#include "src/core/ovcheck.h"

#include <QDebug>

#include <cstdlib>

// Placeholder definitions; replaced by the crash-dump aware versions.
bool ov_assert(bool condition, const QString& message)
{
    if (!condition) {
        qWarning().noquote() << "ov_assert failed : " + message;
        std::abort();
    }
    return condition;
}

bool ov_verify(bool condition, const QString& message)
{
    if (!condition)
        qWarning().noquote() << "ov_verify failed : " + message;
    return condition;
}
