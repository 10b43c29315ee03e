#pragma once

// Reading and writing the small XML records kept in project and preset
// files. The reader loads one element with its children into memory and
// walks it with a cursor: a current parent whose children are searched and
// a current element among them. The "OrThrow" searches raise
// std::runtime_error("failed to find"), which stops the loading of the whole
// record; the owner's loader reports it.
//
// Every document goes through the same limits before anything is built
// from it (XmlLimits): a file from a preset folder or a project is
// untrusted, and an element tree tens of thousands of levels deep would
// exhaust the stack of any recursive walk.

#include <QString>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace OV2 {

namespace XmlLimits {
// Elements nested deeper than this (the root is level 1) refuse the document.
constexpr int maxDepth = 256;
// Documents larger than this are refused unread.
constexpr qint64 maxDocumentBytes = 64 * 1024 * 1024;
// Elements of one document, all levels counted.
constexpr qint64 maxElements = 1'000'000;

// Empty when the document is well-formed and inside the limits; otherwise
// the message that says why not ("XML elements nested deeper than 256 at
// line 12"). Walks the stream once and builds nothing.
QString documentError(const QByteArray& document);
// The whole file in `document`; false with a message when it cannot be
// opened or is larger than maxDocumentBytes.
bool readFile(const QString& path, QByteArray& document, QString* error = nullptr);
} // namespace XmlLimits

struct XmlElement
{
    QString name;
    QString text;
    std::vector<XmlElement> children;
    // Attribute names and values, in document order.
    std::vector<std::pair<QString, QString>> attributes;

    // The attribute's value; `fallback` (null by default) when absent.
    QString attribute(const QString& attributeName, const QString& fallback = {}) const;

    // The element the reader stands on (its start), with everything inside.
    // A reader error is left in the reader; so is an element nested deeper
    // than XmlLimits::maxDepth below it, whose content is then dropped.
    static XmlElement read(QXmlStreamReader& reader);
    // Parses a whole document; false with a message when it is not
    // well-formed or breaks one of the XmlLimits.
    static bool parse(const QByteArray& document, XmlElement& root, QString* error = nullptr);
    // readFile, then parse.
    static bool parseFile(const QString& path, XmlElement& root, QString* error = nullptr);
};

class XmlCursor
{
public:
    // The cursor starts on `root`, as parent, with no current child.
    explicit XmlCursor(const XmlElement& root);

    // The first child with the tag of the current parent.
    bool find(const QString& tag);
    void findOrThrow(const QString& tag);
    // The next sibling with the tag after the current element (the first
    // such child when there is no current element).
    bool findNext(const QString& tag);
    void findNextOrThrow(const QString& tag);
    // find, then the found element becomes the parent.
    bool findAndDescend(const QString& tag);
    // findNext, then the found element becomes the parent; throws like
    // findNextOrThrow.
    void findNextAndDescendOrThrow(const QString& tag);
    // The current element becomes the parent; false when there is none.
    bool descend();
    // Back to the parent's parent; the former parent is current again.
    void rise();

    const XmlElement* current() const;
    QString getString(const QString& fallback = {}) const;
    double getDouble(double fallback) const;
    int getInt(int fallback) const;
    // Accepted pairs: bit 1 yes/no, bit 2 true/false, bit 4 1/0, compared
    // in lower case.
    bool getBool(bool fallback, int acceptedPairs = 7) const;
    // ";"-separated numbers; the fallback when an item is not a number.
    QVector<double> getDoubleVector(const QVector<double>& fallback = {}) const;

private:
    struct Level
    {
        const XmlElement* parent;
        int current;
    };
    std::vector<Level> m_levels;
};

// Writers of one child element with its text.
namespace XmlPut {
void putString(QXmlStreamWriter& writer, const QString& tag, const QString& text);
void putDouble(QXmlStreamWriter& writer, const QString& tag, double value);
void putDoubleVector(QXmlStreamWriter& writer, const QString& tag, const QVector<double>& values);
void putInt(QXmlStreamWriter& writer, const QString& tag, int value);
// "yes" or "no".
void putBool(QXmlStreamWriter& writer, const QString& tag, bool value);
// The number text the records use: 'g' format, 15 significant digits.
QString numberText(double value);
} // namespace XmlPut

} // namespace OV2
