// The limits every XML record is read under: a document nested too deep,
// too large or with too many elements is refused with a message before any
// tree is built, whichever entry reads it.
#include "src/ressource/xmlcursor.h"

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
    // A level costs three bytes to open and four to close, which gives the factor of 7 in the
    // reservation.
    QByteArray out;
    out.reserve(depth * 7);
    for (int i = 0; i < depth; ++i)
        out += "<a>";
    out += "x";
    for (int i = 0; i < depth; ++i)
        out += "</a>";
    return out;
}

// The count includes the root, so count - 1 children are written. At one million elements the text
// is about 4 MB, far below the size limit, so only the element limit can refuse it.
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
    // The limits are inclusive: 256 levels pass and 257 do not. The oversized document is nothing
    // but spaces, so getting the size as its reason shows that the size is checked before the text
    // is parsed.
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
        // For an accepted document the reason is empty, and any string contains the empty string.
        // The check above it is then the one that demands an empty error.
        EXPECT_TRUE(error.contains(reason, Qt::CaseInsensitive)) << c.what << ": " << error.toStdString();

        if (!c.alsoParsed)
            continue;
        XmlElement root;
        QString parseError;
        // Building a tree has to reach the same verdict as the check alone, with the same reason,
        // so that no caller of parse gets round the limits.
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
        // Resizing sets the length without writing 64 MB of content. The size alone is enough for
        // the refusal, and the output buffer has to stay empty.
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
        // The file object's scope ends before parseFile opens the path, so the bytes written here
        // have been flushed by then.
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
    // The element reader is handed a stream that already stands on a start element, so the
    // document start is skipped first.
    while (!reader.isStartElement())
        reader.readNext();
    const XmlElement root = XmlElement::read(reader);
    // This entry returns an element instead of a success flag, so the refusal is raised as an
    // error on the reader itself. The caller has to ask the reader, because a partial tree may
    // still come back.
    EXPECT_TRUE(reader.hasError());
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("nested deeper than 256"))) << reader.errorString().toStdString();
    int depth = 0;
    // Follows the first child downwards in a loop. The input has one child per level, so this path
    // is the tree's full depth.
    for (const XmlElement* e = &root; e; e = e->children.empty() ? nullptr : &e->children.front())
        ++depth;
    EXPECT_LE(depth, XmlLimits::maxDepth);
}
