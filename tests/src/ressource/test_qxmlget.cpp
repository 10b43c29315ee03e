// The reader of every XML format: the limits a document is read under (one
// nested too deep, too large or with too many elements is refused with a
// message before any tree is built), the cursor's rules and the text forms.
#include "src/ressource/qxmlputget.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

using OV2::XmlElement;
namespace XmlLimits = OV2::XmlLimits;

namespace {

// `depth` elements, each inside the one before.
QByteArray nested(int depth)
{
    // nested(2) gives "<a><a>x</a></a>". Each level costs seven bytes, three to open and four to
    // close, which is what the reserve counts; the single "x" sits in the innermost element, so
    // the document is well-formed at any depth of one or more.
    QByteArray out;
    out.reserve(depth * 7);
    for (int i = 0; i < depth; ++i)
        out += "<a>";
    out += "x";
    for (int i = 0; i < depth; ++i)
        out += "</a>";
    return out;
}

// Builds a flat document of `count` elements in total. The root counts as one of them, so the loop
// adds count - 1 children: siblings(3) is "<r><a/><a/></r>". The depth never passes two, which
// keeps the depth limit out of the element cases.
QByteArray siblings(qint64 count)
{
    QByteArray out("<r>");
    // Four bytes for each "<a/>" and a little room for the root's tags. A million elements come to
    // about 4 MB, far below the 64 MiB size limit, so the element count is what decides these
    // cases.
    out.reserve(int(count * 4 + 8));
    for (qint64 i = 0; i < count - 1; ++i)
        out += "<a/>";
    out += "</r>";
    return out;
}

} // namespace

TEST(XmlLimits, DocumentsPastALimitAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* what;
        QByteArray document;
        const char* reason; // empty: accepted
        bool alsoParsed;    // false where a tree at the limit would cost too much
    };
    // Each limit is tried at its last accepted value and one past it, except the size, which is
    // tried one byte over. That document is all spaces and has no root element, so getting the
    // size message shows that the size is judged before the content.
    const Case cases[] = {
        {"at the depth limit", nested(XmlLimits::maxDepth), "", true},
        {"one level deeper", nested(XmlLimits::maxDepth + 1), "nested deeper than 256", true},
        {"forty thousand levels", nested(40000), "nested deeper than 256", true},
        {"at the element limit", siblings(XmlLimits::maxElements), "", false},
        {"one element more", siblings(XmlLimits::maxElements + 1), "more than 1000000 elements", true},
        {"one byte over the size", QByteArray(int(XmlLimits::maxDocumentBytes + 1), ' '), "larger than 67108864", true},
        {"not well-formed", QByteArray("<a><b></a>"), "mismatch", true},
    };
    for (const Case& c : cases) {
        const QString reason = QString::fromLatin1(c.reason);
        // The check runs on the raw bytes and gives its verdict as a string: empty means accepted,
        // anything else is the reason for the refusal.
        const QString error = XmlLimits::documentError(c.document);
        EXPECT_EQ(error.isEmpty(), reason.isEmpty()) << c.what << ": " << error.toStdString();
        // Every string contains the empty string, so for accepted documents this line holds by
        // itself and the emptiness comparison above does the work. For refused ones it ties the
        // refusal to the limit the row is about.
        EXPECT_TRUE(error.contains(reason, Qt::CaseInsensitive)) << c.what << ": " << error.toStdString();

        // The document at the element limit would become a tree of a million nodes, so its row
        // stops after the scan.
        if (!c.alsoParsed)
            continue;
        XmlElement root;
        QString parseError;
        // The parse has to reach the same verdict as the separate check and give the same reason;
        // a limit enforced in one of the two alone would show up here.
        EXPECT_EQ(XmlElement::parse(c.document, root, &parseError), reason.isEmpty()) << c.what;
        EXPECT_TRUE(parseError.contains(reason, Qt::CaseInsensitive)) << c.what << ": " << parseError.toStdString();
    }
}

TEST(XmlLimits, AFileLargerThanTheLimitIsNotReadAndADeepOneNotBuilt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The inner scopes in this test destroy the QFile, which flushes and closes it, before the
    // reader opens the same path. Without them the reader could see a file whose last bytes are
    // still in the write buffer.
    const QString large = dir.filePath(QStringLiteral("large.xml"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize() sets the length without the test having to build and write 64 MiB of content.
        // What the bytes hold does not matter, since the length alone must cause the refusal.
        ASSERT_TRUE(file.resize(XmlLimits::maxDocumentBytes + 1));
    }
    QByteArray document;
    QString error;
    EXPECT_FALSE(XmlLimits::readFile(large, document, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("larger than"))) << error.toStdString();
    // The output buffer was empty going in and must still be empty, so a refused file leaves no
    // partial content with the caller.
    EXPECT_TRUE(document.isEmpty());

    const QString deep = dir.filePath(QStringLiteral("deep.xml"));
    {
        QFile file(deep);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(nested(40000));
    }
    XmlElement root;
    EXPECT_FALSE(XmlElement::parseFile(deep, root, &error));
    // `error` still holds the size message from the first refusal, so finding the depth text here
    // proves that parseFile wrote its own reason.
    EXPECT_TRUE(error.contains(QStringLiteral("nested deeper than 256"))) << error.toStdString();
    EXPECT_FALSE(XmlElement::parseFile(dir.filePath(QStringLiteral("missing.xml")), root, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(XmlLimits, AReaderHandedToTheElementReaderStopsAtTheDepthLimit)
{
    QXmlStreamReader reader(nested(40000));
    // The element reader is handed a stream already standing on a start element, so the reader is
    // advanced to the root first.
    while (!reader.isStartElement())
        reader.readNext();
    // read() returns a tree by value and has no result flag, so going too deep is reported through
    // the stream reader's own error state. Callers must check hasError() before using the tree.
    const XmlElement root = XmlElement::read(reader);
    EXPECT_TRUE(reader.hasError());
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("nested deeper than 256"))) << reader.errorString().toStdString();
    int depth = 0;
    // Follows the first child down from the root. In this document an element has at most one
    // child, so the length of that chain is the depth of the tree that was built.
    for (const XmlElement* e = &root; e; e = e->children.empty() ? nullptr : &e->children.front())
        ++depth;
    // An upper bound rather than an exact depth: how much of the partial tree comes back is left
    // open, as long as it is not deeper than the limit.
    EXPECT_LE(depth, XmlLimits::maxDepth);
}

namespace {

// Parses a literal that is expected to be valid. The check is EXPECT because gtest's ASSERT macros
// need a function returning void, so after a failure the test goes on with whatever the reader
// holds.
QXmlGet parsed(const char* text)
{
    QXmlGet xml;
    QString error;
    EXPECT_TRUE(xml.fromBytes(QByteArray(text), &error)) << error.toStdString();
    return xml;
}

} // namespace

// Walks the cursor through its states: on a parent with no child found, on a found child, and
// inside that child after a descend. tagName() names the found child, or the parent while none is
// found.
TEST(QXmlGet, TheCursorRestartsAfterAFailedFindNextAndARiseLeavesTheRecordCurrent)
{
    QXmlGet xml = parsed("<r><item><v>1</v></item><other/><item><v>2</v></item><item><v>3</v></item><tail>t</tail></r>");
    EXPECT_EQ(xml.tagName(), QStringLiteral("r"));

    QVector<int> seen;
    // Each pass finds the next item after the current one and enters it; <other/> between the
    // items is skipped.
    while (xml.findNextAndDescend(QStringLiteral("item"))) {
        xml.findOrThrow(QStringLiteral("v"));
        seen << xml.getInt(-1);
        // The rise is what lets the loop advance. It returns to the parent with the item just left
        // as the current child, so the next search goes on behind it; without it the search would
        // look for items inside the item.
        EXPECT_TRUE(xml.rise());
        EXPECT_EQ(xml.tagName(), QStringLiteral("item"));
    }
    // The default of -1 given to getInt would appear in this list if a value could not be read.
    EXPECT_EQ(seen, (QVector<int>{1, 2, 3}));
    // The failed search put the cursor back on the parent: the next one
    // starts from the first item again.
    EXPECT_EQ(xml.tagName(), QStringLiteral("r"));
    ASSERT_TRUE(xml.findNext(QStringLiteral("item")));
    EXPECT_TRUE(xml.descend());
    EXPECT_TRUE(xml.find(QStringLiteral("v")));
    // Reading 1, not 3, shows that the search began again at the first item.
    EXPECT_EQ(xml.getInt(0), 1);

    // A failed find moves nothing: the getter reads what was found before.
    EXPECT_FALSE(xml.find(QStringLiteral("absent")));
    EXPECT_EQ(xml.getInt(0), 1);
    EXPECT_THROW(xml.findOrThrow(QStringLiteral("absent")), std::runtime_error);

    // Rising stops at the top; descending twice without a find changes nothing.
    EXPECT_TRUE(xml.rise());
    EXPECT_EQ(xml.tagName(), QStringLiteral("item"));
    // The cursor is back among the root's children, so there is no level left to rise to and the
    // call reports false.
    EXPECT_FALSE(xml.rise());
    ASSERT_TRUE(xml.findAndDescend(QStringLiteral("item")));
    // Just after a descend no child has been found yet, so there is nothing to enter. The cursor
    // stays inside the item, which the successful search for <v> below confirms.
    EXPECT_FALSE(xml.descend());
    EXPECT_TRUE(xml.find(QStringLiteral("v")));
    EXPECT_EQ(xml.getInt(0), 1);
    xml.riseToTop();
    EXPECT_FALSE(xml.rise());
    // An empty tag matches any element.
    EXPECT_TRUE(xml.find(QString()));
    EXPECT_EQ(xml.tagName(), QStringLiteral("item"));
    EXPECT_THROW(xml.findNextAndDescendOrThrow(QStringLiteral("nothing")), std::runtime_error);
}

TEST(QXmlGet, GettersConvertTheTextFormsOrGiveTheirDefault)
{
    QXmlGet xml = parsed("<r><a>YeS</a><b>true</b><c>1</c><d> yes</d><e>1;2;3</e><f>1;;3</f><g>1;2;</g>"
                         "<h>0.5;-2e3</h><i>nan</i><j>inf</j><k></k><l>12x</l><m>-7</m><n>1;nan</n></r>");
    // Finds a child by tag and returns the reader, so a getter can be chained to it. find()
    // searches from the first child each time, so tags can be read in any order and more than
    // once. The check matters because a failed find leaves the previous element current, and the
    // getter would then read that one.
    auto at = [&](const char* tag) -> QXmlGet& {
        EXPECT_TRUE(xml.find(QLatin1String(tag))) << tag;
        return xml;
    };
    EXPECT_TRUE(at("a").getBool(false));
    EXPECT_TRUE(at("b").getBool(false));
    EXPECT_TRUE(at("c").getBool(false));
    // Upper and lower case do not matter for "YeS", but the text is not trimmed: the leading space
    // in " yes" keeps it from counting as true.
    EXPECT_FALSE(at("d").getBool(false));
    // With the yes/no format alone, the word "true" is no longer read as true.
    EXPECT_FALSE(at("b").getBool(false, QXmlPutGet::bfYesNo));
    EXPECT_EQ(at("e").getIntVector({9}), (QVector<int>{1, 2, 3}));
    // One bad item rejects the whole list. "1;;3" has an empty item in the middle and "1;2;" has
    // one after the last separator, so both give the default {9} and not the numbers that could be
    // read.
    EXPECT_EQ(at("f").getIntVector({9}), (QVector<int>{9}));
    EXPECT_EQ(at("g").getIntVector({9}), (QVector<int>{9}));
    EXPECT_EQ(at("h").getDoubleVector(), (QVector<double>{0.5, -2000.0}));
    // "nan" and "inf" are refused as values although they are spelled as numbers. In a list a
    // single one is enough: "1;nan" gives the default {7.0}.
    EXPECT_EQ(at("i").getDouble(4.0), 4.0);
    EXPECT_EQ(at("j").getDouble(4.0), 4.0);
    EXPECT_EQ(at("n").getDoubleVector({7.0}), (QVector<double>{7.0}));
    // An empty element counts as having no value, so the string getter and the list getter both
    // return their default.
    EXPECT_EQ(at("k").getString(QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(at("k").getDoubleVector({1.0}), (QVector<double>{1.0}));
    // The whole text must be a number. "12x" gives the default 3, not the leading 12.
    EXPECT_EQ(at("l").getInt(3), 3);
    EXPECT_EQ(at("m").getInt(3), -7);
}

TEST(QXmlGet, AttributesColoursAndTheDeclaration)
{
    QXmlGet xml = parsed("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                         "<r><p x=\"ab\" y=\"5\"/><q x=\"1\"/><rect left=\"1\" top=\"2\" width=\"3\" height=\"4.5\"/>"
                         "<rect3 left=\"1\" top=\"2\" width=\"3\"/><size width=\"4\" height=\"6\" n=\"x\"/>"
                         "<c1>#102030</c1><c2>#10203080</c2><c3>#1238</c3><c4>red</c4><c5>#1020zz</c5><c6>#102030zz</c6></r>");
    EXPECT_EQ(xml.xmlVersion(), QStringLiteral("1.0"));
    EXPECT_EQ(xml.encoding(), QStringLiteral("UTF-8"));
    EXPECT_TRUE(xml.standalone());
    EXPECT_EQ(xml.declarationTarget(), QStringLiteral("xml"));

    ASSERT_TRUE(xml.find(QStringLiteral("p")));
    // Both attributes are present, so the default is not used; the unreadable x="ab" becomes 0
    // while y keeps its 5. The default point is for a missing attribute, as with <q>, which has no
    // y.
    EXPECT_EQ(xml.getPoint({9, 9}), QPoint(0, 5));
    ASSERT_TRUE(xml.find(QStringLiteral("q")));
    EXPECT_EQ(xml.getPoint({9, 9}), QPoint(9, 9));
    ASSERT_TRUE(xml.find(QStringLiteral("rect")));
    EXPECT_EQ(xml.getRect(), QRectF(1, 2, 3, 4.5));
    ASSERT_TRUE(xml.find(QStringLiteral("rect3")));
    // The height is missing, so the whole default rectangle is returned and the three values that
    // are there are dropped.
    EXPECT_EQ(xml.getRect(QRectF(0, 0, 1, 1)), QRectF(0, 0, 1, 1));
    ASSERT_TRUE(xml.find(QStringLiteral("size")));
    EXPECT_EQ(xml.getSize(), QSize(4, 6));
    EXPECT_TRUE(xml.hasAttribute(QStringLiteral("n")));
    EXPECT_EQ(xml.getAttributeString(QStringLiteral("n"), QStringLiteral("d")), QStringLiteral("x"));
    EXPECT_EQ(xml.getAttributeString(QStringLiteral("none"), QStringLiteral("d")), QStringLiteral("d"));
    // Here an attribute that is present but not a number gives the default, unlike the coordinates
    // of getPoint.
    EXPECT_EQ(xml.getAttributeInt(QStringLiteral("n"), 8), 8);
    EXPECT_EQ(xml.getAttributeInt(QStringLiteral("width"), 8), 4);

    // Green is none of the colours written in the document, so a result equal to it can only be
    // the default.
    const QColor fallback(Qt::green);
    struct Case
    {
        const char* tag;
        QColor expected;
    };
    // Eight digits carry the alpha last: "#10203080" has alpha 0x80. With four digits each one is
    // doubled, so "#1238" is 0x11, 0x22, 0x33 and alpha 0x88, which is 136. A wrong hex digit in a
    // colour or alpha position rejects the whole text.
    const Case cases[] = {
        {"c1", QColor(0x10, 0x20, 0x30)},       {"c2", QColor(0x10, 0x20, 0x30, 0x80)},
        {"c3", QColor(0x11, 0x22, 0x33, 136)},  {"c4", QColor(Qt::red)},
        {"c5", fallback},                       {"c6", fallback},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(xml.find(QLatin1String(c.tag)));
        EXPECT_EQ(xml.getColor(fallback), c.expected) << c.tag;
    }
    bool ok = true;
    EXPECT_EQ(QXmlGet::colorFromString(QStringLiteral("#fff"), &ok), QColor(Qt::white));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(QXmlGet::colorFromString(QStringLiteral("nope"), &ok).isValid());
    EXPECT_FALSE(ok);
}

TEST(QXmlGet, ANullOrUnparsableDocumentFindsNothingAndLeavesTheReaderAsItWas)
{
    // A reader that was never given a document can still be used: each search and move reports
    // false and the getter returns its default.
    QXmlGet empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_FALSE(empty.find(QStringLiteral("a")));
    EXPECT_FALSE(empty.findNext(QStringLiteral("a")));
    EXPECT_FALSE(empty.descend());
    EXPECT_FALSE(empty.rise());
    EXPECT_EQ(empty.getInt(4), 4);
    EXPECT_EQ(empty.tagName(), QString());

    QXmlGet xml = parsed("<r><a>1</a></r>");
    QString error;
    int line = 0;
    int column = 0;
    EXPECT_FALSE(xml.fromString(QStringLiteral("<r>\n<a></b></r>"), &error, &line, &column));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(line, 2);
    EXPECT_GT(column, 0);
    // The failed parse must not have replaced the document loaded before, so <a> and its value are
    // still there.
    EXPECT_TRUE(xml.find(QStringLiteral("a")));
    EXPECT_EQ(xml.getInt(0), 1);
    EXPECT_FALSE(xml.load(QStringLiteral("/nonexistent/file.xml"), &error));
}

namespace {

// What the stream reader alone builds of a document: the tree and the
// declaration, or nothing when it is not well-formed.
std::optional<XmlElement> streamTree(const QByteArray& document, OV2::XmlDocumentInfo& info)
{
    QXmlStreamReader reader(document);
    // Stops on the root's start element, where XmlElement::read takes over. atEnd() is also true
    // after an error, so a broken prolog ends the loop too.
    while (!reader.atEnd() && !reader.isStartElement()) {
        reader.readNext();
        if (reader.isStartDocument()) {
            info.hasDeclaration = true;
            // The stream reader gives these values while it stands on the start-document token,
            // and as views into its own data, so they are copied into strings before the next
            // read.
            info.version = reader.documentVersion().toString();
            info.encoding = reader.documentEncoding().toString();
            info.standalone = reader.isStandaloneDocument();
        }
    }
    // Nothing but whitespace, an empty document or an error before the root ends up here.
    if (!reader.isStartElement())
        return std::nullopt;
    XmlElement root = XmlElement::read(reader);
    // The root has been read, but the document may still be wrong behind it: "<a/>x" and
    // "<a/><b/>" fail only once the rest is consumed.
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
    if (reader.hasError())
        return std::nullopt;
    return root;
}

::testing::AssertionResult sameTree(const XmlElement& a, const XmlElement& b)
{
    // The child counts are compared before the loop below, so the same index is valid in both
    // lists.
    if (a.name != b.name || a.text != b.text || a.attributes != b.attributes || a.children.size() != b.children.size())
        return ::testing::AssertionFailure() << "<" << a.name.toStdString() << "> [" << a.text.toStdString() << "] vs <"
                                             << b.name.toStdString() << "> [" << b.text.toStdString() << "]";
    // Recurses in document order and passes on the first difference, so the message names the
    // innermost pair that differs and not its parents.
    for (std::size_t k = 0; k < a.children.size(); ++k)
        if (auto r = sameTree(a.children[k], b.children[k]); !r)
            return r;
    return ::testing::AssertionSuccess();
}

// The parse and the stream reader agree on the document: both refuse it,
// or both give the same tree and declaration.
::testing::AssertionResult parsesAsTheStreamReader(const QByteArray& document)
{
    OV2::XmlDocumentInfo expectedInfo;
    const std::optional<XmlElement> expected = streamTree(document, expectedInfo);
    XmlElement root;
    OV2::XmlDocumentInfo info;
    QString error;
    const bool ok = XmlElement::parse(document, root, &error, &info);
    // Compares the verdicts first. Past this point either both readers refused the document or
    // both accepted it.
    if (ok != bool(expected))
        return ::testing::AssertionFailure() << (ok ? "accepted" : "refused") << " against the stream reader: "
                                             << error.toStdString();
    // For a refused document there is no tree or declaration to compare, but the refusal must come
    // with a message.
    if (!ok)
        return error.isEmpty() ? ::testing::AssertionFailure() << "refused without a message"
                               : ::testing::AssertionSuccess();
    if (info.hasDeclaration != expectedInfo.hasDeclaration || info.version != expectedInfo.version
        || info.encoding != expectedInfo.encoding || info.standalone != expectedInfo.standalone)
        return ::testing::AssertionFailure() << "declaration " << info.version.toStdString() << "/"
                                             << info.encoding.toStdString() << " against "
                                             << expectedInfo.version.toStdString() << "/"
                                             << expectedInfo.encoding.toStdString();
    // `expected` holds a value here, because ok is true and the two verdicts were found equal.
    return sameTree(root, *expected);
}

} // namespace

TEST(XmlElement, ParsesEveryDocumentAsTheStreamReaderDoes)
{
    // No row states whether it is valid; the stream reader decides. Among the byte cases,
    // \xE0\x80\x80 is an overlong form, \xED\xA0\x80 encodes a surrogate and \xF4\x90\x80\x80 lies
    // above U+10FFFF, none of which is valid UTF-8. The ISO-8859-1 row has a lone \xe9, which is a
    // letter in that encoding but a truncated sequence in UTF-8.
    const char* const cases[] = {
        "<a> &amp; </a>", "<a>x &amp; y &lt;&gt;&quot;&apos;</a>", "<a> <![CDATA[ ]]> </a>", "<a><![CDATA[x]]>y</a>",
        "<a>x<!-- c -->y</a>", "<a>x<!-- c --> <b/> </a>", "<a>&#10;</a>", "<a> &#65; </a>", "<a>&#x1F600;</a>",
        "<a>\xEF\xBF\xBE</a>", "<a>\x01</a>", "<a b='1\n2'/>", "<a b=\"1\t2\"/>", "<a>]]></a>", "<a>x]]y</a>",
        "<?xml version='1.0'?><a/>", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9</a>", "<?xml version=\"1.1\"?><a/>",
        "<?xml version=\"1.0\" standalone=\"no\" ?><a/>", "<?xml version=\"1.0\"standalone=\"yes\"?><a/>",
        " <?xml version=\"1.0\"?><a/>", "<?xml  version = \"1.0\"  encoding = 'UTF-8' ?><a/>",
        "<a>x\r\ny</a>", "<a\tb=\"1\"/>", "<a b=\"1\"c=\"2\"/>", "<a b=\"1\" b=\"2\"/>", "<a>x</a>  <!-- t -->  ",
        "<a>\xC3\xA9</a>", "<a>\xC3</a>", "<a>\xE0\x80\x80</a>", "<a>\xED\xA0\x80</a>", "<a>\xF4\x90\x80\x80</a>",
        "<a b=\"&lt;\"/>", "<a b=\"<\"/>", "<a b=\"x>y\"/>", "<a>x>y</a>", "<a>  </a>", "\xEF\xBB\xBF<a/>",
        "<a/><!-- a -- b -->", "<a/><!-- a --->", "<a/>x", "<a/><b/>", "<a></a >", "<a></b>", "<a><b></a></b>",
        "<p:a xmlns:p=\"u\"><p:b/></p:a>", "<a xmlns=\"u\"/>", "<a b:c=\"1\"/>", "<\xC3\xA9/>", "<a\xC3\xA9/>",
        "<!DOCTYPE a><a/>", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "<a>&e;</a>", "<a>&amp</a>",
        "<a><?pi x?></a>", "<?pi x?><a/>", "", "   ", "<a", "<a>", "<a/", "<1a/>", "<a-b.c_d/>", "<a  />",
        "<a b=\"1\" / >", "<r><v>1</v>\n  <w a='x' b=\"y\">t<u/>s</w></r>",
    };
    for (const char* c : cases)
        EXPECT_TRUE(parsesAsTheStreamReader(QByteArray(c))) << c;

    // A document of the program's own, cut everywhere and with bytes
    // flipped and inserted.
    QXmlPut put(QStringLiteral("root"));
    put.descend(QStringLiteral("list"));
    // Mixes characters of two and three bytes in UTF-8 with each character that markup escapes, so
    // the cuts and flips below also land inside sequences and entities.
    put.putString(QStringLiteral("name"), QStringLiteral("Sc\u00e8ne <1> & \"2\" 'x' \u4e2d"));
    put.putIntVector(QStringLiteral("ints"), {1, -2, 3});
    put.putDouble(QStringLiteral("real"), 0.1);
    put.putString(QStringLiteral("empty"), QString());
    put.putString(QStringLiteral("multi"), QStringLiteral("line one\nline two\ttabbed"));
    // The attributes and the comment are written straight through the stream writer. Start and end
    // are paired here, so the list is again the innermost open element when put.rise() leaves it.
    put.writer().writeStartElement(QStringLiteral("size"));
    put.writer().writeAttribute(QStringLiteral("width"), QStringLiteral("4"));
    put.writer().writeAttribute(QStringLiteral("label"), QStringLiteral("a \"b\" <c> & d"));
    put.writer().writeEndElement();
    put.writer().writeComment(QStringLiteral(" a remark "));
    put.rise();
    const QByteArray sample = put.toByteArray();
    ASSERT_TRUE(parsesAsTheStreamReader(sample));
    // Tries every proper prefix, from the empty document up to one byte short of the whole. ASSERT
    // stops at the first disagreement.
    for (int n = 0; n < sample.size(); ++n)
        ASSERT_TRUE(parsesAsTheStreamReader(sample.left(n))) << "cut at " << n;
    const char inserted[] = {'<', '>', '&', '/', '"', '\'', '-', '!', '?', ']', ' ', '\r', '\x00', 'x', '\xc3', '\x80'};
    for (int at = 0; at < sample.size(); ++at) {
        // The masks break a byte in different ways: 0x01 turns '<' into '=', 0x20 swaps the case
        // of a letter, and 0x80 turns an ASCII byte into one that is not ASCII. Each flip starts
        // from a fresh copy, so a document has one changed byte.
        for (char mask : {char(0x01), char(0x20), char(0x80)}) {
            QByteArray flipped = sample;
            flipped[at] = char(flipped[at] ^ mask);
            ASSERT_TRUE(parsesAsTheStreamReader(flipped)) << flipped.constData();
        }
        // Takes the sixteen characters in turn, one per position: position 0 gets '<', position 1
        // gets '>', and position 16 starts over with '<'.
        const char c = inserted[std::size_t(at) % sizeof(inserted)];
        ASSERT_TRUE(parsesAsTheStreamReader(QByteArray(sample).insert(at, c))) << at << " " << int(c);
    }
}

TEST(QXmlGet, NumberListsReadEveryFormAsQtsConversionDoes)
{
    // No expected values are listed, since Qt's own conversion of the same text is the reference.
    // The items sit at the edges: the int range and one past each end, overflowing and tiny
    // exponents, signs, surrounding blanks, unfinished exponents and very long fractions.
    const char* const items[] = {"0",     "-0",   "12",      "00012", "+3",    " 4",    "5 ",     "1.",   ".5",
                                 "-.5",   "1e5",  "1E+05",   "2e-3",  "1e",    "e1",    "1e999",  "-1e999", "4.9e-324",
                                 "0x10",  "inf",  "nan",     "1.5.2", "--1",   "1-2",   "0.1",    "0.30000000000000004",
                                 "2147483647", "2147483648", "-2147483648", "-2147483649", "", "9.99999999999999999999",
                                 "infinity", "NAN", "1e5e", "1\xe9", "\t1", "0.1000000000000000000000000000000000000001",
                                 "0.100000000000000000000000000000000000001"};
    for (const char* a : items) {
        // One number, as getDouble and getInt read it.
        {
            bool qtOk = false;
            bool ok = false;
            const double qtValue = QString::fromLatin1(a).toDouble(&qtOk);
            const double value = QXmlGet::textToDouble(QString::fromLatin1(a), &ok);
            EXPECT_EQ(ok, qtOk) << a;
            // NaN compares unequal even to itself, so for it the agreement on `ok` is all that is
            // checked.
            if (ok && qtOk && !std::isnan(qtValue)) {
                EXPECT_EQ(value, qtValue) << a;
                // -0.0 == 0.0 is true, so a lost minus sign in "-0" shows in the sign bit alone.
                EXPECT_EQ(std::signbit(value), std::signbit(qtValue)) << a;
            }
            const int qtInt = QString::fromLatin1(a).toInt(&qtOk, 10);
            // When Qt refuses the text, the value is compared with a call that passes no flag:
            // asking for `ok` must not change what is returned.
            EXPECT_EQ(QXmlGet::textToInt(QString::fromLatin1(a), &ok), qtOk ? qtInt : QXmlGet::textToInt(QString::fromLatin1(a)))
                << a;
            EXPECT_EQ(ok, qtOk) << a;
        }
        // "7" is valid in both kinds of list and "0.25" in a list of doubles alone. So "12;0.25"
        // must read as {12, 0.25} but be refused as integers.
        for (const char* b : {"7", "0.25"}) {
            const QString text = QString::fromLatin1(a) + QLatin1Char(';') + QLatin1String(b);
            bool ok = false;
            const QVector<double> doubles = QXmlGet::stringToDoubles(text, &ok);
            bool aOk = false;
            const double av = QString::fromLatin1(a).toDouble(&aOk);
            // Lists are stricter than the single conversion above: "nan;7" is refused although Qt
            // reads "nan" as a number. The result is stored now because aOk is overwritten by the
            // integer conversion further down.
            const bool expectDoubles = aOk && std::isfinite(av);
            EXPECT_EQ(ok, expectDoubles) << text.toStdString();
            if (ok && expectDoubles) {
                // ASSERT, because the lines below index both items.
                ASSERT_EQ(doubles.size(), 2);
                EXPECT_EQ(doubles[0], av) << text.toStdString();
                EXPECT_EQ(std::signbit(doubles[0]), std::signbit(av)) << text.toStdString();
                EXPECT_EQ(doubles[1], QString::fromLatin1(b).toDouble());
            }
            const QVector<int> ints = QXmlGet::stringToInts(text, &ok);
            const int iv = QString::fromLatin1(a).toInt(&aOk, 10);
            bool bOk = false;
            const int bv = QString::fromLatin1(b).toInt(&bOk, 10);
            const bool expectInts = aOk && bOk;
            EXPECT_EQ(ok, expectInts) << text.toStdString();
            if (ok && expectInts)
                EXPECT_EQ(ints, (QVector<int>{iv, bv})) << text.toStdString();
        }
    }
}
