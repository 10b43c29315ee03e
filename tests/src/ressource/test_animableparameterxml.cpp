// The stored form of an animable parameter's settings: every field comes
// back as it was written, for every value type, and damaged records are
// reported without taking the program down.

#include "src/ressource/animableparameterblueprint.h"
#include "src/ressource/qxmlputget.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <QXmlStreamWriter>

#include <climits>
#include <stdexcept>

using namespace OV2;

namespace {

AnimableParameterBlueprint sample(int valueType, AnyValue value, AnyValue low, AnyValue high)
{
    AnimableParameterBlueprint b;
    b.valueType = valueType;
    b.value = std::move(value);
    b.min = std::move(low);
    b.max = std::move(high);
    // 0.1 has no exact binary form, so this field also shows that the decimal text leads back to
    // the very same float.
    b.frequency = 0.1f;
    b.tempoMultiplier = 2.0f;
    b.phase = 0.3f;
    b.animType = 4;
    b.speedOrTempo = 1;
    b.invertAudioInterpolator = true;
    b.interSetPhaseFactor = 0.125f;
    return b;
}

// Reads one direct child of the document's root as text. The two failure texts cannot be mistaken
// for a field's text, so a failing comparison tells a broken document from an absent element.
QString textOf(const QByteArray& document, const QString& tag)
{
    XmlElement root;
    if (!XmlElement::parse(document, root))
        return QStringLiteral("<not well-formed>");
    QXmlGet cursor(root);
    return cursor.find(tag) ? cursor.getString() : QStringLiteral("<missing>");
}

// Compares exactly, without a tolerance. Each instantiation has the same signature, which lets the
// case table hold one function pointer per row whatever type the values have.
template<class T>
void expectSame(const AnyValue& a, const AnyValue& b, const char* what)
{
    EXPECT_EQ(anyCast<T>(a), anyCast<T>(b)) << what;
}

} // namespace

TEST(AnimableParameterXml, EveryFieldOfEveryValueTypeComesBack)
{
    struct Case
    {
        const char* what;
        AnimableParameterBlueprint blueprint;
        // AnyValue hides its type at compile time, so each row brings the comparison for the type
        // it stores.
        void (*same)(const AnyValue&, const AnyValue&, const char*);
    };
    // The rows lean on the ends of each type's range. The unsigned row matters most: such values
    // are written as signed text (4294967295 becomes -1, see the next test), so 4000000000, above
    // the largest int 2147483647, only comes back if the reader undoes that wrap.
    const Case cases[] = {
        {"float", sample(0, 0.1f, -2.5f, 1e-7f), expectSame<float>},
        {"colour", sample(1, glm::vec4(1, 0.5f, 0, 1), glm::vec4(0.1f), glm::vec4(0.9f, 0.8f, 0.7f, 0.6f)),
         expectSame<glm::vec4>},
        {"bool", sample(2, true, false, true), expectSame<bool>},
        {"int", sample(3, -7, INT_MIN, INT_MAX), expectSame<int>},
        {"unsigned above the int range", sample(4, 4000000000u, 0u, UINT_MAX), expectSame<unsigned>},
        {"point", sample(5, glm::vec2(0.3f, -0.7f), glm::vec2(0), glm::vec2(1920, 1080)), expectSame<glm::vec2>},
    };
    for (const Case& c : cases) {
        const QByteArray xml = AnimableParameterBlueprint::toXml(c.blueprint, QStringLiteral("opacityAnimableParameters"));
        AnimableParameterBlueprint back;
        // The record holds no element for the value type, so the reader has to be told before it
        // can interpret value, min and max.
        back.valueType = c.blueprint.valueType;
        // An assertion, not an expectation: after a failed read the typed comparisons below would
        // look at values that were not loaded. The record is printed with the failure.
        ASSERT_TRUE(AnimableParameterBlueprint::fromXml(xml, back)) << c.what << "\n" << xml.constData();
        c.same(back.value, c.blueprint.value, c.what);
        c.same(back.min, c.blueprint.min, c.what);
        c.same(back.max, c.blueprint.max, c.what);
        // Exact equality is right for floats here: nine significant digits identify any float, and
        // the record writes up to 15.
        EXPECT_EQ(back.frequency, c.blueprint.frequency) << c.what;
        EXPECT_EQ(back.tempoMultiplier, c.blueprint.tempoMultiplier) << c.what;
        EXPECT_EQ(back.phase, c.blueprint.phase) << c.what;
        EXPECT_EQ(back.animType, c.blueprint.animType) << c.what;
        EXPECT_EQ(back.speedOrTempo, c.blueprint.speedOrTempo) << c.what;
        EXPECT_EQ(back.invertAudioInterpolator, c.blueprint.invertAudioInterpolator) << c.what;
        EXPECT_EQ(back.interSetPhaseFactor, c.blueprint.interSetPhaseFactor) << c.what;
    }
}

// Pins the stored texts themselves. The round trip above would still pass if writer and reader
// changed their format together, while records already stored would no longer be understood.
TEST(AnimableParameterXml, TheTextsOfTheRecord)
{
    const QByteArray xml =
        AnimableParameterBlueprint::toXml(sample(1, glm::vec4(1, 0.5f, 0, 1), glm::vec4(0), glm::vec4(1)),
                                          QStringLiteral("p"));
    struct Case
    {
        const char* tag;
        const char* text;
    };
    // Whole numbers carry no decimal point, a colour is its four components joined by semicolons,
    // and the flag is a word, not a digit.
    const Case cases[] = {
        {"frequency", "0.100000001490116"}, // a float widened, 15 digits
        {"tempoMultiplier", "2"},
        {"animType", "4"},
        {"speedOrTempo", "1"},
        {"value", "1;0.5;0;1"},
        {"interSetPhaseFactor", "0.125"},
        {"invertAudioInterpolator", "yes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(xml, QString::fromLatin1(c.tag)), QString::fromLatin1(c.text)) << c.tag;
    // The largest unsigned value has all 32 bits set, which read as a signed int is -1.
    const QByteArray unsignedXml = AnimableParameterBlueprint::toXml(sample(4, 4294967295u, 0u, 1u), QStringLiteral("p"));
    EXPECT_EQ(textOf(unsignedXml, QStringLiteral("value")), QStringLiteral("-1"));

    // The order of the run, as written.
    XmlElement root;
    ASSERT_TRUE(XmlElement::parse(xml, root));
    // The order is part of the format, since a record with its elements rearranged is refused (see
    // the damaged records below).
    QStringList order;
    for (const XmlElement& e : root.children)
        order << e.name;
    EXPECT_EQ(order.join(QLatin1Char(',')), QStringLiteral("frequency,tempoMultiplier,phase,animType,speedOrTempo,"
                                                           "value,min,max,interSetPhaseFactor,invertAudioInterpolator"));
}

// A typed value that cannot be understood gives a default and no error, unlike a missing element,
// which fails the whole record.
TEST(AnimableParameterXml, TypedValueTextsAreReadLeniently)
{
    struct Case
    {
        int valueType;
        const char* text;
        AnyValue value;
    };
    // Only yes, true and 1 in any case mean true, and everything else is false. "1.5" gives 0, not
    // 1, because the whole text has to be an integer. A colour with too few numbers becomes all
    // zero rather than half filled, while a point takes its first two numbers and ignores the
    // third.
    const Case cases[] = {
        {2, "yes", true},  {2, "TRUE", true},   {2, "1", true},    {2, "No", false},
        {2, "false", false}, {2, "0", false},   {2, "maybe", false},
        {0, "abc", 0.0f},  {3, "12", 12},       {3, "1.5", 0},
        {1, "1;0.5", glm::vec4(0)},             // too few numbers: none used
        {1, "1;x;0;1", glm::vec4(0)},           // an item that is not a number
        {5, "3;4;5", glm::vec2(3, 4)},
    };
    for (const Case& c : cases) {
        XmlElement root;
        root.name = QStringLiteral("p");
        // The element is built by hand from name, text and children, so the text reaches the
        // reader without passing through the XML parser.
        root.children.push_back({QStringLiteral("v"), QString::fromLatin1(c.text), {}});
        QXmlGet cursor(root);
        ASSERT_TRUE(cursor.find(QStringLiteral("v")));
        const AnyValue v = AnimableParameterBlueprint::readTypedValue(cursor, c.valueType);
        switch (c.valueType) {
        case 0: EXPECT_EQ(anyCast<float>(v), anyCast<float>(c.value)) << c.text; break;
        case 1: EXPECT_EQ(anyCast<glm::vec4>(v), anyCast<glm::vec4>(c.value)) << c.text; break;
        case 2: EXPECT_EQ(anyCast<bool>(v), anyCast<bool>(c.value)) << c.text; break;
        case 3: EXPECT_EQ(anyCast<int>(v), anyCast<int>(c.value)) << c.text; break;
        case 5: EXPECT_EQ(anyCast<glm::vec2>(v), anyCast<glm::vec2>(c.value)) << c.text; break;
        // Makes a new row with a type that has no branch, such as 4, fail instead of passing
        // unchecked.
        default: FAIL() << c.valueType;
        }
    }
    XmlElement root;
    QXmlGet cursor(root);
    // Type 6 lies past the types 0 to 5 used above. The result is an empty value and no default,
    // so a caller can tell an unknown type from a zero.
    EXPECT_FALSE(AnimableParameterBlueprint::readTypedValue(cursor, 6).has_value());
}

TEST(AnimableParameterXml, DamagedRecordsAreReportedAndLeaveTheSettings)
{
    // A complete record apart from the trailing flag. The cases below are made from it by cutting,
    // moving or replacing parts, so their replacements depend on these exact texts.
    const QString run = QStringLiteral("<frequency>2</frequency><tempoMultiplier>1</tempoMultiplier><phase>0</phase>"
                                       "<animType>1</animType><speedOrTempo>0</speedOrTempo><value>0.5</value>"
                                       "<min>0</min><max>1</max><interSetPhaseFactor>0</interSetPhaseFactor>");
    struct Case
    {
        const char* what;
        QString document;
        bool read;
        const char* message;
    };
    // Out of order, frequency is only found at the very end, with no tempoMultiplier after it. The
    // cut at 60 characters falls just behind the closing tag of tempoMultiplier, so two elements
    // are whole but the root never closes. 1e300 is a valid double, yet far above the largest
    // float, about 3.4e38.
    const Case cases[] = {
        {"without the optional flag", QStringLiteral("<p>") + run + QStringLiteral("</p>"), true, nullptr},
        {"with an owner's key between", QStringLiteral("<p><clientName>x</clientName>") + run + QStringLiteral("</p>"),
         true, nullptr},
        {"elements out of order",
         QStringLiteral("<p><tempoMultiplier>1</tempoMultiplier>") + run.mid(run.indexOf(QStringLiteral("<phase>")))
             + QStringLiteral("<frequency>2</frequency></p>"),
         false, "failed to find"},
        {"an element missing", QStringLiteral("<p>") + QString(run).remove(QStringLiteral("<min>0</min>"))
                                   + QStringLiteral("</p>"),
         false, "failed to find"},
        {"cut short", QStringLiteral("<p>") + run.left(60), false, "Could not read the record"},
        {"mismatched tags", QStringLiteral("<p><frequency>1</phase></p>"), false, "Could not read the record"},
        {"empty", QString(), false, "Could not read the record"},
        {"binary junk", QString::fromLatin1("\x01\x02<<>>&&"), false, "Could not read the record"},
        // Numbers no float holds: refused, never stored as inf and read back as 0.
        {"a frequency past a float", QString(QStringLiteral("<p>") + run + QStringLiteral("</p>"))
                                         .replace(QStringLiteral("<frequency>2"), QStringLiteral("<frequency>1e300")),
         false, "\"frequency\" holds 1e300, not a finite number"},
        {"an infinite phase", QString(QStringLiteral("<p>") + run + QStringLiteral("</p>"))
                                  .replace(QStringLiteral("<phase>0"), QStringLiteral("<phase>inf")),
         false, "\"phase\" holds inf, not a finite number"},
        {"a value that is not a number", QString(QStringLiteral("<p>") + run + QStringLiteral("</p>"))
                                             .replace(QStringLiteral("<value>0.5"), QStringLiteral("<value>nan")),
         false, "\"value\" holds nan, not a finite number"},
    };
    for (const Case& c : cases) {
        AnimableParameterBlueprint b;
        b.valueType = 0;
        // Neither 7 nor the set flag occurs in any of the records, so these values show whether
        // the read touched the settings.
        b.frequency = 7.0f;
        b.invertAudioInterpolator = true;
        // A fresh capture for each case, so that a message from an earlier case cannot satisfy
        // this one.
        test::MessageCapture capture;
        EXPECT_EQ(AnimableParameterBlueprint::fromXml(c.document.toUtf8(), b), c.read) << c.what;
        if (c.read) {
            EXPECT_EQ(b.frequency, 2.0f) << c.what;
            EXPECT_EQ(b.animType, 1) << c.what;
            EXPECT_TRUE(b.invertAudioInterpolator) << c.what << ": an absent flag keeps its value";
        } else {
            // In the case without min, frequency itself reads well before the failure. That it is
            // still 7 shows that the settings are only replaced once the whole record has been
            // read.
            EXPECT_EQ(b.frequency, 7.0f) << c.what << ": nothing half-read";
            EXPECT_TRUE(capture.contains(QString::fromLatin1(c.message))) << c.what;
        }
    }
    // The cursor's own searches.
    XmlElement root;
    ASSERT_TRUE(XmlElement::parse(QByteArrayLiteral("<r><a>1</a><b>2</b><a>3</a></r>"), root));
    QXmlGet cursor(root);
    // Moves to the second element, so the next search for a has to pass over the first one and
    // stop at the third.
    cursor.findNextOrThrow(QStringLiteral("b"));
    cursor.findNextOrThrow(QStringLiteral("a"));
    EXPECT_EQ(cursor.getInt(0), 3) << "the next after the one read last";
    // No b follows the last a, and the search does not wrap round to the one before it.
    EXPECT_THROW(cursor.findNextOrThrow(QStringLiteral("b")), std::runtime_error);
    // find starts again from the first child, also after a search that threw, and so gives 1 and
    // not 3.
    EXPECT_TRUE(cursor.find(QStringLiteral("a")));
    EXPECT_EQ(cursor.getInt(0), 1);
}
