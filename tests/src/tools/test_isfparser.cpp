/*
 * Feeds small shader files to the ISF parser and checks what comes out: error texts, inputs,
 * passes, rewritten GLSL and the way back from generated lines to file lines. Most cases go
 * through the fixture, which writes a fragment and a vertex file to a temporary folder, builds a
 * parser on their paths and calls parse(), after which the getters hold the result. Until that
 * call a parser reports "Not parsed". Size expressions, start values and the version line are
 * static functions and are also tested without any file. Two larger programs are compared as whole
 * texts with files kept in the source tree.
 */
#include "src/tools/isfparser.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <memory>
#include <string>

using OV2::ISFParser;

namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own empty folder, which is
// removed together with the fixture.
class IsfFiles : public ::testing::Test
{
protected:
    // Writes the fragment text and a plain vertex file, parses them.
    std::unique_ptr<ISFParser> parse(const QByteArray& fragment)
    {
        // Repeated calls overwrite the same two files. The names matter to the compile log test,
        // which expects shader.fs and shader.vs in its messages.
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
        {R"(/*{"INPUTS":[{"NAME":"s","TYPE":"audioFFT"}]}*/)", "Input type is not yet supported : audioFFT"},
        {R"(/*{"IMPORTED":[{"NAME":"pic"}]}*/)", "Invalid ISF format : IMPORTED images need a NAME and a PATH"},
        // A key given twice, in the header or inside an input, also when one
        // of the two spells it with an escape.
        {R"(/*{"DESCRIPTION":"a","DESCRIPTION":"b"}*/)",
         "Invalid ISF format : the header gives the key \"DESCRIPTION\" twice"},
        {R"(/*{"INPUTS":[{"NAME":"a","TYPE":"float","\u004eAME":"b"}]}*/)",
         "Invalid ISF format : the header gives the key \"NAME\" twice"},
    };
    for (const Case& c : cases) {
        const auto parser = parse(c.file);
        EXPECT_FALSE(parser->isValid()) << c.file;
        EXPECT_EQ(parser->errorMessage(), c.error) << c.file;
        // A failed parse leaves no fragment source, so a caller that overlooks the error cannot
        // compile a half-converted program.
        EXPECT_TRUE(parser->fragmentSource().empty()) << c.file;
    }
    // The same key in two objects, or as a value, is no repeat.
    EXPECT_TRUE(parse(R"(/*{"INPUTS":[{"NAME":"a","TYPE":"float"},{"NAME":"b","TYPE":"float","LABEL":"NAME"}]}*/)")
                    ->isValid());
    auto missing = std::make_unique<ISFParser>(dir.filePath("none.fs"), dir.filePath("none.vs"));
    missing->parse();
    EXPECT_FALSE(missing->isValid());
    // Both files are absent here, and the message names the fragment file.
    EXPECT_EQ(missing->errorMessage(), "Could not open file \"" + dir.filePath("none.fs").toStdString() + "\"");
    // A folder or a device is no shader file.
    for (const QString& path : {dir.path(), QStringLiteral("/dev/zero")}) {
        // Reading /dev/zero would never reach an end, so the path has to be turned down before its
        // content is read. A folder fails with the same text.
        ISFParser odd(path, dir.filePath("none.vs"));
        odd.parse();
        EXPECT_EQ(odd.errorMessage(), "Could not open file \"" + path.toStdString() + "\"");
    }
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
    // A single image input is renamed to processedImage, whatever the header calls it, and its
    // label follows.
    EXPECT_EQ(parser->inputs()[0].name, "processedImage");
    EXPECT_EQ(parser->inputs()[0].label, "processedImage");
    const OV2::ISFInput& on = parser->inputs()[1];
    // The number 1 is accepted as a boolean DEFAULT, although the same number inside VALUES is
    // not.
    EXPECT_TRUE(on.defaultValue.isSet && on.defaultValue.boolValue);
    EXPECT_FALSE(on.values[0].second.isSet); // a number is no boolean inside VALUES
    EXPECT_TRUE(on.values[1].second.isSet && on.values[1].second.boolValue);
    const OV2::ISFInput& count = parser->inputs()[2];
    // Labels that are not strings become text: 10 gives "10", 2.7 is cut to "2" and null gives
    // "default". The value paired with the null label is still the 3 from VALUES.
    EXPECT_EQ(count.values[0].first, "10");
    EXPECT_EQ(count.values[1].first, "2");
    EXPECT_EQ(count.values[2].first, "default");
    EXPECT_EQ(count.values[2].second.longValue, 3);
    EXPECT_FLOAT_EQ(parser->inputs()[3].defaultValue.colorValue[1], 0.25f);
    // The image is renamed in the code too, and the output is the GLSL 330 one.
    const std::string& fs = parser->fragmentSource();
    // Position 0 means the program begins with the version line, which GLSL requires to come
    // before other code.
    EXPECT_EQ(fs.find("#version 330 core"), 0u);
    EXPECT_NE(fs.find("IMG_THIS_PIXEL(processedImage)"), std::string::npos);
    // Searched with its brackets, because the old name alone still occurs in the rectangle uniform
    // checked below.
    EXPECT_EQ(fs.find("(inputImage)"), std::string::npos);
    EXPECT_EQ(fs.find("gl_FragColor"), std::string::npos);
    // Its first-version rectangle keeps the name the code knows it by.
    EXPECT_NE(fs.find("uniform vec4 _inputImage_imgRect;\n"), std::string::npos);
}

TEST_F(IsfFiles, PassListsEndWithTheirFinalPass)
{
    struct Case
    {
        const char* header;
        std::vector<std::pair<std::string, bool>> passes; // target, persistent
    };
    // The expected list gives the target and the persistent flag of each pass in order. Without
    // passes, or with a header of prose, there is a single unnamed pass. A PERSISTENT of 1 is a
    // number, not true, so that pass stays non-persistent.
    const Case cases[] = {
        {R"(/* plain prose, not JSON */)", {{"", false}}},
        {R"(/*{"PASSES":[]}*/)", {{"", false}}},
        {R"(/*{"PASSES":[{"TARGET":"a"},{}]}*/)", {{"a", false}, {"", false}}},
        // A persistent last pass is itself the output: no pass follows it.
        {R"(/*{"PASSES":[{"TARGET":"a"},{"TARGET":"b","persistent":true}]}*/)", {{"a", false}, {"b", true}}},
        {R"(/*{"PASSES":[{"TARGET":"a","PERSISTENT":1}]}*/)", {{"a", false}}},
        // Only the key is read in either case: names and prose keep theirs.
        {R"(/*{"DESCRIPTION":"persistent","PASSES":[{"TARGET":"persistent"},{"TARGET":"b","PERSISTENT":true},{}]}*/)",
         {{"persistent", false}, {"b", true}, {"", false}}},
        // The first version lists its persistent targets apart; a pass's own key wins.
        {R"(/*{"PERSISTENT_BUFFERS":["a","c"],"PASSES":[{"TARGET":"a"},{"TARGET":"b"},{"TARGET":"c","PERSISTENT":false},{}]}*/)",
         {{"a", true}, {"b", false}, {"c", false}, {"", false}}},
        {R"(/*{"PERSISTENT_BUFFERS":{"a":{"WIDTH":"$WIDTH/4"}},"PASSES":[{"TARGET":"a"},{}]}*/)",
         {{"a", true}, {"", false}}},
    };
    for (const Case& c : cases) {
        const auto parser = parse(QByteArray(c.header) + "\nvoid main() { gl_FragColor = vec4(1.0); }\n");
        ASSERT_TRUE(parser->isValid()) << c.header << parser->errorMessage();
        const auto& passes = parser->passes();
        ASSERT_EQ(passes.size(), c.passes.size()) << c.header;
        for (size_t i = 0; i < passes.size(); ++i) {
            EXPECT_EQ(passes[i].target, c.passes[i].first) << c.header << i;
            EXPECT_EQ(passes[i].persistent, c.passes[i].second) << c.header << i;
            // Exactly one pass is final, the last one, whether it has a target or not.
            EXPECT_EQ(passes[i].isFinal, i + 1 == passes.size()) << c.header << i;
        }
    }
    EXPECT_NE(parse(R"(/*{"DESCRIPTION":"persistent glow"}*/ void main() {})")->description().find("persistent"),
              std::string::npos);
    // The size a first-version buffer gives applies to its pass.
    const auto listed = parse(R"(/*{"PERSISTENT_BUFFERS":{"a":{"WIDTH":"$WIDTH/4"}},"PASSES":[{"TARGET":"a"},{}]}*/)"
                              " void main() {}");
    // The pass itself gives no WIDTH. The expression comes from the buffer entry with the same
    // name: 1920 / 4 = 480.
    EXPECT_EQ(listed->passes()[0].width(1920, 1080), 480);
}

TEST_F(IsfFiles, PassSizesFollowTheirExpressions)
{
    const auto parser = parse(R"J(/*{"PASSES":[
        {"TARGET":"a","WIDTH":"$WIDTH/4","HEIGHT":"floor($HEIGHT*0.3)"},
        {"TARGET":"b","WIDTH":640,"HEIGHT":"max(1"},
        {}]}*/ void main() {})J");
    ASSERT_TRUE(parser->isValid());
    const auto& p = parser->passes();
    // The render size goes in as arguments at each call: 1920 / 4 = 480 for the width and 1080 *
    // 0.3 = 324 for the height.
    EXPECT_EQ(p[0].width(1920, 1080), 480);
    EXPECT_EQ(p[0].height(1920, 1080), 324);
    // The header's 640 is ignored and the render width is used, with its fraction cut off: 1920.7
    // becomes 1920.
    EXPECT_EQ(p[1].width(1920.7, 1080), 1920); // a number is no expression
    // The broken text does not stop the shader from loading. It is reported when the size is asked
    // for, so the capture has to exist before that call.
    OV2::test::MessageCapture capture;
    EXPECT_EQ(p[1].height(1920, 1080), 1080); // broken text: reported, full size
    EXPECT_TRUE(capture.contains("Expression compilation error"));
}

TEST_F(IsfFiles, PassSizesReadMinMaxAndTheInputs)
{
    const auto parser = parse(R"J(/*{
        "INPUTS":[{"NAME":"divider","TYPE":"float","DEFAULT":4},{"NAME":"cells","TYPE":"long","VALUES":[8,16],"LABELS":["a","b"]},
                  {"NAME":"tint","TYPE":"color"}],
        "PASSES":[
            {"TARGET":"a","WIDTH":"max($WIDTH/$divider, 600)","HEIGHT":"min($HEIGHT, $cells*10)"},
            {"TARGET":"b","WIDTH":"$WIDTH/$tint","HEIGHT":"$HEIGHT/$divider)"},
            {}]}*/ void main() {})J");
    ASSERT_TRUE(parser->isValid()) << parser->errorMessage();
    // With the divider at 4 the width is max(1920 / 4, 600), and 480 loses to 600. With the cells
    // at 8 the height is min(1080, 8 * 10) = 80.
    const auto& p = parser->passes();
    // The inputs at their start: DEFAULT 4, the first of the VALUES.
    EXPECT_EQ(p[0].width(1920, 1080), 600);
    EXPECT_EQ(p[0].height(1920, 1080), 80);
    // Only shader inputs are listed. $WIDTH is used in the same expression but stands for the
    // render size, so it is left out.
    EXPECT_EQ(p[0].width.inputNames(), std::vector<std::string>{"divider"});
    // Values given in the call replace the starting ones: 1920 / 2 = 960 now beats 600.
    EXPECT_EQ(p[0].width(1920, 1080, {{"divider", 2.0}}), 960);
    // 200 is not one of the declared VALUES and is used all the same: 200 * 10 = 2000, which min
    // holds at 1080.
    EXPECT_EQ(p[0].height(1920, 1080, {{"cells", 200.0}}), 1080);
    // A colour has no number: the size falls back to the render size.
    OV2::test::MessageCapture capture;
    EXPECT_EQ(p[1].width(1920, 1080), 1920);
    EXPECT_TRUE(capture.contains("Expression compilation error"));
    EXPECT_TRUE(p[1].width.inputNames().empty());
    // The text names $divider but ends in a stray bracket. A size that always falls back cannot
    // change with an input, so it reports none.
    EXPECT_TRUE(p[1].height.inputNames().empty()) << "a text that does not parse depends on no input";
}

TEST(IsfSizeExpression, Arithmetic)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    // Evaluated with w = 800, h = 600 and -1 as the fallback. Powers group from the left, so 2^3^2
    // is (2^3)^2 = 64 and not 512. Ceil and floor split 266.67 into 267 and 266. An unknown name,
    // an empty text or max with one argument gives the fallback.
    const Case cases[] = {
        {"w", 800},           {"h/2", 300},          {"w*0.5+h*0.5", 700},  {"-(w-1000)", 200},
        {"2^3^2", 64},        {"w%300", 200},        {"pow(2,10)", 1024},   {"sqrt(h*h)", 600},
        {"ceil(w/3)", 267},   {"floor(w/3)", 266},   {"abs(100-w)", 700},   {"max(w)", -1},
        {"max(w,h)", 800},    {"min(w,h)", 600},     {"min(w/2,max(h,1))", 400}, {"$nobody", -1},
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
    // An even number of signs cancels out, so 300000 of them leave 800 and one more gives -800.
    // 170! is the largest factorial that fits a double: times 0 plus 1 it gives 1, while 171!
    // overflows and falls back. Results too large for an int are clamped to its ends.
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
        // The failure text shows only the first 40 characters, since some of these expressions are
        // hundreds of thousands long.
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
    // These sizes fail the whole parse, unlike a mere syntax error, which loads and falls back to
    // the render size. In the last entry the 300000 signs do not count as nesting, but the 100
    // brackets after them exceed the 64 levels.
    const Case cases[] = {
        {"fac(0/0)", "Invalid ISF format : WIDTH of pass 1 gives no number"},
        {std::string(40000, '(') + "1" + std::string(40000, ')'),
         "Invalid ISF format : WIDTH of pass 1 is nested more than 64 levels deep"},
        {std::string(300000, '-') + std::string(100, '(') + "1" + std::string(100, ')'),
         "Invalid ISF format : WIDTH of pass 1 is nested more than 64 levels deep"},
    };
    for (const Case& c : cases) {
        // The expression is pasted into a JSON string, so a case may hold no quote or backslash.
        // Messages count passes from 1, so the first pass is called pass 1.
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
    // One line of 100000 characters, to show that the cost of the replacement does not explode
    // with the length of a line.
    const std::string longLine(100000, 'x');
    // A match has to be a whole word, and the underscore counts as part of one: img_2 and imgx
    // stay, (img) changes. In "a.b" the dot is a plain character, and the copy preceded by x is
    // left alone.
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
        // The generated functions end in a blank line and the file's code starts with the break
        // after its header, which makes three line breaks. With the one at the end they pin the
        // whole body line, not just a piece of it.
        EXPECT_NE(fs.find("\n\n\n" + c.expected + "\n"), std::string::npos) << c.name;
    }
}

TEST_F(IsfFiles, NumbersPastTheirTypeAreClamped)
{
    const auto parser = parse(R"(/*{"INPUTS":[
        {"NAME":"n","TYPE":"long","DEFAULT":1e300,"MIN":-1e300,"VALUES":[1],"LABELS":[1e300]},
        {"NAME":"f","TYPE":"float","DEFAULT":-1e300,"MAX":1e300}]}*/ void main() {})");
    ASSERT_TRUE(parser->isValid()) << parser->errorMessage();
    const OV2::ISFInput& n = parser->inputs()[0];
    // 1e300 fits neither an int nor a float, and converting it directly would be undefined in C++.
    // DEFAULT and MIN therefore stop at the ends of the int range.
    EXPECT_EQ(n.defaultValue.longValue, INT_MAX);
    EXPECT_EQ(n.min.longValue, INT_MIN);
    // A numeric label passes through a 64-bit integer before it becomes text, so it stops at the
    // end of that wider range.
    EXPECT_EQ(n.values[0].first, std::to_string(LLONG_MAX));
    const OV2::ISFInput& f = parser->inputs()[1];
    // Floats stop at the largest finite value instead of turning into infinity.
    EXPECT_EQ(f.defaultValue.floatValue, -FLT_MAX);
    EXPECT_EQ(f.max.floatValue, FLT_MAX);
}

namespace {

// Gives an empty array when the file cannot be opened. The golden test therefore asserts that both
// texts are non-empty before it compares them.
QByteArray readData(const QString& name)
{
    QFile file(QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/isf/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The whole text of both programs of one shader: the preamble, the headers,
// the declaration block with its banners, the image functions and the code
// as every rule left it.
TEST(IsfGeneratedProgram, GoldenText)
{
    // The folder belongs to the source tree, so the test does not depend on the directory it is
    // started from.
    const QString dir = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/isf/");
    ISFParser parser(dir + "golden.fs", dir + "golden.vs");
    parser.parse();
    ASSERT_TRUE(parser.isValid()) << parser.errorMessage();
    const QByteArray fragment = readData("golden.frag.expected");
    const QByteArray vertex = readData("golden.vert.expected");
    ASSERT_FALSE(fragment.isEmpty());
    ASSERT_FALSE(vertex.isEmpty());
    // Compared byte for byte, so a changed space or line break in the generated text fails too,
    // and an intended change needs new expected files.
    EXPECT_EQ(parser.fragmentSource(), fragment.toStdString());
    EXPECT_EQ(parser.vertexSource(), vertex.toStdString());
}

// The fixed texts every program is built from. The preamble adds two lines
// to the ISF names: the step uniform (TIMEDELTA names it) and iDate.
TEST(IsfGeneratedProgram, FixedTextsAndReservedNames)
{
    // TIME multiplies the time uniform by 0.001, while TIMEDELTA passes its uniform on unscaled.
    // The iMouse and mouse constants are zero, so code that reads a pointer compiles and sees it
    // at the origin.
    EXPECT_EQ(OV2::isfShaderPreamble(), "#version 330 core\n"
                                        "#define PASSINDEX passIndex\n"
                                        "#define RENDERSIZE resolution\n"
                                        "#define TIME (time*0.001)\n"
                                        "#define TIMEDELTA timeDelta\n"
                                        "#define FRAMEINDEX frameIndex\n"
                                        "#define DATE date\n"
                                        "#define iDate date\n"
                                        "#define vv_FragNormCoord texCoords\n"
                                        "#define isf_FragNormCoord texCoords\n"
                                        "#define iResolution vec3(resolution, 1.)\n"
                                        "#define iTime TIME\n"
                                        "#define iGlobalTime TIME\n"
                                        "\n"
                                        "uniform int passIndex;\n"
                                        "uniform vec2 resolution;\n"
                                        "uniform float time;\n"
                                        "uniform float timeDelta;\n"
                                        "uniform int frameIndex;\n"
                                        "uniform vec4 date;\n"
                                        "const vec4 iMouse = vec4(0.);const vec2 mouse = vec2(0.);\n"
                                        "\n");
    // Only the lengths of these two vertex texts are pinned here. Their content is covered by the
    // golden vertex program.
    EXPECT_EQ(OV2::isfVertexShaderInputs().size(), 73u);
    EXPECT_EQ(OV2::isfVertexShaderInit().size(), 78u);
    const std::vector<std::string> reserved = {
        "resolution", "iResolution", "RENDERSIZE", "date", "DATE", "iDate", "time", "iTime", "iGlobalTime",
        "TIME", "frameIndex", "FRAMEINDEX", "mouse", "iMouse", "timeDelta", "TIMEDELTA", "passIndex", "PASSINDEX"};
    // Compared as a list, so the order counts as well. Inputs with one of these names get no
    // declaration of their own, as the preamble already supplies them.
    EXPECT_EQ(OV2::isfReservedUniformNames(), reserved);
}

TEST(IsfGeneratedProgram, RulesRunInTheirOrder)
{
    const char* const patterns[] = {
        "gl_FragColor",
        "vv_vertShaderInit[ ]*[(][ ]*[)][ ]*;",
        "isf_vertShaderInit[ ]*[(][ ]*[)][ ]*;",
        "uniform[ ]*float[ ]*time[ ]*;",
        "uniform[ ]*vec2[ ]*resolution[ ]*;",
        "uniform[ ]*vec2[ ]*mouse[ ]*;",
        "texture2D",
        "#define[ ]*iResolution[ ]*RENDERSIZE",
        "(const)?[ ]*vec3[ ]*iResolution[ ]*;",
        "(const)?[ ]*vec3[ ]*iResolution[ ]*=[ ]*vec3[ ]*[(].*[)][ ]*;",
        "#define[ ]*iTime[ ]*TIME",
        "(const)?[ ]*float[ ]*iTime[ ]*;",
        "(const)?[ ]*float[ ]*iTime[ ]*=.*;",
        "(const)?[ ]*float[ ]*iGlobalTime[ ]*;",
        "(const)?[ ]*float[ ]*iGlobalTime[ ]*=.*;",
        "(const)?[ ]*vec4[ ]*iMouse[ ]*;",
        "(const)?[ ]*vec4[ ]*iMouse[ ]*=[ ]*vec4[ ]*[(].*[)][ ]*;",
    };
    // The rules are in place once the parser is constructed. The two names need not exist, because
    // the files are not opened before parse().
    const ISFParser parser(QStringLiteral("a.fs"), QStringLiteral("a.vs"));
    ASSERT_EQ(parser.replacements().size(), 17u);
    // Checked by position, because the rules run one after the other on the same text and a later
    // one sees what an earlier one left.
    for (size_t i = 0; i < 17; ++i)
        EXPECT_EQ(parser.replacements()[i].pattern, patterns[i]) << i;
    EXPECT_EQ(parser.replacements()[0].replacement, "fragColor");
    // The replacement is two statements on two lines and ends in a line break of its own. It makes
    // the program longer than the file, which the line tracing has to take into account.
    EXPECT_EQ(parser.replacements()[2].replacement,
              "texCoords = textureCoordinates;\ngl_Position = vec4(vertexPosition, 1.f, 1.f);\n");
    EXPECT_EQ(parser.replacements()[6].replacement, "texture");
    EXPECT_EQ(parser.errorMessage(), "Not parsed");
    // Before parse() the declarations hold just their opening banner, to which the parsed inputs
    // and passes are added.
    EXPECT_EQ(parser.uniformDeclarations(), "/********* UNIFORM INPUTS DECLARATION *********/\n");
}

TEST_F(IsfFiles, ShadertoyAndOlderCodeIsConverted)
{
    struct Case
    {
        const char* body;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    // Added to code that defines mainImage, so that the program has an entry point. Code with its
    // own main, with or without void and extra spaces, must not get a second one.
    const char* const wrapper = "\nvoid main(void) {\n    mainImage(fragColor, gl_FragCoord.xy);\n}";
    // The rules take plain text, not whole words, so my_gl_FragColor2 becomes my_fragColor2. They
    // allow spaces but no tab, so the tabbed time uniform stays. A rule ending in .*; runs to the
    // last semicolon of the line, which also removes k.
    const Case cases[] = {
        {"void mainImage(out vec4 c, in vec2 p) { c = vec4(p, 0., 1.); }", {wrapper}, {}},
        {"void main() {}", {}, {wrapper}},
        {"void main(void) {}", {}, {wrapper}},
        {"void  main ( void ) {}", {}, {wrapper}},
        {"void main(){ gl_FragColor = texture2D(a, b); my_gl_FragColor2 = 1; }",
         {"fragColor = texture(a, b);", "my_fragColor2"}, {"gl_FragColor", "texture2D"}},
        {"uniform float time;\nuniform\tfloat time;\nvoid main() {}", {"\n\nuniform\tfloat time;\n"}, {}},
        {"const float iTime = 2.0; float k = 1.0;\nfloat iGlobalTime = TIME;\nvec3 iResolution = vec3(RENDERSIZE, 1.);\n"
         "void main() {}",
         {"\n\n\n\n\nvoid main"}, {"= 2.0", "k = 1.0", "iGlobalTime =", "vec3 iResolution"}},
        {"   varying vec2 v;\nvoid main() {}", {"\nin vec2 v;\n"}, {"varying"}},
    };
    for (const Case& c : cases) {
        const auto parser = parse(QByteArray("/* prose */\n") + c.body);
        ASSERT_TRUE(parser->isValid()) << c.body;
        // The header is prose and declares no image input, which makes the shader generative.
        EXPECT_TRUE(parser->isGenerative());
        const std::string& fs = parser->fragmentSource();
        for (const char* text : c.present)
            EXPECT_NE(fs.find(text), std::string::npos) << c.body << " lacks " << text;
        for (const char* text : c.absent) {
            // Only the code counts: the function block names no rewritten word.
            EXPECT_EQ(fs.find(text, fs.find("vec2 IMG_SIZE")), std::string::npos) << c.body << " keeps " << text;
        }
    }
    // A vertex file's varying goes out, its initialisation becomes the two lines.
    OV2::test::writeAll(dir.filePath("v.vs"), "  varying vec2 v;\nvoid main() { vv_vertShaderInit ( ) ; v = vec2(0.); }");
    // A comment holding a single space is enough of a header, so this pair loads and the vertex
    // text can be examined.
    OV2::test::writeAll(dir.filePath("v.fs"), "/* */ void main() {}");
    ISFParser again(dir.filePath("v.fs"), dir.filePath("v.vs"));
    again.parse();
    ASSERT_TRUE(again.isValid()) << again.errorMessage();
    // The indent before varying is dropped with the word, and the spaces inside the call are
    // matched. The replacement ends in a line break, so the rest of the original line moves to a
    // line of its own.
    EXPECT_NE(again.vertexSource().find("\nout vec2 v;\nvoid main() { texCoords = textureCoordinates;\n"
                                        "gl_Position = vec4(vertexPosition, 1.f, 1.f);\n v = vec2(0.); }"),
              std::string::npos)
        << again.vertexSource();
}

TEST_F(IsfFiles, DeclarationsSkipReservedNamesAndRepeats)
{
    const auto parser = parse(R"(/*{
        "INPUTS":[{"NAME":"TIME","TYPE":"float"},{"NAME":"mouse","TYPE":"point2D"},{"NAME":"passIndex","TYPE":"long"},{"NAME":"speed","TYPE":"float"},
                  {"NAME":"go","TYPE":"event"},{"NAME":"n","TYPE":"long"},{"NAME":"c","TYPE":"color"}],
        "PASSES":[{"TARGET":"bufferA"},{"TARGET":"bufferA"},{}]}*/ void main() {})");
    ASSERT_TRUE(parser->isValid()) << parser->errorMessage();
    // TIME, mouse and passIndex are reserved and stay out. An event is declared as a bool and a
    // long as an int. The target named twice gets one sampler and one rectangle uniform, since
    // GLSL does not allow a second declaration that conflicts with the first.
    EXPECT_EQ(parser->uniformDeclarations(),
              "/********* UNIFORM INPUTS DECLARATION *********/\n"
              "uniform float speed;\n"
              "uniform bool go;\n"
              "uniform int n;\n"
              "uniform vec4 c;\n"
              "/********************* PASSES ******************/\n"
              "uniform sampler2D bufferA;\n"
              "uniform vec4 _bufferA_imgRect;\n"
              "/**********************************************/\n\n");
}

TEST_F(IsfFiles, KindsFollowTheImageCount)
{
    struct Case
    {
        const char* inputs;
        bool generative, post, transition;
    };
    // No image makes a generator, one a post-process and two a transition. Three images fit none
    // of the kinds, and the shader is still valid. The type is counted in either case.
    const Case cases[] = {
        {"[]", true, false, false},
        {R"([{"NAME":"inputImage","TYPE":"image"}])", false, true, false},
        {R"([{"NAME":"a","TYPE":"image"},{"NAME":"b","TYPE":"IMAGE"}])", false, false, true},
        {R"([{"NAME":"a","TYPE":"image"},{"NAME":"b","TYPE":"image"},{"NAME":"c","TYPE":"image"}])", false, false, false},
    };
    for (const Case& c : cases) {
        const auto parser = parse(QByteArray("/*{\"INPUTS\":") + c.inputs + "}*/ void main() {}");
        ASSERT_TRUE(parser->isValid()) << c.inputs;
        EXPECT_EQ(parser->isGenerative(), c.generative) << c.inputs;
        EXPECT_EQ(parser->isPostProcessing(), c.post) << c.inputs;
        EXPECT_EQ(parser->isTransition(), c.transition) << c.inputs;
    }
    const auto transition = parse(R"(/*{"INPUTS":[{"NAME":"a","TYPE":"image"},{"NAME":"b","TYPE":"image"}]}*/ void main() {})");
    // Two images keep the names the header gives them. The renaming to processedImage applies to a
    // lone image.
    EXPECT_EQ(transition->inputs()[0].name, "a");
    EXPECT_EQ(transition->inputs()[1].name, "b");
}

TEST_F(IsfFiles, InputsWithoutDefaultStartAtTheFormatsDefault)
{
    const auto parser = parse(R"(/*{"INPUTS":[
        {"NAME":"f","TYPE":"float","MIN":0.5,"MAX":2},
        {"NAME":"b","TYPE":"bool"},
        {"NAME":"n","TYPE":"long","VALUES":[3,5],"LABELS":["x","y"]},
        {"NAME":"m","TYPE":"long"},
        {"NAME":"p","TYPE":"point2D"},
        {"NAME":"c","TYPE":"color"},
        {"NAME":"given","TYPE":"float","DEFAULT":0.75}]}*/ void main() {})");
    ASSERT_TRUE(parser->isValid());
    const auto& in = parser->inputs();
    // For each of these inputs a start value exists, with or without a DEFAULT in the header.
    for (const OV2::ISFInput& input : in)
        EXPECT_TRUE(ISFParser::startValue(input).isSet) << input.name;
    EXPECT_FALSE(in[0].defaultValue.isSet); // the header's own value stays unset
    // The start is 0 even though MIN is 0.5: a missing DEFAULT is not raised into the range.
    EXPECT_EQ(ISFParser::startValue(in[0]).floatValue, 0.f);
    EXPECT_FALSE(ISFParser::startValue(in[1]).boolValue);
    // A long with VALUES starts at the first of them, here 3, and one without a list starts at 0.
    EXPECT_EQ(ISFParser::startValue(in[2]).longValue, 3);
    EXPECT_EQ(ISFParser::startValue(in[3]).longValue, 0);
    EXPECT_EQ(ISFParser::startValue(in[4]).pointValue[1], 0.f);
    // Index 3 is the alpha, so a colour without a DEFAULT starts fully transparent, not opaque
    // black.
    EXPECT_EQ(ISFParser::startValue(in[5]).colorValue[3], 0.f);
    EXPECT_EQ(ISFParser::startValue(in[6]).floatValue, 0.75f);
}

TEST(IsfImported, ImagesLoadFromBesideTheShaderInBothForms)
{
    const QString dir = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/isf/");
    // One file lists its import as an object keyed by name, the other as an array with a NAME
    // field. Both have to give the same image, uniform and rectangle.
    for (const char* name : {"imported_object.fs", "imported_list.fs"}) {
        ISFParser parser(dir + name, QStringLiteral(":/shaders/postprocessing/core/passthrough.vs"));
        parser.parse();
        ASSERT_TRUE(parser.isValid()) << name << parser.errorMessage();
        ASSERT_EQ(parser.importedImages().size(), 1u) << name;
        EXPECT_EQ(parser.importedImages()[0].name, "picture");
        // The path in the header is relative and is resolved against the folder of the shader, not
        // against the working directory.
        EXPECT_EQ(parser.importedImages()[0].path, dir + "quad.png");
        EXPECT_NE(parser.fragmentSource().find("uniform sampler2D picture;\n"), std::string::npos);
        EXPECT_EQ(parser.imageRectUniforms(), std::vector<std::string>{"_picture_imgRect"});
        EXPECT_TRUE(parser.isGenerative()) << "an imported image is no input";
    }
    // A device, a folder or a file that is no image fails the same way, without waiting on it.
    QTemporaryDir temporary;
    OV2::test::writeAll(temporary.filePath("notanimage.png"), "plain text");
    // Reading standard input could block for ever, so such a path has to fail before it is read.
    // The plain text file is an ordinary file and fails because it holds no image.
    for (const QString& path : {QStringLiteral("/dev/stdin"), temporary.path(), temporary.filePath("notanimage.png")}) {
        OV2::test::writeAll(temporary.filePath("s.fs"),
                            QByteArray("/*{\"IMPORTED\":{\"p\":{\"PATH\":\"") + path.toUtf8() + "\"}}}*/ void main() {}");
        ISFParser odd(temporary.filePath("s.fs"), dir + "withvertex.vs");
        odd.parse();
        EXPECT_FALSE(odd.isValid()) << path.toStdString();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The path that follows differs from case to case.
        EXPECT_EQ(odd.errorMessage().rfind("Could not open imported image \"", 0), 0u) << odd.errorMessage();
    }
    ISFParser missing(dir + "imported_missing.fs", dir + "withvertex.vs");
    missing.parse();
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(missing.errorMessage(), "Could not open imported image \"" + (dir + "nowhere.png").toStdString() + "\"");
}

TEST(IsfVersionLine, RaisedToTheContextsVersion)
{
    const std::string program = "#version 330 core\nvoid main() {}\n";
    // Only the number changes, and only upwards: asking for 330 or 150 leaves a 330 program alone.
    // A text without a version line comes back as it was, with none added.
    EXPECT_EQ(ISFParser::withGlslVersion(program, 450), "#version 450 core\nvoid main() {}\n");
    EXPECT_EQ(ISFParser::withGlslVersion(program, 330), program);
    EXPECT_EQ(ISFParser::withGlslVersion(program, 150), program);
    EXPECT_EQ(ISFParser::withGlslVersion("void main() {}\n", 450), "void main() {}\n");
}

TEST_F(IsfFiles, RewritesTakeWholeRunsAndEndOnTheLine)
{
    struct Case
    {
        std::string body;
        std::string expected;
    };
    const std::string many(200000, ' ');
    // A line on which a match could begin at 20000 places. Without a semicolon no place leads to a
    // match, so a search that rescans the line from each of them would take quadratic time.
    std::string repeated;
    for (int i = 0; i < 20000; ++i)
        repeated += "float iTime=";
    // Const is optional and needs no word boundary, so xconst loses all but its x. The match runs
    // to the last semicolon on the line, which takes y = 2 along. It does not cross a line break,
    // so a semicolon on the next line leaves the declaration in place.
    const Case cases[] = {
        {"  float iTime;\nx", "\nx"},
        {"xconst   float iTime = 1.0; y = 2;\nz", "x\nz"},
        {"float iTime = 1.0\n;", "float iTime = 1.0\n;"},
        {"vec3 iResolution = vec3(1.) ; vec3(2.);\n", "\n"},
        {"vec3 iResolution = vec3(1.);\n) ;", "\n) ;"},
        // Long lines cost their length once, not once per possible start.
        {many + "x", many + "x"},
        {many + "float iTime;", ""},
        {repeated, repeated},
        {repeated + ";", ""},
    };
    for (const Case& c : cases) {
        const auto parser = parse(QByteArray::fromStdString("/* x */" + c.body + "\nvoid main() {}\n"));
        ASSERT_TRUE(parser->isValid());
        const std::string& fs = parser->fragmentSource();
        // Cuts the file's own code out of the program. 41 is the length of the searched text, the
        // end of the last image function. The 16 below is the length of the main line added to
        // each case, with its two line breaks.
        const size_t body = fs.find("return vec2(textureSize(sampler, 0));\n}\n\n") + 41;
        EXPECT_EQ(fs.substr(body, fs.size() - body - 16), c.expected) << c.body.substr(0, 60);
    }
}

TEST_F(IsfFiles, ManyInputsAndRepeatedNamesAreDeclaredOnce)
{
    // The same name twice, followed by 30000 different ones, so that finding repeats by comparing
    // every pair would show in the running time.
    std::string inputs = R"({"NAME":"x","TYPE":"float"},{"NAME":"x","TYPE":"float"})";
    for (int i = 0; i < 30000; ++i)
        inputs += R"(,{"NAME":"in)" + std::to_string(i) + R"(","TYPE":"bool"})";
    const auto parser = parse(QByteArray::fromStdString("/*{\"INPUTS\":[" + inputs + "]}*/ void main() {}"));
    ASSERT_TRUE(parser->isValid());
    // The repeated input stays in the list, 2 + 30000 = 30002. Only the declarations leave the
    // second one out.
    EXPECT_EQ(parser->inputs().size(), 30002u);
    const std::string& declarations = parser->uniformDeclarations();
    const size_t first = declarations.find("uniform float x;\n");
    ASSERT_NE(first, std::string::npos);
    // Searching again from just after the first hit shows that there is no second declaration of
    // x.
    EXPECT_EQ(declarations.find("uniform float x;\n", first + 1), std::string::npos);
    EXPECT_NE(declarations.find("uniform bool in29999;\n"), std::string::npos);
}

namespace {

// The line of a generated program that holds the text, counted from 1.
int programLineOf(const std::string& program, const std::string& text)
{
    // Counts the line breaks before the text and adds one, so a text on the first line gives 1. 0
    // means it was not found, which the callers assert against.
    const size_t at = program.find(text);
    return at == std::string::npos ? 0 : 1 + int(std::count(program.begin(), program.begin() + long(at), '\n'));
}

} // namespace

// A compiler counts the lines of the generated program, which puts the
// preamble, the declarations and the image functions before the file's code
// and rewrites some of it: every line of the code is traced back to its
// line in the operator's file, the fragment file or the vertex file.
TEST_F(IsfFiles, GeneratedLinesAreTracedBackToTheFilesLines)
{
    struct Case
    {
        const char* what;
        const char* fragment;
        const char* vertex; // null: a plain one
        ISFParser::Stage stage;
        const char* marker;
        int line;
    };
    const Case cases[] = {
        {"the header's end starts the code", "/*{\n\"INPUTS\": [{\"NAME\": \"speed\", \"TYPE\": \"float\"}]\n}*/ "
                                             "float a = MARK;\nvoid main() {}\n",
         nullptr, ISFParser::Stage::Fragment, "MARK", 3},
        {"rewritten lines stay where they were", "/*{}*/\nuniform float time;\nvoid main() {\n"
                                                 "    gl_FragColor = texture2D(x, y);\n    MARK;\n}\n",
         nullptr, ISFParser::Stage::Fragment, "MARK", 5},
        {"shadertoy code", "/* prose */\n\nvoid mainImage(out vec4 c, in vec2 p)\n{\n    c = MARK;\n}\n", nullptr,
         ISFParser::Stage::Fragment, "MARK", 5},
        {"the call of mainImage points at it", "/* prose */\n\nvoid mainImage(out vec4 c, in vec2 p)\n{\n}\n", nullptr,
         ISFParser::Stage::Fragment, "mainImage(fragColor", 3},
        {"a vertex file, after its two-line initialisation", "/*{}*/ void main() {}\n",
         "void main()\n{\n    vv_vertShaderInit();\n    MARK;\n}\n", ISFParser::Stage::Vertex, "MARK", 4},
        {"the program's own lines", "/*{}*/ void main() {}\n", nullptr, ISFParser::Stage::Fragment,
         "uniform vec2 resolution;", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString fs = dir.filePath("traced.fs");
        const QString vs = dir.filePath("traced.vs");
        OV2::test::writeAll(fs, c.fragment);
        // The default vertex file holds the initialisation call, so the vertex program has its
        // extra lines in these cases too.
        OV2::test::writeAll(vs, c.vertex ? c.vertex : "void main() { vv_vertShaderInit(); }\n");
        ISFParser parser(fs, vs);
        parser.parse();
        ASSERT_TRUE(parser.isValid()) << parser.errorMessage();
        const std::string& program =
            c.stage == ISFParser::Stage::Vertex ? parser.vertexSource() : parser.fragmentSource();
        const int generated = programLineOf(program, c.marker);
        ASSERT_GT(generated, 0) << program;
        // The generated line has to differ from the expected one, otherwise a sourceLine that
        // returned its argument unchanged would pass.
        EXPECT_GT(generated, c.line) << "the program adds lines before the code";
        EXPECT_EQ(parser.sourceLine(c.stage, generated), c.line) << program;
    }
}

// The compilers' logs name lines in their own forms; each becomes the file
// and its line, and what cannot be read stays as it is.
TEST_F(IsfFiles, CompileLogsNameTheFilesLines)
{
    const auto parser = parse("/*{}*/\n\nvoid main() {\n    MARK;\n}\n");
    ASSERT_TRUE(parser->isValid()) << parser->errorMessage();
    const int g = programLineOf(parser->fragmentSource(), "MARK");
    ASSERT_GT(g, 4);
    struct Case
    {
        const char* compiler;
        QString log;
        QString told;
    };
    const QString n = QString::number(g);
    const Case cases[] = {
        {"Mesa", "0:" + n + "(5): error: `MARK' undeclared\n",
         QStringLiteral("shader.fs, line 4: error: `MARK' undeclared")},
        {"NVIDIA", "0(" + n + ") : error C1008: undefined variable \"MARK\"\n",
         QStringLiteral("shader.fs, line 4: error C1008: undefined variable \"MARK\"")},
        {"AMD", "ERROR: 0:" + n + ": 'MARK' : undeclared identifier\nERROR: 1 compilation errors.  No code generated.\n",
         QStringLiteral("shader.fs, line 4: error: 'MARK' : undeclared identifier\n"
                        "ERROR: 1 compilation errors.  No code generated.")},
        {"the program's own line", QStringLiteral("0:3(1): warning: something\n"),
         QStringLiteral("shader.fs: warning: something")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parser->describeCompileLog(ISFParser::Stage::Fragment, c.log), c.told) << c.compiler;
    // The number was taken from the fragment program and means nothing in the vertex one, so only
    // the file name at the start is checked.
    EXPECT_TRUE(parser->describeCompileLog(ISFParser::Stage::Vertex, "0:" + n + "(1): error: x")
                    .startsWith(QStringLiteral("shader.vs")))
        << "the vertex program names the vertex file";
}
