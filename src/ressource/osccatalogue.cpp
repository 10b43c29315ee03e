#include "src/ressource/osccatalogue.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

// Distinct addresses one entry keeps while its call waits; more are
// dropped until the GUI thread has run it.
constexpr size_t MaxWaitingAddresses = 64;

bool pressed(float value)
{
    return value > 0.5f;
}

QStringList capturedTexts(const QRegularExpressionMatch& match)
{
    QStringList texts = match.capturedTexts();
    if (!texts.isEmpty())
        texts.removeFirst();
    return texts;
}

// A catalogue keeps hundreds of patterns and fixed texts for the program's
// life. Texts grown a character at a time hold growth room: each is cut to
// its size when it is stored.
QString fitted(QString text)
{
    // An empty text stays the shared null: squeezing it would allocate.
    if (text.capacity() > text.size())
        text.squeeze();
    return text;
}

QRegularExpression anchored(const QString& pattern)
{
    QString text;
    text.reserve(pattern.size() + 2);
    text += QLatin1Char('^');
    text += pattern;
    text += QLatin1Char('$');
    return QRegularExpression(text);
}

bool isReservedInAddress(QChar c)
{
    switch (c.unicode()) {
    case '#':
    case '*':
    case '?':
    case ',':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return c.isSpace();
    }
}

// What every match of an anchored pattern starts with, and whether the
// pattern is that text and nothing else. Reads the pattern as written here:
// a backslash before anything but a letter or digit is that character; any
// other special character ends the text (a quantifier takes the character
// before it out), and an alternation outside brackets leaves no text.
QString literalStart(const QString& pattern, bool* whole)
{
    *whole = false;
    // The ^ and $ that anchored() adds.
    const QString inner = pattern.mid(1, pattern.size() - 2);
    int depth = 0;
    bool inClass = false;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (inClass) {
            inClass = c != QLatin1Char(']');
        } else if (c == QLatin1Char('[')) {
            inClass = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char('|') && depth <= 0) {
            return QString();
        }
    }
    static const QString special = QStringLiteral("^$.|?*+()[]{}");
    QString text;
    int lastAtom = 0;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= inner.size() || inner.at(i + 1).isLetterOrNumber())
                return text;
            text += inner.at(++i);
            lastAtom = 1;
            continue;
        }
        if (special.contains(c)) {
            if (c == QLatin1Char('?') || c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('{'))
                text.chop(lastAtom);
            return text;
        }
        text += c;
        lastAtom = 1;
    }
    *whole = true;
    return text;
}

// What every match of an anchored pattern ends with, read as literalStart
// reads: the characters after the pattern's last part that is not one
// fixed character. Empty for a pattern with an alternation outside groups,
// an inline option (which may make it case-blind) or an escape of a letter
// or digit (a class, a code or a reference).
QString literalEnd(const QString& pattern)
{
    const QString inner = pattern.mid(1, pattern.size() - 2);
    QString text;
    int depth = 0;
    bool inClass = false;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= inner.size() || inner.at(i + 1).isLetterOrNumber())
                return QString();
            text += inner.at(++i);
            continue;
        }
        if (inClass) {
            inClass = c != QLatin1Char(']');
            continue;
        }
        switch (c.unicode()) {
        case '[':
            // "[]" and "[^]" hold a "]" of their own: not read.
            if (inner.mid(i + 1, 1) == QLatin1String("]") || inner.mid(i + 1, 2) == QLatin1String("^]"))
                return QString();
            inClass = true;
            text.clear();
            break;
        case '(':
            if (inner.mid(i + 1, 1) == QLatin1String("?"))
                return QString();
            ++depth;
            text.clear();
            break;
        case ')':
            --depth;
            text.clear();
            break;
        case '|':
            if (depth <= 0)
                return QString();
            text.clear();
            break;
        case '{':
            while (i < inner.size() && inner.at(i) != QLatin1Char('}'))
                ++i;
            text.clear();
            break;
        case '?':
        case '*':
        case '+':
        case '.':
        case '^':
        case '$':
        case '}':
        case ']':
            text.clear();
            break;
        default:
            text += c;
        }
    }
    return text;
}

// An address pattern made of fixed text, "(\d+)" and "([^/]+)" alone, the
// forms of the application's own entries, matched without the regular
// expression: the same matches and the same captures (the runs are greedy
// and give back characters as the expression would), and nothing allocated
// on a miss. "\d" is an ASCII digit and "[^/]" one code point, as the
// expression reads them; a subject that is not valid UTF-16 matches nothing.
struct AddressShape
{
    enum Kind { Text, Digits, Segment };
    struct Part
    {
        Kind kind;
        QString text;
    };
    static constexpr int MaxCaptures = 8;

    std::vector<Part> parts;
    // Runs never hold a "/": a match has exactly this many.
    int slashes = 0;

    // False (and no parts) for a pattern with anything else.
    bool read(const QString& anchoredPattern)
    {
        static const QString special = QStringLiteral("^$.|?*+()[]{}");
        static const QString digits = QStringLiteral("(\\d+)");
        static const QString segment = QStringLiteral("([^/]+)");
        const QString inner = anchoredPattern.mid(1, anchoredPattern.size() - 2);
        int captures = 0;
        auto text = [this](QChar c) {
            if (parts.empty() || parts.back().kind != Text)
                parts.push_back({Text, QString()});
            parts.back().text += c;
            slashes += c == QLatin1Char('/') ? 1 : 0;
        };
        for (int i = 0; i < inner.size(); ++i) {
            const QChar c = inner.at(i);
            const QStringRef rest = inner.midRef(i);
            if (rest.startsWith(digits) || rest.startsWith(segment)) {
                const bool isDigits = rest.startsWith(digits);
                if (++captures > MaxCaptures)
                    return fail();
                parts.push_back({isDigits ? Digits : Segment, QString()});
                i += (isDigits ? digits.size() : segment.size()) - 1;
                continue;
            }
            QChar literal = c;
            if (c == QLatin1Char('\\')) {
                // A backslash takes the meaning away from anything but an
                // ASCII letter or digit, which start a class or a code.
                if (i + 1 >= inner.size())
                    return fail();
                literal = inner.at(++i);
                if (literal.unicode() < 128 && literal.isLetterOrNumber())
                    return fail();
            } else if (special.contains(c)) {
                return fail();
            }
            if (literal.isHighSurrogate()) {
                if (i + 1 >= inner.size() || !inner.at(i + 1).isLowSurrogate())
                    return fail();
                text(literal);
                text(inner.at(++i));
                continue;
            }
            if (literal.isLowSurrogate())
                return fail();
            text(literal);
        }
        for (Part& part : parts)
            part.text = fitted(std::move(part.text));
        parts.shrink_to_fit();
        return true;
    }

    bool fail()
    {
        parts.clear();
        parts.shrink_to_fit();
        return false;
    }

    // Whether the whole of s matches; the captures as the expression's.
    bool match(const QString& s, QStringList& captures) const
    {
        int spans[2 * MaxCaptures];
        if (!matchFrom(0, s.constData(), s.size(), 0, spans, 0))
            return false;
        captures.clear();
        for (int i = 0; i < int(parts.size()); ++i) {
            if (parts[std::size_t(i)].kind != Text)
                captures.push_back(QString());
        }
        for (int i = 0; i < captures.size(); ++i)
            captures[i] = s.mid(spans[2 * i], spans[2 * i + 1]);
        return true;
    }

    bool matchFrom(std::size_t p, const QChar* s, int n, int pos, int* spans, int capture) const
    {
        if (p == parts.size())
            return pos == n;
        const Part& part = parts[p];
        if (part.kind == Text) {
            const int size = part.text.size();
            if (n - pos < size || QStringView(s + pos, size) != QStringView(part.text))
                return false;
            return matchFrom(p + 1, s, n, pos + size, spans, capture);
        }
        int end = pos;
        if (part.kind == Digits) {
            while (end < n && s[end] >= QLatin1Char('0') && s[end] <= QLatin1Char('9'))
                ++end;
        } else {
            while (end < n && s[end] != QLatin1Char('/'))
                ++end;
        }
        // Longest first, one code point back at a time.
        for (; end > pos; --end) {
            if (end < n && s[end].isLowSurrogate())
                continue;
            if (matchFrom(p + 1, s, n, end, spans, capture + 1)) {
                spans[2 * capture] = pos;
                spans[2 * capture + 1] = end - pos;
                return true;
            }
        }
        return false;
    }
};

bool isValidUtf16(const QString& s)
{
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

} // namespace

// One entry and the calls of its handler waiting for the GUI thread.
struct OSCCatalogue::Entry
{
    Entry(CommandTemplate t, bool runTime) : command(std::move(t)), addedAtRunTime(runTime) {}

    struct Waiting
    {
        QStringList captures;
        // The last value, or a crossing of the trigger threshold and the
        // last value after it.
        float values[2] = {0.0f, 0.0f};
        int count = 0;
    };

    const CommandTemplate command;
    const bool addedAtRunTime;
    // The address pattern's fixed start, and whether it is all the pattern.
    bool plainAddress = false;
    QString addressStart = fitted(literalStart(command.addressPattern.pattern(), &plainAddress));
    // The pattern read as text and runs, when it is no more than that.
    AddressShape shape;
    const bool shaped = !plainAddress && shape.read(command.addressPattern.pattern());
    std::atomic<bool> removed{false};
    std::mutex mutex; // leaf: guards waiting and posted
    std::vector<Waiting> waiting;
    bool posted = false;
};

OSCCatalogue::FeedbackTemplate::FeedbackTemplate(const QString& commandNamePattern, FeedbackProducer p)
    : commandPattern(anchored(commandNamePattern)), producer(std::move(p))
{
    nameStart = fitted(literalStart(commandPattern.pattern(), &plainName));
    if (!plainName)
        nameEnd = fitted(literalEnd(commandPattern.pattern()));
    // Patterns compile on their first match: a catalogue holds hundreds of
    // them, most of which never meet a message.
}

OSCCatalogue::CommandTemplate::CommandTemplate(const QString& address, Handler h, const QString& commandNamePattern,
                                               FeedbackProducer producer)
    : addressPattern(anchored(address)), handler(std::move(h))
{
    if (!commandNamePattern.isEmpty())
        feedbacks.emplace_back(commandNamePattern, std::move(producer));
}

std::vector<OSCCatalogue::FeedbackArgs> OSCCatalogue::CommandTemplate::feedback(const FeedbackArgs& command) const
{
    std::vector<FeedbackArgs> out;
    for (const FeedbackTemplate& f : feedbacks) {
        if (!f.producer || !command.address.startsWith(f.nameStart) || !command.address.endsWith(f.nameEnd))
            continue;
        QStringList captures;
        if (f.plainName) {
            if (command.address.size() != f.nameStart.size())
                continue;
        } else {
            const QRegularExpressionMatch match = f.commandPattern.match(command.address);
            if (!match.hasMatch())
                continue;
            captures = capturedTexts(match);
        }
        for (FeedbackArgs& message : f.producer(captures, command.value))
            out.push_back(std::move(message));
    }
    return out;
}

OSCCatalogue::OSCCatalogue() : m_pendingCount(std::make_shared<std::atomic<int>>(0)) {}

OSCCatalogue::~OSCCatalogue() = default;

std::shared_ptr<const OSCCatalogue::Snapshot> OSCCatalogue::snapshot() const
{
    std::lock_guard<std::mutex> guard(m_listMutex);
    if (!m_snapshot) {
        auto made = std::make_shared<Snapshot>();
        made->entries.assign(m_ordered.begin(), m_ordered.end());
        for (int i = 0; i < int(made->entries.size()); ++i) {
            const Entry& entry = *made->entries[std::size_t(i)];
            if (!entry.command.handler)
                continue;
            if (entry.plainAddress) {
                made->exact[entry.addressStart].push_back(i);
                continue;
            }
            const int slash = entry.addressStart.lastIndexOf(QLatin1Char('/'));
            if (slash < 0)
                made->everywhere.push_back(i);
            else
                made->byPrefix[entry.addressStart.left(slash + 1)].push_back(i);
        }
        m_snapshot = std::move(made);
    }
    return m_snapshot;
}

bool OSCCatalogue::addTemplate(CommandTemplate entry)
{
    return append(std::move(entry), false);
}

bool OSCCatalogue::addRunTimeTemplate(CommandTemplate entry)
{
    return append(std::move(entry), true);
}

bool OSCCatalogue::append(CommandTemplate entry, bool runTime)
{
    if (!entry.patternsKnownValid && !entry.addressPattern.isValid()) {
        qWarning().noquote() << "OSC command refused, its address is no pattern:" << entry.addressPattern.pattern();
        return false;
    }
    for (const FeedbackTemplate& f : entry.feedbacks) {
        if (!entry.patternsKnownValid && !f.commandPattern.isValid()) {
            qWarning().noquote() << "OSC command refused, its command name is no pattern:"
                                 << f.commandPattern.pattern();
            return false;
        }
    }
    Ordered added;
    added.push_back(std::make_shared<Entry>(std::move(entry), runTime));
    std::lock_guard<std::mutex> guard(m_listMutex);
    appendLocked(added);
    return true;
}

void OSCCatalogue::appendLocked(Ordered& entries)
{
    if (entries.empty())
        return;
    // Splicing keeps the iterators: each still names its entry in m_ordered.
    const Ordered::iterator first = entries.begin();
    m_ordered.splice(m_ordered.end(), entries);
    for (Ordered::iterator it = first; it != m_ordered.end(); ++it) {
        if (const void* owner = (*it)->command.owner)
            m_byOwner[owner].push_back(it);
    }
    m_snapshot.reset();
}

int OSCCatalogue::removeTemplatesOf(const void* owner)
{
    if (!owner)
        return 0;
    std::lock_guard<std::mutex> guard(m_listMutex);
    const auto found = m_byOwner.find(owner);
    if (found == m_byOwner.end())
        return 0;
    for (const Ordered::iterator& it : found->second) {
        (*it)->removed = true;
        m_ordered.erase(it);
    }
    const int removed = int(found->second.size());
    m_byOwner.erase(found);
    m_snapshot.reset();
    return removed;
}

void OSCCatalogue::moveRunTimeTemplatesTo(OSCCatalogue& target)
{
    if (&target == this)
        return;
    Ordered moved;
    {
        std::lock_guard<std::mutex> guard(m_listMutex);
        for (auto it = m_ordered.begin(); it != m_ordered.end();) {
            const auto next = std::next(it);
            if ((*it)->addedAtRunTime)
                moved.splice(moved.end(), m_ordered, it);
            it = next;
        }
        // The owners' index is made again from the entries that stay.
        m_byOwner.clear();
        for (auto it = m_ordered.begin(); it != m_ordered.end(); ++it) {
            if (const void* owner = (*it)->command.owner)
                m_byOwner[owner].push_back(it);
        }
        m_snapshot.reset();
    }
    std::lock_guard<std::mutex> guard(target.m_listMutex);
    target.appendLocked(moved);
}

int OSCCatalogue::size() const
{
    std::lock_guard<std::mutex> guard(m_listMutex);
    return int(m_ordered.size());
}

bool OSCCatalogue::acceptValue(float& value)
{
    if (!std::isfinite(value))
        return false;
    value = std::clamp(value, 0.0f, 1.0f);
    return true;
}

bool OSCCatalogue::dispatch(const OSCPacket::Message& message)
{
    float value = 0.0f;
    QString error;
    if (!message.firstFloat(value, error))
        return false;
    return dispatch(message.address, value);
}

bool OSCCatalogue::dispatch(const QString& address, float value)
{
    if (!acceptValue(value))
        return false;
    const std::shared_ptr<const Snapshot> list = snapshot();
    // The entries that may match, in list order.
    std::vector<int> candidates;
    candidates.reserve(32);
    candidates = list->everywhere;
    const auto take = [&](const std::unordered_map<QString, std::vector<int>>& index, const QString& key) {
        const auto found = index.find(key);
        if (found != index.end())
            candidates.insert(candidates.end(), found->second.begin(), found->second.end());
    };
    take(list->exact, address);
    int slashes = 0;
    for (int slash = address.indexOf(QLatin1Char('/')); slash >= 0;
         slash = address.indexOf(QLatin1Char('/'), slash + 1)) {
        ++slashes;
        // The address's own characters, not a copy: the key lives only for
        // the lookup.
        if (!list->byPrefix.empty())
            take(list->byPrefix, QString::fromRawData(address.constData(), slash + 1));
    }
    std::sort(candidates.begin(), candidates.end());
    const bool valid = isValidUtf16(address);
    bool matched = false;
    QStringList captures;
    for (const int index : candidates) {
        const std::shared_ptr<Entry>& entry = list->entries[std::size_t(index)];
        captures.clear();
        if (entry->shaped) {
            if (!valid || entry->shape.slashes != slashes || !entry->shape.match(address, captures))
                continue;
        } else if (!entry->plainAddress) {
            const QRegularExpressionMatch m = entry->command.addressPattern.match(address);
            if (!m.hasMatch())
                continue;
            captures = capturedTexts(m);
        }
        matched = true;
        bool postNow = false;
        {
            std::lock_guard<std::mutex> guard(entry->mutex);
            auto waiting = std::find_if(entry->waiting.begin(), entry->waiting.end(),
                                        [&](const Entry::Waiting& w) { return w.captures == captures; });
            if (waiting == entry->waiting.end()) {
                if (entry->waiting.size() < MaxWaitingAddresses) {
                    Entry::Waiting w;
                    w.captures = captures;
                    w.values[0] = value;
                    w.count = 1;
                    entry->waiting.push_back(std::move(w));
                }
            } else if (pressed(waiting->values[waiting->count - 1]) == pressed(value)) {
                waiting->values[waiting->count - 1] = value;
            } else if (waiting->count == 1) {
                waiting->values[1] = value;
                waiting->count = 2;
            } else {
                waiting->values[0] = waiting->values[1];
                waiting->values[1] = value;
            }
            if (!entry->posted) {
                entry->posted = true;
                postNow = true;
            }
        }
        if (postNow)
            post(entry);
    }
    return matched;
}

void OSCCatalogue::post(const std::shared_ptr<Entry>& entry)
{
    std::shared_ptr<std::atomic<int>> count = m_pendingCount;
    ++*count;
    auto run = [entry, count] {
        std::vector<Entry::Waiting> calls;
        {
            std::lock_guard<std::mutex> guard(entry->mutex);
            calls.swap(entry->waiting);
            entry->posted = false;
        }
        --*count;
        for (const Entry::Waiting& call : calls) {
            for (int i = 0; i < call.count; ++i) {
                if (entry->removed)
                    return;
                entry->command.handler(call.captures, call.values[i]);
            }
        }
    };
    if (m_poster) {
        m_poster(std::move(run));
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app)
        QMetaObject::invokeMethod(app, std::move(run), Qt::QueuedConnection);
    else
        run();
}

std::vector<OSCCatalogue::FeedbackArgs> OSCCatalogue::feedback(const FeedbackArgs& command)
{
    std::vector<FeedbackArgs> out;
    if (command.address.isEmpty())
        return out;
    const std::shared_ptr<const Snapshot> list = snapshot();
    for (const std::shared_ptr<Entry>& entry : list->entries) {
        for (FeedbackArgs& message : entry->command.feedback(command)) {
            message.address = normalizedAddress(message.address);
            if (!message.address.isEmpty())
                out.push_back(std::move(message));
        }
    }
    return out;
}

void OSCCatalogue::setGuiPoster(GuiPoster poster)
{
    m_poster = std::move(poster);
}

QString OSCCatalogue::escapedName(const QString& name)
{
    return QRegularExpression::escape(name);
}

QString OSCCatalogue::addressPart(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || isReservedInAddress(c))
            continue;
        out.append(c.toLower());
    }
    return out;
}

bool OSCCatalogue::sameAddressName(const QString& a, const QString& b)
{
    return addressPart(a) == addressPart(b);
}

bool OSCCatalogue::isUsableName(const QString& name)
{
    return !name.contains(QLatin1String(" / ")) && !addressPart(name).isEmpty();
}

QString OSCCatalogue::normalizedAddress(const QString& address)
{
    QString out;
    out.reserve(address.size());
    for (const QChar c : address) {
        if (isReservedInAddress(c))
            continue;
        out.append(c.toLower());
    }
    return out;
}

} // namespace OV2
