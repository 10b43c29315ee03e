#include "src/core/base/processidentity.h"

#include <QSysInfo>
#include <QUuid>

namespace OV2 {

// Defined in one unit in this order, so each is built after what it reads.
const std::string computerName = QSysInfo::machineHostName().toStdString();
const std::string sessionId = QUuid::createUuid().toString().toStdString();
const char* const computerNameCStr = computerName.c_str();
const char* const sessionIdCStr = sessionId.c_str();

} // namespace OV2
