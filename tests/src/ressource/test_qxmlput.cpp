// The writer of every XML format: what it writes reads back through QXmlGet
// to the same values, byte for byte as Qt's stream writer over a file and
// Qt's number texts write it, and a save replaces the file whole or not at
// all.
#include "src/ressource/qxmlputget.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

// Most tests here set QXmlPut against a second source: QXmlGet reading the bytes back, a literal
// text, or Qt writing the same data. Numbers are compared with QString::number at 15 significant
// digits, over a table of edge cases and then over a large generated set. Documents are compared
// by running one shared list of writes through a plain stream writer and through QXmlPut, so a
// difference in the bytes comes from the wrapper. The remaining tests cover nesting inside a
// caller's element, saving over an existing file, and text that is not valid Unicode.
TEST(QXmlPut, WhatIsWrittenReadsBackToTheSameValues)
{
    QXmlPut put(QStringLiteral("root"), QStringLiteral("1.0"), QStringLiteral("UTF-8"), true,
                QStringLiteral("preset"));
    put.putInt(QStringLiteral("int"), -42);
    put.putDouble(QStringLiteral("real"), -1234.5678e-5);
    put.putBool(QStringLiteral("bool"), true);
    put.putIntVector(QStringLiteral("ints"), {1, -2, 3});
    put.putDoubleVector(QStringLiteral("reals"), {0.5, 1e-300, -3.25});
    put.putIntVector(QStringLiteral("noInts"), {});
    put.putString(QStringLiteral("empty"), QString());
    put.descend(QStringLiteral("inner"));
    // The text holds ]]>, which ends a CDATA section, so it survives the trip only if the writer
    // spreads it over more than one section.
    put.putString(QStringLiteral("cdata"), QStringLiteral("a]]>b <&>"), true);
    put.putString(QStringLiteral("text"), QStringLiteral("x < y & \"z\""));
    // The first rise closes "inner". The second finds only the root left, returns false and leaves
    // it open, so "after" still lands inside the root.
    EXPECT_TRUE(put.rise());
    EXPECT_FALSE(put.rise());
    put.putString(QStringLiteral("after"), QStringLiteral("end"));
    const QByteArray bytes = put.toByteArray();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<!DOCTYPE preset>"));
    // Asking again must give the same document: ending it a second time may not add closing tags
    // or line breaks.
    EXPECT_EQ(put.toByteArray(), bytes);

    QXmlGet xml;
    ASSERT_TRUE(xml.fromBytes(bytes));
    EXPECT_EQ(xml.tagName(), QStringLiteral("root"));
    EXPECT_TRUE(xml.standalone());
    xml.findOrThrow(QStringLiteral("int"));
    EXPECT_EQ(xml.getInt(0), -42);
    xml.findOrThrow(QStringLiteral("real"));
    // Exact equality holds because this value has 8 significant digits, fewer than the 15 that are
    // written, so its text parses back to the same double.
    EXPECT_EQ(xml.getDouble(0), -1234.5678e-5);
    xml.findOrThrow(QStringLiteral("bool"));
    EXPECT_TRUE(xml.getBool(false));
    xml.findOrThrow(QStringLiteral("ints"));
    EXPECT_EQ(xml.getIntVector(), (QVector<int>{1, -2, 3}));
    xml.findOrThrow(QStringLiteral("reals"));
    EXPECT_EQ(xml.getDoubleVector(), (QVector<double>{0.5, 1e-300, -3.25}));
    // Empty values come back as the getter's default.
    xml.findOrThrow(QStringLiteral("noInts"));
    EXPECT_EQ(xml.getIntVector({7}), (QVector<int>{7}));
    xml.findOrThrow(QStringLiteral("empty"));
    EXPECT_EQ(xml.getString(QStringLiteral("d")), QStringLiteral("d"));
    xml.findAndDescendOrThrow(QStringLiteral("inner"));
    xml.findOrThrow(QStringLiteral("cdata"));
    EXPECT_EQ(xml.getString(), QStringLiteral("a]]>b <&>"));
    xml.findOrThrow(QStringLiteral("text"));
    EXPECT_EQ(xml.getString(), QStringLiteral("x < y & \"z\""));
    // "after" is a sibling of "inner", so the reader has to leave "inner" before it looks for it.
    xml.rise();
    xml.findOrThrow(QStringLiteral("after"));
    EXPECT_EQ(xml.getString(), QStringLiteral("end"));
}

TEST(QXmlPut, TheTextForms)
{
    EXPECT_EQ(QXmlPut::boolToStr(false), QStringLiteral("no"));
    EXPECT_EQ(QXmlPut::boolToStr(true, QXmlPutGet::bfTrueFalse), QStringLiteral("true"));
    EXPECT_EQ(QXmlPut::boolToStr(false, QXmlPutGet::bfOneZero), QStringLiteral("0"));
    // A format value made by a cast gets the same yes/no words as the default format.
    EXPECT_EQ(QXmlPut::boolToStr(true, QXmlPutGet::BoolFormat(3)), QStringLiteral("yes"));
    EXPECT_EQ(QXmlPut::intsToString({4}), QStringLiteral("4"));
    EXPECT_EQ(QXmlPut::intsToString({4, -5, 6}), QStringLiteral("4;-5;6"));
    // Items are joined by a semicolon with none at the end. 2.0 loses its point, and 1e20 takes
    // the exponent form because its exponent is not below the precision of 15.
    EXPECT_EQ(QXmlPut::doublesToString({0.1, 2.0, 1e20}), QStringLiteral("0.1;2;1e+20"));
}

TEST(QXmlPut, AWriterOverACallersStreamStaysInsideTheCallersElement)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartElement(QStringLiteral("outer"));
    {
        // The inner scope ends this writer while "open" is still descended into. Its destructor
        // must close that element, or "w" below would be written inside "open" instead of beside
        // it.
        QXmlPut put(writer);
        put.descend(QStringLiteral("a"));
        put.putInt(QStringLiteral("v"), 1);
        put.descend(QStringLiteral("b"));
        EXPECT_TRUE(put.rise());
        EXPECT_TRUE(put.rise());
        // Both descends are matched by now. "outer" belongs to the caller, so rise refuses to
        // close it.
        EXPECT_FALSE(put.rise());
        put.descend(QStringLiteral("open"));
        // The output belongs to the caller's stream, so there are no bytes of its own to return.
        EXPECT_TRUE(put.toByteArray().isEmpty());
    }
    QXmlPut::putInt(writer, QStringLiteral("w"), 2);
    writer.writeEndElement();
    EXPECT_EQ(bytes, QByteArray("<outer><a><v>1</v><b/></a><open/><w>2</w></outer>"));
}

TEST(QXmlPut, ASaveReplacesTheFileWholeAndAFailedOneSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    {
        // The old file is far longer than the new document, so a save that wrote over it in place
        // would leave a tail of x. The scope closes it, and so flushes it, before the save.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'x'));
    }
    QXmlPut put(QStringLiteral("root"));
    put.putInt(QStringLiteral("v"), 3);
    QString error;
    ASSERT_TRUE(put.save(path, &error)) << error.toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), put.toByteArray());

    // Into a folder that does not exist, or over a folder: false, with a message.
    EXPECT_FALSE(put.save(dir.filePath(QStringLiteral("missing/doc.xml")), &error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the next check proves the second failure sets its own message.
    error.clear();
    EXPECT_FALSE(put.save(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed save must leave the folder a folder, not put a file in its place.
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

namespace {

// Qt's text of the number, which files written before keep.
QString qtText(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

TEST(QXmlPut, NumbersAreWrittenInQtsTextToTheLastCharacter)
{
    using limits = std::numeric_limits<double>;
    // Examples at 15 digits: 999999999999999.5 rounds up to 1e15, whose exponent reaches the
    // precision, so it prints as 1e+15, while 1e14 stays plain. 1234567890123445 lies exactly
    // halfway and goes up to ...45, where rounding halves to even would give ...44.
    struct Case
    {
        double value;
        const char* text;
    };
    // The forms' edges: zero's sign, values that are not finite, where the
    // exponent form starts, rounding that carries into a new digit, halves
    // at the sixteenth digit, the smallest and largest values.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {limits::quiet_NaN(), "nan"},
        {limits::infinity(), "inf"},
        {-limits::infinity(), "-inf"},
        {1e-5, "1e-05"},
        {1e-4, "0.0001"},
        {0.000123456789012345678, "0.000123456789012346"},
        {1e14, "100000000000000"},
        {999999999999999.0, "999999999999999"},
        {999999999999999.5, "1e+15"},
        {1e15, "1e+15"},
        {-1234.5678e-5, "-0.012345678"},
        {0.1, "0.1"},
        {double(0.37f), "0.370000004768372"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {9.9999999999999995, "10"},
        {1234567890123455.0, "1.23456789012346e+15"},
        {1234567890123445.0, "1.23456789012345e+15"},
        {0.5, "0.5"},
        {-1.5, "-1.5"},
        {1e100, "1e+100"},
        {1e-300, "1e-300"},
        {limits::denorm_min(), "4.94065645841247e-324"},
        {limits::min(), "2.2250738585072e-308"},
        {limits::max(), "1.79769313486232e+308"},
        {limits::lowest(), "-1.79769313486232e+308"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QXmlPut::numberText(c.value), QLatin1String(c.text)) << c.text;
        // The literal pins the text itself; this second check shows that Qt agrees with the table.
        EXPECT_EQ(QXmlPut::numberText(c.value), qtText(c.value)) << c.text;
    }
    // Other forms and precisions go as Qt writes them.
    EXPECT_EQ(QXmlPut::numberText(1.0 / 3.0, 'f', 3), QStringLiteral("0.333"));
    EXPECT_EQ(QXmlPut::numberText(1e20, 'g', 6), QStringLiteral("1e+20"));
    EXPECT_EQ(QXmlPut::doublesToString({1.0 / 3.0, 2.5}, 'e', 2), QStringLiteral("3.33e-01;2.50e+00"));

    // Any bit pattern, and the values a project holds: floats widened,
    // integers, binary fractions, values near powers of ten.
    std::mt19937_64 random(65);
    // The engine's seed is fixed, so a failing value turns up again on the next run.
    std::uniform_real_distribution<double> unit(-2.0, 2.0);
    QVector<double> values;
    for (int k = 0; k < 20000; ++k) {
        const quint64 bits = random();
        double any;
        // Copying the bytes gives a double with exactly these bits, which can be a NaN, an
        // infinity or a subnormal.
        std::memcpy(&any, &bits, sizeof any);
        const double u = unit(random);
        // Eight values are added per round. u * 1e15 falls on both sides of the switch to the
        // exponent form, and 1e15 + k has 16 digits, so its last one must be rounded away: k = 5
        // is an exact half.
        values << any << u << double(float(u)) << double(float(u * 1000.0)) << std::round(u * 1e6) << u * 1e15
               << double(k) / 8.0 << 1e15 + double(k);
    }
    // The ends go past what a double holds: at -325 the power is zero, giving both signs of zero,
    // and at 308 a factor of 5 overflows to infinity.
    for (int e = -325; e <= 308; ++e)
        for (double m : {1.0, 9.99999999999999, 9.999999999999995, 5.0, 1.5})
            values << m * std::pow(10.0, e) << -m * std::pow(10.0, e);
    // Mismatches are counted and only the first five are printed, so a general error does not
    // flood the log. The count rises only when the texts differ, because the comparison stands
    // first.
    int different = 0;
    for (double v : values)
        if (QXmlPut::numberText(v) != qtText(v) && ++different <= 5)
            ADD_FAILURE() << "written " << QXmlPut::numberText(v).toStdString() << ", Qt's "
                          << qtText(v).toStdString();
    EXPECT_EQ(different, 0);

    // A list is its items' texts joined.
    QStringList texts;
    for (int k = 0; k < 1000; ++k)
        texts << qtText(values[k]);
    EXPECT_EQ(QXmlPut::doublesToString(values.mid(0, 1000)), texts.join(QLatin1Char(';')));
    // The smallest int has no positive counterpart in an int, so code that negates before writing
    // digits would overflow on it.
    const QVector<int> ints{0, -1, 7, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    EXPECT_EQ(QXmlPut::intsToString(ints), QStringLiteral("0;-1;7;-2147483648;2147483647"));
}

namespace {

// The writes of one document, made through QXmlPut or straight through a
// stream writer.
struct DocumentWrites
{
    QString text;
    // When false, the declaration has no standalone attribute at all, rather than "no".
    bool standalone;
    QString docType;
    // Spaces per level; a negative value turns automatic formatting off.
    int indent;
};

// Attributes, the empty element and loose characters go straight to the stream writer; only
// descend and put differ between the two routes. "record" is left open, so each caller's way of
// ending the document has to close it.
template<class Start, class Put>
void writeBody(const DocumentWrites& d, QXmlStreamWriter& writer, Start&& descend, Put&& put)
{
    descend(QStringLiteral("record"));
    // An attribute can only be added while the start tag is still open, so this comes before any
    // content.
    writer.writeAttribute(QStringLiteral("name"), d.text);
    put(QStringLiteral("text"), d.text, false);
    put(QStringLiteral("cdata"), d.text, true);
    put(QStringLiteral("empty"), QString(), false);
    writer.writeEmptyElement(QStringLiteral("area"));
    writer.writeAttribute(QStringLiteral("left"), QStringLiteral("0.25"));
    // These characters end the "area" tag and become content of "record", since an empty element
    // holds none.
    writer.writeCharacters(d.text);
}

// The document as a stream writer over a device writes it.
QByteArray throughADevice(const DocumentWrites& d)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setCodec("UTF-8");
    writer.setAutoFormatting(d.indent >= 0);
    // Qt takes a negative indent as a number of tabs, so -1 is raised to 0; formatting is already
    // off in that case.
    writer.setAutoFormattingIndent(std::max(d.indent, 0));
    if (d.standalone)
        writer.writeStartDocument(QStringLiteral("1.0"), true);
    else
        writer.writeStartDocument(QStringLiteral("1.0"));
    if (!d.docType.isEmpty())
        writer.writeDTD(QStringLiteral("<!DOCTYPE ") + d.docType + QLatin1Char('>'));
    writer.writeStartElement(QStringLiteral("root"));
    writeBody(
        d, writer, [&](const QString& tag) { writer.writeStartElement(tag); },
        [&](const QString& tag, const QString& text, bool cdata) {
            // Tested before cdata: an empty text becomes an empty element even when CDATA is asked
            // for.
            if (text.isEmpty())
                writer.writeEmptyElement(tag);
            else if (cdata) {
                writer.writeStartElement(tag);
                writer.writeCDATA(text);
                writer.writeEndElement();
            } else
                writer.writeTextElement(tag, text);
        });
    writer.writeEndDocument();
    return bytes;
}

QByteArray throughQXmlPut(const DocumentWrites& d)
{
    QXmlPut put(QStringLiteral("root"), QStringLiteral("1.0"), QStringLiteral("UTF-8"), d.standalone, d.docType, {},
                {}, d.indent);
    // The direct writes use the writer beneath put, so they and put's own elements interleave in
    // one stream in call order.
    writeBody(
        d, put.writer(), [&](const QString& tag) { put.descend(tag); },
        [&](const QString& tag, const QString& text, bool cdata) { put.putString(tag, text, cdata); });
    return put.toByteArray();
}

} // namespace

TEST(QXmlPut, DocumentsAreWrittenAsAStreamWriterOverAFileWritesThem)
{
    // Every character escaping treats apart, characters XML does not allow,
    // line breaks in attributes, text beyond ASCII and beyond 16 bits.
    QStringList texts{QStringLiteral("plain"), QStringLiteral("<>&\"'"), QStringLiteral("a]]>b"),
                      QStringLiteral("tab\there"), QStringLiteral("line\nbreak"), QStringLiteral("cr\rlf"),
                      QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa5"), QStringLiteral(" spaces  ")};
    for (ushort c : {0x01, 0x08, 0x0b, 0x0c, 0x1f, 0x7f, 0x85, 0xfffe, 0xffff})
        texts << QStringLiteral("x") + QChar(c) + QStringLiteral("y");
    for (const QString& text : texts)
        for (const DocumentWrites& d :
             {DocumentWrites{text, false, {}, 2}, DocumentWrites{text, true, QStringLiteral("preset"), 4},
              DocumentWrites{text, false, {}, -1}}) {
            const QByteArray expected = throughADevice(d);
            // Percent encoding makes control and non-ASCII characters visible in the failure
            // message, while the listed markup characters stay readable.
            EXPECT_EQ(throughQXmlPut(d), expected) << expected.toPercentEncoding("<>/=\"?.!; \n").constData();
        }
}

TEST(QXmlPut, ALoneSurrogateLeavesTheRestOfTheDocumentWhole)
{
    // A name cut in the middle of a character beyond 16 bits.
    const QString cut = QStringLiteral("x") + QChar(0xd83c) + QStringLiteral("y");
    QXmlPut put(QStringLiteral("root"));
    put.putString(QStringLiteral("name"), cut);
    put.descend(QStringLiteral("after"));
    put.putInt(QStringLiteral("v"), 5);
    const QByteArray bytes = put.toByteArray();
    QXmlGet xml;
    ASSERT_TRUE(xml.fromBytes(bytes)) << bytes.constData();
    xml.findOrThrow(QStringLiteral("name"));
    // The lone half becomes a question mark, and the y after it is kept rather than swallowed as
    // its missing second half.
    EXPECT_EQ(xml.getString(), QStringLiteral("x?y"));
    xml.findAndDescendOrThrow(QStringLiteral("after"));
    xml.findOrThrow(QStringLiteral("v"));
    // Elements written after the broken text must still arrive, so one bad character may not stop
    // the output.
    EXPECT_EQ(xml.getInt(0), 5);
}
