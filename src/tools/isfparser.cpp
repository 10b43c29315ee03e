#include "src/tools/isfparser.h"

#include "src/core/base/picturedecoding.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace OV2 {

namespace {

// The first key that an object of the JSON text names twice (escapes
// decoded, as a JSON reader compares keys); empty when there is none. Text
// that stops being JSON ends the scan: what came before it was looked at.
QString duplicateJsonKey(const std::string& text)
{
    struct Level
    {
        bool object = false;
        bool expectKey = false;
        QSet<QString> keys;
    };
    std::vector<Level> levels;
    const size_t n = text.size();
    size_t i = 0;
    // At an opening quote: the string up to its closing quote.
    auto readString = [&](QString& out) {
        ++i;
        size_t start = i;
        while (i < n) {
            const char c = text[i];
            if (c == '"') {
                out += QString::fromUtf8(text.data() + start, int(i - start));
                ++i;
                return true;
            }
            if (c != '\\') {
                ++i;
                continue;
            }
            out += QString::fromUtf8(text.data() + start, int(i - start));
            if (i + 1 >= n)
                return false;
            const char e = text[i + 1];
            i += 2;
            switch (e) {
            case 'b': out += QLatin1Char('\b'); break;
            case 'f': out += QLatin1Char('\f'); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'u': {
                bool ok = false;
                const ushort code = i + 4 <= n ? QString::fromLatin1(text.data() + i, 4).toUShort(&ok, 16) : 0;
                if (!ok)
                    return false;
                out += QChar(code);
                i += 4;
                break;
            }
            default: out += QLatin1Char(e); break;
            }
            start = i;
        }
        return false;
    };
    while (i < n) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            levels.push_back(Level{c == '{', c == '{', {}});
            ++i;
        } else if (c == '}' || c == ']') {
            if (!levels.empty())
                levels.pop_back();
            ++i;
        } else if (c == ',') {
            if (!levels.empty() && levels.back().object)
                levels.back().expectKey = true;
            ++i;
        } else if (c == '"') {
            QString value;
            if (!readString(value))
                return {};
            if (!levels.empty() && levels.back().object && levels.back().expectKey) {
                levels.back().expectKey = false;
                if (levels.back().keys.contains(value))
                    return value;
                levels.back().keys.insert(value);
            }
        } else {
            ++i;
        }
    }
    return {};
}

// Casts a double to an integer type, clamped to its range; NaN gives 0.
template <typename Int>
Int clampedCast(double v)
{
    constexpr Int lowest = std::numeric_limits<Int>::min();
    constexpr Int highest = std::numeric_limits<Int>::max();
    if (std::isnan(v))
        return 0;
    if (v <= double(lowest))
        return lowest;
    // -lowest is a power of two, exact in a double, one past the largest value.
    if (v >= -double(lowest))
        return highest;
    return static_cast<Int>(v);
}

// A double narrowed to float, clamped to the float range first.
float clampedFloat(double v)
{
    constexpr double highest = std::numeric_limits<float>::max();
    return static_cast<float>(std::isnan(v) ? v : std::clamp(v, -highest, highest));
}

// Small arithmetic evaluator for pass sizes: + - * / % ^, unary signs,
// parentheses, numbers, the variables w and h, inputs' values as $name, and
// the usual functions.
class SizeExpression
{
public:
    enum class Error { None, Syntax, TooDeep, NotANumber };
    // Deeper nesting than any size needs; the bound keeps the recursive
    // descent well inside the stack of any thread.
    static constexpr int MaxNesting = 64;

    SizeExpression(const std::string& text, double w, double h, const ISFPassSize::InputValues* inputs = nullptr)
        : m_s(text), m_w(w), m_h(h), m_inputs(inputs)
    {
    }

    bool evaluate(double& result)
    {
        result = parseSum();
        skip();
        if (m_error == Error::None && m_pos != m_s.size())
            m_error = Error::Syntax;
        if (m_error == Error::None && std::isnan(result))
            m_error = Error::NotANumber;
        return m_error == Error::None;
    }
    Error error() const { return m_error; }

private:
    // Counts one level of recursion for as long as it lives.
    class Nest
    {
    public:
        explicit Nest(SizeExpression& e) : m_e(e)
        {
            if (++m_e.m_depth > MaxNesting)
                m_e.fail(Error::TooDeep);
        }
        ~Nest() { --m_e.m_depth; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

    private:
        SizeExpression& m_e;
    };

    bool ok() const { return m_error == Error::None; }
    void skip()
    {
        while (m_pos < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_pos])))
            ++m_pos;
    }
    bool eat(char c)
    {
        skip();
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    double fail(Error e = Error::Syntax)
    {
        if (m_error == Error::None)
            m_error = e;
        return 0.0;
    }
    double parseSum()
    {
        const Nest nest(*this);
        if (!ok())
            return 0.0;
        double v = parseProduct();
        while (ok()) {
            if (eat('+'))
                v += parseProduct();
            else if (eat('-'))
                v -= parseProduct();
            else
                break;
        }
        return v;
    }
    double parseProduct()
    {
        double v = parsePower();
        while (ok()) {
            if (eat('*'))
                v *= parsePower();
            else if (eat('/'))
                v /= parsePower();
            else if (eat('%'))
                v = std::fmod(v, parsePower());
            else
                break;
        }
        return v;
    }
    double parsePower()
    {
        double v = parseUnary();
        while (ok() && eat('^')) {
            const double exponent = parseUnary();
            // pow(NaN, 0) is 1: refuse the NaN before it disappears.
            if (std::isnan(v) || std::isnan(exponent))
                return fail(Error::NotANumber);
            v = std::pow(v, exponent);
        }
        return v;
    }
    double parseUnary()
    {
        // A run of signs is read in a loop, not one call per sign.
        bool negative = false;
        while (ok()) {
            if (eat('-'))
                negative = !negative;
            else if (!eat('+'))
                break;
        }
        const double v = parsePrimary();
        return negative ? -v : v;
    }
    double parsePrimary()
    {
        skip();
        if (m_pos >= m_s.size())
            return fail();
        if (eat('(')) {
            const double v = parseSum();
            return eat(')') ? v : fail();
        }
        const char c = m_s[m_pos];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            const char* begin = m_s.c_str() + m_pos;
            char* end = nullptr;
            const double v = std::strtod(begin, &end);
            if (end == begin)
                return fail();
            m_pos += static_cast<size_t>(end - begin);
            return v;
        }
        if (c == '$') {
            size_t end = ++m_pos;
            while (end < m_s.size() && (std::isalnum(static_cast<unsigned char>(m_s[end])) || m_s[end] == '_'))
                ++end;
            const std::string name = m_s.substr(m_pos, end - m_pos);
            m_pos = end;
            const auto found = m_inputs ? m_inputs->find(name) : ISFPassSize::InputValues::const_iterator();
            return !m_inputs || found == m_inputs->end() ? fail() : found->second;
        }
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return fail();
        size_t start = m_pos;
        while (m_pos < m_s.size() && (std::isalnum(static_cast<unsigned char>(m_s[m_pos])) || m_s[m_pos] == '_'))
            ++m_pos;
        const std::string name = m_s.substr(start, m_pos - start);
        if (name == "w")
            return m_w;
        if (name == "h")
            return m_h;
        if (name == "pi")
            return M_PI;
        if (name == "e" && !peekParen())
            return M_E;
        std::vector<double> args;
        if (!eat('('))
            return fail();
        if (!eat(')')) {
            do
                args.push_back(parseSum());
            while (ok() && eat(','));
            if (!eat(')'))
                return fail();
        }
        for (double a : args)
            if (std::isnan(a))
                return fail(Error::NotANumber);
        return call(name, args);
    }
    bool peekParen()
    {
        skip();
        return m_pos < m_s.size() && m_s[m_pos] == '(';
    }
    static double factorial(double n)
    {
        if (std::isnan(n) || n < 0)
            return NAN;
        // 171! is past the largest double: the loop never runs longer.
        if (n > 170)
            return INFINITY;
        double r = 1;
        for (int i = 2; i <= static_cast<int>(n); ++i)
            r *= static_cast<double>(i);
        return r;
    }
    double call(const std::string& name, const std::vector<double>& a)
    {
        using F1 = double (*)(double);
        static const std::pair<const char*, F1> unary[] = {
            {"abs", std::fabs},   {"acos", std::acos}, {"asin", std::asin}, {"atan", std::atan},
            {"ceil", std::ceil},  {"cos", std::cos},   {"cosh", std::cosh}, {"exp", std::exp},
            {"floor", std::floor}, {"ln", std::log},   {"log", std::log10}, {"log10", std::log10},
            {"sin", std::sin},    {"sinh", std::sinh}, {"sqrt", std::sqrt}, {"tan", std::tan},
            {"tanh", std::tanh},  {"fac", factorial},
        };
        if (a.size() == 1) {
            for (const auto& f : unary)
                if (name == f.first)
                    return f.second(a[0]);
        }
        if (a.size() == 2) {
            if (name == "atan2")
                return std::atan2(a[0], a[1]);
            if (name == "pow")
                return std::pow(a[0], a[1]);
            if (name == "min")
                return std::min(a[0], a[1]);
            if (name == "max")
                return std::max(a[0], a[1]);
            if (name == "ncr")
                return factorial(a[0]) / (factorial(a[1]) * factorial(a[0] - a[1]));
            if (name == "npr")
                return factorial(a[0]) / factorial(a[0] - a[1]);
        }
        if (a.empty() && name == "e")
            return M_E;
        if (a.empty() && name == "pi")
            return M_PI;
        return fail();
    }

    const std::string m_s;
    const double m_w;
    const double m_h;
    const ISFPassSize::InputValues* m_inputs;
    size_t m_pos = 0;
    int m_depth = 0;
    Error m_error = Error::None;
};

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Replaces every occurrence of word that no word character touches on
// either side. A plain scan, linear in the text: the name comes from the
// file and is no pattern.
void replaceWholeWord(std::string& text, const std::string& word, const std::string& by)
{
    if (word.empty())
        return;
    const bool identifier = std::all_of(word.begin(), word.end(), isWordCharacter);
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    if (identifier) {
        // Only a whole run of word characters can be the word.
        size_t pos = 0;
        while (pos < text.size()) {
            if (!isWordCharacter(text[pos])) {
                ++pos;
                continue;
            }
            size_t end = pos;
            while (end < text.size() && isWordCharacter(text[end]))
                ++end;
            if (end - pos == word.size() && text.compare(pos, word.size(), word) == 0) {
                out.append(text, from, pos - from);
                out.append(by);
                from = end;
            }
            pos = end;
        }
    } else {
        // A name no shader can declare; replaced where it stands alone all the same.
        for (size_t pos = text.find(word, from); pos != std::string::npos; pos = text.find(word, pos + 1)) {
            if (pos < from)
                continue;
            const size_t end = pos + word.size();
            if ((pos > 0 && isWordCharacter(text[pos - 1]) && isWordCharacter(word.front()))
                || (end < text.size() && isWordCharacter(text[end]) && isWordCharacter(word.back())))
                continue;
            out.append(text, from, pos - from);
            out.append(by);
            from = end;
        }
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

std::string toStd(const QString& s)
{
    return s.toStdString();
}

} // namespace

// The texts of the generated programs. The renderer sets the preamble's
// uniforms on every program it draws and feeds the quad's two attributes
// by these names.
const std::string& isfShaderPreamble()
{
    static const std::string text =
        "#version 330 core\n"
        "#define PASSINDEX passIndex\n"
        "#define RENDERSIZE resolution\n"
        "#define TIME (time*0.001)\n"
        "#define TIMEDELTA timeDelta\n"
        "#define FRAMEINDEX frameIndex\n"
        "#define DATE date\n"
        // iDate is a reserved name: without this line a shader using it
        // would not compile.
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
        // Declared although TIMEDELTA only renames it: the renderer feeds
        // "timeDelta" on every frame, and a shader using TIMEDELTA compiles.
        "uniform float timeDelta;\n"
        "uniform int frameIndex;\n"
        "uniform vec4 date;\n"
        "const vec4 iMouse = vec4(0.);const vec2 mouse = vec2(0.);\n"
        "\n";
    return text;
}

const std::string& isfVertexShaderInputs()
{
    static const std::string text = "in vec2 textureCoordinates;\nin vec2 vertexPosition;\nout vec2 texCoords;\n\n";
    return text;
}

const std::string& isfVertexShaderInit()
{
    static const std::string text = "texCoords = textureCoordinates;\ngl_Position = vec4(vertexPosition, 1.f, 1.f);\n";
    return text;
}

// Names the preamble gives: an input of that name is not declared again.
const std::vector<std::string>& isfReservedUniformNames()
{
    static const std::vector<std::string> names = {
        "resolution", "iResolution", "RENDERSIZE", "date",       "DATE",       "iDate",
        "time",       "iTime",       "iGlobalTime", "TIME",      "frameIndex", "FRAMEINDEX",
        "mouse",      "iMouse",      "timeDelta",  "TIMEDELTA",
        // The preamble declares passIndex too: an input of that name would
        // be a second declaration and the program would not compile.
        "passIndex",  "PASSINDEX",
    };
    return names;
}

namespace {

const char* const FragmentHeader = "in vec2 texCoords;\nout vec4 fragColor;\n\n";

const char* const OpeningBanner = "/********* UNIFORM INPUTS DECLARATION *********/\n";
const char* const PassesBanner = "/********************* PASSES ******************/\n";
const char* const ClosingBanner = "/**********************************************/\n\n";

// IMG_PIXEL takes pixel coordinates of the image it reads, at that image's
// own size: a target or an imported image need not have the render size.
const char* const ImageFunctions =
    "vec4 IMG_NORM_PIXEL(sampler2D sampler, vec2 pct) {\n    return texture(sampler, pct);\n}\n"
    "vec4 IMG_NORM_PIXEL(sampler2D sampler, vec2 pct, float bias) {\n    return texture(sampler, pct, bias);\n}\n"
    "\n"
    "vec4 IMG_PIXEL(sampler2D sampler, vec2 pct) {\n"
    "    return texture(sampler, pct / vec2(textureSize(sampler, 0)));\n}\n"
    "vec4 IMG_PIXEL(sampler2D sampler, vec2 pct, float bias) {\n"
    "    return texture(sampler, pct / vec2(textureSize(sampler, 0)), bias);\n}\n"
    "\n"
    "vec4 IMG_THIS_PIXEL(sampler2D sampler) {\n    return texture(sampler, texCoords);\n}\n"
    "vec4 IMG_THIS_PIXEL(sampler2D sampler, float bias) {\n    return texture(sampler, texCoords, bias);\n}\n"
    "\n"
    "vec4 IMG_THIS_NORM_PIXEL(sampler2D sampler) {\n    return texture(sampler, texCoords);\n}\n"
    "vec4 IMG_THIS_NORM_PIXEL(sampler2D sampler, float bias) {\n    return texture(sampler, texCoords, bias);\n}\n"
    "\n"
    "vec4 IMG_NORM_PIXEL_2D(sampler2D sampler, vec2 pct, vec2 normLoc) {\n"
    "    vec2 coord = normLoc;\n    return texture(sampler, coord * pct);\n}\n"
    "vec4 IMG_PIXEL_2D(sampler2D sampler, vec2 pct, vec2 loc) {\n"
    "    return IMG_NORM_PIXEL_2D(sampler, pct, loc / RENDERSIZE);\n}\n"
    "vec4 IMG_THIS_NORM_PIXEL_2D(sampler2D sampler, vec2 pct) {\n"
    "    vec2 coord = vv_FragNormCoord;\n    return texture(sampler, coord * pct);\n}\n"
    "vec4 IMG_THIS_PIXEL_2D(sampler2D sampler, vec2 pct) {\n"
    "    return IMG_THIS_NORM_PIXEL_2D(sampler, pct);\n}\n"
    "vec4 IMG_NORM_PIXEL_RECT(sampler2DRect sampler, vec2 pct, vec2 normLoc) {\n"
    "    vec2 coord = normLoc;\n    return texture(sampler, coord * RENDERSIZE);\n}\n"
    "vec4 IMG_PIXEL_RECT(sampler2DRect sampler, vec2 pct, vec2 loc) {\n"
    "    return IMG_NORM_PIXEL_RECT(sampler, pct, loc / RENDERSIZE);\n}\n"
    "vec4 IMG_THIS_NORM_PIXEL_RECT(sampler2DRect sampler, vec2 pct) {\n"
    "    vec2 coord = vv_FragNormCoord;\n    return texture(sampler, coord * RENDERSIZE);\n}\n"
    "vec4 IMG_THIS_PIXEL_RECT(sampler2DRect sampler, vec2 pct) {\n"
    "    return IMG_THIS_NORM_PIXEL_RECT(sampler, pct);\n}\n"
    "vec2 IMG_SIZE(sampler2D sampler) {\n    return vec2(textureSize(sampler, 0));\n}\n"
    "\n";

const char* const MainPattern = "void[ ]*main[ ]*[(][ ]*(void)?[ ]*[)]";
const char* const MainWrapper = "\nvoid main(void) {\n    mainImage(fragColor, gl_FragCoord.xy);\n}";

// The fixed rewrites, in the order they run.
std::vector<ISFRewriteRule> fixedRules()
{
    return {
        {"gl_FragColor", "fragColor"},
        {"vv_vertShaderInit[ ]*[(][ ]*[)][ ]*;", isfVertexShaderInit()},
        {"isf_vertShaderInit[ ]*[(][ ]*[)][ ]*;", isfVertexShaderInit()},
        {"uniform[ ]*float[ ]*time[ ]*;", ""},
        {"uniform[ ]*vec2[ ]*resolution[ ]*;", ""},
        {"uniform[ ]*vec2[ ]*mouse[ ]*;", ""},
        {"texture2D", "texture"},
        {"#define[ ]*iResolution[ ]*RENDERSIZE", ""},
        {"(const)?[ ]*vec3[ ]*iResolution[ ]*;", ""},
        {"(const)?[ ]*vec3[ ]*iResolution[ ]*=[ ]*vec3[ ]*[(].*[)][ ]*;", ""},
        {"#define[ ]*iTime[ ]*TIME", ""},
        {"(const)?[ ]*float[ ]*iTime[ ]*;", ""},
        {"(const)?[ ]*float[ ]*iTime[ ]*=.*;", ""},
        {"(const)?[ ]*float[ ]*iGlobalTime[ ]*;", ""},
        {"(const)?[ ]*float[ ]*iGlobalTime[ ]*=.*;", ""},
        {"(const)?[ ]*vec4[ ]*iMouse[ ]*;", ""},
        {"(const)?[ ]*vec4[ ]*iMouse[ ]*=[ ]*vec4[ ]*[(].*[)][ ]*;", ""},
    };
}

// Shader code holds bytes of any encoding: through Latin-1 every byte is one
// character and comes back unchanged.
QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

std::string bytes(const QString& text)
{
    const QByteArray b = text.toLatin1();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// A pattern of the rules as the regular expression engine takes it.
QRegularExpression rulePattern(const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::DontCaptureOption);
}

bool isLineEnd(QChar c)
{
    // The line terminators of an ECMAScript pattern's "." in Latin-1.
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Every match of a rule's pattern, left to right, replaced by the replacement
// as it stands (no substitution markers), in time linear in the text: a
// leading "[ ]*" is only tried where no space precedes (a match starting
// later in a run of spaces is never the leftmost one, and no match ends with
// a space that another could start after), and a ".*" runs to the last
// occurrence of what follows it on the line, found once per line.
QString replaceMatches(const QString& text, const std::string& rule, const QString& replacement,
                       std::vector<std::pair<int, int>>* matches = nullptr)
{
    QString pattern = latin1(rule);
    if (pattern.startsWith(QLatin1String("(const)?[ ]*")))
        pattern = QStringLiteral("(?:const|(?<! ))") + pattern.mid(8);
    else if (pattern.startsWith(QLatin1String("[ ]*")))
        pattern = QStringLiteral("(?<! )") + pattern;
    const int any = pattern.indexOf(QLatin1String(".*"));
    const QRegularExpression head = rulePattern(any < 0 ? pattern : pattern.left(any));
    const QRegularExpression tail = any < 0 ? QRegularExpression() : rulePattern(pattern.mid(any + 2));

    QString out;
    int from = 0;   // start of the text not yet copied
    int search = 0; // where the next match may start
    // The line of the last match of the head, and the rightmost occurrence of
    // the tail on it.
    int lineStart = -1;
    int lineEnd = -1;
    int lastTailStart = -1;
    int lastTailEnd = -1;
    while (search <= text.size()) {
        const QRegularExpressionMatch m = head.match(text, search);
        if (!m.hasMatch())
            break;
        const int start = m.capturedStart();
        int end = m.capturedEnd();
        if (any >= 0) {
            if (start > lineEnd) {
                // A new line: found by scanning back no further than the last one.
                lineStart = start;
                while (lineStart > lineEnd + 1 && !isLineEnd(text.at(lineStart - 1)))
                    --lineStart;
                lineEnd = end;
                while (lineEnd < text.size() && !isLineEnd(text.at(lineEnd)))
                    ++lineEnd;
                lastTailStart = lastTailEnd = -1;
                QRegularExpressionMatchIterator it = tail.globalMatch(text.midRef(lineStart, lineEnd - lineStart));
                while (it.hasNext()) {
                    const QRegularExpressionMatch t = it.next();
                    lastTailStart = lineStart + t.capturedStart();
                    lastTailEnd = lineStart + t.capturedEnd();
                }
            }
            if (lastTailStart < end) {
                // No later start on this line can end either.
                search = lineEnd + 1;
                continue;
            }
            end = lastTailEnd;
        }
        out += text.midRef(from, start - from);
        out += replacement;
        if (matches)
            matches->push_back({start, end});
        from = end;
        search = end > start ? end : end + 1;
    }
    if (from == 0 && out.isEmpty())
        return text;
    out += text.midRef(from);
    return out;
}

// The source line of every line of a text, after the matches [start, end)
// of before were replaced by replacement: a line that a replacement's line
// end begins belongs to the match's line, line ends a match consumed are
// gone.
void followLines(const QString& before, const std::vector<std::pair<int, int>>& matches, const QString& replacement,
                 std::vector<int>& origin)
{
    std::vector<int> out;
    out.reserve(origin.size() + matches.size());
    size_t line = 0;
    out.push_back(origin.empty() ? 0 : origin[0]);
    auto copy = [&](int from, int to) {
        for (int p = from; p < to; ++p)
            if (before.at(p) == QLatin1Char('\n')) {
                ++line;
                out.push_back(line < origin.size() ? origin[line] : 0);
            }
    };
    const int added = replacement.count(QLatin1Char('\n'));
    int pos = 0;
    for (const auto& [start, end] : matches) {
        copy(pos, start);
        const int at = line < origin.size() ? origin[line] : 0;
        out.insert(out.end(), size_t(added), at);
        for (int p = start; p < end; ++p)
            if (before.at(p) == QLatin1Char('\n'))
                ++line;
        pos = end;
    }
    copy(pos, before.size());
    origin = std::move(out);
}

int lineCount(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

std::string sizeExpressionText(const std::string& text)
{
    std::string expr = text;
    replaceAll(expr, "$WIDTH", "w");
    replaceAll(expr, "$HEIGHT", "h");
    return expr;
}

// Why a pass size expression can never give a size, or an empty string. A
// text that does not parse stays loadable (it falls back to the full size
// when evaluated); one nested past the bound or giving no number does not.
std::string sizeExpressionError(const QJsonValue& value, const ISFPassSize::InputValues& inputs)
{
    if (!value.isString() || value.toString().isEmpty())
        return {};
    // A common rendering size: what the expression gives for it is a number
    // or it is for none.
    SizeExpression expr(sizeExpressionText(toStd(value.toString())), 1920.0, 1080.0, &inputs);
    double result = 0.0;
    expr.evaluate(result);
    switch (expr.error()) {
    case SizeExpression::Error::TooDeep:
        return "is nested more than " + std::to_string(SizeExpression::MaxNesting) + " levels deep";
    case SizeExpression::Error::NotANumber:
        return "gives no number";
    default:
        return {};
    }
}

struct TypeName
{
    const char* keyword;
    ISFInputType type;
    const char* declaration; // empty: declares nothing
};
const TypeName TypeNames[] = {
    {"EVENT", ISFInputType::EVENT, "uniform bool "},         {"BOOL", ISFInputType::BOOL, "uniform bool "},
    {"LONG", ISFInputType::LONG, "uniform int "},            {"FLOAT", ISFInputType::FLOAT, "uniform float "},
    {"POINT2D", ISFInputType::POINT2D, "uniform vec2 "},     {"COLOR", ISFInputType::COLOR, "uniform vec4 "},
    {"IMAGE", ISFInputType::IMAGE, "uniform sampler2D "},    {"CUBE", ISFInputType::CUBE, "uniform samplerCube "},
    {"AUDIO", ISFInputType::AUDIO, ""},                      {"AUDIOFFT", ISFInputType::AUDIOFFT, ""},
};

// Throws the error text; parse() turns it into the parser's error state.
struct ParseError
{
    std::string text;
};

ISFInputValue readKey(ISFInputType type, const QJsonValue& v, const std::string& key)
{
    ISFInputValue out;
    switch (type) {
    case ISFInputType::BOOL:
        if (v.isDouble()) {
            out.isSet = true;
            out.boolValue = v.toDouble() != 0.0;
        } else if (v.isBool()) {
            out.isSet = true;
            out.boolValue = v.toBool();
        }
        break;
    case ISFInputType::LONG:
        if (v.isDouble()) {
            out.isSet = true;
            out.longValue = clampedCast<int>(v.toDouble());
        }
        break;
    case ISFInputType::FLOAT:
        if (v.isDouble()) {
            out.isSet = true;
            out.floatValue = clampedFloat(v.toDouble());
        }
        break;
    case ISFInputType::POINT2D:
    case ISFInputType::COLOR: {
        if (v.isUndefined())
            break;
        const int n = type == ISFInputType::POINT2D ? 2 : 4;
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() != n)
            throw ParseError{"Invalid ISF format : " + key + " field of " + (n == 2 ? "POINT2D" : "COLOR")
                             + " input needs an array of " + (n == 2 ? "two" : "four") + " values"};
        out.isSet = true;
        for (int i = 0; i < n; ++i)
            (n == 2 ? out.pointValue : out.colorValue)[i] = clampedFloat(a.at(i).toDouble(0.0));
        break;
    }
    default:
        break;
    }
    return out;
}

// One element of VALUES: unlike a key, a number is no boolean here.
ISFInputValue readElement(ISFInputType type, const QJsonValue& v)
{
    switch (type) {
    case ISFInputType::BOOL: {
        ISFInputValue value;
        if (v.isBool()) {
            value.isSet = true;
            value.boolValue = v.toBool();
        }
        return value;
    }
    case ISFInputType::POINT2D:
    case ISFInputType::COLOR: {
        const bool point = type == ISFInputType::POINT2D;
        if (!v.isArray() || v.toArray().size() != (point ? 2 : 4))
            throw ParseError{std::string("Invalid ISF format : VALUES field of ") + (point ? "POINT2D" : "COLOR")
                             + " input needs an array of " + (point ? "two" : "four") + " values"};
        return readKey(type, v, "VALUES");
    }
    default:
        return readKey(type, v, "VALUES");
    }
}

// The key of a pass in the header's spelling or in lower case.
QJsonValue passKey(const QJsonObject& o, const char* upper, const char* lower)
{
    return o.contains(QLatin1String(upper)) ? o.value(QLatin1String(upper)) : o.value(QLatin1String(lower));
}

} // namespace

ISFPassSize::ISFPassSize(const std::string& text, bool isWidth, const InputValues& inputs)
    : m_expression(sizeExpressionText(text)), m_isWidth(isWidth)
{
    // Only the inputs the text names: a size depends on no other.
    for (size_t pos = m_expression.find('$'); pos != std::string::npos; pos = m_expression.find('$', pos + 1)) {
        size_t end = pos + 1;
        while (end < m_expression.size() && isWordCharacter(m_expression[end]))
            ++end;
        const std::string name = m_expression.substr(pos + 1, end - pos - 1);
        const auto found = inputs.find(name);
        if (found != inputs.end() && !m_startValues.count(name)) {
            m_startValues.insert(*found);
            m_inputNames.push_back(name);
        }
    }
    // A text that does not parse gives the render size whatever the inputs.
    SizeExpression probe(m_expression, 1920.0, 1080.0, &m_startValues);
    double unused = 0.0;
    if (!probe.evaluate(unused) && probe.error() == SizeExpression::Error::Syntax)
        m_inputNames.clear();
}

int ISFPassSize::operator()(double width, double height) const
{
    return (*this)(width, height, m_startValues);
}

int ISFPassSize::operator()(double width, double height, const InputValues& inputs) const
{
    const int full = clampedCast<int>(m_isWidth ? width : height);
    if (m_expression.empty())
        return full;
    if (m_inputNames.empty())
        return ISFParser::evaluateSizeExpression(m_expression, width, height, full);
    // Values the caller does not give count at their start.
    InputValues values = m_startValues;
    for (const std::string& name : m_inputNames) {
        const auto given = inputs.find(name);
        if (given != inputs.end())
            values[name] = given->second;
    }
    return ISFParser::evaluateSizeExpression(m_expression, width, height, full, values);
}

int ISFParser::evaluateSizeExpression(const std::string& expression, double width, double height, int fallback,
                                      const ISFPassSize::InputValues& inputs)
{
    double result = 0.0;
    SizeExpression expr(expression, width, height, &inputs);
    if (!expr.evaluate(result) || !std::isfinite(result)) {
        qWarning().noquote() << "Expression compilation error" << QString::fromStdString(expression);
        return fallback;
    }
    return clampedCast<int>(result);
}

std::string ISFParser::withGlslVersion(const std::string& source, int version)
{
    static const std::string first = "#version 330 core\n";
    if (version <= 330 || source.compare(0, first.size(), first) != 0)
        return source;
    return "#version " + std::to_string(version) + " core\n" + source.substr(first.size());
}

std::string ISFParser::forPass(const std::string& source, int pass)
{
    static const std::string declaration = "uniform int passIndex;\n";
    const size_t at = source.find(declaration);
    if (at == std::string::npos)
        return source;
    return source.substr(0, at) + "const int passIndex = " + std::to_string(pass) + ";\n"
           + source.substr(at + declaration.size());
}

ISFInputValue ISFParser::startValue(const ISFInput& input)
{
    if (input.defaultValue.isSet)
        return input.defaultValue;
    if (input.type == ISFInputType::LONG && !input.values.empty() && input.values.front().second.isSet)
        return input.values.front().second;
    ISFInputValue zero;
    zero.isSet = true;
    return zero;
}

bool ISFParser::sizeValue(const ISFInput& input, const ISFInputValue& value, double& out)
{
    switch (input.type) {
    case ISFInputType::EVENT:
    case ISFInputType::BOOL: out = value.boolValue ? 1.0 : 0.0; return true;
    case ISFInputType::LONG: out = value.longValue; return true;
    case ISFInputType::FLOAT: out = value.floatValue; return true;
    default: return false;
    }
}

ISFParser::ISFParser(const QString& fragmentPath, const QString& vertexPath)
    : m_fragmentPath(fragmentPath),
      m_vertexPath(vertexPath),
      m_uniformDeclarations(OpeningBanner),
      m_replacements(fixedRules())
{
}

void ISFParser::parse()
{
    const std::string error = load();
    m_valid = error.empty();
    if (!m_valid) {
        m_errorMessage = error;
        m_fragmentSource.clear();
        m_vertexSource.clear();
    }
}

std::string ISFParser::load()
{
    try {
        if (QFileInfo(m_fragmentPath).isBundle())
            return toStd(m_fragmentPath) + " is not a valid fragment shader";
        // Only files: reading a device or a pipe of that name would not end.
        QFile fragment(m_fragmentPath);
        if (!QFileInfo(m_fragmentPath).isFile() || !fragment.open(QIODevice::ReadOnly))
            return "Could not open file \"" + toStd(m_fragmentPath) + "\"";
        const QByteArray text = fragment.readAll();
        std::string error = splitHeader(std::string(text.constData(), static_cast<size_t>(text.size())));
        if (error.empty())
            error = parseHeader();
        if (!error.empty())
            return error;
        buildFragmentShader();
        QFile vertex(m_vertexPath);
        if (!QFileInfo(m_vertexPath).isFile() || !vertex.open(QIODevice::ReadOnly))
            return "Could not open file \"" + toStd(m_vertexPath) + "\"";
        const QByteArray vtext = vertex.readAll();
        m_vertexText.assign(vtext.constData(), static_cast<size_t>(vtext.size()));
        buildVertexShader();
    } catch (const ParseError& e) {
        return e.text;
    }
    return {};
}

std::string ISFParser::splitHeader(const std::string& text)
{
    const size_t open = text.find("/*");
    const size_t close = open == std::string::npos ? std::string::npos : text.find("*/", open + 2);
    if (open == std::string::npos || close == std::string::npos || close == open + 2)
        return "Invalid ISF format : missing header directive";
    m_headerText = text.substr(open + 2, close - open - 2);
    m_bodyText = text.substr(close + 2);
    m_bodyFirstLine = 1 + lineCount(text.substr(0, close + 2));
    return {};
}

void ISFParser::declareSampler(const std::string& name)
{
    // Inputs, imported images and targets may share a name; GLSL takes one
    // declaration of it.
    if (!m_declaredNames.insert(name).second)
        return;
    m_uniformDeclarations += "uniform sampler2D " + name + ";\n";
}

void ISFParser::declareImageRect(const std::string& image)
{
    // The first version's rectangle of an image within its texture.
    const std::string rect = "_" + image + "_imgRect";
    if (!m_declaredNames.insert(rect).second)
        return;
    m_imageRectUniforms.push_back(rect);
    m_uniformDeclarations += "uniform vec4 " + rect + ";\n";
}

void ISFParser::declareInput(const ISFInput& input)
{
    for (const std::string& reserved : isfReservedUniformNames())
        if (input.name == reserved)
            return;
    for (const TypeName& t : TypeNames) {
        if (t.type == input.type && *t.declaration && m_declaredNames.insert(input.name).second)
            m_uniformDeclarations += t.declaration + input.name + ";\n";
    }
}

std::string ISFParser::parseHeader()
{
    // A key given twice is refused before the JSON reader sees it: which of
    // the two counts is nowhere said, and Qt's reader leaks on it.
    const QString twice = duplicateJsonKey(m_headerText);
    if (!twice.isEmpty())
        return "Invalid ISF format : the header gives the key \"" + toStd(twice) + "\" twice";
    // Prose in the leading comment is no error: it is a header with nothing in it.
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(m_headerText)).object();

    m_description = root.value("DESCRIPTION").isString() ? toStd(root.value("DESCRIPTION").toString()) : "";
    m_credits = root.value("CREDIT").isString() ? toStd(root.value("CREDIT").toString()) : "";
    if (m_credits.empty() && root.value("CREDITS").isString())
        m_credits = toStd(root.value("CREDITS").toString());
    m_categories.clear();
    for (const QJsonValue& c : root.value("CATEGORIES").toArray())
        if (c.isString())
            m_categories.push_back(toStd(c.toString()));

    // Inputs.
    m_inputs.clear();
    int images = 0;
    for (const QJsonValue& element : root.value("INPUTS").toArray()) {
        const QJsonObject o = element.toObject();
        ISFInput input;
        if (!o.value("NAME").isString())
            return "Invalid IFS format : INPUT fields must have a NAME";
        input.name = toStd(o.value("NAME").toString());
        input.description = toStd(o.value("DESCRIPTION").toString());
        input.label = toStd(o.value("LABEL").toString());
        if (!o.value("TYPE").isString())
            return "Invalid IFS format : Input '" + input.name + "' missing TYPE field";
        const QString keyword = o.value("TYPE").toString();
        const TypeName* found = nullptr;
        for (const TypeName& t : TypeNames)
            if (keyword.toUpper() == QLatin1String(t.keyword))
                found = &t;
        if (!found)
            return "Invalid ISF format : Invalid input type : " + toStd(keyword);
        input.type = found->type;
        input.max = readKey(input.type, o.value("MAX"), "MAX");
        input.min = readKey(input.type, o.value("MIN"), "MIN");
        input.defaultValue = readKey(input.type, o.value("DEFAULT"), "DEFAULT");
        if (input.type == ISFInputType::IMAGE)
            ++images;
        if (input.type == ISFInputType::CUBE || input.type == ISFInputType::AUDIO || input.type == ISFInputType::AUDIOFFT)
            return "Input type is not yet supported : " + toStd(keyword);
        const QJsonArray values = o.value("VALUES").toArray();
        const QJsonArray labels = o.value("LABELS").toArray();
        if (values.size() != labels.size())
            return "Invalid ISF format : Input " + input.name + " must have as much VALUES as LABELS specified";
        for (int k = 0; k < values.size(); ++k) {
            const QJsonValue l = labels.at(k);
            std::string label = l.isString() ? toStd(l.toString())
                                : l.isDouble() ? std::to_string(clampedCast<long long>(l.toDouble()))
                                               : std::string("default");
            input.values.emplace_back(std::move(label), readElement(input.type, values.at(k)));
        }
        m_inputs.push_back(std::move(input));
    }
    m_isGenerative = images == 0;
    m_isPostProcessing = images == 1;
    m_isTransition = images == 2;
    // Each image's rectangle keeps the name the code uses.
    m_imageRectUniforms.clear();
    std::vector<std::string> rectNames;
    for (const ISFInput& input : m_inputs)
        if (input.type == ISFInputType::IMAGE)
            rectNames.push_back(input.name);
    if (m_isPostProcessing) {
        for (ISFInput& input : m_inputs) {
            if (input.type == ISFInputType::IMAGE) {
                // Every whole identifier of the old name, taken as plain text.
                if (input.name != "processedImage")
                    m_replacements.push_back({input.name, "processedImage", true});
                input.name = input.label = "processedImage";
            }
        }
    }
    for (const ISFInput& input : m_inputs)
        declareInput(input);

    // Images imported from beside the shader, as a list of objects with NAME
    // and PATH or as an object of PATHs by name.
    m_importedImages.clear();
    const QJsonValue imported = root.value("IMPORTED");
    std::vector<std::pair<QString, QJsonObject>> importedEntries;
    if (imported.isArray()) {
        for (const QJsonValue& e : imported.toArray())
            importedEntries.emplace_back(e.toObject().value("NAME").toString(), e.toObject());
    } else if (imported.isObject()) {
        const QJsonObject o = imported.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            importedEntries.emplace_back(it.key(), it.value().toObject());
    }
    const QDir folder = QFileInfo(m_fragmentPath).absoluteDir();
    for (const auto& entry : importedEntries) {
        const QString file = entry.second.value("PATH").toString();
        if (entry.first.isEmpty() || file.isEmpty())
            return "Invalid ISF format : IMPORTED images need a NAME and a PATH";
        ISFImportedImage image{toStd(entry.first), QDir::cleanPath(folder.absoluteFilePath(file))};
        if (!readPictureSize(image.path).error.isEmpty())
            return "Could not open imported image \"" + toStd(image.path) + "\"";
        declareSampler(image.name);
        rectNames.push_back(image.name);
        m_importedImages.push_back(std::move(image));
    }
    for (const std::string& name : rectNames)
        declareImageRect(name);

    // Passes. Their sizes may read the inputs' values.
    m_uniformDeclarations += PassesBanner;
    ISFPassSize::InputValues sizeInputs;
    for (const ISFInput& input : m_inputs) {
        double v = 0.0;
        if (sizeValue(input, startValue(input), v))
            sizeInputs[input.name] = v;
    }
    // The first version of the format named its persistent targets in a
    // list of their own, names or an object of sizes by name.
    const QJsonValue buffers = root.value("PERSISTENT_BUFFERS");
    QJsonObject persistentBuffers;
    if (buffers.isArray()) {
        for (const QJsonValue& b : buffers.toArray())
            if (b.isString())
                persistentBuffers.insert(b.toString(), QJsonObject());
    } else if (buffers.isObject()) {
        persistentBuffers = buffers.toObject();
    }
    m_passes.clear();
    const QJsonArray passes = root.value("PASSES").toArray();
    for (int i = 0; i < passes.size(); ++i) {
        const QJsonObject o = passes.at(i).toObject();
        ISFPass pass;
        pass.target = o.value("TARGET").isString() ? toStd(o.value("TARGET").toString()) : "";
        const QJsonObject buffer = persistentBuffers.value(QString::fromStdString(pass.target)).toObject();
        const bool listed = !pass.target.empty() && persistentBuffers.contains(QString::fromStdString(pass.target));
        QJsonValue sizes[2] = {o.value("WIDTH"), o.value("HEIGHT")};
        for (int side = 0; side < 2; ++side) {
            const char* key = side == 0 ? "WIDTH" : "HEIGHT";
            if (listed && sizes[side].isUndefined())
                sizes[side] = buffer.value(QLatin1String(key));
            const std::string why = sizeExpressionError(sizes[side], sizeInputs);
            if (!why.empty())
                return "Invalid ISF format : " + std::string(key) + " of pass " + std::to_string(i + 1) + " " + why;
            if (sizes[side].isString() && !sizes[side].toString().isEmpty())
                (side == 0 ? pass.width : pass.height) = ISFPassSize(toStd(sizes[side].toString()), side == 0, sizeInputs);
        }
        // The key is read in either case; nothing else in the header is touched.
        const QJsonValue persistent = passKey(o, "PERSISTENT", "persistent");
        pass.persistent = persistent.isBool() ? persistent.toBool() : listed;
        pass.floatPrecision = passKey(o, "FLOAT", "float").toBool(false);
        pass.isFinal = i == passes.size() - 1;
        if (!pass.target.empty()) {
            declareSampler(pass.target);
            declareImageRect(pass.target);
        }
        m_passes.push_back(std::move(pass));
    }
    // A persistent last pass draws the output from its own target; no
    // further pass runs with an index the shader does not know.
    if (m_passes.empty()) {
        ISFPass last;
        last.isFinal = true;
        m_passes.push_back(std::move(last));
    }

    m_uniformDeclarations += ClosingBanner;
    return {};
}

std::string ISFParser::applyReplacements(const std::string& text, const ISFRewriteRule& varyingRule,
                                         std::vector<int>* lines) const
{
    QString code = latin1(text);
    auto apply = [&code, lines](const ISFRewriteRule& rule) {
        if (rule.wholeWord) {
            // A name: no line end in it, none in what replaces it.
            std::string plain = bytes(code);
            replaceWholeWord(plain, rule.pattern, rule.replacement);
            code = latin1(plain);
            return;
        }
        const QString replacement = latin1(rule.replacement);
        // The patterns never reach past a line end: only a replacement
        // holding one moves the lines after it.
        if (!lines || !replacement.contains(QLatin1Char('\n'))) {
            code = replaceMatches(code, rule.pattern, replacement);
            return;
        }
        std::vector<std::pair<int, int>> matches;
        QString replaced = replaceMatches(code, rule.pattern, replacement, &matches);
        followLines(code, matches, replacement, *lines);
        code = std::move(replaced);
    };
    for (const ISFRewriteRule& rule : m_replacements)
        apply(rule);
    apply(varyingRule);
    return bytes(code);
}

void ISFParser::buildFragmentShader()
{
    // The body starts on the line of the header's end.
    std::vector<int> lines(size_t(lineCount(m_bodyText) + 1));
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = m_bodyFirstLine + int(i);
    const std::string code = applyReplacements(m_bodyText, {"[ ]*varying[ ]*", "in "}, &lines);
    const std::string prefix = isfShaderPreamble() + FragmentHeader + m_uniformDeclarations + ImageFunctions;
    m_fragmentSource = prefix + code;
    m_fragmentLines.assign(size_t(lineCount(prefix)), 0);
    m_fragmentLines.insert(m_fragmentLines.end(), lines.begin(), lines.end());
    // Shadertoy code: its mainImage takes the output colour and the pixel.
    if (!rulePattern(QLatin1String(MainPattern)).match(latin1(m_fragmentSource)).hasMatch()) {
        m_fragmentSource += MainWrapper;
        // What the call finds wrong is the operator's mainImage.
        const size_t at = m_bodyText.find("mainImage");
        const int mainImageLine = at == std::string::npos ? 0 : m_bodyFirstLine + lineCount(m_bodyText.substr(0, at));
        m_fragmentLines.insert(m_fragmentLines.end(), size_t(lineCount(MainWrapper)), mainImageLine);
    }
}

void ISFParser::buildVertexShader()
{
    std::string text = m_vertexText;
    // A vertex file without a main of its own is the plain pass-through.
    if (!rulePattern(QLatin1String(MainPattern)).match(latin1(text)).hasMatch())
        text += "\nvoid main()\n{\n    isf_vertShaderInit();\n}\n";
    // The declarations, then the file's lines, then what was added.
    std::vector<int> lines(size_t(lineCount(m_uniformDeclarations)), 0);
    for (int i = 1; i <= lineCount(m_vertexText) + 1; ++i)
        lines.push_back(i);
    lines.resize(size_t(lineCount(m_uniformDeclarations) + lineCount(text) + 1), 0);
    const std::string code = applyReplacements(m_uniformDeclarations + text, {"[ ]*varying[ ]*", "out "}, &lines);
    const std::string prefix = isfShaderPreamble() + isfVertexShaderInputs();
    m_vertexSource = prefix + code;
    m_vertexLines.assign(size_t(lineCount(prefix)), 0);
    m_vertexLines.insert(m_vertexLines.end(), lines.begin(), lines.end());
}

int ISFParser::sourceLine(Stage stage, int programLine) const
{
    const std::vector<int>& lines = stage == Stage::Vertex ? m_vertexLines : m_fragmentLines;
    return programLine >= 1 && size_t(programLine) <= lines.size() ? lines[size_t(programLine - 1)] : 0;
}

QString ISFParser::describeCompileLog(Stage stage, const QString& log) const
{
    const QString file = QFileInfo(stage == Stage::Vertex ? m_vertexPath : m_fragmentPath).fileName();
    // The line references of the usual compilers: "0:12(5): error: ..."
    // (Mesa), "0(12) : error C1008: ..." (NVIDIA), "ERROR: 0:12: ..." (AMD,
    // Intel, Apple).
    const QRegularExpression mesa(QStringLiteral("^\\s*\\d+:(\\d+)\\(\\d+\\)\\s*:\\s*(.*)$"));
    const QRegularExpression nvidia(QStringLiteral("^\\s*\\d+\\((\\d+)\\)\\s*:\\s*(.*)$"));
    const QRegularExpression tagged(
        QStringLiteral("^\\s*(ERROR|WARNING|error|warning)\\s*:\\s*\\d+:(\\d+)\\s*:\\s*(.*)$"));
    QStringList out;
    for (const QString& raw : log.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        int programLine = 0;
        QString message;
        QRegularExpressionMatch m = mesa.match(line);
        if (m.hasMatch()) {
            programLine = m.captured(1).toInt();
            message = m.captured(2);
        } else if ((m = nvidia.match(line)).hasMatch()) {
            programLine = m.captured(1).toInt();
            message = m.captured(2);
        } else if ((m = tagged.match(line)).hasMatch()) {
            programLine = m.captured(2).toInt();
            message = m.captured(1).toLower() + QStringLiteral(": ") + m.captured(3);
        } else {
            out << line;
            continue;
        }
        const int own = sourceLine(stage, programLine);
        out << (own > 0 ? QStringLiteral("%1, line %2: %3").arg(file).arg(own).arg(message)
                        : QStringLiteral("%1: %2").arg(file, message));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace OV2
