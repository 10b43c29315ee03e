#include "Quill/opaquelist.h"

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Tag {};
using TestID = Quill::ID<Tag, quint32>;

// Exposes the counter hook so the wrap-around can be reached.
template<class T>
class List : public Quill::OpaqueList<TestID, T>
{
public:
    using Quill::OpaqueList<TestID, T>::setCounter;
};

using Strings = List<std::string>;

std::vector<quint32> raw(const std::vector<TestID>& ids)
{
    std::vector<quint32> out;
    for (TestID id : ids)
        out.push_back(id.value());
    return out;
}

std::vector<std::string> values(const Strings& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

std::vector<quint32> addMany(Strings& list, int n)
{
    std::vector<quint32> out;
    for (int i = 0; i < n; ++i)
        out.push_back(list.add("x" + std::to_string(i)).value());
    return out;
}

} // namespace

TEST(OpaqueList, CounterHandsOutFreshIdentifiers)
{
    {
        Strings list;
        EXPECT_EQ(addMany(list, 3), (std::vector<quint32>{1, 2, 3}));
    }
    {
        Strings list; // an explicit identifier ahead of the counter is skipped
        list.insert(TestID(5), "five");
        EXPECT_EQ(addMany(list, 5), (std::vector<quint32>{1, 2, 3, 4, 6}));
    }
    {
        Strings list; // inserting the identifier the counter points at advances it
        list.insert(TestID(1), "one");
        EXPECT_EQ(list.add("two").value(), 2u);
    }
    {
        Strings list; // removed identifiers are never handed out again
        list.add("a");
        list.add("b");
        EXPECT_EQ(list.remove(TestID(1)), "a");
        EXPECT_EQ(list.add("c").value(), 3u);
    }
    {
        Strings list; // clear starts afresh
        addMany(list, 4);
        list.reserve(TestID(9));
        list.clear();
        EXPECT_EQ(list.size(), 0u);
        EXPECT_FALSE(list.isReserved(TestID(9)));
        EXPECT_EQ(list.add("again").value(), 1u);
    }
}

TEST(OpaqueList, ReserveHoldsIdentifiersBack)
{
    Strings list;
    EXPECT_TRUE(list.reserve(TestID(2)));
    EXPECT_EQ(addMany(list, 2), (std::vector<quint32>{1, 3}));
    EXPECT_FALSE(list.contains(TestID(2)));

    EXPECT_TRUE(list.insert(TestID(2), "back"));
    EXPECT_FALSE(list.isReserved(TestID(2)));
    EXPECT_EQ(list.at(TestID(2)), "back");

    // 0, stored and already reserved identifiers are refused and change nothing.
    EXPECT_FALSE(list.reserve(TestID(0)));
    EXPECT_FALSE(list.reserve(TestID(2)));
    EXPECT_TRUE(list.reserve(TestID(4)));
    EXPECT_FALSE(list.reserve(TestID(4)));
    EXPECT_EQ(list.reservedIds(), (std::vector<quint32>{4}));

    // Reserving the counter's value moves the counter on.
    Strings other;
    EXPECT_TRUE(other.reserve(TestID(1)));
    EXPECT_EQ(other.counter().value(), 2u);
}

TEST(OpaqueList, TakeNextIdLeavesTheListEmpty)
{
    Strings list;
    const TestID first = list.takeNextId();
    const TestID second = list.takeNextId();
    EXPECT_NE(first, second);
    EXPECT_EQ(list.size(), 0u);
    EXPECT_TRUE(list.insert(first, "late"));
    EXPECT_EQ(list.at(first), "late");
    EXPECT_EQ(list.add("next").value(), 3u);
}

TEST(OpaqueList, CounterWrapsAroundSkippingZeroAndTakenIds)
{
    Strings list;
    list.insert(TestID(1), "one");
    list.setCounter(0xFFFFFFFFu);
    EXPECT_EQ(list.add("max").value(), 0xFFFFFFFFu);
    EXPECT_EQ(list.add("wrapped").value(), 2u);

    Strings reserved; // reserved identifiers are skipped across the wrap too
    reserved.reserve(TestID(1));
    reserved.reserve(TestID(2));
    reserved.setCounter(0xFFFFFFFEu);
    EXPECT_EQ(addMany(reserved, 3), (std::vector<quint32>{0xFFFFFFFEu, 0xFFFFFFFFu, 3}));
}

TEST(OpaqueList, MoveReordersAndKeepsElements)
{
    struct Case
    {
        unsigned from, to;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, 5, {"B", "C", "A"}},
        {2, 0, {"C", "A", "B"}},
        {1, 1, {"A", "B", "C"}},
        {0, 1, {"B", "A", "C"}},
        {9, 1, {"A", "C", "B"}},
    };
    for (const Case& c : cases) {
        Strings list;
        const TestID a = list.add("A"), b = list.add("B"), cc = list.add("C");
        const std::string* addressOfA = &list.at(a);
        list.move(c.from, c.to);
        SCOPED_TRACE(testing::Message() << "move(" << c.from << ", " << c.to << ")");
        EXPECT_EQ(values(list), c.expected);
        // ids() follows the elements, indexOf agrees, at() still finds each element in place.
        std::vector<std::string> byIds;
        for (TestID id : list.ids())
            byIds.push_back(list.at(id));
        EXPECT_EQ(byIds, c.expected);
        for (TestID id : {a, b, cc}) {
            EXPECT_EQ(list.ids()[list.indexOf(id)], id);
        }
        EXPECT_EQ(&list.at(a), addressOfA);
        EXPECT_EQ(list.at(b), "B");
    }
}

// AddressSanitizer moves a vector's elements through its own byte-wise copy,
// far slower than the library's: there the time of the placements in
// front measures that copy, not the list, and only the results are checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool timedBuild = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool timedBuild = false;
#else
constexpr bool timedBuild = true;
#endif
#else
constexpr bool timedBuild = true;
#endif

// What a big project's load does: every identifier the file names is
// reserved, then each is inserted; each new scene object is put in front.
// Both stayed linear per element before (a 10^6-point curve took minutes);
// the bound is far above what they take now.
TEST(OpaqueList, ReservingAndPlacingScaleToBigProjects)
{
    using Clock = std::chrono::steady_clock;
    constexpr quint32 count = 1000000;
    const auto start = Clock::now();
    List<int> list;
    for (quint32 raw = count; raw >= 1; --raw)
        ASSERT_TRUE(list.reserve(TestID(raw * 2)));
    EXPECT_EQ(list.reservedIds().size(), std::size_t(count));
    EXPECT_EQ(list.reservedIds().front(), 2u);
    for (quint32 raw = 1; raw <= count; ++raw)
        list.insert(TestID(raw * 2), int(raw));
    EXPECT_TRUE(list.reservedIds().empty());
    EXPECT_EQ(list.add(0).value(), 1u);

    constexpr int placed = 100000;
    List<int> front;
    for (int k = 0; k < placed; ++k) {
        const TestID id = front.add(k);
        front.move(front.indexOf(id), 0);
    }
    EXPECT_EQ(*front.begin(), placed - 1);
    EXPECT_EQ(front.at(front.ids().back()), 0);
    EXPECT_EQ(front.indexOf(front.ids()[placed / 2]), unsigned(placed / 2));
    if (!timedBuild)
        return;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
}

TEST(OpaqueList, StableSortKeepsIdentifiersWithElementsAndTiesInPlace)
{
    // Sorted by their first letter: the "b"s and the "a"s keep their order.
    Strings list;
    const TestID b1 = list.add("b1"), a1 = list.add("a1"), c1 = list.add("c1"), b2 = list.add("b2"),
                 a2 = list.add("a2");
    const std::string* addressOfB2 = &list.at(b2);
    list.stableSortBy([](const std::string& s) { return s[0]; });
    EXPECT_EQ(values(list), (std::vector<std::string> {"a1", "a2", "b1", "b2", "c1"}));
    EXPECT_EQ(list.ids(), (std::vector<TestID> {a1, a2, b1, b2, c1}));
    for (TestID id : list.ids())
        EXPECT_EQ(list.ids()[list.indexOf(id)], id);
    EXPECT_EQ(&list.at(b2), addressOfB2);
    // A sorted list and an empty one stay as they are.
    list.stableSortBy([](const std::string& s) { return s[0]; });
    EXPECT_EQ(list.ids(), (std::vector<TestID> {a1, a2, b1, b2, c1}));
    Strings empty;
    empty.stableSortBy([](const std::string& s) { return s[0]; });
    EXPECT_TRUE(empty.empty());
}

TEST(OpaqueList, RemoveKeepsTheOrderOfTheRest)
{
    Strings list;
    addMany(list, 4);
    const std::string* third = &list.at(TestID(3));
    EXPECT_EQ(list.remove(TestID(2)), "x1");
    EXPECT_EQ(raw(list.ids()), (std::vector<quint32>{1, 3, 4}));
    EXPECT_EQ(values(list), (std::vector<std::string>{"x0", "x2", "x3"}));
    EXPECT_FALSE(list.contains(TestID(2)));
    EXPECT_EQ(&list.at(TestID(3)), third);
    EXPECT_EQ(list.indexOf(TestID(4)), 2u);
}

TEST(OpaqueList, FindGivesTheStoredElementOrNull)
{
    Strings list;
    const TestID a = list.add("a");
    const TestID b = list.add("b");
    ASSERT_NE(list.find(b), nullptr);
    EXPECT_EQ(*list.find(b), "b");
    // Writable in place, and the same element at() reaches.
    *list.find(a) = "A";
    EXPECT_EQ(list.at(a), "A");
    const Strings& view = list;
    EXPECT_EQ(view.find(a), &view.at(a));
    // Unknown, reserved, removed and null identifiers name nothing.
    list.reserve(TestID(9));
    list.remove(b);
    for (TestID missing : {TestID(9), b, TestID(0), TestID(77)}) {
        EXPECT_EQ(list.find(missing), nullptr) << missing.value();
        EXPECT_EQ(view.find(missing), nullptr) << missing.value();
    }
}

TEST(OpaqueList, CopyIsIndependent)
{
    Strings list;
    addMany(list, 3);
    list.reserve(TestID(7));
    list.move(0, 2);

    Strings copy(list);
    EXPECT_EQ(raw(copy.ids()), raw(list.ids()));
    EXPECT_EQ(values(copy), values(list));
    EXPECT_TRUE(copy.isReserved(TestID(7)));
    EXPECT_EQ(copy.counter(), list.counter());
    // The copy's index points into its own storage.
    EXPECT_NE(&copy.at(TestID(1)), &list.at(TestID(1)));
    copy.at(TestID(1)) = "changed";
    EXPECT_EQ(list.at(TestID(1)), "x0");

    Strings assigned;
    assigned.add("old");
    assigned = list;
    EXPECT_EQ(values(assigned), values(list));
    EXPECT_EQ(assigned.add("n").value(), list.counter().value());
}

TEST(OpaqueList, HoldsMoveOnlyElements)
{
    List<std::unique_ptr<int>> list;
    const TestID a = list.add(std::make_unique<int>(1));
    list.emplace(TestID(10), std::make_unique<int>(10));
    list.add(std::make_unique<int>(2));
    list.move(2, 0);
    int sum = 0;
    list.forEach([&](TestID id, const std::unique_ptr<int>& v) { sum += int(id.value()) * *v; });
    EXPECT_EQ(sum, 1 * 1 + 10 * 10 + 2 * 2);
    std::unique_ptr<int> taken = list.remove(a);
    EXPECT_EQ(*taken, 1);
    EXPECT_EQ(list.size(), 2u);
}

using OpaqueListDeathTest = testing::Test;

TEST_F(OpaqueListDeathTest, BrokenInvariantsAreFatal)
{
    Strings list;
    list.add("a");
    EXPECT_DEATH(list.at(TestID(42)), "ov_assert failed : Quill/opaquelist [0-9]+ ID does not exist in map");
    EXPECT_DEATH(list.insert(TestID(0), "z"), "ID should not be null");
    EXPECT_DEATH(list.insert(TestID(1), "dup"), "Emplace failed, a key with same value already exists in the bucket");
    EXPECT_DEATH(list.remove(TestID(42)), "Has no such id in map");
    EXPECT_DEATH(list.indexOf(TestID(42)), "Seeked ID does not exist");
    Strings empty;
    EXPECT_DEATH(empty.move(0, 1), "ov_assert failed");
}
