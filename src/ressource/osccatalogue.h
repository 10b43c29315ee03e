#pragma once

// The fixed OSC address catalogue: an ordered list of command templates.
// Every message that learning did not take goes to dispatch, which hands
// the handler of each entry that matches its address, in list order, with
// the parts its pattern captured and the value, to the GUI thread. An
// address meets only the entries that may match it: those whose pattern is
// that very text, and those whose pattern's fixed start is a part of the
// address up to one of its "/" (two or three lookups, however long the list).
// A pattern of fixed text, "(\d+)" and "([^/]+)" alone (every one of the
// application's own) is matched as text, after comparing its number of "/"
// with the address's; any other goes to its regular expression. In the
// other direction, feedback turns a command's name
// and normalised value into the catalogue's own OSC messages for it.
//
// The OSC manager owns one; the application's families of fixed addresses
// (OSCTemplateManager, app/Binding) derive from it, and controls that answer
// OSC of their own add and remove entries at run time, from any thread.
//
// Threads: dispatch and feedback run on the OSC manager's thread, handlers
// on the GUI thread, producers where feedback is asked. Dispatch and
// feedback walk a snapshot of the list taken under a leaf lock, so an
// addition or a removal never waits for a dispatch or a feedback under way.
// Adding or removing an entry costs the same however long the list is: the
// snapshot and its index are made again only when a reader comes after a
// change. Feedback, asked for every value a panel shows while OSC is on,
// compares a command name with each entry's fixed name start and end and
// runs a pattern only past them (most names are plain text). An entry is removed
// for good once removeTemplatesOf has returned on the GUI thread: none of
// its handlers runs after that, even one already on its way.
//
// A flood stays bounded: while an entry's handler waits for the GUI thread,
// the values that reach it are merged into the waiting call (the last value
// of each address wins, a press and its release are both kept), so at most
// one closure per entry is queued.

#include "src/ressource/oscpacket.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace OV2 {

class OSCCatalogue
{
public:
    // One OSC message to send: an address and its float. As the argument of
    // feedback, `address` holds the command name.
    struct FeedbackArgs
    {
        QString address;
        float value = 0.0f;
    };

    // Runs on the GUI thread with the texts the address pattern captured
    // (group 0 left out) and the message's value, clamped to 0..1.
    using Handler = std::function<void(const QStringList& captures, float value)>;
    // The messages for a command whose name matched, from the texts the
    // command name pattern captured and the feedback value.
    using FeedbackProducer = std::function<std::vector<FeedbackArgs>(const QStringList& captures, float value)>;
    // Hands a closure to the GUI thread, in order.
    using GuiPoster = std::function<void(std::function<void()>)>;

    struct FeedbackTemplate
    {
        // `commandNamePattern` is a regular expression, anchored here.
        FeedbackTemplate(const QString& commandNamePattern, FeedbackProducer producer);
        QRegularExpression commandPattern;
        FeedbackProducer producer;
        // The pattern's fixed start and end, and whether the start is all
        // the pattern: a name without them is never matched against the
        // expression, and a plain pattern is compared as text.
        QString nameStart;
        QString nameEnd;
        bool plainName = false;
    };

    struct CommandTemplate
    {
        // `address` and `commandNamePattern` are regular expressions
        // (anchored here, case-sensitive); a name or path taken from the
        // user goes in through escapedName. An empty command name pattern
        // gives no feedback template.
        CommandTemplate(const QString& address, Handler handler, const QString& commandNamePattern = QString(),
                        FeedbackProducer producer = {});

        // The feedback of this entry alone, addresses as produced.
        std::vector<FeedbackArgs> feedback(const FeedbackArgs& command) const;
        bool isValid() const { return addressPattern.isValid(); }

        QRegularExpression addressPattern;
        Handler handler;
        std::vector<FeedbackTemplate> feedbacks;
        // Set when every pattern is made of plain names escaped (escapedName)
        // and the program's own fixed pieces: such patterns always compile,
        // so adding the entry does not compile them to check; they compile on
        // their first match like the others.
        bool patternsKnownValid = false;
        // Who added the entry, for removeTemplatesOf; null for the
        // catalogue's own entries.
        const void* owner = nullptr;
    };

    OSCCatalogue();
    virtual ~OSCCatalogue();
    OSCCatalogue(const OSCCatalogue&) = delete;
    OSCCatalogue& operator=(const OSCCatalogue&) = delete;

    // Appends the entry; one whose pattern does not compile is refused
    // (logged) and false returned.
    bool addTemplate(CommandTemplate entry);
    // The same for an entry a control adds while the program runs: it
    // follows the catalogue's own entries into a catalogue that replaces
    // this one (moveRunTimeTemplatesTo).
    bool addRunTimeTemplate(CommandTemplate entry);
    // Removes every entry of that owner (none for null); returns how many.
    int removeTemplatesOf(const void* owner);
    // Moves every entry added at run time to the end of `target`, in order.
    void moveRunTimeTemplatesTo(OSCCatalogue& target);
    int size() const;

    // Whether at least one entry matched the message's address. A message
    // without a finite number runs nothing.
    virtual bool dispatch(const OSCPacket::Message& message);
    bool dispatch(const QString& address, float value);
    // The catalogue's messages for the command's new value, in order:
    // addresses in lower case, without blanks or the characters OSC
    // reserves (# * ? , [ ] { }), empty ones dropped.
    virtual std::vector<FeedbackArgs> feedback(const FeedbackArgs& command);

    // Where handlers go; by default queued to the application object (run
    // at once without one).
    void setGuiPoster(GuiPoster poster);
    // Closures handed to the GUI thread that have not run yet.
    int pendingClosures() const { return m_pendingCount->load(); }

    // The name as a regular expression that matches it literally.
    static QString escapedName(const QString& name);
    // The name as one part of an OSC address: lower case, without blanks,
    // slashes or the characters OSC reserves.
    static QString addressPart(const QString& name);
    // Two names that give the same address part name the same thing.
    static bool sameAddressName(const QString& a, const QString& b);
    // A name that can stand in a command name and an address: it has a
    // character that stays in an address and holds no " / " (the separator
    // of command names).
    static bool isUsableName(const QString& name);
    // An address as the catalogue sends it (see feedback).
    static QString normalizedAddress(const QString& address);

protected:
    // The value a handler gets: non-finite refused (false), else clamped to
    // 0..1.
    static bool acceptValue(float& value);

private:
    struct Entry;
    using List = std::vector<std::shared_ptr<Entry>>;
    using Ordered = std::list<std::shared_ptr<Entry>>;
    // The entries in list order, and where an address finds the ones that may
    // match it: an address pattern that is plain text by that text, another
    // by the text its matches must start with, up to that text's last "/"
    // (none: tried on every message).
    struct Snapshot
    {
        List entries;
        std::unordered_map<QString, std::vector<int>> exact;
        std::unordered_map<QString, std::vector<int>> byPrefix;
        std::vector<int> everywhere;
    };
    std::shared_ptr<const Snapshot> snapshot() const;
    void post(const std::shared_ptr<Entry>& entry);
    bool append(CommandTemplate entry, bool runTime);
    // Appends the entries, in order, to the list and the owners' index;
    // m_listMutex held.
    void appendLocked(Ordered& entries);

    mutable std::mutex m_listMutex; // leaf: nothing is taken under it
    // The entries in list order, and where each owner's entries are in it.
    Ordered m_ordered;
    std::unordered_map<const void*, std::vector<Ordered::iterator>> m_byOwner;
    // What readers walk; null after a change until the next reader.
    mutable std::shared_ptr<const Snapshot> m_snapshot;
    GuiPoster m_poster;
    std::shared_ptr<std::atomic<int>> m_pendingCount;
};

} // namespace OV2
