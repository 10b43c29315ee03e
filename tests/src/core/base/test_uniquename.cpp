/*
 * Runs two name helpers over tables of cases: one picks a free name with a counted suffix, the
 * other makes a key under which similar names meet.
 */
#include "src/core/base/uniquename.h"

#include <gtest/gtest.h>

#include <QStringList>

using OV2::nameLookupKey;
using OV2::uniqueCountedName;

// A free name is returned as asked, and case counts in the comparison. For a taken "Seq 1 (4)" the
// suffix is cut off and "Seq 1" tried, then "Seq 1 (1)". "(x)" and "()" are no counters, and "(2)"
// has no base in front, so these names stay whole and get " (1)" added.
TEST(UniqueCountedName, AClashTakesTheFirstFreeSuffixOfTheBase)
{
    const struct
    {
        const char* requested;
        QStringList taken;
        const char* result;
    } cases[] = {
        {"Seq 1", {"Seq 2"}, "Seq 1"},
        {"Seq 1", {"Seq 1"}, "Seq 1 (1)"},
        {"Seq 1", {"Seq 1", "Seq 1 (1)"}, "Seq 1 (2)"},
        {"Seq 1 (4)", {"Seq 1 (4)"}, "Seq 1"},
        {"Seq 1 (4)", {"Seq 1 (4)", "Seq 1"}, "Seq 1 (1)"},
        {"seq 1", {"Seq 1"}, "seq 1"},
        {"Intro (x)", {"Intro (x)"}, "Intro (x) (1)"},
        {"Intro ()", {"Intro ()"}, "Intro () (1)"},
        {"(2)", {"(2)"}, "(2) (1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uniqueCountedName(QLatin1String(c.requested),
                                    [&c](const QString& name) { return c.taken.contains(name); }),
                  QLatin1String(c.result))
            << c.requested;
}

// Case is folded beyond ASCII too, and spaces are dropped, so an empty name meets a single space.
// Tabs and underscores still count.
TEST(NameLookupKey, NamesDifferingOnlyInCaseOrBlanksMeetOthersDoNot)
{
    const struct
    {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Map 1", "map1", true},
        {" Intro  Loop ", "introloop", true},
        {"\u00c9toile", "\u00e9toile", true},
        {"Seq 1", "Seq 2", false},
        {"Seq_1", "Seq 1", false},
        {"Seq\t1", "Seq 1", false},
        {"", " ", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameLookupKey(QString::fromUtf8(c.a)) == nameLookupKey(QString::fromUtf8(c.b)), c.same)
            << c.a << " / " << c.b;
}
