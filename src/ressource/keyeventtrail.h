#pragma once

// One key event reaches an application-wide filter several times: at the
// window, at the focused widget, then at each parent while it is ignored.
// The trail tells such a return of the event just seen from a new event.

#include <QKeyEvent>

namespace OV2 {

class KeyEventTrail
{
public:
    // True when the event is the one of the previous call, travelling on.
    bool seenAgain(const QKeyEvent* event)
    {
        const Mark mark{event, event->type(), event->key(), event->timestamp(), event->isAutoRepeat()};
        const bool again = mark == m_last;
        m_last = mark;
        return again;
    }

private:
    struct Mark
    {
        const QKeyEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        int key = 0;
        ulong timestamp = 0;
        bool autoRepeat = false;
        bool operator==(const Mark& o) const
        {
            return event == o.event && type == o.type && key == o.key && timestamp == o.timestamp
                   && autoRepeat == o.autoRepeat;
        }
    };
    Mark m_last;
};

} // namespace OV2
