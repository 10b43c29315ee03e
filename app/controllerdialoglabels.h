#pragma once

// The two labels every controller settings dialog shows under its form:
// the last message its protocol received and the dialog's status line.

#include "app/controllermonitor.h"

class QLabel;
class QString;
class QWidget;

namespace OV2 {

// A selectable label (object name "lastMessage") that shows the protocol's
// last message as the monitor describes it, now and after each later one,
// while the dialog lives.
QLabel* makeLastMessageLabel(QWidget* dialog, ControllerMonitor::Protocol protocol);

// A word-wrapped status line under the given object name (an empty name
// leaves it unnamed).
QLabel* makeStatusLabel(QWidget* dialog, const QString& objectName);

// The status line shows text, and hides while there is none.
void showStatus(QLabel* status, const QString& text);

} // namespace OV2
