#pragma once

// The QObject under every controls group: the context of its connections,
// so that they end with the group.

#include <QObject>

namespace OV2 {

class ControlsGroupBaseBase : public QObject
{
    Q_OBJECT
public:
    ControlsGroupBaseBase() : QObject(nullptr) {}
};

} // namespace OV2
