/*
 * Loads a document in two passes and then serves it from memory. The first pass only checks size,
 * depth and element count; the second builds the XmlElement tree, so its recursion in parse is
 * already bounded. XmlCursor walks that tree through a stack of levels, each holding a parent and
 * the index of its current child, and the getters convert that child's text. The XmlPut writers
 * produce the text forms those getters read.
 */
#include "src/ressource/xmlcursor.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <stdexcept>

namespace OV2 {

namespace {

QString tooDeep(const QXmlStreamReader& reader)
{
    return QStringLiteral("XML elements nested deeper than %1 at line %2")
        .arg(XmlLimits::maxDepth)
        .arg(reader.lineNumber());
}

QString tooLarge(qint64 bytes)
{
    return QStringLiteral("XML document of %1 bytes, larger than %2").arg(bytes).arg(XmlLimits::maxDocumentBytes);
}

// The element the reader stands on, `depth` levels below the root (the root
// is level 1). Recursion stops at the depth limit with a reader error.
XmlElement readElement(QXmlStreamReader& reader, int depth)
{
    XmlElement e;
    e.name = reader.name().toString();
    // name() is the local name, so a namespace prefix is dropped: xml:lang is found as "lang".
    for (const QXmlStreamAttribute& a : reader.attributes())
        e.attributes.emplace_back(a.name().toString(), a.value().toString());
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // Checked before recursing, so a child of an element at level 256 is never entered.
            // The raised error makes atEnd() true, which also ends the loops of all the outer
            // calls.
            if (depth >= XmlLimits::maxDepth) {
                reader.raiseError(tooDeep(reader));
                break;
            }
            // The call returns with the reader on the child's end tag; the next readNext moves
            // past it, so it is not taken for the end of this element.
            e.children.push_back(readElement(reader, depth + 1));
        }
        else if (reader.isCharacters() && !reader.isWhitespace())
            e.text += reader.text();
        else if (reader.isEndElement())
            break;
    }
    return e;
}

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
            // Depth counts the elements open at once, so 257 nested ones are refused while 257
            // siblings are not.
            if (++depth > maxDepth)
                return tooDeep(reader);
            if (++elements > maxElements)
                return QStringLiteral("XML document with more than %1 elements").arg(maxElements);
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
    // One byte more than allowed is requested: a file of exactly the limit passes, a longer one
    // gives itself away by the extra byte.
    document = file.read(maxDocumentBytes + 1);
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

XmlElement XmlElement::read(QXmlStreamReader& reader)
{
    return readElement(reader, 1);
}

bool XmlElement::parse(const QByteArray& document, XmlElement& root, QString* error)
{
    // The limits first: nothing is built from a document that breaks them.
    const QString refused = XmlLimits::documentError(document);
    // On this path root is left as the caller passed it.
    if (!refused.isEmpty()) {
        if (error)
            *error = refused;
        return false;
    }
    QXmlStreamReader reader(document);
    // Skips the XML declaration, comments and doctype before the root.
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (reader.isStartElement())
        root = read(reader);
    // Whatever follows the root must still be well-formed.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError() || root.name.isEmpty()) {
        if (error)
            *error = reader.hasError() ? reader.errorString() : QStringLiteral("no element");
        return false;
    }
    return true;
}

bool XmlElement::parseFile(const QString& path, XmlElement& root, QString* error)
{
    QByteArray document;
    // parse does not run after a failed read, so the message from readFile stays.
    return XmlLimits::readFile(path, document, error) && parse(document, root, error);
}

XmlCursor::XmlCursor(const XmlElement& root)
{
    // Only a pointer is kept, here and on every deeper level: the tree must outlive the cursor and
    // its children must not be changed meanwhile. Index -1 means no current child.
    m_levels.push_back({&root, -1});
}

bool XmlCursor::find(const QString& tag)
{
    // The search starts at the first child whatever is current, so repeating it gives the same
    // element; findNext steps on. A failed search leaves the current element unchanged.
    Level& l = m_levels.back();
    for (int k = 0; k < int(l.parent->children.size()); ++k) {
        if (l.parent->children[std::size_t(k)].name == tag) {
            l.current = k;
            return true;
        }
    }
    return false;
}

void XmlCursor::findOrThrow(const QString& tag)
{
    if (!find(tag))
        throw std::runtime_error("failed to find");
}

bool XmlCursor::findNext(const QString& tag)
{
    Level& l = m_levels.back();
    // With no current child, -1 + 1 starts the search at index 0; with child 2 current it starts
    // at 3.
    for (int k = l.current + 1; k < int(l.parent->children.size()); ++k) {
        if (l.parent->children[std::size_t(k)].name == tag) {
            l.current = k;
            return true;
        }
    }
    return false;
}

void XmlCursor::findNextOrThrow(const QString& tag)
{
    if (!findNext(tag))
        throw std::runtime_error("failed to find");
}

bool XmlCursor::findAndDescend(const QString& tag)
{
    // No level is added on failure, so rise belongs only after a true result.
    if (!find(tag))
        return false;
    m_levels.push_back({current(), -1});
    return true;
}

void XmlCursor::findNextAndDescendOrThrow(const QString& tag)
{
    findNextOrThrow(tag);
    m_levels.push_back({current(), -1});
}

bool XmlCursor::descend()
{
    if (!current())
        return false;
    m_levels.push_back({current(), -1});
    return true;
}

void XmlCursor::rise()
{
    // The root's level is never removed, because every other method reads m_levels.back(). The
    // level below kept its index, so findNext continues after the element just left.
    if (m_levels.size() > 1)
        m_levels.pop_back();
}

const XmlElement* XmlCursor::current() const
{
    const Level& l = m_levels.back();
    return l.current >= 0 ? &l.parent->children[std::size_t(l.current)] : nullptr;
}

QString XmlCursor::getString(const QString& fallback) const
{
    const XmlElement* e = current();
    // A missing element and one without text both give the fallback.
    return e && !e->text.isEmpty() ? e->text : fallback;
}

double XmlCursor::getDouble(double fallback) const
{
    bool ok = false;
    const double v = getString().trimmed().toDouble(&ok);
    return ok ? v : fallback;
}

int XmlCursor::getInt(int fallback) const
{
    bool ok = false;
    // Only a whole decimal number in int range counts: "12" gives 12, while "12.0" and "0x10" give
    // the fallback.
    const int v = getString().trimmed().toInt(&ok, 10);
    return ok ? v : fallback;
}

bool XmlCursor::getBool(bool fallback, int acceptedPairs) const
{
    const QString t = getString().trimmed().toLower();
    struct Pair
    {
        int bit;
        const char* yes;
        const char* no;
    };
    for (const Pair& p : {Pair{1, "yes", "no"}, Pair{2, "true", "false"}, Pair{4, "1", "0"}}) {
        // With acceptedPairs 3, "yes" and "true" are read, but "1" gives the fallback.
        if (!(acceptedPairs & p.bit))
            continue;
        if (t == QLatin1String(p.yes))
            return true;
        if (t == QLatin1String(p.no))
            return false;
    }
    return fallback;
}

QVector<double> XmlCursor::getDoubleVector(const QVector<double>& fallback) const
{
    QVector<double> out;
    const QString text = getString();
    if (text.isEmpty())
        return fallback;
    for (const QString& item : text.split(QLatin1Char(';'))) {
        bool ok = false;
        const double v = item.trimmed().toDouble(&ok);
        // One bad item rejects the whole list, and an empty item is bad: "1; 2" gives two numbers,
        // "1;2;" the fallback.
        if (!ok)
            return fallback;
        out.push_back(v);
    }
    return out;
}

namespace XmlPut {

QString numberText(double value)
{
    // Fifteen digits keep decimal values short, 0.1 as "0.1", but a computed double may come back
    // differing in its last bits.
    return QString::number(value, 'g', 15);
}

void putString(QXmlStreamWriter& writer, const QString& tag, const QString& text)
{
    writer.writeTextElement(tag, text);
}

void putDouble(QXmlStreamWriter& writer, const QString& tag, double value)
{
    writer.writeTextElement(tag, numberText(value));
}

void putDoubleVector(QXmlStreamWriter& writer, const QString& tag, const QVector<double>& values)
{
    QStringList parts;
    for (double v : values)
        parts << numberText(v);
    // An empty vector becomes an empty element, which getDoubleVector answers with its fallback.
    writer.writeTextElement(tag, parts.join(QLatin1Char(';')));
}

void putInt(QXmlStreamWriter& writer, const QString& tag, int value)
{
    writer.writeTextElement(tag, QString::number(value));
}

void putBool(QXmlStreamWriter& writer, const QString& tag, bool value)
{
    // getBool reads this only when its acceptedPairs includes bit 1.
    writer.writeTextElement(tag, value ? QStringLiteral("yes") : QStringLiteral("no"));
}

} // namespace XmlPut

} // namespace OV2
