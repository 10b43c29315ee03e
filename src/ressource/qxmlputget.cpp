#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QTextCodec>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace OV2 {

namespace {

// The reader's own error: whoever reports it gives its line and column.
QString tooDeep()
{
    return QStringLiteral("XML elements nested deeper than %1").arg(XmlLimits::maxDepth);
}

QString tooDeepAt(const QXmlStreamReader& reader)
{
    return tooDeep() + QStringLiteral(" at line %1").arg(reader.lineNumber());
}

QString tooLarge(qint64 bytes)
{
    return QStringLiteral("XML document of %1 bytes, larger than %2").arg(bytes).arg(XmlLimits::maxDocumentBytes);
}

QString tooMany()
{
    return QStringLiteral("XML document with more than %1 elements").arg(XmlLimits::maxElements);
}

// Counts the elements read against the limit; null when nothing counts.
struct ElementBudget
{
    qint64 left = XmlLimits::maxElements;
};

// The element the reader stands on, `depth` levels below the root (the root
// is level 1). Recursion stops at the depth limit, and reading at the
// element limit, with a reader error.
void readElement(QXmlStreamReader& reader, int depth, XmlElement& e, ElementBudget* budget)
{
    e.name = reader.name().toString();
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.isEmpty()) {
        e.attributes.reserve(std::size_t(attributes.size()));
        for (const QXmlStreamAttribute& a : attributes)
            e.attributes.emplace_back(a.name().toString(), a.value().toString());
    }
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (depth >= XmlLimits::maxDepth) {
                reader.raiseError(tooDeep());
                break;
            }
            if (budget && --budget->left < 0) {
                reader.raiseError(tooMany());
                break;
            }
            e.children.emplace_back();
            readElement(reader, depth + 1, e.children.back(), budget);
        }
        else if (reader.isCharacters() && !reader.isWhitespace())
            e.text += reader.text();
        else if (reader.isEndElement())
            break;
    }
}

// A single pass over a UTF-8 document in the forms the program writes:
// elements, attributes, text with the five predefined entities, comments and
// the XML declaration. Whatever it does not know (a document type, CDATA,
// character references, processing instructions, namespaces, other encodings,
// carriage returns, any fault) makes it give up, and the stream reader reads
// the document instead: what it accepts is well-formed and gives the tree and
// declaration the stream reader gives.
class FastParser
{
public:
    explicit FastParser(const QByteArray& document)
        : m_p(document.constData()), m_end(document.constData() + document.size())
    {
    }

    bool parse(XmlElement& root, XmlDocumentInfo& info)
    {
        // The stream reader reports a document start, declared or not.
        info.hasDeclaration = true;
        if (startsWith("<?xml") && m_end - m_p > 5 && isSpace(m_p[5])) {
            if (!declaration(info))
                return false;
        }
        if (!misc())
            return false;
        if (m_p == m_end || *m_p != '<')
            return false;
        ++m_p;
        if (!element(root, 1))
            return false;
        return misc() && m_p == m_end;
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t'; }
    static bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool isNameChar(char c)
    {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    bool startsWith(const char* text) const
    {
        const std::size_t n = std::strlen(text);
        return std::size_t(m_end - m_p) >= n && std::memcmp(m_p, text, n) == 0;
    }

    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }

    // An ASCII name without a namespace prefix, kept once per document.
    bool name(QString& out)
    {
        const char* from = m_p;
        if (m_p == m_end || !isNameStart(*m_p))
            return false;
        ++m_p;
        while (m_p < m_end && isNameChar(*m_p))
            ++m_p;
        if (m_p < m_end && (*m_p == ':' || static_cast<unsigned char>(*m_p) >= 0x80))
            return false;
        const std::string_view key(from, std::size_t(m_p - from));
        // Most names are one of a few met a moment ago: a small table of
        // recent ones before the table of all.
        CachedName& recent = m_recent[(key.size() * 131 + std::size_t(static_cast<unsigned char>(key.front())) * 31
                                       + std::size_t(static_cast<unsigned char>(key.back())))
                                      % m_recent.size()];
        if (recent.key != key) {
            auto found = m_names.find(key);
            if (found == m_names.end())
                found = m_names.emplace(key, QString::fromLatin1(from, int(key.size()))).first;
            recent.key = key;
            recent.name = found->second;
        }
        out = recent.name;
        return true;
    }

    // Whitespace and comments before or after the root element.
    bool misc()
    {
        for (;;) {
            skipSpace();
            if (m_p == m_end)
                return true;
            if (!startsWith("<!--"))
                return *m_p == '<';
            if (!comment())
                return false;
        }
    }

    // On "<!--": past the comment, which holds no "--" and only characters
    // of XML.
    bool comment()
    {
        m_p += 4;
        for (;;) {
            const char* dash = static_cast<const char*>(std::memchr(m_p, '-', std::size_t(m_end - m_p)));
            if (!dash || !validChars(m_p, dash))
                return false;
            m_p = dash;
            if (m_end - m_p >= 2 && m_p[1] == '-') {
                if (m_end - m_p < 3 || m_p[2] != '>')
                    return false;
                m_p += 3;
                return true;
            }
            ++m_p;
        }
    }

    // <?xml version="1.0" [encoding="UTF-8"] [standalone="yes|no"] ?>
    bool declaration(XmlDocumentInfo& info)
    {
        m_p += 5;
        QString value;
        skipSpace();
        if (!pseudoAttribute("version", value) || value != QLatin1String("1.0"))
            return false;
        info.version = value;
        const char* before = m_p;
        skipSpace();
        if (m_p != before && startsWith("encoding")) {
            if (!pseudoAttribute("encoding", value) || value.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
                return false;
            info.encoding = value;
            before = m_p;
            skipSpace();
        }
        if (m_p != before && startsWith("standalone")) {
            if (!pseudoAttribute("standalone", value))
                return false;
            if (value == QLatin1String("yes"))
                info.standalone = true;
            else if (value != QLatin1String("no"))
                return false;
            skipSpace();
        }
        if (!startsWith("?>"))
            return false;
        m_p += 2;
        return true;
    }

    bool pseudoAttribute(const char* key, QString& value)
    {
        if (!startsWith(key))
            return false;
        m_p += std::strlen(key);
        skipSpace();
        if (m_p == m_end || *m_p != '=')
            return false;
        ++m_p;
        skipSpace();
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const char quote = *m_p++;
        const char* from = m_p;
        while (m_p < m_end && *m_p != quote) {
            if (!isNameChar(*m_p))
                return false;
            ++m_p;
        }
        if (m_p == m_end)
            return false;
        value = QString::fromLatin1(from, int(m_p - from));
        ++m_p;
        return true;
    }

    // Characters XML allows: tabs, line feeds and printable ASCII, and
    // well-formed UTF-8 of any code point but the surrogates, U+FFFE and
    // U+FFFF. Carriage returns (which the stream reader normalises) fail.
    static bool validChars(const char* from, const char* to)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(from);
        const auto* end = reinterpret_cast<const unsigned char*>(to);
        while (p < end) {
            const unsigned char c = *p;
            if (c < 0x80) {
                if (c < 0x20 && c != '\n' && c != '\t')
                    return false;
                ++p;
                continue;
            }
            int extra = 0;
            char32_t code = 0;
            if (c >= 0xC2 && c <= 0xDF) {
                extra = 1;
                code = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                extra = 2;
                code = c & 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                extra = 3;
                code = c & 0x07;
            } else
                return false;
            if (end - p <= extra)
                return false;
            for (int k = 1; k <= extra; ++k) {
                if ((p[k] & 0xC0) != 0x80)
                    return false;
                code = (code << 6) | (p[k] & 0x3F);
            }
            if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF))
                || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
                return false;
            p += extra + 1;
        }
        return true;
    }

    // Printable ASCII but the markup characters and the quotes: a
    // character of text or of a value that needs no check of its own.
    static bool ordinary(char c)
    {
        static constexpr auto table = [] {
            std::array<bool, 256> t{};
            for (int k = 0x21; k < 0x7f; ++k)
                t[std::size_t(k)] = k != '<' && k != '>' && k != '&' && k != '"' && k != '\'';
            return t;
        }();
        return table[static_cast<unsigned char>(c)];
    }

    // Text up to a '<' (or, in an attribute value, the quote): the
    // predefined entities replaced. `blank` tells whether it is whitespace
    // only. False on anything else after '&', on "]]>" in text, on line
    // breaks and tabs in a value (which the stream reader normalises) and on
    // characters XML does not allow. One pass over plain ASCII.
    bool characters(char stop, QString& out, bool& blank)
    {
        const char* const from = m_p;
        const char* scan = m_p;
        bool entities = false;
        bool ascii = true;
        blank = true;
        for (; scan < m_end; ++scan) {
            // Runs of characters that need no check (digits, letters,
            // most punctuation) are passed over at once.
            if (ordinary(*scan)) {
                blank = false;
                ++scan;
                while (scan < m_end && ordinary(*scan))
                    ++scan;
                if (scan == m_end)
                    break;
            }
            const char c = *scan;
            if (c == stop || c == '<')
                break;
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x80) {
                ascii = false;
                blank = false;
                continue;
            }
            if (u < 0x21) {
                if (c == ' ')
                    continue;
                if ((c != '\n' && c != '\t') || stop != '<')
                    return false;
                continue;
            }
            blank = false;
            if (c == '>' && stop == '<' && scan - from >= 2 && scan[-1] == ']' && scan[-2] == ']')
                return false;
            if (c == '&') {
                const char* semicolon = static_cast<const char*>(
                    std::memchr(scan, ';', std::size_t(std::min<std::ptrdiff_t>(m_end - scan, 6))));
                if (!semicolon)
                    return false;
                const std::string_view entity(scan + 1, std::size_t(semicolon - scan - 1));
                if (entity != "amp" && entity != "lt" && entity != "gt" && entity != "quot" && entity != "apos")
                    return false;
                entities = true;
                scan = semicolon;
            }
        }
        if (scan == m_end || (stop != '<' && *scan == '<'))
            return false;
        if (!ascii && !validChars(from, scan))
            return false;
        m_p = scan;
        if (blank && stop == '<')
            return true;
        if (!entities) {
            if (ascii && scan - from <= maxSharedText)
                out = sharedText(std::string_view(from, std::size_t(scan - from)));
            else
                out = ascii ? QString::fromLatin1(from, int(scan - from)) : QString::fromUtf8(from, int(scan - from));
            return true;
        }
        QByteArray decoded;
        decoded.reserve(int(scan - from));
        for (const char* c = from; c < scan;) {
            if (*c != '&') {
                decoded += *c++;
                continue;
            }
            const char* semicolon = static_cast<const char*>(std::memchr(c, ';', std::size_t(scan - c)));
            const std::string_view entity(c + 1, std::size_t(semicolon - c - 1));
            decoded += entity == "amp" ? '&' : entity == "lt" ? '<' : entity == "gt" ? '>' : entity == "quot" ? '"' : '\'';
            c = semicolon + 1;
        }
        out = ascii ? QString::fromLatin1(decoded) : QString::fromUtf8(decoded);
        return true;
    }

    // Short texts repeat ("yes", "no", small numbers): one string shared by
    // the elements that hold the same one, from a table of recent ones.
    static constexpr std::ptrdiff_t maxSharedText = 12;
    QString sharedText(std::string_view text)
    {
        std::size_t slot = text.size() * 131;
        for (char c : text)
            slot = slot * 31 + static_cast<unsigned char>(c);
        CachedName& recent = m_texts[slot % m_texts.size()];
        if (recent.key != text) {
            recent.key = text;
            recent.name = QString::fromLatin1(text.data(), int(text.size()));
        }
        return recent.name;
    }

    // After the '<' of a start tag: the element, its content and its end tag.
    bool element(XmlElement& e, int depth)
    {
        if (depth > XmlLimits::maxDepth || ++m_elements > XmlLimits::maxElements)
            return false;
        if (!name(e.name))
            return false;
        // Attributes, each after whitespace.
        for (;;) {
            const char* before = m_p;
            skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == '/') {
                if (m_end - m_p < 2 || m_p[1] != '>')
                    return false;
                m_p += 2;
                return true;
            }
            if (*m_p == '>') {
                ++m_p;
                break;
            }
            if (m_p == before)
                return false;
            QString key;
            if (!name(key) || key.startsWith(QLatin1String("xmlns")))
                return false;
            for (const auto& a : e.attributes)
                if (a.first == key)
                    return false;
            skipSpace();
            if (m_p == m_end || *m_p != '=')
                return false;
            ++m_p;
            skipSpace();
            if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
                return false;
            const char quote = *m_p++;
            QString value;
            bool blank = false;
            if (!characters(quote, value, blank))
                return false;
            ++m_p;
            e.attributes.emplace_back(std::move(key), std::move(value));
        }
        // Children are gathered on a list of this depth's, reused from one
        // element to the next, and moved into a list of their exact number.
        if (m_scratch.size() < std::size_t(depth))
            m_scratch.resize(std::size_t(depth));
        const std::size_t firstChild = m_scratch[std::size_t(depth - 1)].size();
        const auto takeChildren = [&] {
            std::vector<XmlElement>& gathered = m_scratch[std::size_t(depth - 1)];
            const std::size_t count = gathered.size() - firstChild;
            if (count == 0)
                return;
            e.children.reserve(count);
            std::move(gathered.begin() + std::ptrdiff_t(firstChild), gathered.end(), std::back_inserter(e.children));
            gathered.resize(firstChild);
        };
        // Content: text pieces between markup, kept unless blank.
        for (;;) {
            if (m_p == m_end)
                return false;
            if (*m_p != '<') {
                // Most runs between markup are the indentation: blank, and
                // dropped as characters() would drop them.
                const char* after = m_p;
                while (after < m_end && isSpace(*after))
                    ++after;
                if (after < m_end && *after == '<') {
                    m_p = after;
                    continue;
                }
                QString piece;
                bool blank = false;
                if (!characters('<', piece, blank))
                    return false;
                if (!blank)
                    e.text += piece;
                continue;
            }
            ++m_p;
            if (m_p == m_end)
                return false;
            if (*m_p == '/') {
                ++m_p;
                const char* from = m_p;
                while (m_p < m_end && isNameChar(*m_p))
                    ++m_p;
                if (QLatin1String(from, int(m_p - from)) != e.name)
                    return false;
                skipSpace();
                if (m_p == m_end || *m_p != '>')
                    return false;
                ++m_p;
                takeChildren();
                return true;
            }
            if (*m_p == '!') {
                --m_p;
                if (!startsWith("<!--") || !comment())
                    return false;
                continue;
            }
            XmlElement child;
            if (!element(child, depth + 1))
                return false;
            m_scratch[std::size_t(depth - 1)].push_back(std::move(child));
        }
    }

    const char* m_p;
    const char* m_end;
    qint64 m_elements = 0;
    std::unordered_map<std::string_view, QString> m_names;
    struct CachedName
    {
        std::string_view key;
        QString name;
    };
    std::array<CachedName, 256> m_recent;
    std::array<CachedName, 1024> m_texts;
    // Children being read, one list a level.
    std::vector<std::vector<XmlElement>> m_scratch;
};

} // namespace

namespace XmlLimits {

QString documentError(const QByteArray& document)
{
    if (document.size() > maxDocumentBytes)
        return tooLarge(document.size());
    QXmlStreamReader reader(document);
    int depth = 0;
    qint64 elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth)
                return tooDeepAt(reader);
            if (++elements > maxElements)
                return tooMany();
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    if (reader.hasError())
        return reader.errorString();
    return QString();
}

bool readFile(const QString& path, QByteArray& document, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A file still growing is cut at the limit and so refused too.
    if (file.size() > maxDocumentBytes) {
        if (error)
            *error = tooLarge(file.size());
        return false;
    }
    // Sized by the file, not by the limit: a buffer of the limit's size for
    // every small file (a preset library holds thousands) costs more than
    // the reading. A file that grew meanwhile is read on up to the limit.
    const qint64 expected = file.size();
    document = file.read(expected + 1);
    if (document.size() > expected)
        document += file.read(maxDocumentBytes + 1 - document.size());
    if (document.size() > maxDocumentBytes) {
        if (error)
            *error = tooLarge(document.size());
        return false;
    }
    return true;
}

} // namespace XmlLimits

QString XmlElement::attribute(const QString& attributeName, const QString& fallback) const
{
    for (const auto& a : attributes)
        if (a.first == attributeName)
            return a.second;
    return fallback;
}

bool XmlElement::hasAttribute(const QString& attributeName) const
{
    for (const auto& a : attributes)
        if (a.first == attributeName)
            return true;
    return false;
}

XmlElement XmlElement::read(QXmlStreamReader& reader)
{
    XmlElement e;
    readElement(reader, 1, e, nullptr);
    return e;
}

bool XmlElement::parse(const QByteArray& document, XmlElement& root, QString* error, XmlDocumentInfo* info)
{
    auto fail = [&](const QString& message, const QXmlStreamReader* reader) {
        if (error)
            *error = message;
        if (info && reader) {
            info->errorLine = int(reader->lineNumber());
            info->errorColumn = int(reader->columnNumber());
        }
        return false;
    };
    if (document.size() > XmlLimits::maxDocumentBytes)
        return fail(tooLarge(document.size()), nullptr);
    {
        XmlDocumentInfo found;
        XmlElement parsed;
        if (FastParser(document).parse(parsed, found)) {
            root = std::move(parsed);
            if (info)
                *info = found;
            return true;
        }
    }
    QXmlStreamReader reader(document);
    XmlDocumentInfo found;
    ElementBudget budget;
    XmlElement parsed;
    while (!reader.atEnd() && !reader.isStartElement()) {
        reader.readNext();
        if (reader.isStartDocument()) {
            found.hasDeclaration = true;
            found.version = reader.documentVersion().toString();
            found.encoding = reader.documentEncoding().toString();
            found.standalone = reader.isStandaloneDocument();
        }
    }
    if (reader.isStartElement()) {
        --budget.left;
        readElement(reader, 1, parsed, &budget);
    }
    // Whatever follows the root must still be well-formed.
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
    if (reader.hasError() || parsed.name.isEmpty())
        return fail(reader.hasError() ? reader.errorString() : QStringLiteral("no element"), &reader);
    root = std::move(parsed);
    if (info)
        *info = found;
    return true;
}

bool XmlElement::parseFile(const QString& path, XmlElement& root, QString* error)
{
    QByteArray document;
    return XmlLimits::readFile(path, document, error) && parse(document, root, error);
}

} // namespace OV2

using OV2::XmlElement;

// ---------------------------------------------------------------- QXmlGet

QXmlGet::QXmlGet() = default;

QXmlGet::QXmlGet(const XmlElement& root)
    : QXmlGet(std::shared_ptr<const XmlElement>(std::shared_ptr<const XmlElement>(), &root))
{
}

QXmlGet::QXmlGet(std::shared_ptr<const XmlElement> root)
    : m_document(std::move(root))
{
    if (m_document)
        m_levels.push_back({m_document.get(), -1});
    else
        qDebug() << "QXmlGet::QXmlGet(QDomDocument): Attempt to open a QDomDocument that is null";
}

bool QXmlGet::fromString(const QString& text, QString* errorMessage, int* errorLine, int* errorColumn)
{
    return fromBytes(text.toUtf8(), errorMessage, errorLine, errorColumn);
}

bool QXmlGet::fromBytes(const QByteArray& document, QString* errorMessage, int* errorLine, int* errorColumn)
{
    auto root = std::make_shared<XmlElement>();
    OV2::XmlDocumentInfo info;
    if (!XmlElement::parse(document, *root, errorMessage, &info)) {
        if (errorLine)
            *errorLine = info.errorLine;
        if (errorColumn)
            *errorColumn = info.errorColumn;
        return false;
    }
    *this = QXmlGet(std::shared_ptr<const XmlElement>(std::move(root)));
    m_info = info;
    return true;
}

bool QXmlGet::load(const QString& path, QString* errorMessage, int* errorLine, int* errorColumn)
{
    QByteArray document;
    if (!OV2::XmlLimits::readFile(path, document, errorMessage)) {
        qDebug() << "QXmlGet::load: Couldn't read from file:" << path;
        return false;
    }
    return fromBytes(document, errorMessage, errorLine, errorColumn);
}

namespace {

// Names compare by length first: most children differ there.
bool sameName(const QString& name, const QString& tag)
{
    return name.size() == tag.size()
           && std::memcmp(name.constData(), tag.constData(), std::size_t(tag.size()) * sizeof(QChar)) == 0;
}

bool sameName(const QString& name, QLatin1String tag)
{
    if (name.size() != tag.size())
        return false;
    const QChar* a = name.constData();
    const char* b = tag.data();
    for (int k = 0; k < tag.size(); ++k)
        if (a[k].unicode() != static_cast<unsigned char>(b[k]))
            return false;
    return true;
}

} // namespace

template<class Tag>
const XmlElement* QXmlGet::childAfter(int from, const Tag& tag, int* index) const
{
    const XmlElement* parent = m_levels.back().parent;
    const int count = int(parent->children.size());
    for (int k = from; k < count; ++k) {
        const XmlElement& child = parent->children[std::size_t(k)];
        if (tag.isEmpty() || sameName(child.name, tag)) {
            *index = k;
            return &child;
        }
    }
    return nullptr;
}

bool QXmlGet::find(const QString& tag)
{
    if (m_levels.empty())
        return false;
    int index = -1;
    if (!childAfter(0, tag, &index))
        return false;
    m_levels.back().current = index;
    return true;
}

template<class Tag>
bool QXmlGet::nextChild(const Tag& tag)
{
    if (m_levels.empty())
        return false;
    Level& l = m_levels.back();
    int index = -1;
    if (!childAfter(l.current + 1, tag, &index)) {
        l.current = -1;
        return false;
    }
    l.current = index;
    return true;
}

bool QXmlGet::findNext(const QString& tag)
{
    return nextChild(tag);
}

bool QXmlGet::findNext(QLatin1String tag)
{
    return nextChild(tag);
}

void QXmlGet::findNextOrThrow(QLatin1String tag)
{
    if (!nextChild(tag))
        throwFailedToFind();
}

void QXmlGet::findNextAndDescendOrThrow(QLatin1String tag)
{
    if (!nextChild(tag) || !descend())
        throwFailedToFind();
}

bool QXmlGet::findAndDescend(const QString& tag)
{
    return find(tag) && descend();
}

bool QXmlGet::findNextAndDescend(const QString& tag)
{
    return findNext(tag) && descend();
}

void QXmlGet::throwFailedToFind()
{
    throw std::runtime_error("failed to find");
}

void QXmlGet::findOrThrow(const QString& tag)
{
    if (!find(tag))
        throwFailedToFind();
}

void QXmlGet::findNextOrThrow(const QString& tag)
{
    if (!findNext(tag))
        throwFailedToFind();
}

void QXmlGet::findAndDescendOrThrow(const QString& tag)
{
    if (!findAndDescend(tag))
        throwFailedToFind();
}

void QXmlGet::findNextAndDescendOrThrow(const QString& tag)
{
    if (!findNextAndDescend(tag))
        throwFailedToFind();
}

bool QXmlGet::descend()
{
    if (m_levels.empty())
        return false;
    const Level& l = m_levels.back();
    if (l.current < 0) {
        qDebug() << "QXmlGet::descend(): Descended into own parent, possibly missing a rise()";
        return false;
    }
    m_levels.push_back({&l.parent->children[std::size_t(l.current)], -1});
    return true;
}

bool QXmlGet::rise()
{
    if (m_levels.size() <= 1)
        return false;
    m_levels.pop_back();
    return true;
}

void QXmlGet::riseToTop()
{
    while (rise()) {
    }
}

const XmlElement* QXmlGet::current() const
{
    if (m_levels.empty())
        return nullptr;
    const Level& l = m_levels.back();
    return l.current >= 0 ? &l.parent->children[std::size_t(l.current)] : l.parent;
}

QString QXmlGet::tagName() const
{
    const XmlElement* e = current();
    return e ? e->name : QString();
}

bool QXmlGet::hasAttribute(const QString& name) const
{
    const XmlElement* e = current();
    return e && e->hasAttribute(name);
}

QString QXmlGet::getAttributeString(const QString& name, const QString& fallback) const
{
    const XmlElement* e = current();
    return e ? e->attribute(name, fallback) : fallback;
}

int QXmlGet::getAttributeInt(const QString& name, int fallback) const
{
    const XmlElement* e = current();
    if (!e || !e->hasAttribute(name))
        return fallback;
    bool ok = false;
    const int v = e->attribute(name).toInt(&ok, 10);
    return ok ? v : fallback;
}

namespace {

// The number of a list item in the plain form the writer gives it (ASCII
// digits, sign, point and exponent, nothing around them), without the
// conversion of a whole QString; false for any other form, which Qt's own
// conversion then reads.
template <typename T>
bool plainNumber(const QChar* from, const QChar* to, T& value)
{
    constexpr std::ptrdiff_t longest = 40;
    if (to - from < 1 || to - from > longest)
        return false;
    char buffer[longest];
    char* out = buffer;
    for (const QChar* c = from; c < to; ++c) {
        const ushort u = c->unicode();
        if (!((u >= '0' && u <= '9') || u == '-' || u == '.' || u == 'e' || u == 'E' || (u == '+' && c != from)))
            return false;
        *out++ = char(u);
    }
    const std::from_chars_result r = std::from_chars(buffer, out, value);
    return r.ec == std::errc() && r.ptr == out;
}

} // namespace

double QXmlGet::textToDouble(const QString& text, bool* ok)
{
    double value = 0.0;
    if (plainNumber(text.constData(), text.constData() + text.size(), value)) {
        if (ok)
            *ok = true;
        return value;
    }
    return text.toDouble(ok);
}

int QXmlGet::textToInt(const QString& text, bool* ok)
{
    int value = 0;
    if (plainNumber(text.constData(), text.constData() + text.size(), value)) {
        if (ok)
            *ok = true;
        return value;
    }
    return text.toInt(ok, 10);
}

QString QXmlGet::getString(const QString& fallback) const
{
    const XmlElement* e = current();
    return e && !e->text.isEmpty() ? e->text : fallback;
}

int QXmlGet::getInt(int fallback) const
{
    const XmlElement* e = current();
    if (!e || e->text.isEmpty())
        return fallback;
    bool ok = false;
    const int v = textToInt(e->text, &ok);
    return ok ? v : fallback;
}

double QXmlGet::getDouble(double fallback) const
{
    const XmlElement* e = current();
    if (!e || e->text.isEmpty())
        return fallback;
    bool ok = false;
    const double v = textToDouble(e->text, &ok);
    return ok && std::isfinite(v) ? v : fallback;
}

bool QXmlGet::getBool(bool fallback, int acceptedFormats) const
{
    const XmlElement* e = current();
    if (!e || e->text.isEmpty())
        return fallback;
    const QString t = e->text.toLower();
    struct Pair
    {
        int bit;
        const char* yes;
        const char* no;
    };
    for (const Pair& p : {Pair{QXmlPutGet::bfYesNo, "yes", "no"}, Pair{QXmlPutGet::bfTrueFalse, "true", "false"},
                          Pair{QXmlPutGet::bfOneZero, "1", "0"}}) {
        if (!(acceptedFormats & p.bit))
            continue;
        if (t == QLatin1String(p.yes))
            return true;
        if (t == QLatin1String(p.no))
            return false;
    }
    return fallback;
}

QColor QXmlGet::getColor(const QColor& fallback) const
{
    bool ok = false;
    const QColor c = colorFromString(getString(), &ok);
    return ok ? c : fallback;
}

namespace {

// The numbers a text lists, or the fallback when it is empty or one of them
// does not read.
template<class T>
QVector<T> numbersOr(const QString& text, const QVector<T>& fallback, QVector<T> (*parse)(const QString&, bool*))
{
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    QVector<T> v = parse(text, &ok);
    return ok ? v : fallback;
}

} // namespace

QVector<int> QXmlGet::getIntVector(const QVector<int>& fallback) const
{
    return numbersOr(getString(), fallback, &QXmlGet::stringToInts);
}

QVector<double> QXmlGet::getDoubleVector(const QVector<double>& fallback) const
{
    return numbersOr(getString(), fallback, &QXmlGet::stringToDoubles);
}

namespace {

// Every named attribute as a number (0 when it does not convert); false
// when one is missing.
template <typename T, std::size_t N>
bool numberAttributes(const XmlElement* e, const char* const (&names)[N], T (&out)[N])
{
    if (!e)
        return false;
    for (std::size_t k = 0; k < N; ++k) {
        const QString name = QLatin1String(names[k]);
        if (!e->hasAttribute(name))
            return false;
        const QString text = e->attribute(name);
        if constexpr (std::is_same_v<T, int>)
            out[k] = text.toInt(nullptr, 10);
        else {
            const double v = text.toDouble();
            out[k] = std::isfinite(v) ? v : 0.0;
        }
    }
    return true;
}

} // namespace

QPoint QXmlGet::getPoint(const QPoint& fallback) const
{
    static const char* const names[] = {"x", "y"};
    int v[2];
    return numberAttributes(current(), names, v) ? QPoint(v[0], v[1]) : fallback;
}

QRectF QXmlGet::getRect(const QRectF& fallback) const
{
    static const char* const names[] = {"left", "top", "width", "height"};
    double v[4];
    return numberAttributes(current(), names, v) ? QRectF(v[0], v[1], v[2], v[3]) : fallback;
}

QSize QXmlGet::getSize(const QSize& fallback) const
{
    static const char* const names[] = {"width", "height"};
    int v[2];
    return numberAttributes(current(), names, v) ? QSize(v[0], v[1]) : fallback;
}

QColor QXmlGet::colorFromString(const QString& text, bool* ok)
{
    auto fail = [&] {
        if (ok)
            *ok = false;
        return QColor();
    };
    QString rgb = text;
    int alpha = 255;
    if (rgb.startsWith(QLatin1Char('#'))) {
        // An alpha after the colour: one digit (#rgba) or two (#rrggbbaa).
        int digits = 0;
        if (rgb.size() == 5)
            digits = 1;
        else if (rgb.size() == 9)
            digits = 2;
        if (digits) {
            bool hex = false;
            const int a = rgb.right(digits).toInt(&hex, 16);
            if (!hex || rgb.right(digits).startsWith(QLatin1Char('+')) || rgb.right(digits).startsWith(QLatin1Char('-')))
                return fail();
            alpha = digits == 1 ? a * 17 : a;
            rgb.chop(digits);
        }
    }
    QColor c(rgb);
    if (!c.isValid())
        return fail();
    if (alpha < 255)
        c.setAlpha(alpha);
    if (ok)
        *ok = true;
    return c;
}

namespace {

// The ";"-separated items of text, each read as plainNumber reads it (the
// whole text narrowed to bytes once, each item converted where it stands)
// or else by `convert` (Qt's conversion of the item); empty with ok false
// when one is not a number.
template <typename T, typename Convert>
QVector<T> splitNumbers(const QString& text, bool* ok, Convert convert)
{
    constexpr std::ptrdiff_t longest = 40;
    QVector<T> out;
    const QChar* const begin = text.constData();
    const int size = text.size();
    // Characters past ASCII become one no number holds, so that an item
    // holding one goes to `convert`.
    QVarLengthArray<char, 1024> narrow(size);
    int separators = 0;
    for (int k = 0; k < size; ++k) {
        const ushort u = begin[k].unicode();
        narrow[k] = u < 0x80 ? char(u) : '\x01';
        separators += u == ';';
    }
    out.reserve(separators + 1);
    const char* const bytes = narrow.constData();
    const char* const end = bytes + size;
    for (const char* from = bytes;;) {
        T value{};
        const std::from_chars_result r = std::from_chars(from, end, value);
        bool good = r.ec == std::errc() && (r.ptr == end || *r.ptr == ';') && r.ptr - from <= longest
                    && (!std::is_floating_point_v<T> || std::isfinite(double(value)));
        const char* to = good ? r.ptr : std::find(from, end, ';');
        if (!good)
            value = convert(text.midRef(int(from - bytes), int(to - from)), &good);
        if (!good) {
            if (ok)
                *ok = false;
            return {};
        }
        out.push_back(value);
        if (to == end)
            break;
        from = to + 1;
    }
    if (ok)
        *ok = true;
    return out;
}

} // namespace

QVector<int> QXmlGet::stringToInts(const QString& text, bool* ok)
{
    return splitNumbers<int>(text, ok, [](const QStringRef& part, bool* good) { return part.toInt(good, 10); });
}

QVector<double> QXmlGet::stringToDoubles(const QString& text, bool* ok)
{
    return splitNumbers<double>(text, ok, [](const QStringRef& part, bool* good) {
        const double v = part.toDouble(good);
        if (!std::isfinite(v))
            *good = false;
        return v;
    });
}

// ---------------------------------------------------------------- QXmlPut

namespace {

// Room for the longest text of a number below: a sign, 17 digits, a point
// and an exponent of up to four characters, or an int.
constexpr int numberRoom = 32;

// The text QString::number(value, 'g', 15) gives, written into `out`
// without a QString and without the slow path of Qt's digit generation:
// the 17 significant digits std::to_chars gives, rounded to 15, laid out as
// Qt lays them out (trailing zeros dropped, the exponent form below 1e-4 and
// from 1e15, an exponent of at least two digits, zero without its sign).
// Returns the length, or 0 when the two digits after the fifteenth are
// "50": the exact value may then lie on the half, where the rules of
// rounding differ, and Qt's own conversion decides. Also 0 for a value that
// is not finite.
int g15(double value, char* out)
{
    if (!std::isfinite(value))
        return 0;
    if (value == 0.0) {
        out[0] = '0';
        return 1;
    }
    char scientific[numberRoom];
    const std::to_chars_result r =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific, 16);
    if (r.ec != std::errc())
        return 0;
    const char* p = scientific;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // d.dddddddddddddddde[+-]x...
    char digits[17];
    digits[0] = *p;
    std::memcpy(digits + 1, p + 2, 16);
    p += 18;
    int exponent = 0;
    std::from_chars(p + 2, r.ptr, exponent);
    if (p[1] == '-')
        exponent = -exponent;
    const int tail = (digits[15] - '0') * 10 + (digits[16] - '0');
    if (tail == 50)
        return 0;
    int count = 15;
    if (tail > 50) {
        int k = 14;
        while (k >= 0 && digits[k] == '9')
            digits[k--] = '0';
        if (k >= 0)
            ++digits[k];
        else {
            digits[0] = '1';
            ++exponent;
        }
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    char* o = out;
    if (negative)
        *o++ = '-';
    if (exponent < -4 || exponent >= 15) {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            std::memcpy(o, digits + 1, std::size_t(count - 1));
            o += count - 1;
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            *o++ = '0';
        o = std::to_chars(o, out + numberRoom, magnitude).ptr;
    } else if (exponent < 0) {
        *o++ = '0';
        *o++ = '.';
        for (int k = exponent + 1; k < 0; ++k)
            *o++ = '0';
        std::memcpy(o, digits, std::size_t(count));
        o += count;
    } else {
        for (int k = 0; k <= exponent; ++k)
            *o++ = k < count ? digits[k] : '0';
        if (count > exponent + 1) {
            *o++ = '.';
            std::memcpy(o, digits + exponent + 1, std::size_t(count - exponent - 1));
            o += count - exponent - 1;
        }
    }
    return int(o - out);
}

// The number's text appended to `out`.
void appendNumber(QString& out, double value, char format, int precision)
{
    char text[numberRoom];
    if (format == 'g' && precision == 15)
        if (const int length = g15(value, text)) {
            out += QLatin1String(text, length);
            return;
        }
    out += QString::number(value, format, precision);
}

void appendNumber(QString& out, int value)
{
    char text[numberRoom];
    out += QLatin1String(text, int(std::to_chars(text, text + numberRoom, value).ptr - text));
}

QString intText(int value)
{
    QString out;
    appendNumber(out, value);
    return out;
}

} // namespace


QXmlPut::QXmlPut(const QString& rootTag, const QString& xmlVersion, const QString& encoding, bool standalone,
                 const QString& docType, const QString& publicId, const QString& systemId, int indent)
    : m_text(std::make_unique<QString>())
    , m_ownWriter(std::make_unique<QXmlStreamWriter>(m_text.get()))
    , m_writer(m_ownWriter.get())
{
    if (rootTag.isEmpty())
        qDebug() << "QXmlPut::QXmlPut: rootTag can't be empty";
    if (xmlVersion.isEmpty())
        qDebug() << "QXmlPut::QXmlPut: xmlVersion can't be empty";
    if (encoding.isEmpty())
        qDebug() << "QXmlPut::QXmlPut: encoding can't be empty";
    if (!encoding.isEmpty())
        m_codec = QTextCodec::codecForName(encoding.toLatin1());
    if (!m_codec)
        m_codec = QTextCodec::codecForName("UTF-8");
    // The document is gathered as text and encoded once at the end: a
    // writer over a device encodes and writes every piece on its own. A
    // writer over text leaves the encoding out of the declaration, which is
    // therefore written here, as a writer over a device words it.
    m_text->reserve(4096);
    *m_text += QStringLiteral("<?xml version=\"") + xmlVersion + QStringLiteral("\" encoding=\"")
               + QString::fromLatin1(m_codec->name()) + QLatin1Char('"');
    if (standalone)
        *m_text += QStringLiteral(" standalone=\"yes\"");
    *m_text += QStringLiteral("?>");
    m_writer->setAutoFormatting(indent >= 0);
    m_writer->setAutoFormattingIndent(indent >= 0 ? indent : 0);
    if (!docType.isEmpty()) {
        QString dtd = QStringLiteral("<!DOCTYPE ") + docType;
        if (!publicId.isEmpty())
            dtd += QStringLiteral(" PUBLIC \"%1\" \"%2\"").arg(publicId, systemId);
        else if (!systemId.isEmpty())
            dtd += QStringLiteral(" SYSTEM \"%1\"").arg(systemId);
        dtd += QLatin1Char('>');
        m_writer->writeDTD(dtd);
    }
    m_writer->writeStartElement(rootTag);
}

QXmlPut::QXmlPut(QXmlStreamWriter& writer)
    : m_writer(&writer)
{
}

QXmlPut::~QXmlPut()
{
    // Over a caller's stream, the elements left open are closed so that
    // the caller's own end element closes what it opened.
    if (!m_ownWriter)
        while (m_depth > 0)
            rise();
}

void QXmlPut::descend(const QString& tag)
{
    if (m_finished)
        return;
    m_writer->writeStartElement(tag);
    ++m_depth;
}

bool QXmlPut::rise()
{
    if (m_finished || m_depth == 0) {
        qDebug() << "QXmlPut::rise(): attept to rise beyond allowed node";
        return false;
    }
    m_writer->writeEndElement();
    --m_depth;
    return true;
}

void QXmlPut::putString(const QString& tag, const QString& text, bool asCdata)
{
    if (m_finished)
        return;
    if (!asCdata || text.isEmpty()) {
        if (text.isEmpty())
            m_writer->writeEmptyElement(tag);
        else
            m_writer->writeTextElement(tag, text);
        return;
    }
    // The writer splits a "]]>" inside the text over two sections.
    m_writer->writeStartElement(tag);
    m_writer->writeCDATA(text);
    m_writer->writeEndElement();
}

void QXmlPut::putInt(const QString& tag, int value)
{
    putString(tag, intText(value));
}

void QXmlPut::putDouble(const QString& tag, double value, char format, int precision)
{
    putString(tag, numberText(value, format, precision));
}

void QXmlPut::putBool(const QString& tag, bool value, QXmlPutGet::BoolFormat format)
{
    putString(tag, boolToStr(value, format));
}

void QXmlPut::putIntVector(const QString& tag, const QVector<int>& values)
{
    putString(tag, intsToString(values));
}

void QXmlPut::putDoubleVector(const QString& tag, const QVector<double>& values, char format, int precision)
{
    putString(tag, doublesToString(values, format, precision));
}

QByteArray QXmlPut::toByteArray()
{
    if (!m_ownWriter)
        return {};
    if (!m_finished) {
        while (m_depth > 0)
            rise();
        m_writer->writeEndDocument();
        m_finished = true;
        // A lone surrogate has no encoding: it becomes the codec's
        // replacement character and the rest of the document stays whole.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        m_bytes = m_codec->fromUnicode(m_text->constData(), m_text->size(), &state);
        // The writer keeps its pointer to the text: later writes through
        // writer() land in an empty one.
        *m_text = QString();
    }
    return m_bytes;
}

bool QXmlPut::save(const QString& path, QString* error)
{
    const QByteArray bytes = toByteArray();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "QXmlPut::save: Couldn't open file for writing:" << path;
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qDebug() << "QXmlPut::save: Couldn't write file:" << path << file.errorString();
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

QString QXmlPut::numberText(double value, char format, int precision)
{
    QString out;
    appendNumber(out, value, format, precision);
    return out;
}

QString QXmlPut::boolToStr(bool value, QXmlPutGet::BoolFormat format)
{
    switch (format) {
    case QXmlPutGet::bfYesNo: break;
    case QXmlPutGet::bfTrueFalse: return value ? QStringLiteral("true") : QStringLiteral("false");
    case QXmlPutGet::bfOneZero: return value ? QStringLiteral("1") : QStringLiteral("0");
    default: qDebug() << "QXmlPut::boolToStr: Invalid QXmlPutGet::BoolFormat format, using bfYesNo" << int(format);
    }
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString QXmlPut::intsToString(const QVector<int>& values)
{
    QString out;
    out.reserve(values.size() * 8);
    for (int k = 0; k < values.size(); ++k) {
        if (k)
            out += QLatin1Char(';');
        appendNumber(out, values[k]);
    }
    return out;
}

QString QXmlPut::doublesToString(const QVector<double>& values, char format, int precision)
{
    QString out;
    out.reserve(values.size() * 20);
    for (int k = 0; k < values.size(); ++k) {
        if (k)
            out += QLatin1Char(';');
        appendNumber(out, values[k], format, precision);
    }
    return out;
}

void QXmlPut::putString(QXmlStreamWriter& writer, const QString& tag, const QString& text)
{
    writer.writeTextElement(tag, text);
}

void QXmlPut::putDouble(QXmlStreamWriter& writer, const QString& tag, double value)
{
    writer.writeTextElement(tag, numberText(value));
}

void QXmlPut::putDoubleVector(QXmlStreamWriter& writer, const QString& tag, const QVector<double>& values)
{
    writer.writeTextElement(tag, doublesToString(values));
}

void QXmlPut::putInt(QXmlStreamWriter& writer, const QString& tag, int value)
{
    writer.writeTextElement(tag, intText(value));
}

void QXmlPut::putBool(QXmlStreamWriter& writer, const QString& tag, bool value)
{
    writer.writeTextElement(tag, value ? QStringLiteral("yes") : QStringLiteral("no"));
}
