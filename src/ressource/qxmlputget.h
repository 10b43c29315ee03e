#pragma once

// Reading and writing the XML formats of the program: project files,
// presets, effect parameters, sequences, bindings and the small records
// inside them. One value per element, the value being the element's text in
// the forms below; nesting is made with descend and rise:
//   integers  decimal;
//   reals     'g' with 15 significant digits (C locale);
//   bools     "yes"/"no" written, yes/no, true/false and 1/0 read;
//   lists     the values joined by ";";
//   colours   QColor::name written, an alpha suffix accepted on read.
//
// QXmlGet loads a whole document into memory (OV2::XmlElement) and walks it
// with a cursor: a parent element whose children the finders search and a
// current element, the one found last, which the getters read. The "OrThrow"
// finders raise std::runtime_error("failed to find"), which stops the
// loading of a whole record; the owner's loader reports it.
//
// QXmlPut writes from the top down through a QXmlStreamWriter: its own, for
// a document it starts with its root element (over the document's text,
// encoded once when finished), or the one a caller hands it positioned
// inside an element.
//
// Every document goes through the same limits before anything is built
// from it (XmlLimits): a file from a preset folder or a project is
// untrusted, and an element tree tens of thousands of levels deep would
// exhaust the stack of any recursive walk.

#include <QColor>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

class QTextCodec;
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

// What the XML declaration of a parsed document says, and where parsing
// stopped when it failed.
struct XmlDocumentInfo
{
    bool hasDeclaration = false;
    QString version;
    QString encoding;
    bool standalone = false;
    int errorLine = 0;
    int errorColumn = 0;
};

struct XmlElement
{
    QString name;
    QString text;
    std::vector<XmlElement> children;
    // Attribute names and values, in document order.
    std::vector<std::pair<QString, QString>> attributes;

    // The attribute's value; `fallback` (null by default) when absent.
    QString attribute(const QString& attributeName, const QString& fallback = {}) const;
    bool hasAttribute(const QString& attributeName) const;

    // The element the reader stands on (its start), with everything inside.
    // A reader error is left in the reader; so is an element nested deeper
    // than XmlLimits::maxDepth below it, whose content is then dropped.
    static XmlElement read(QXmlStreamReader& reader);
    // Parses a whole document in one pass; false with a message when it is
    // not well-formed or breaks one of the XmlLimits, `root` then unchanged.
    static bool parse(const QByteArray& document, XmlElement& root, QString* error = nullptr,
                      XmlDocumentInfo* info = nullptr);
    // readFile, then parse.
    static bool parseFile(const QString& path, XmlElement& root, QString* error = nullptr);
};

} // namespace OV2

namespace QXmlPutGet {
// Single bits, so that a reader can accept a set of them.
enum BoolFormat
{
    bfYesNo = 1,
    bfTrueFalse = 2,
    bfOneZero = 4,
};
// Every form.
constexpr int bfAny = 255;
} // namespace QXmlPutGet

class QXmlGet
{
public:
    // No document: every finder fails and every getter gives its default.
    QXmlGet();
    // Walks `root`, which must outlive the reader and its copies. Parent and
    // current element both start on `root`.
    explicit QXmlGet(const OV2::XmlElement& root);
    // Shares the document.
    explicit QXmlGet(std::shared_ptr<const OV2::XmlElement> root);

    // Parses `text` and walks it from its root. On a parse error the reader
    // is unchanged, the result false and the out-parameters (each may be
    // null) hold the message, line and column.
    bool fromString(const QString& text, QString* errorMessage = nullptr, int* errorLine = nullptr,
                    int* errorColumn = nullptr);
    bool fromBytes(const QByteArray& document, QString* errorMessage = nullptr, int* errorLine = nullptr,
                   int* errorColumn = nullptr);
    // The file, read under the XmlLimits, parsed as by fromBytes.
    bool load(const QString& path, QString* errorMessage = nullptr, int* errorLine = nullptr,
              int* errorColumn = nullptr);

    bool isNull() const { return !m_document; }

    // The cursor. Finders search the parent's children (an empty tag
    // matches any element); getters read the current element.
    // find: the first child with the tag becomes current; when there is
    // none nothing moves.
    bool find(const QString& tag);
    // findNext: after a descend (current element = parent) the first child
    // with the tag, else the current element's next sibling with it. When
    // there is none, the parent becomes the current element again, so that
    // the next findNext starts over from the first child.
    bool findNext(const QString& tag);
    bool findAndDescend(const QString& tag);
    bool findNextAndDescend(const QString& tag);
    void findOrThrow(const QString& tag);
    void findNextOrThrow(const QString& tag);
    void findAndDescendOrThrow(const QString& tag);
    void findNextAndDescendOrThrow(const QString& tag);
    // The same for a name in Latin-1, compared without a QString made of it.
    bool findNext(QLatin1String tag);
    void findNextOrThrow(QLatin1String tag);
    void findNextAndDescendOrThrow(QLatin1String tag);
    [[noreturn]] static void throwFailedToFind();
    // The current element becomes the parent. False, with nothing moved,
    // when the current element already is the parent.
    bool descend();
    // Back to the parent's parent, the former parent becoming the current
    // element (the record just read); false at the top element.
    bool rise();
    void riseToTop();

    // The current element (the parent right after a descend or a rise to
    // the top); null without a document.
    const OV2::XmlElement* current() const;
    QString tagName() const;
    // The root element.
    const OV2::XmlElement* top() const { return m_document.get(); }

    bool hasAttribute(const QString& name) const;
    QString getAttributeString(const QString& name, const QString& fallback = {}) const;
    int getAttributeInt(const QString& name, int fallback) const;

    // The current element's text converted; the fallback when it has no
    // text or the text does not convert.
    QString getString(const QString& fallback = {}) const;
    int getInt(int fallback) const;
    // Non-finite values ("nan", "inf") give the fallback.
    double getDouble(double fallback) const;
    bool getBool(bool fallback, int acceptedFormats = QXmlPutGet::bfAny) const;
    QColor getColor(const QColor& fallback = {}) const;
    QVector<int> getIntVector(const QVector<int>& fallback = {}) const;
    QVector<double> getDoubleVector(const QVector<double>& fallback = {}) const;
    // Attributes "x" and "y"; "left", "top", "width" and "height"; "width"
    // and "height". The fallback unless all of them are present; one that
    // does not convert counts as 0.
    QPoint getPoint(const QPoint& fallback = {}) const;
    QRectF getRect(const QRectF& fallback = {}) const;
    QSize getSize(const QSize& fallback = {}) const;

    // The declaration of the parsed document ("xml" and its pseudo-
    // attributes; empty texts and false without one).
    QString declarationTarget() const { return m_info.hasDeclaration ? QStringLiteral("xml") : QString(); }
    QString xmlVersion() const { return m_info.version; }
    QString encoding() const { return m_info.encoding; }
    bool standalone() const { return m_info.standalone; }

    // The conversions alone; `ok` (may be null) tells success. Failures give
    // an invalid colour or an empty list.
    static QColor colorFromString(const QString& text, bool* ok = nullptr);
    // A number as the getters read it, Qt's conversion of the text: the
    // plain forms the writer gives are read without it.
    static double textToDouble(const QString& text, bool* ok = nullptr);
    static int textToInt(const QString& text, bool* ok = nullptr);
    static QVector<int> stringToInts(const QString& text, bool* ok = nullptr);
    static QVector<double> stringToDoubles(const QString& text, bool* ok = nullptr);

private:
    struct Level
    {
        const OV2::XmlElement* parent;
        // Index of the current element among the parent's children; -1 when
        // the current element is the parent itself.
        int current;
    };
    template<class Tag>
    const OV2::XmlElement* childAfter(int from, const Tag& tag, int* index) const;
    template<class Tag>
    bool nextChild(const Tag& tag);

    std::shared_ptr<const OV2::XmlElement> m_document;
    std::vector<Level> m_levels;
    OV2::XmlDocumentInfo m_info;
};

class QXmlPut
{
public:
    // A new document: the XML declaration (version, encoding, and
    // standalone="yes" when asked), a document type when `docType` is not
    // empty, then the root element, inside which the writer starts and past
    // which it never rises. Indented by `indent` spaces a level; -1 writes
    // no line breaks.
    explicit QXmlPut(const QString& rootTag, const QString& xmlVersion = QStringLiteral("1.0"),
                     const QString& encoding = QStringLiteral("UTF-8"), bool standalone = false,
                     const QString& docType = {}, const QString& publicId = {}, const QString& systemId = {},
                     int indent = 2);
    // Writes through `writer`, positioned inside an element that the
    // caller closes; the writer never rises past it.
    explicit QXmlPut(QXmlStreamWriter& writer);
    ~QXmlPut();
    QXmlPut(const QXmlPut&) = delete;
    QXmlPut& operator=(const QXmlPut&) = delete;

    // A new element, inside which the following values go.
    void descend(const QString& tag);
    // Closes the element descended into last; false at the element the
    // writer started in.
    bool rise();

    // One element with its value as text; an empty text or list gives an
    // element without content.
    void putString(const QString& tag, const QString& text, bool asCdata = false);
    void putInt(const QString& tag, int value);
    void putDouble(const QString& tag, double value, char format = 'g', int precision = 15);
    void putBool(const QString& tag, bool value, QXmlPutGet::BoolFormat format = QXmlPutGet::bfYesNo);
    void putIntVector(const QString& tag, const QVector<int>& values);
    void putDoubleVector(const QString& tag, const QVector<double>& values, char format = 'g', int precision = 15);

    // The writer underneath, for the writers of parts of a file that take
    // one; what they write goes at the current position.
    QXmlStreamWriter& writer() { return *m_writer; }

    // The whole document of a writer made with its root element: closes
    // every open element and ends the document. Further puts are ignored.
    // Empty for a writer over a caller's stream.
    QByteArray toByteArray();
    // toByteArray into `path` through a temporary file renamed over it, so
    // that a failed or interrupted save leaves the old file whole. False
    // with a message when the file cannot be written.
    bool save(const QString& path, QString* error = nullptr);

    // The text forms alone.
    static QString numberText(double value, char format = 'g', int precision = 15);
    static QString boolToStr(bool value, QXmlPutGet::BoolFormat format = QXmlPutGet::bfYesNo);
    static QString intsToString(const QVector<int>& values);
    static QString doublesToString(const QVector<double>& values, char format = 'g', int precision = 15);

    // One element with its text, at the stream's current position.
    static void putString(QXmlStreamWriter& writer, const QString& tag, const QString& text);
    static void putDouble(QXmlStreamWriter& writer, const QString& tag, double value);
    static void putDoubleVector(QXmlStreamWriter& writer, const QString& tag, const QVector<double>& values);
    static void putInt(QXmlStreamWriter& writer, const QString& tag, int value);
    static void putBool(QXmlStreamWriter& writer, const QString& tag, bool value);

private:
    // The document's text while it is written, its bytes once finished.
    std::unique_ptr<QString> m_text;
    QByteArray m_bytes;
    QTextCodec* m_codec = nullptr;
    std::unique_ptr<QXmlStreamWriter> m_ownWriter;
    QXmlStreamWriter* m_writer;
    // Elements opened with descend and not yet closed.
    int m_depth = 0;
    bool m_finished = false;
};
