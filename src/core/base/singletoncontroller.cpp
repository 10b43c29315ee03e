/*
 * Keeps a one-way initialised flag and announces its first setting.
 */
#include "src/core/base/singletoncontroller.h"

#include <QDebug>

namespace OV2 {

AbstractSingletonController::AbstractSingletonController() = default;

AbstractSingletonController::~AbstractSingletonController() = default;

void AbstractSingletonController::markAsInitialized()
{
    if (m_initialized) {
        qWarning() << "markAsInitialized can only be called once";
        return;
    }
    // Set first, so that directly connected slots already see isInitialized() true.
    m_initialized = true;
    emit initialized();
}

} // namespace OV2
