// The reader of every XML format: the limits a document is read under (one
// nested too deep, too large or with too many elements is refused with a
// message before any tree is built), the cursor's rules and the text forms.
#include "src/ressource/qxmlputget.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using OV2::XmlElement;
namespace XmlLimits = OV2::XmlLimits;

namespace {

// `depth` elements, each inside the one before.
QByteArray nested(int depth)
{
    QByteArray out;
    out.reserve(depth * 7);
    for (int i = 0; i < depth; ++i)
        out += "<a>";
    out += "x";
    for (int i = 0; i < depth; ++i)
        out += "</a>";
    return out;
}

QByteArray siblings(qint64 count)
{
    QByteArray out("<r>");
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
        const QString error = XmlLimits::documentError(c.document);
        EXPECT_EQ(error.isEmpty(), reason.isEmpty()) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(reason, Qt::CaseInsensitive)) << c.what << ": " << error.toStdString();

        if (!c.alsoParsed)
            continue;
        XmlElement root;
        QString parseError;
        EXPECT_EQ(XmlElement::parse(c.document, root, &parseError), reason.isEmpty()) << c.what;
        EXPECT_TRUE(parseError.contains(reason, Qt::CaseInsensitive)) << c.what << ": " << parseError.toStdString();
    }
}

TEST(XmlLimits, AFileLargerThanTheLimitIsNotReadAndADeepOneNotBuilt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString large = dir.filePath(QStringLiteral("large.xml"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(XmlLimits::maxDocumentBytes + 1));
    }
    QByteArray document;
    QString error;
    EXPECT_FALSE(XmlLimits::readFile(large, document, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("larger than"))) << error.toStdString();
    EXPECT_TRUE(document.isEmpty());

    const QString deep = dir.filePath(QStringLiteral("deep.xml"));
    {
        QFile file(deep);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(nested(40000));
    }
    XmlElement root;
    EXPECT_FALSE(XmlElement::parseFile(deep, root, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nested deeper than 256"))) << error.toStdString();
    EXPECT_FALSE(XmlElement::parseFile(dir.filePath(QStringLiteral("missing.xml")), root, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(XmlLimits, AReaderHandedToTheElementReaderStopsAtTheDepthLimit)
{
    QXmlStreamReader reader(nested(40000));
    while (!reader.isStartElement())
        reader.readNext();
    const XmlElement root = XmlElement::read(reader);
    EXPECT_TRUE(reader.hasError());
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("nested deeper than 256"))) << reader.errorString().toStdString();
    int depth = 0;
    for (const XmlElement* e = &root; e; e = e->children.empty() ? nullptr : &e->children.front())
        ++depth;
    EXPECT_LE(depth, XmlLimits::maxDepth);
}

namespace {

QXmlGet parsed(const char* text)
{
    QXmlGet xml;
    QString error;
    EXPECT_TRUE(xml.fromBytes(QByteArray(text), &error)) << error.toStdString();
    return xml;
}

} // namespace

TEST(QXmlGet, TheCursorRestartsAfterAFailedFindNextAndARiseLeavesTheRecordCurrent)
{
    QXmlGet xml = parsed("<r><item><v>1</v></item><other/><item><v>2</v></item><item><v>3</v></item><tail>t</tail></r>");
    EXPECT_EQ(xml.tagName(), QStringLiteral("r"));

    QVector<int> seen;
    while (xml.findNextAndDescend(QStringLiteral("item"))) {
        xml.findOrThrow(QStringLiteral("v"));
        seen << xml.getInt(-1);
        EXPECT_TRUE(xml.rise());
        EXPECT_EQ(xml.tagName(), QStringLiteral("item"));
    }
    EXPECT_EQ(seen, (QVector<int>{1, 2, 3}));
    // The failed search put the cursor back on the parent: the next one
    // starts from the first item again.
    EXPECT_EQ(xml.tagName(), QStringLiteral("r"));
    ASSERT_TRUE(xml.findNext(QStringLiteral("item")));
    EXPECT_TRUE(xml.descend());
    EXPECT_TRUE(xml.find(QStringLiteral("v")));
    EXPECT_EQ(xml.getInt(0), 1);

    // A failed find moves nothing: the getter reads what was found before.
    EXPECT_FALSE(xml.find(QStringLiteral("absent")));
    EXPECT_EQ(xml.getInt(0), 1);
    EXPECT_THROW(xml.findOrThrow(QStringLiteral("absent")), std::runtime_error);

    // Rising stops at the top; descending twice without a find changes nothing.
    EXPECT_TRUE(xml.rise());
    EXPECT_EQ(xml.tagName(), QStringLiteral("item"));
    EXPECT_FALSE(xml.rise());
    ASSERT_TRUE(xml.findAndDescend(QStringLiteral("item")));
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
    auto at = [&](const char* tag) -> QXmlGet& {
        EXPECT_TRUE(xml.find(QLatin1String(tag))) << tag;
        return xml;
    };
    EXPECT_TRUE(at("a").getBool(false));
    EXPECT_TRUE(at("b").getBool(false));
    EXPECT_TRUE(at("c").getBool(false));
    EXPECT_FALSE(at("d").getBool(false));
    EXPECT_FALSE(at("b").getBool(false, QXmlPutGet::bfYesNo));
    EXPECT_EQ(at("e").getIntVector({9}), (QVector<int>{1, 2, 3}));
    EXPECT_EQ(at("f").getIntVector({9}), (QVector<int>{9}));
    EXPECT_EQ(at("g").getIntVector({9}), (QVector<int>{9}));
    EXPECT_EQ(at("h").getDoubleVector(), (QVector<double>{0.5, -2000.0}));
    EXPECT_EQ(at("i").getDouble(4.0), 4.0);
    EXPECT_EQ(at("j").getDouble(4.0), 4.0);
    EXPECT_EQ(at("n").getDoubleVector({7.0}), (QVector<double>{7.0}));
    EXPECT_EQ(at("k").getString(QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(at("k").getDoubleVector({1.0}), (QVector<double>{1.0}));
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
    EXPECT_EQ(xml.getPoint({9, 9}), QPoint(0, 5));
    ASSERT_TRUE(xml.find(QStringLiteral("q")));
    EXPECT_EQ(xml.getPoint({9, 9}), QPoint(9, 9));
    ASSERT_TRUE(xml.find(QStringLiteral("rect")));
    EXPECT_EQ(xml.getRect(), QRectF(1, 2, 3, 4.5));
    ASSERT_TRUE(xml.find(QStringLiteral("rect3")));
    EXPECT_EQ(xml.getRect(QRectF(0, 0, 1, 1)), QRectF(0, 0, 1, 1));
    ASSERT_TRUE(xml.find(QStringLiteral("size")));
    EXPECT_EQ(xml.getSize(), QSize(4, 6));
    EXPECT_TRUE(xml.hasAttribute(QStringLiteral("n")));
    EXPECT_EQ(xml.getAttributeString(QStringLiteral("n"), QStringLiteral("d")), QStringLiteral("x"));
    EXPECT_EQ(xml.getAttributeString(QStringLiteral("none"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(xml.getAttributeInt(QStringLiteral("n"), 8), 8);
    EXPECT_EQ(xml.getAttributeInt(QStringLiteral("width"), 8), 4);

    const QColor fallback(Qt::green);
    struct Case
    {
        const char* tag;
        QColor expected;
    };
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
    EXPECT_TRUE(xml.find(QStringLiteral("a")));
    EXPECT_EQ(xml.getInt(0), 1);
    EXPECT_FALSE(xml.load(QStringLiteral("/nonexistent/file.xml"), &error));
}
