#include "src/tools/isfparser.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cfloat>
#include <climits>
#include <memory>
#include <string>

using OV2::ISFParser;

namespace {

class IsfFiles : public ::testing::Test
{
protected:
    // Writes the fragment text and a plain vertex file, parses them.
    std::unique_ptr<ISFParser> parse(const QByteArray& fragment)
    {
        const QString fs = dir.filePath("shader.fs");
        const QString vs = dir.filePath("shader.vs");
        OV2::test::writeAll(fs, fragment);
        OV2::test::writeAll(vs, "void main() {}\n");
        auto parser = std::make_unique<ISFParser>(fs, vs);
        parser->parse();
        return parser;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(IsfFiles, FormatErrorsAreKeptAsText)
{
    struct Case
    {
        const char* file;
        const char* error;
    };
    const Case cases[] = {
        {"void main() {}", "Invalid ISF format : missing header directive"},
        {"/**/ void main() {}", "Invalid ISF format : missing header directive"},
        {R"(/*{"INPUTS":[{"TYPE":"float"}]}*/)", "Invalid IFS format : INPUT fields must have a NAME"},
        {R"(/*{"INPUTS":[{"NAME":"a"}]}*/)", "Invalid IFS format : Input 'a' missing TYPE field"},
        {R"(/*{"INPUTS":[{"NAME":"a","TYPE":"blob"}]}*/)", "Invalid ISF format : Invalid input type : blob"},
        {R"(/*{"INPUTS":[{"NAME":"a","TYPE":"audio"}]}*/)", "Input type is not yet supported : audio"},
        {R"(/*{"INPUTS":[{"NAME":"c","TYPE":"COLOR","DEFAULT":[1,0,0]}]}*/)",
         "Invalid ISF format : DEFAULT field of COLOR input needs an array of four values"},
        {R"(/*{"INPUTS":[{"NAME":"n","TYPE":"LONG","VALUES":[1,2,3],"LABELS":["a","b"]}]}*/)",
         "Invalid ISF format : Input n must have as much VALUES as LABELS specified"},
    };
    for (const Case& c : cases) {
        const auto parser = parse(c.file);
        EXPECT_FALSE(parser->isValid()) << c.file;
        EXPECT_EQ(parser->errorMessage(), c.error) << c.file;
        EXPECT_TRUE(parser->fragmentSource().empty()) << c.file;
    }
    auto missing = std::make_unique<ISFParser>(dir.filePath("none.fs"), dir.filePath("none.vs"));
    missing->parse();
    EXPECT_FALSE(missing->isValid());
    EXPECT_EQ(missing->errorMessage(), "Could not open file \"" + dir.filePath("none.fs").toStdString() + "\"");
}

TEST_F(IsfFiles, InputsAndTheirValues)
{
    const auto parser = parse(R"(/*{
        "DESCRIPTION": "a persistent glow",
        "INPUTS": [
            {"NAME": "inputImage", "TYPE": "image"},
            {"NAME": "on", "TYPE": "BOOL", "DEFAULT": 1, "VALUES": [1, true], "LABELS": ["x", "y"]},
            {"NAME": "count", "TYPE": "LONG", "DEFAULT": 3, "VALUES": [1, 2, 3], "LABELS": [10, 2.7, null]},
            {"NAME": "tint", "TYPE": "color", "DEFAULT": [0.5, 0.25, 0, 1]}
        ]}*/
        void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage) * tint; })");
    ASSERT_TRUE(parser->isValid()) << parser->errorMessage();
    EXPECT_EQ(parser->description(), "a persistent glow");
    ASSERT_EQ(parser->inputs().size(), 4u);
    EXPECT_TRUE(parser->isPostProcessing());
    EXPECT_EQ(parser->inputs()[0].name, "processedImage");
    EXPECT_EQ(parser->inputs()[0].label, "processedImage");
    const OV2::ISFInput& on = parser->inputs()[1];
    EXPECT_TRUE(on.defaultValue.isSet && on.defaultValue.boolValue);
    EXPECT_FALSE(on.values[0].second.isSet); // a number is no boolean inside VALUES
    EXPECT_TRUE(on.values[1].second.isSet && on.values[1].second.boolValue);
    const OV2::ISFInput& count = parser->inputs()[2];
    EXPECT_EQ(count.values[0].first, "10");
    EXPECT_EQ(count.values[1].first, "2");
    EXPECT_EQ(count.values[2].first, "default");
    EXPECT_EQ(count.values[2].second.longValue, 3);
    EXPECT_FLOAT_EQ(parser->inputs()[3].defaultValue.colorValue[1], 0.25f);
    // The image is renamed in the code too, and the output is the GLSL 330 one.
    const std::string& fs = parser->fragmentSource();
    EXPECT_EQ(fs.find("#version 330 core"), 0u);
    EXPECT_NE(fs.find("IMG_THIS_PIXEL(processedImage)"), std::string::npos);
    EXPECT_EQ(fs.find("inputImage"), std::string::npos);
    EXPECT_EQ(fs.find("gl_FragColor"), std::string::npos);
}

TEST_F(IsfFiles, PassListsAlwaysEndWithOneFinalPass)
{
    struct Case
    {
        const char* header;
        std::vector<std::pair<std::string, bool>> passes; // target, persistent
    };
    const Case cases[] = {
        {R"(/* plain prose, not JSON */)", {{"", false}}},
        {R"(/*{"PASSES":[]}*/)", {{"", false}}},
        {R"(/*{"PASSES":[{"TARGET":"a"},{}]}*/)", {{"a", false}, {"", false}}},
        {R"(/*{"PASSES":[{"TARGET":"a"},{"TARGET":"b","persistent":true}]}*/)",
         {{"a", false}, {"b", true}, {"", false}}},
        {R"(/*{"PASSES":[{"TARGET":"a","PERSISTENT":1}]}*/)", {{"a", false}}},
        // Only the key is read in either case: names and prose keep theirs.
        {R"(/*{"DESCRIPTION":"persistent","PASSES":[{"TARGET":"persistent"},{"TARGET":"b","PERSISTENT":true}]}*/)",
         {{"persistent", false}, {"b", true}, {"", false}}},
    };
    for (const Case& c : cases) {
        const auto parser = parse(QByteArray(c.header) + "\nvoid main() { gl_FragColor = vec4(1.0); }\n");
        ASSERT_TRUE(parser->isValid()) << c.header << parser->errorMessage();
        const auto& passes = parser->passes();
        ASSERT_EQ(passes.size(), c.passes.size()) << c.header;
        for (size_t i = 0; i < passes.size(); ++i) {
            EXPECT_EQ(passes[i].target, c.passes[i].first) << c.header << i;
            EXPECT_EQ(passes[i].persistent, c.passes[i].second) << c.header << i;
            EXPECT_EQ(passes[i].isFinal, i + 1 == passes.size()) << c.header << i;
        }
    }
}

TEST_F(IsfFiles, PassSizesFollowTheirExpressions)
{
    const auto parser = parse(R"J(/*{"PASSES":[
        {"TARGET":"a","WIDTH":"$WIDTH/4","HEIGHT":"floor($HEIGHT*0.3)"},
        {"TARGET":"b","WIDTH":640,"HEIGHT":"max(1"},
        {}]}*/ void main() {})J");
    ASSERT_TRUE(parser->isValid());
    const auto& p = parser->passes();
    EXPECT_EQ(p[0].width(1920, 1080), 480);
    EXPECT_EQ(p[0].height(1920, 1080), 324);
    EXPECT_EQ(p[1].width(1920.7, 1080), 1920); // a number is no expression
    OV2::test::MessageCapture capture;
    EXPECT_EQ(p[1].height(1920, 1080), 1080); // broken text: reported, full size
    EXPECT_TRUE(capture.contains("Expression compilation error"));
}

TEST(IsfSizeExpression, Arithmetic)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"w", 800},           {"h/2", 300},          {"w*0.5+h*0.5", 700},  {"-(w-1000)", 200},
        {"2^3^2", 64},        {"w%300", 200},        {"pow(2,10)", 1024},   {"sqrt(h*h)", 600},
        {"ceil(w/3)", 267},   {"floor(w/3)", 266},   {"abs(100-w)", 700},   {"max(w)", -1},
        {"w*", -1},           {"(w", -1},            {"", -1},              {"fac(4)+pi*0", 24},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ISFParser::evaluateSizeExpression(c.text, 800, 600, -1), c.expected) << c.text;
    }
}

TEST(IsfSizeExpression, HostileTextEndsQuicklyInRange)
{
    struct Case
    {
        std::string text;
        int expected; // -1: the fallback
    };
    const Case cases[] = {
        {std::string(40000, '(') + "w" + std::string(40000, ')'), -1},
        {std::string(300000, '-') + "w", 800}, // signs are read in a loop, not nested
        {std::string(300001, '-') + "w", -800},
        {"fac(1e9)", -1},
        {"fac(1e18)", -1},
        {"fac(1e300)", -1},
        {"fac(0/0)", -1},
        {"ncr(1e18,2)", -1},
        {"npr(1e300,1e299)", -1},
        {"pow(0/0,0)", -1},
        {"(0/0)^0", -1},
        {"fac(170)*0+1", 1},
        {"fac(171)", -1},
        {"ncr(10,3)", 120},
        {"w*1e10", INT_MAX},
        {"-w*1e10", INT_MIN},
        {"--w", 800},
        {std::string(40, '(') + "w" + std::string(40, ')'), 800},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ISFParser::evaluateSizeExpression(c.text, 800, 600, -1), c.expected) << c.text.substr(0, 40);
    }
}

TEST_F(IsfFiles, PassSizesThatCanGiveNoSizeAreNotLoadable)
{
    struct Case
    {
        std::string size;
        std::string error;
    };
    const Case cases[] = {
        {"fac(0/0)", "Invalid ISF format : WIDTH of pass 1 gives no number"},
        {std::string(40000, '(') + "1" + std::string(40000, ')'),
         "Invalid ISF format : WIDTH of pass 1 is nested more than 64 levels deep"},
        {std::string(300000, '-') + std::string(100, '(') + "1" + std::string(100, ')'),
         "Invalid ISF format : WIDTH of pass 1 is nested more than 64 levels deep"},
    };
    for (const Case& c : cases) {
        const auto parser = parse(QByteArray::fromStdString(R"(/*{"PASSES":[{"TARGET":"a","WIDTH":")" + c.size
                                                            + R"("},{}]}*/ void main() {})"));
        EXPECT_FALSE(parser->isValid());
        EXPECT_EQ(parser->errorMessage(), c.error);
    }
}

TEST_F(IsfFiles, ImageNameIsReplacedAsAWordNotAPattern)
{
    struct Case
    {
        std::string name;
        std::string body;
        std::string expected;
    };
    const std::string longLine(100000, 'x');
    const Case cases[] = {
        {"img", "img imgx ximg img_2 (img) img", "processedImage imgx ximg img_2 (processedImage) processedImage"},
        // A pattern that backtracks exponentially, and one that recursed per
        // character of a long line: both are plain text here.
        {"(a+)+b", std::string(40, 'a') + "c", std::string(40, 'a') + "c"},
        {".*", longLine, longLine},
        {"a.b", "a.b xa.b", "processedImage xa.b"},
    };
    for (const Case& c : cases) {
        const std::string header = R"(/*{"INPUTS":[{"NAME":")" + c.name + R"(","TYPE":"image"}]}*/)";
        const auto parser = parse(QByteArray::fromStdString(header + "\n" + c.body + "\n"));
        ASSERT_TRUE(parser->isValid()) << parser->errorMessage();
        const std::string& fs = parser->fragmentSource();
        EXPECT_NE(fs.find("#line 1\n\n" + c.expected + "\n"), std::string::npos) << c.name;
    }
}

TEST_F(IsfFiles, NumbersPastTheirTypeAreClamped)
{
    const auto parser = parse(R"(/*{"INPUTS":[
        {"NAME":"n","TYPE":"long","DEFAULT":1e300,"MIN":-1e300,"VALUES":[1],"LABELS":[1e300]},
        {"NAME":"f","TYPE":"float","DEFAULT":-1e300,"MAX":1e300}]}*/ void main() {})");
    ASSERT_TRUE(parser->isValid()) << parser->errorMessage();
    const OV2::ISFInput& n = parser->inputs()[0];
    EXPECT_EQ(n.defaultValue.longValue, INT_MAX);
    EXPECT_EQ(n.min.longValue, INT_MIN);
    EXPECT_EQ(n.values[0].first, std::to_string(LLONG_MAX));
    const OV2::ISFInput& f = parser->inputs()[1];
    EXPECT_EQ(f.defaultValue.floatValue, -FLT_MAX);
    EXPECT_EQ(f.max.floatValue, FLT_MAX);
}
