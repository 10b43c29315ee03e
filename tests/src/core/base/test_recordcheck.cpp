// Checks of what a file says: a failed one logs its message or, inside a
// StrictRecordReading, refuses the record with it; a message given as a
// function is made only when its check fails.
#include "src/core/base/recordcheck.h"

#include <gtest/gtest.h>

#include <optional>

using namespace OV2;

TEST(RecordCheck, AMessageIsMadeOnlyForAFailedCheckAndCarriesItsText)
{
    struct Case
    {
        bool condition;
        bool strict;
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        int made = 0;
        const auto message = [&] {
            ++made;
            return QStringLiteral("value 7 out of range");
        };
        bool result = false;
        bool refused = false;
        QString refusal;
        {
            std::optional<StrictRecordReading> strict;
            if (c.strict)
                strict.emplace();
            try {
                result = recordCheck(c.condition, message);
            } catch (const RecordRefused& e) {
                refused = true;
                refusal = QString::fromStdString(e.what());
            }
        }
        EXPECT_EQ(made, c.condition ? 0 : 1);
        EXPECT_EQ(refused, !c.condition && c.strict);
        if (!refused)
            EXPECT_EQ(result, c.condition);
        else
            EXPECT_EQ(refusal, QStringLiteral("value 7 out of range"));
        // The message given as text acts the same.
        {
            std::optional<StrictRecordReading> strict;
            if (c.strict)
                strict.emplace();
            bool textRefused = false;
            bool textResult = false;
            try {
                textResult = recordCheck(c.condition, QStringLiteral("value 7 out of range"));
            } catch (const RecordRefused&) {
                textRefused = true;
            }
            EXPECT_EQ(textRefused, refused);
            if (!textRefused)
                EXPECT_EQ(textResult, result);
        }
    }
}
