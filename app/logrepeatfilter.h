#pragma once

// Keeps a message that comes again and again from filling the log: a message
// (level and text) written less than a second ago is not written again but
// counted, and the count comes out once, as "last message repeated N times",
// when a different message is written after it or when its second has ended.
// A repeat after its second is written again and opens a new second. The
// filter holds the messages of the last second, so that two messages that
// alternate are held too; the count of one that is no longer the last line
// names its text.

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <vector>

namespace OV2 {

class LogRepeatFilter
{
public:
    struct Line
    {
        QByteArray level;
        QByteArray text;
        bool operator==(const Line& other) const { return level == other.level && text == other.text; }
    };

    // Messages within this time of the one written are held.
    static constexpr std::int64_t windowMs = 1000;

    // The lines to write for a message that comes at nowMs (a monotonic
    // clock): the counts now due, then the message unless it is held.
    std::vector<Line> accept(const QByteArray& level, const QByteArray& text, std::int64_t nowMs);
    // The counts whose second has ended by nowMs (a timer calls it).
    std::vector<Line> expire(std::int64_t nowMs);
    // Every count still held (at close).
    std::vector<Line> flush();

private:
    struct Held
    {
        Line message;
        std::int64_t writtenAtMs = 0;
        int repeats = 0;
    };
    void summarise(Held& held, std::vector<Line>& out) const;

    // Messages written in the last second, oldest first; bounded.
    std::deque<Held> m_recent;
    Line m_lastWritten;
    bool m_anyWritten = false;
};

} // namespace OV2
