/*
 * Sorts incoming messages into lines to write and repeats to count. accept() first has expire()
 * report and drop the entries whose second is over, then counts the message on its held entry or
 * writes it and holds it. Nothing here takes a lock, so callers on several threads must serialise
 * their calls.
 */
#include "app/logrepeatfilter.h"

#include <algorithm>

namespace OV2 {

namespace {
// More distinct messages than this in one second are all written.
constexpr std::size_t kMaxHeld = 32;
} // namespace

void LogRepeatFilter::summarise(Held& held, std::vector<Line>& out) const
{
    if (held.repeats == 0)
        return;
    const QByteArray times = QByteArray::number(held.repeats) + (held.repeats == 1 ? " time" : " times");
    QByteArray text = "last message repeated " + times;
    if (!m_anyWritten || !(held.message == m_lastWritten))
        text = "message repeated " + times + ": " + held.message.text;
    out.push_back({held.message.level, text});
    // Lets expire() and flush() visit the last message in both of their loops and still print its
    // count once.
    held.repeats = 0;
}

std::vector<LogRepeatFilter::Line> LogRepeatFilter::expire(std::int64_t nowMs)
{
    std::vector<Line> out;
    // The last written first: its count reads as "last message".
    auto last = std::find_if(m_recent.begin(), m_recent.end(),
                             [&](const Held& h) { return m_anyWritten && h.message == m_lastWritten; });
    // Repeats do not extend the second: written at 0 and repeated at 400 and 999, a message yields
    // "last message repeated 2 times" at 1000.
    if (last != m_recent.end() && nowMs - last->writtenAtMs >= windowMs)
        summarise(*last, out);
    for (Held& held : m_recent)
        if (nowMs - held.writtenAtMs >= windowMs)
            summarise(held, out);
    m_recent.erase(std::remove_if(m_recent.begin(), m_recent.end(),
                                  [&](const Held& h) { return nowMs - h.writtenAtMs >= windowMs; }),
                   m_recent.end());
    return out;
}

std::vector<LogRepeatFilter::Line> LogRepeatFilter::accept(const QByteArray& level, const QByteArray& text,
                                                           std::int64_t nowMs)
{
    // Must come before the search: a message back after exactly 1000 ms has to miss its old entry
    // to be written again.
    std::vector<Line> out = expire(nowMs);
    const Line message{level, text};
    for (Held& held : m_recent) {
        if (held.message == message) {
            ++held.repeats;
            return out;
        }
    }
    // A different message: the count of the one before it comes first.
    for (Held& held : m_recent)
        if (m_anyWritten && held.message == m_lastWritten)
            summarise(held, out);
    // A 33rd distinct message pushes out the oldest, whose count would be lost if not written
    // first.
    if (m_recent.size() >= kMaxHeld) {
        summarise(m_recent.front(), out);
        m_recent.pop_front();
    }
    m_recent.push_back({message, nowMs, 0});
    out.push_back(message);
    m_lastWritten = message;
    m_anyWritten = true;
    return out;
}

std::vector<LogRepeatFilter::Line> LogRepeatFilter::flush()
{
    std::vector<Line> out;
    for (Held& held : m_recent)
        if (m_anyWritten && held.message == m_lastWritten)
            summarise(held, out);
    for (Held& held : m_recent)
        summarise(held, out);
    m_recent.clear();
    return out;
}

} // namespace OV2
