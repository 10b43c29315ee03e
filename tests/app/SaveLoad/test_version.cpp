// Project file versions: their text form and their order.

#include "app/SaveLoad/version.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using OV2::Version;

TEST(Version, ParsesMajorMinorPatchAndNothingElse)
{
    struct Case
    {
        const char* text;
        Version version;
    };
    // Text after the patch number is dropped, so "2.9.1-beta" reads as 2.9.1, but a leading space
    // or a missing number gives the default Version, written {} here.
    const Case cases[] = {
        {"2.12.8", {2, 12, 8}},
        {"2.9.1-beta", {2, 9, 1}},
        {"10.0.0", {10, 0, 0}},
        {"v2.12", {}},
        {"2.12", {}},
        {"", {}},
        {" 2.12.8", {}},
        {"2.x.8", {}},
        // A number past 32 bits reads as 0.
        {"2.99999999999.1", {2, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Version::parse(QString::fromLatin1(c.text)), c.version) << c.text;
    // This literal has to change whenever the current version does.
    EXPECT_EQ(Version::current().toString(), QStringLiteral("2.12.8"));
    EXPECT_EQ(Version::parse(Version::current().toString()), Version::current());
}

TEST(Version, OrdersNumberByNumber)
{
    // Keep this strictly ascending, without duplicates: the loops expect each entry to be less
    // than every later one. 2.9.10 before 2.10.0 fails if the numbers are compared as text, since
    // "9" sorts after "10".
    const std::vector<Version> ascending = {{0, 0, 0},   {2, 9, 10}, {2, 10, 0}, {2, 10, 1},
                                            {2, 11, 0},  {2, 12, 8}, {10, 0, 0}};
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        // A version is not less than itself, as sorting requires of a strict order.
        EXPECT_FALSE(ascending[i] < ascending[i]);
        for (std::size_t j = i + 1; j < ascending.size(); ++j) {
            EXPECT_TRUE(ascending[i] < ascending[j]) << ascending[i].toString().toStdString();
            EXPECT_FALSE(ascending[j] < ascending[i]) << ascending[j].toString().toStdString();
        }
    }
}

} // namespace
