// The catalogue's engine: anchored, case-sensitive matching in list order
// (through its index of plain addresses and fixed starts),
// the values handlers get, the bounded queue of handler calls under a
// flood, removal by owner, and the addresses feedback gives.

#include "src/ressource/osccatalogue.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/oscpacket.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

using namespace OV2;

namespace {

// One handler run as the tests see it. Values are compared exactly, without a tolerance; this
// holds because the numbers sent are either passed on unchanged or clamped to exactly 0 or 1.
struct Call
{
    QString entry;
    QStringList captures;
    float value;
    bool operator==(const Call& o) const { return entry == o.entry && captures == o.captures && value == o.value; }
};

// GoogleTest finds this through the namespace of Call, so a failed comparison prints readable text
// such as fader(1)=0.5 in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const Call& c)
{
    return out << c.entry.toStdString() << "(" << c.captures.join(',').toStdString() << ")=" << c.value;
}

// A catalogue whose handlers note their calls, posted to the application
// object as in the program.
struct Noting
{
    // Dispatching only queues calls here; they reach the list below once run() has let the queue
    // empty. A test therefore goes dispatch, run, compare, and clears the list itself before the
    // next round.
    OSCCatalogue catalogue;
    std::vector<Call> calls;

    OSCCatalogue::Handler note(const QString& entry)
    {
        // The handler holds a pointer to this object, so a Noting must stay where it is while its
        // catalogue can still call handlers. The entry name is copied into the lambda, because the
        // caller's string is often a temporary.
        return [this, entry](const QStringList& captures, float v) { calls.push_back({entry, captures, v}); };
    }
    // The owner is only an identity to remove entries by later. A failed ASSERT_TRUE leaves this
    // helper but not the test that called it, so the test goes on with the entry absent.
    void add(const QString& address, const QString& name, const void* owner = nullptr)
    {
        OSCCatalogue::CommandTemplate t(address, note(name));
        t.owner = owner;
        ASSERT_TRUE(catalogue.addTemplate(std::move(t)));
    }
    bool settled() const { return catalogue.pendingClosures() == 0; }
    // Waits until no closure is pending, so that the recorded calls are complete when they are
    // compared. As in add(), a failed assertion ends only this helper.
    void run()
    {
        ASSERT_TRUE(test::spinUntil([&] { return settled(); }));
    }
};

} // namespace

TEST(OSCCatalogue, EveryMatchingEntryRunsInListOrderOnTheGuiThread)
{
    Noting n;
    // The capturing pattern comes before the literal one on purpose: the address sent below
    // matches both, so the recorded order shows that list position decides, not how specific an
    // entry is.
    n.add(QStringLiteral("/sequences/([^/]+)/play"), QStringLiteral("byName"));
    n.add(QStringLiteral("/sequences/edited/play"), QStringLiteral("edited"));
    n.add(QStringLiteral("/tempo/bpm"), QStringLiteral("bpm"));

    EXPECT_TRUE(n.catalogue.dispatch(QStringLiteral("/sequences/edited/play"), 1.0f));
    // Nothing runs before the GUI thread's queue does.
    EXPECT_TRUE(n.calls.empty());
    n.run();
    EXPECT_EQ(n.calls, (std::vector<Call>{{"byName", {"edited"}, 1.0f}, {"edited", {}, 1.0f}}));

    // Anchored and case-sensitive; an integer argument counts as its float;
    // a string is no number.
    n.calls.clear();
    // These differ from an entry by case, by a trailing part, by a leading part and by an empty
    // name; the last fails because [^/]+ needs at least one character.
    for (const char* address : {"/Tempo/BPM", "/tempo/bpm/x", "x/tempo/bpm", "/sequences//play"})
        EXPECT_FALSE(n.catalogue.dispatch(QString::fromLatin1(address), 1.0f)) << address;
    OSCPacket::Message integer;
    integer.address = QStringLiteral("/tempo/bpm");
    integer.typeTags = "i";
    // OSC integers are four bytes, big-endian, so this is 1. The length has to be given: the data
    // starts with a zero byte, where a length taken from the terminator would stop at once.
    integer.arguments = QByteArray("\0\0\0\1", 4);
    EXPECT_TRUE(n.catalogue.dispatch(integer));
    OSCPacket::Message text = integer;
    text.typeTags = "s";
    // An OSC string is padded with zero bytes to a multiple of four, so "ab" takes four bytes. The
    // address still matches, so the refusal below comes from the argument type alone.
    text.arguments = QByteArray("ab\0\0", 4);
    EXPECT_FALSE(n.catalogue.dispatch(text));
    n.run();
    EXPECT_EQ(n.calls, (std::vector<Call>{{"bpm", {}, 1.0f}}));
}

// The calls the patterns' regular expressions give for the address, in
// list order.
std::vector<Call> expressionCalls(const QStringList& patterns, const QString& address)
{
    // This is the reference the catalogue is compared with: it tries the patterns one after
    // another with no index, so an entry that the index wrongly skips shows up as a difference.
    std::vector<Call> calls;
    for (int i = 0; i < patterns.size(); ++i) {
        // The anchors are added without a group around the pattern, just as the catalogue stores
        // it. With an alternation such as /a/b|/tempo/bpm, "^" therefore binds only the first
        // branch and "$" only the last.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^") + patterns[i] + QStringLiteral("$")).match(address);
        if (m.hasMatch()) {
            QStringList captures = m.capturedTexts();
            // The first captured text is the whole match, which handlers do not receive.
            captures.removeFirst();
            // The entry's name is its list index and the value is the 0.5 that the callers
            // dispatch, so the result compares directly with the recorded calls.
            calls.push_back({QString::number(i), captures, 0.5f});
        }
    }
    return calls;
}

// Only the entries that may match an address are tried: whatever a
// pattern's shape (plain text, a fixed start, a quantified or escaped last
// character, an alternation, a group first), the calls are those of every
// entry tried in list order.
TEST(OSCCatalogue, AnAddressMeetsTheEntriesThatWouldMatchItInListOrder)
{
    // Many of these look alike up to a point where plain text stops being certain. In /tempo/bpms?
    // the "s" may be absent, so /tempo/bpm has to reach that entry too, and /tempo/?bpm has to be
    // reached by /tempobpm. Sent /tempo/bpm, the entries 0, 3, 5, 6, 7, 8, 10, 11 and 14 answer,
    // in that order.
    const QStringList patterns = {
        QStringLiteral("/tempo/bpm"),
        QStringLiteral("/sequences/([^/]+)/play"),
        QStringLiteral("/sequences/edited/play"),
        QStringLiteral("/tempo/bpms?"),
        QStringLiteral("/tempo/bp+"),
        QStringLiteral("/tempo/b{1,2}pm"),
        QStringLiteral("/tempo/?bpm"),
        QStringLiteral("/a/b|/tempo/bpm"),
        QStringLiteral("(/tempo)/bpm"),
        QStringLiteral("/tem\\-po/bpm"),
        QStringLiteral("/tempo\\/bpm"),
        QStringLiteral("/tempo/[b]pm"),
        QStringLiteral("/sources/(\\d+)/medias/(\\d+)/align"),
        QStringLiteral("/sources/\\d+/name"),
        QStringLiteral(".*/bpm"),
        OSCCatalogue::escapedName(QStringLiteral("/user name/+x")),
    };
    Noting n;
    // Naming an entry by its index ties its calls to the names that expressionCalls() produces.
    for (int i = 0; i < patterns.size(); ++i)
        n.add(patterns[i], QString::number(i));
    const char* addresses[] = {"/tempo/bpm", "/tempo/bpms", "/tempo/bppp", "/tempo/bbpm", "/tempobpm", "/a/b",
                               "/sequences/edited/play", "/sequences/x/play", "/sources/3/medias/2/align",
                               "/sources/12/name", "/user name/+x", "/tem-po/bpm", "/x/bpm", "/tempo/bp", "/Tempo/bpm", "", "/"};
    for (const char* text : addresses) {
        const QString address = QString::fromLatin1(text);
        const std::vector<Call> expected = expressionCalls(patterns, address);
        // The queue was emptied in the previous round, so clearing the list is enough to keep one
        // address's calls apart from the next one's.
        n.calls.clear();
        EXPECT_EQ(n.catalogue.dispatch(address, 0.5f), !expected.empty()) << text;
        n.run();
        EXPECT_EQ(n.calls, expected) << text;
    }
}

// Digits and slash-free names make up most captures in addresses. The catalogue must give the same
// matches and the same captured text for them as QRegularExpression, including where a greedy run
// has to be shortened.
TEST(OSCCatalogue, NumberAndNameRunsMatchAndCaptureAsTheirExpressions)
{
    // One character outside the basic plane: four UTF-8 bytes, but two UTF-16 units in a QString.
    // It shows whether a run counts characters or units.
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Some entries overlap on purpose. Entry 2 is entry 0 with a dot in its last part, so
    // /sources/3/medias/2/alxgn and /sources/3/medias/2/al/gn reach only entry 2, the dot matching
    // a slash as well. Entries 3 and 4 differ only by a final slash.
    const QStringList patterns = {
        QStringLiteral("/sources/(\\d+)/medias/(\\d+)/align"),
        QStringLiteral("/sources/3/medias/2/align"),
        QStringLiteral("/sources/(\\d+)/medias/(\\d+)/al.gn"),
        QStringLiteral("/sources/(\\d+)"),
        QStringLiteral("/sources/(\\d+)/"),
        QStringLiteral("/sequences/([^/]+)/groups/([^/]+)/opacity"),
        QStringLiteral("/sequences/edited/groups/(\\d+)/select"),
        QStringLiteral("/sequences/edited/groups/([^/]+)/select"),
        QStringLiteral("/maps/([^/]+)/shapes/([^/]+)"),
        // Runs that must give characters back to what follows them.
        QStringLiteral("/v/(\\d+)1"),
        QStringLiteral("/d/(\\d+)(\\d+)"),
        QStringLiteral("/n/([^/]+)x"),
        QStringLiteral("/n/([^/]+)([^/]+)"),
        OSCCatalogue::escapedName(QStringLiteral("/user name/+x (2)/")) + QStringLiteral("(\\d+)"),
        OSCCatalogue::escapedName(QString::fromUtf8("/\xC3\xA9 \xC3\xBC/")) + QStringLiteral("([^/]+)"),
        QStringLiteral("/emoji/") + OSCCatalogue::escapedName(smiley) + QStringLiteral("/([^/]+)"),
    };
    Noting n;
    for (int i = 0; i < patterns.size(); ++i)
        n.add(patterns[i], QString::number(i));

    QStringList addresses;
    // Matching addresses stand next to ones that fail by a single detail: an empty run, a letter
    // after a digit, an extra slash at the end or a missing last character.
    for (const char* text :
         {"/sources/3/medias/2/align", "/sources/12/medias/07/align", "/sources//medias/2/align",
          "/sources/3/medias/2/align/", "/sources/3/medias/2/alig", "/sources/3a/medias/2/align",
          "/sources/3/medias/2/alxgn", "/sources/3/medias/2/al/gn", "/sources/3", "/sources/3/", "/sources/",
          "/sources/33x", "/Sources/3", "/sequences/Intro Loop/groups/G (1)/opacity", "/sequences//groups/a/opacity",
          "/sequences/a/b/groups/c/opacity", "/sequences/a/groups/c/opacity/", "/sequences/edited/groups/2/select",
          "/sequences/edited/groups/two/select", "/maps/m/shapes/s", "/maps/m/shapes/s/", "/maps//shapes/s",
          "/v/121", "/v/1", "/v/11", "/v/12", "/d/123", "/d/1", "/d/12", "/n/axx", "/n/x", "/n/ab", "/n/a",
          "/n/a/b", "/user name/+x (2)/5", "/user name/+x (2)/", "/user name/xx (2)/5", "/", ""})
        addresses << QString::fromLatin1(text);
    // By default \d takes ASCII digits only, so the Arabic-Indic digit must not match. The literal
    // before "a" is split because the hexadecimal escape would otherwise swallow that letter. A
    // lone surrogate makes the subject invalid and QRegularExpression then reports no match. One
    // smiley cannot fill the two runs of /n/([^/]+)([^/]+), but two smileys give one to each.
    addresses << QString::fromUtf8("/sources/\xD9\xA3/medias/2/align") // an Arabic-Indic three
              << QString::fromUtf8("/\xC3\xA9 \xC3\xBC/\xC3\xA7" "a") << QString::fromUtf8("/e \xC3\xBC/ca")
              << QStringLiteral("/emoji/") + smiley + QStringLiteral("/") + smiley + smiley
              << QStringLiteral("/emoji/") + smiley + QStringLiteral("/")
              << QStringLiteral("/n/a") + QChar(0xD800) + QStringLiteral("x") // not valid UTF-16
              << QStringLiteral("/n/") + smiley.at(0) + QStringLiteral("x")
              // A name run takes a character out of two UTF-16 units whole.
              << QStringLiteral("/n/") + smiley << QStringLiteral("/n/") + smiley + smiley;

    for (const QString& address : addresses) {
        const std::vector<Call> expected = expressionCalls(patterns, address);
        n.calls.clear();
        EXPECT_EQ(n.catalogue.dispatch(address, 0.5f), !expected.empty()) << address.toStdString();
        n.run();
        EXPECT_EQ(n.calls, expected) << address.toStdString();
    }

    // What some of them reach, written out.
    struct Reached
    {
        const char* address;
        std::vector<Call> calls;
    };
    // These results do not depend on expressionCalls(), so a mistake shared with that helper would
    // still show. For /v/121 the run first takes 121, then gives back the last 1 that the pattern
    // needs, leaving 12. For /d/123 the first run keeps 12 and leaves 3 to the second. The
    // captures stay text, so 07 keeps its zero.
    const Reached reached[] = {
        {"/sources/12/medias/07/align",
         {{"0", {"12", "07"}, 0.5f}, {"2", {"12", "07"}, 0.5f}}},
        {"/sources/3/medias/2/align",
         {{"0", {"3", "2"}, 0.5f}, {"1", {}, 0.5f}, {"2", {"3", "2"}, 0.5f}}},
        {"/sources/3a/medias/2/align", {}},
        {"/sequences/edited/groups/2/select", {{"6", {"2"}, 0.5f}, {"7", {"2"}, 0.5f}}},
        {"/v/121", {{"9", {"12"}, 0.5f}}},
        {"/d/123", {{"10", {"12", "3"}, 0.5f}}},
        {"/n/axx", {{"11", {"ax"}, 0.5f}, {"12", {"ax", "x"}, 0.5f}}},
        {"/user name/+x (2)/5", {{"13", {"5"}, 0.5f}}},
    };
    for (const Reached& r : reached) {
        n.calls.clear();
        // The returned flag is not looked at here, as it was checked above; an empty list in the
        // table means that no call may arrive.
        n.catalogue.dispatch(QString::fromLatin1(r.address), 0.5f);
        n.run();
        EXPECT_EQ(n.calls, r.calls) << r.address;
    }
}

TEST(OSCCatalogue, HandlersGetFiniteValuesClampedToTheUnitRange)
{
    Noting n;
    n.add(QStringLiteral("/v/(\\d+)"), QStringLiteral("v"));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The address does match the entry, so false here comes from the value: a number that is not
    // finite is refused before anything is queued, and the count of three below confirms it.
    for (float refused : {nan, inf, -inf})
        EXPECT_FALSE(n.catalogue.dispatch(QStringLiteral("/v/1"), refused));
    struct Case
    {
        const char* address;
        float sent;
        float got;
    };
    // The three addresses differ so that their calls stay separate. Sent to one address, the
    // values would replace one another while they wait, as the flood test shows.
    const Case cases[] = {{"/v/1", 1e9f, 1.0f}, {"/v/2", -3.0f, 0.0f}, {"/v/3", 0.25f, 0.25f}};
    for (const Case& c : cases)
        EXPECT_TRUE(n.catalogue.dispatch(QString::fromLatin1(c.address), c.sent));
    n.run();
    // The loop below indexes both lists, so the test has to stop here when the counts differ.
    ASSERT_EQ(n.calls.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(n.calls[i].value, cases[i].got) << cases[i].address;
}

TEST(OSCCatalogue, AFloodQueuesOneCallPerEntryAndKeepsPressAndRelease)
{
    Noting n;
    n.add(QStringLiteral("/fader/(\\d+)"), QStringLiteral("fader"));
    n.add(QStringLiteral("/button"), QStringLiteral("button"));
    // Nothing lets the queue run during this loop, so 20000 dispatches pile up against one entry.
    // The first address sweeps from 0 to 0.99 a hundred times and crosses the threshold in each
    // sweep; the second never moves.
    for (int i = 0; i < 10000; ++i) {
        n.catalogue.dispatch(QStringLiteral("/fader/1"), float(i % 100) / 100.0f);
        n.catalogue.dispatch(QStringLiteral("/fader/2"), 0.125f);
        // One closure serves the whole entry, even with calls waiting for two different captures.
        EXPECT_LE(n.catalogue.pendingClosures(), 1) << i;
    }
    // A press and its release before the GUI thread runs: both reach it,
    // in order; a second press only moves the last value.
    n.catalogue.dispatch(QStringLiteral("/button"), 1.0f);
    // This lies on the same side of the threshold as the 1.0 before it and takes its place. The
    // 0.0 that follows lies on the other side, so it is kept as a call of its own.
    n.catalogue.dispatch(QStringLiteral("/button"), 0.9f);
    n.catalogue.dispatch(QStringLiteral("/button"), 0.0f);
    // Two entries have calls waiting, the fader and the button, so there are two closures,
    // although five calls come out of them.
    EXPECT_EQ(n.catalogue.pendingClosures(), 2);
    n.run();
    // The fader that crossed the threshold keeps its last value below it
    // (0.5) and its last value above (0.99), in their order.
    EXPECT_EQ(n.calls, (std::vector<Call>{{"fader", {"1"}, 0.5f},
                                          {"fader", {"1"}, 0.99f},
                                          {"fader", {"2"}, 0.125f},
                                          {"button", {}, 0.9f},
                                          {"button", {}, 0.0f}}));
}

TEST(OSCCatalogue, AnOwnersEntriesGoAndTheirWaitingCallsNeverRun)
{
    Noting n;
    // Only the addresses of these two variables matter, as distinct owner identities; their values
    // are never read.
    int control = 0;
    int other = 0;
    n.add(QStringLiteral("/control"), QStringLiteral("control"), &control);
    n.add(QStringLiteral("/control"), QStringLiteral("other"), &other);
    EXPECT_TRUE(n.catalogue.dispatch(QStringLiteral("/control"), 1.0f));
    // The call for this entry is already queued. Removing the entry before run() has to cancel
    // that call while leaving the one for the other owner.
    EXPECT_EQ(n.catalogue.removeTemplatesOf(&control), 1);
    EXPECT_EQ(n.catalogue.removeTemplatesOf(nullptr), 0);
    n.run();
    EXPECT_EQ(n.calls, (std::vector<Call>{{"other", {}, 1.0f}}));
    EXPECT_EQ(n.catalogue.size(), 1);

    // The manager keeps the entries controls added, with an owner or not,
    // when its catalogue is replaced, after the new one's own; the old
    // catalogue's own entries go.
    OSCManager& osc = OSCManager::instance();
    // The manager is a single shared instance, so the test first installs an empty catalogue of
    // its own.
    osc.setCatalogue(std::make_unique<OSCCatalogue>());
    // Adding straight to the catalogue makes this one of the catalogue's own entries. Those added
    // below through the manager are the ones it carries over to a replacement.
    osc.catalogue()->addTemplate(OSCCatalogue::CommandTemplate(QStringLiteral("/old/own"), {}));
    OSCCatalogue::CommandTemplate added(QStringLiteral("/added"), [](const QStringList&, float) {});
    added.owner = &control;
    ASSERT_TRUE(osc.addTemplate(std::move(added)));
    ASSERT_TRUE(osc.addTemplate(OSCCatalogue::CommandTemplate(QStringLiteral("/added/unowned"), {})));
    auto replacement = std::make_unique<OSCCatalogue>();
    ASSERT_TRUE(replacement->addTemplate(OSCCatalogue::CommandTemplate(QStringLiteral("/own"), {})));
    // The pointer is taken before the move, since the unique_ptr is null afterwards and the test
    // still has to look into the installed catalogue.
    OSCCatalogue* raw = replacement.get();
    osc.setCatalogue(std::move(replacement));
    // These are /own from the replacement plus the two entries added through the manager. Taking
    // away the control's entry later leaves two.
    EXPECT_EQ(raw->size(), 3);
    EXPECT_FALSE(raw->dispatch(QStringLiteral("/old/own"), 1.0f));
    EXPECT_EQ(osc.removeTemplatesOf(&control), 1);
    EXPECT_EQ(raw->size(), 2);

    // A control's entries go with it: a call already waiting never runs.
    bool ran = false;
    auto widget = std::make_unique<QObject>();
    // The QObject takes the place of an explicit owner: its destruction is what removes the
    // entries. The handler refers to a local flag, which stays alive until the queue has been
    // emptied below.
    ASSERT_TRUE(osc.addTemplateFor(widget.get(), OSCCatalogue::CommandTemplate(
                                                     QStringLiteral("/widget"), [&](const QStringList&, float) { ran = true; })));
    ASSERT_TRUE(osc.addTemplateFor(widget.get(), OSCCatalogue::CommandTemplate(QStringLiteral("/widget/2"), {})));
    EXPECT_EQ(raw->size(), 4);
    EXPECT_TRUE(raw->dispatch(QStringLiteral("/widget"), 1.0f));
    // The call is waiting at this point. The size falls from four to two as soon as the object is
    // gone, without the event queue having to run first.
    widget.reset();
    EXPECT_EQ(raw->size(), 2);
    // The queue must be empty before the flag is read; otherwise a false flag would only mean that
    // the call had not come up yet.
    EXPECT_TRUE(test::spinUntil([&] { return raw->pendingClosures() == 0; }));
    EXPECT_FALSE(ran);
    osc.setCatalogue(std::make_unique<OSCCatalogue>());
}

TEST(OSCCatalogue, RemovingOwnersKeepsTheOthersInListOrder)
{
    // Owners interleaved, some with several entries; whichever goes, the
    // rest keep their order and a later entry goes at the end.
    Noting n;
    int owners[4] = {};
    // The position is the entry's name and the number its owner: owner 0 has entries 0 and 5,
    // owner 1 has 1 and 3, owner 2 has 2 and 6, and owner 3 has 4.
    const int order[] = {0, 1, 2, 1, 3, 0, 2};
    for (size_t i = 0; i < std::size(order); ++i)
        n.add(QStringLiteral("/all"), QString::number(i), &owners[order[i]]);
    n.add(QStringLiteral("/all"), QStringLiteral("own"));
    // Eight calls wait from here on, for the seven owned entries and the one without an owner,
    // while entries are removed and added around them.
    EXPECT_TRUE(n.catalogue.dispatch(QStringLiteral("/all"), 1.0f));
    EXPECT_EQ(n.catalogue.removeTemplatesOf(&owners[1]), 2);
    // A second removal finds nothing left. The owner can still be used again, as the next line
    // does.
    EXPECT_EQ(n.catalogue.removeTemplatesOf(&owners[1]), 0);
    n.add(QStringLiteral("/all"), QStringLiteral("late"), &owners[1]);
    EXPECT_EQ(n.catalogue.removeTemplatesOf(&owners[3]), 1);
    // Eight entries, less two of owner 1, plus the late one, less one of owner 3, make six.
    EXPECT_EQ(n.catalogue.size(), 6);
    n.run();
    // Joins the names in the order the handlers ran and empties the list, so a later use shows
    // only the calls made since.
    auto names = [&] {
        QStringList out;
        for (const Call& c : n.calls)
            out << c.entry;
        n.calls.clear();
        return out.join(' ');
    };
    // The calls that waited for removed entries never run.
    EXPECT_EQ(names(), QStringLiteral("0 2 5 6 own"));
    // The late entry was added after the first dispatch, so it had no call waiting then. It
    // answers for the first time here, behind the entry without an owner.
    EXPECT_TRUE(n.catalogue.dispatch(QStringLiteral("/all"), 1.0f));
    n.run();
    EXPECT_EQ(names(), QStringLiteral("0 2 5 6 own late"));
    // Owner 0 loses entries 0 and 5, and owner 1 loses only the late entry, its earlier two being
    // gone already. That leaves 2, 6 and the entry without an owner.
    EXPECT_EQ(n.catalogue.removeTemplatesOf(&owners[0]), 2);
    EXPECT_EQ(n.catalogue.removeTemplatesOf(&owners[1]), 1);
    EXPECT_TRUE(n.catalogue.dispatch(QStringLiteral("/all"), 1.0f));
    n.run();
    EXPECT_EQ(names(), QStringLiteral("2 6 own"));
}

TEST(OSCCatalogue, FeedbackAddressesAreLowerCaseWithoutBlanksOrOscPatternCharacters)
{
    OSCCatalogue catalogue;
    // The list holds captures without the whole match, so at(1) is the second group: My Seq in the
    // first name below. The second message has an empty address and must be dropped, which is why
    // one result is expected from two messages.
    auto twoMessages = [](const QStringList& d, float v) {
        return std::vector<OSCCatalogue::FeedbackArgs>{{QStringLiteral("/sequences/") + d.at(1) + "/play", v},
                                                       {QString(), v}};
    };
    ASSERT_TRUE(catalogue.addTemplate(OSCCatalogue::CommandTemplate(
        QStringLiteral("/sequences/([^/]+)/play"), {}, QStringLiteral("Sequencer / ([^/]+) / ([^/]+) / Play"),
        twoMessages)));
    const auto out = catalogue.feedback({QStringLiteral("Sequencer / Main / My Seq / Play"), 0.75f});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].address, QStringLiteral("/sequences/myseq/play"));
    EXPECT_EQ(out[0].value, 0.75f);
    // The braces, star, question mark, brackets and hash have a meaning in OSC address patterns.
    // They are removed and the rest is put in lower case, which leaves "a".
    EXPECT_EQ(catalogue.feedback({QStringLiteral("Sequencer / Main / {A*}?[#] / Play"), 1.0f}).at(0).address,
              QStringLiteral("/sequences/a/play"));
    // Lower-casing applies to the address that goes out, not to the name that comes in: with a
    // small "s" the name matches no entry.
    EXPECT_TRUE(catalogue.feedback({QStringLiteral("sequencer / Main / A / Play"), 1.0f}).empty());
}

TEST(OSCCatalogue, FeedbackMeetsTheEntriesWhoseNamePatternMatchesWithTheirCaptures)
{
    // Plain names, fixed starts before and fixed ends after a capture,
    // quantifiers, alternations, classes, inline options and escapes: each entry answers exactly the names its anchored
    // pattern matches, with what it captured.
    const QStringList patterns = {
        QStringLiteral("Tempo / BPM"),
        QStringLiteral("Sequencer / ([^/]+) / ([^/]+) / Play"),
        QStringLiteral("Sequencer / Main / Edited / Play"),
        QStringLiteral("Tempo / BPMs?"),
        QStringLiteral("Tempo / B+PM"),
        QStringLiteral("Tempo / B{1,2}PM"),
        QStringLiteral("Other|Tempo / BPM"),
        QStringLiteral("(Tempo) / BPM"),
        QStringLiteral("Tempo / [B]PM"),
        QStringLiteral("Source (\\d+) / Align"),
        QStringLiteral(".* / BPM"),
        QStringLiteral("Tempo / BP(M|X)"),
        QStringLiteral("(?i)tempo / bpm"),
        QStringLiteral("Tempo / [^ ]PM"),
        QStringLiteral("Tempo / B{1,2}P\\-M"),
        QStringLiteral("Source (\\d+) / Al\\x{69}gn"),
        OSCCatalogue::escapedName(QStringLiteral("Glow (x2)+ / Amount")),
        OSCCatalogue::escapedName(QStringLiteral("Tempo / BPM")),
    };
    OSCCatalogue catalogue;
    // The feedback function puts the entry's index and its captures into the address, so one
    // string tells who answered and with what. Source 12 / Align gives /9/12 and then /15/12,
    // since \x{69} is the letter i.
    for (int i = 0; i < patterns.size(); ++i)
        ASSERT_TRUE(catalogue.addTemplate(OSCCatalogue::CommandTemplate(
            QStringLiteral("/entry/") + QString::number(i), {}, patterns[i], [i](const QStringList& captures, float v) {
                return std::vector<OSCCatalogue::FeedbackArgs>{
                    {QStringLiteral("/") + QString::number(i) + QStringLiteral("/") + captures.join('/'), v}};
            })));
    // Several names differ from a match by one character. The lower-case tempo / BPM is answered
    // only by entry 10, whose start is free, and entry 12, which ignores case.
    const char* names[] = {"Tempo / BPM", "Tempo / BPMs", "Tempo / BBPM", "Tempo / BPMx", "Tempo / PM", "Other",
                           "Sequencer / Main / Edited / Play", "Sequencer / Main / Intro / Play", "Source 12 / Align",
                           "Source x / Align", "Glow (x2)+ / Amount", "Glow x2 / Amount", "tempo / BPM", "X / BPM",
                           "Tempo", "Tempo / BBP-M", "Tempo / BPX", ""};
    for (const char* text : names) {
        const QString name = QString::fromLatin1(text);
        std::vector<QString> expected;
        // Built in list order, because the comparison below checks the order of the messages too.
        // Lower-casing mirrors what feedback does to addresses: the capture in (Tempo) / BPM is
        // expected as /7/tempo.
        for (int i = 0; i < patterns.size(); ++i) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^") + patterns[i] + QStringLiteral("$")).match(name);
            if (!m.hasMatch())
                continue;
            QStringList captures = m.capturedTexts();
            captures.removeFirst();
            // The captures hold no blanks: an address as normalised.
            expected.push_back((QStringLiteral("/") + QString::number(i) + QStringLiteral("/") + captures.join('/')).toLower());
        }
        std::vector<QString> got;
        for (const OSCCatalogue::FeedbackArgs& message : catalogue.feedback({name, 0.5f}))
            got.push_back(message.address);
        EXPECT_EQ(got, expected) << text;
    }
}

TEST(OSCCatalogue, UserNamesStayLiteralInPatternsAndAddresses)
{
    // A name with the characters of regular expressions matches itself
    // only, once escaped.
    const QString name = QStringLiteral("Glow (x2)+ [a-z]");
    Noting n;
    // Escaping covers the prefix and the name together. The refused address below is one that the
    // same text would match unescaped: (x2)+ would take x2 and [a-z] would take a.
    n.add(OSCCatalogue::escapedName(QStringLiteral("/shaders/") + name), QStringLiteral("literal"));
    EXPECT_TRUE(n.catalogue.dispatch(QStringLiteral("/shaders/") + name, 1.0f));
    EXPECT_FALSE(n.catalogue.dispatch(QStringLiteral("/shaders/Glow x2 a"), 1.0f));
    n.run();
    EXPECT_EQ(n.calls.size(), 1u);
    // A pattern that does not compile is refused.
    EXPECT_FALSE(n.catalogue.addTemplate(OSCCatalogue::CommandTemplate(QStringLiteral("/a(("), {})));
    // Escaped patterns marked as known to compile are taken unchecked and
    // still match their own name only, for commands and for feedback.
    OSCCatalogue::CommandTemplate known(
        OSCCatalogue::escapedName(QStringLiteral("/known/") + name), n.note(QStringLiteral("known")),
        OSCCatalogue::escapedName(name),
        [](const QStringList&, float v) { return std::vector<OSCCatalogue::FeedbackArgs>{{QStringLiteral("/k"), v}}; });
    // Adding skips the check for these patterns, so whoever sets the flag must be sure that they
    // compile. Text passed through escapedName() qualifies, whatever the user typed.
    known.patternsKnownValid = true;
    ASSERT_TRUE(n.catalogue.addTemplate(std::move(known)));
    EXPECT_TRUE(n.catalogue.dispatch(QStringLiteral("/known/") + name, 0.5f));
    EXPECT_FALSE(n.catalogue.dispatch(QStringLiteral("/known/Glow x2 a"), 0.5f));
    n.run();
    ASSERT_EQ(n.calls.size(), 2u);
    EXPECT_EQ(n.calls.back().entry, QStringLiteral("known"));
    EXPECT_EQ(n.catalogue.feedback({name, 0.25f}).size(), 1u);
    EXPECT_TRUE(n.catalogue.feedback({QStringLiteral("Glow x2 a"), 0.25f}).empty());

    // Blanks, the slash, the comma and the pattern characters go and the letters become small.
    // Names that reduce to the same text count as the same, as the next check shows.
    EXPECT_EQ(OSCCatalogue::addressPart(QStringLiteral("My Seq/2 {*}#?,[x]")), QStringLiteral("myseq2x"));
    EXPECT_TRUE(OSCCatalogue::sameAddressName(QStringLiteral("Intro Loop"), QStringLiteral("introloop")));
    EXPECT_TRUE(OSCCatalogue::isUsableName(QStringLiteral("Intro (2)")));
    EXPECT_FALSE(OSCCatalogue::isUsableName(QStringLiteral("Intro / Outro")));
    // Nothing remains of this name once blanks and pattern characters are removed, so it could not
    // form a part of an address.
    EXPECT_FALSE(OSCCatalogue::isUsableName(QStringLiteral(" *? ")));
    EXPECT_FALSE(OSCCatalogue::isUsableName(QString()));
}

TEST(OSCCatalogue, StoredPatternsAndFixedTextsHoldNoGrowthRoom)
{
    // The catalogue keeps hundreds of these for the program's life: each
    // holds its text and no spare room.
    struct Case
    {
        const char* address;
        const char* name;
    };
    // The shapes vary where the fixed text lies: on both sides of a group, throughout the name, or
    // only after a group that comes first.
    const Case cases[] = {
        {"/layers/(\\d+)/opacity", "Layer (\\d+) / Opacity"},
        {"/shaders/glow/strength", "Shaders / Glow / Strength"},
        {"/sequences/([^/]+)/play", "Sequences / (.+) / Play"},
        {"/cue/(\\d+)/go", "(\\w+) / Go"},
    };
    for (const Case& c : cases) {
        const OSCCatalogue::CommandTemplate t(
            QString::fromLatin1(c.address), [](const QStringList&, float) {}, QString::fromLatin1(c.name),
            [](const QStringList&, float) { return std::vector<OSCCatalogue::FeedbackArgs>{}; });
        const QString pattern = t.addressPattern.pattern();
        EXPECT_EQ(pattern, QStringLiteral("^") + QString::fromLatin1(c.address) + QStringLiteral("$"));
        // The string returned by pattern() shares its buffer with the one stored in the
        // expression, so this measures the stored text's room and not that of a trimmed copy.
        EXPECT_EQ(pattern.capacity(), pattern.size()) << c.address;
        // Giving a name pattern and a feedback function makes exactly one feedback entry; front()
        // below relies on it.
        ASSERT_EQ(t.feedbacks.size(), 1u);
        const OSCCatalogue::FeedbackTemplate& f = t.feedbacks.front();
        EXPECT_EQ(f.commandPattern.pattern().capacity(), f.commandPattern.pattern().size()) << c.name;
        EXPECT_EQ(f.nameStart.capacity(), f.nameStart.size()) << c.name;
        EXPECT_EQ(f.nameEnd.capacity(), f.nameEnd.size()) << c.name;
    }
    // The fixed texts are still read as before.
    const OSCCatalogue::CommandTemplate t(
        QStringLiteral("/a"), [](const QStringList&, float) {}, QStringLiteral("Layer ([0-9]+) / Opacity"),
        [](const QStringList&, float) { return std::vector<OSCCatalogue::FeedbackArgs>{}; });
    // The fixed texts are what stands before the first special character and after the last,
    // blanks included. A name with a group in it is not plain, so these two can only narrow the
    // candidates and the expression still decides.
    EXPECT_EQ(t.feedbacks.front().nameStart, QStringLiteral("Layer "));
    EXPECT_EQ(t.feedbacks.front().nameEnd, QStringLiteral(" / Opacity"));
    EXPECT_FALSE(t.feedbacks.front().plainName);
}
