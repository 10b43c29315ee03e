// The log's repeat filter: bursts, alternating messages and repeats after
// their second, on a clock the cases set.
#include "app/logrepeatfilter.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace {

// Plays scripted steps against a LogRepeatFilter and compares the lines that each step returns.
// run() turns a Step into one call of accept(), expire() or flush() and writes the result as
// "LEVEL: text". The filter remembers earlier steps, so their order within a case matters, and its
// time comes only from the steps. A count reads "last message repeated" while its message is still
// the last one written, and names the message once another line has come between.
enum class Call { Accept, Expire, Flush };

// One call and its expected result. Expire uses only the time, and Flush uses none of the three
// inputs.
struct Step
{
    Call call;
    std::int64_t atMs;
    const char* level;
    const char* text;
    // What comes out, each "LEVEL: text".
    std::vector<const char*> written;
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
};

// Marks a step that lets nothing out, because a message is held or no count is due.
std::vector<const char*> none()
{
    return {};
}

// The filter is taken by reference, so what one step leaves held is there for the next.
QStringList run(OV2::LogRepeatFilter& filter, const Step& step)
{
    std::vector<OV2::LogRepeatFilter::Line> out;
    switch (step.call) {
    case Call::Accept: out = filter.accept(step.level, step.text, step.atMs); break;
    case Call::Expire: out = filter.expire(step.atMs); break;
    case Call::Flush: out = filter.flush(); break;
    }
    QStringList lines;
    for (const auto& l : out)
        lines << QString::fromUtf8(l.level + ": " + l.text);
    return lines;
}

TEST(LogRepeatFilter, EachMessageAtMostOnceASecondWithItsCount)
{
    // A message's second runs from when it was last written, and ends at exactly 1000 ms. Written
    // at 1100, A is held at 2099 (999 ms later) and written again at 2100. Giving out a count does
    // not restart that second: in the first case A's count comes out at 30, yet the repeat at 40
    // is still held until 1000. When several counts are due, as at 1500 in the alternating case,
    // that of the last written message comes first, then the named one, then the new message.
    const Case cases[] = {
        {"a burst ends at a different message",
         {{Call::Accept, 0, "WARNING", "A", {"WARNING: A"}},
          {Call::Accept, 10, "WARNING", "A", none()},
          {Call::Accept, 20, "WARNING", "A", none()},
          {Call::Accept, 30, "INFO", "B", {"WARNING: last message repeated 2 times", "INFO: B"}},
          // A's second is not over: it is still held, and now named.
          {Call::Accept, 40, "WARNING", "A", none()},
          {Call::Expire, 1000, "", "", {"WARNING: message repeated 1 time: A"}}}},
        {"a repeat after more than a second is written again",
         {{Call::Accept, 0, "WARNING", "A", {"WARNING: A"}},
          {Call::Accept, 100, "WARNING", "A", none()},
          {Call::Accept, 1100, "WARNING", "A", {"WARNING: last message repeated 1 time", "WARNING: A"}},
          {Call::Accept, 2099, "WARNING", "A", none()},
          {Call::Accept, 2100, "WARNING", "A", {"WARNING: last message repeated 1 time", "WARNING: A"}}}},
        {"a single repeat-free message leaves no count",
         {{Call::Accept, 0, "INFO", "A", {"INFO: A"}},
          {Call::Accept, 5000, "INFO", "A", {"INFO: A"}},
          {Call::Flush, 5001, "", "", none()}}},
        {"alternating messages are held each",
         {{Call::Accept, 0, "WARNING", "A", {"WARNING: A"}},
          {Call::Accept, 10, "WARNING", "B", {"WARNING: B"}},
          {Call::Accept, 20, "WARNING", "A", none()},
          {Call::Accept, 30, "WARNING", "B", none()},
          {Call::Accept, 40, "WARNING", "A", none()},
          {Call::Accept, 1500, "INFO", "C",
           {"WARNING: last message repeated 1 time", "WARNING: message repeated 2 times: A", "INFO: C"}}}},
        {"the count comes out when the second ends, without another message",
         {{Call::Accept, 0, "WARNING", "A", {"WARNING: A"}},
          {Call::Accept, 5, "WARNING", "A", none()},
          {Call::Expire, 999, "", "", none()},
          {Call::Expire, 1000, "", "", {"WARNING: last message repeated 1 time"}},
          {Call::Expire, 3000, "", "", none()},
          {Call::Accept, 3001, "WARNING", "A", {"WARNING: A"}}}},
        {"the level is part of the message",
         {{Call::Accept, 0, "WARNING", "A", {"WARNING: A"}},
          {Call::Accept, 1, "INFO", "A", {"INFO: A"}},
          {Call::Accept, 2, "WARNING", "A", none()},
          {Call::Flush, 3, "", "", {"WARNING: message repeated 1 time: A"}}}},
        {"the close writes what is held",
         {{Call::Accept, 0, "DEBUG", "A", {"DEBUG: A"}},
          {Call::Accept, 1, "DEBUG", "A", none()},
          {Call::Accept, 2, "DEBUG", "A", none()},
          {Call::Flush, 3, "", "", {"DEBUG: last message repeated 2 times"}},
          {Call::Accept, 4, "DEBUG", "A", {"DEBUG: A"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case, so nothing held by one case shows up in the next.
        OV2::LogRepeatFilter filter;
        int index = 0;
        for (const Step& step : c.steps) {
            // Names the failing step by its position in the case, counted from 0.
            SCOPED_TRACE(index++);
            QStringList expected;
            for (const char* line : step.written)
                expected << QString::fromUtf8(line);
            EXPECT_EQ(run(filter, step), expected);
        }
    }
}

TEST(LogRepeatFilter, ManyDistinctMessagesInOneSecondAreAllWritten)
{
    OV2::LogRepeatFilter filter;
    int written = 0;
    // The texts "0" to "99" come one millisecond apart. None repeats, so each call returns its own
    // line and no count.
    for (int i = 0; i < 100; ++i)
        written += int(filter.accept("INFO", QByteArray::number(i), i).size());
    EXPECT_EQ(written, 100);
    // The oldest were let go to bound the filter: a repeat of the first is
    // written again, one of the last is held.
    EXPECT_EQ(filter.accept("INFO", "0", 200).size(), 1u);
    // "99" was written 102 ms before and is still remembered, so it is held. "0" came back after
    // only 200 ms, also within its second, so it was written again only because it had been
    // forgotten.
    EXPECT_EQ(filter.accept("INFO", "99", 201).size(), 0u);
}

} // namespace
