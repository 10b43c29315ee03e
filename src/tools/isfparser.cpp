#include "src/tools/isfparser.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace OV2 {

namespace {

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
// parentheses, numbers, the variables w and h, and the usual functions.
class SizeExpression
{
public:
    enum class Error { None, Syntax, TooDeep, NotANumber };
    // Deeper nesting than any size needs; the bound keeps the recursive
    // descent well inside the stack of any thread.
    static constexpr int MaxNesting = 64;

    SizeExpression(const std::string& text, double w, double h) : m_s(text), m_w(w), m_h(h) {}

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

std::string sizeExpressionText(const QJsonValue& value)
{
    std::string expr = toStd(value.toString());
    replaceAll(expr, "$WIDTH", "w");
    replaceAll(expr, "$HEIGHT", "h");
    return expr;
}

ISFPass::SizeFunction sizeFunction(const QJsonValue& value, bool isWidth)
{
    if (value.isString() && !value.toString().isEmpty()) {
        std::string expr = sizeExpressionText(value);
        return [expr, isWidth](double w, double h) {
            return ISFParser::evaluateSizeExpression(expr, w, h, clampedCast<int>(isWidth ? w : h));
        };
    }
    if (isWidth)
        return [](double w, double) { return clampedCast<int>(w); };
    return [](double, double h) { return clampedCast<int>(h); };
}

// Why a pass size expression can never give a size, or an empty string. A
// text that does not parse stays loadable (it falls back to the full size
// when evaluated); one nested past the bound or giving no number does not.
std::string sizeExpressionError(const QJsonValue& value)
{
    if (!value.isString() || value.toString().isEmpty())
        return {};
    // A common rendering size: what the expression gives for it is a number
    // or it is for none.
    SizeExpression expr(sizeExpressionText(value), 1920.0, 1080.0);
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

// The names and helpers every generated stage sees; the renderer sets the
// uniforms by these names.
const char* const Preamble =
    "#version 330 core\n"
    "uniform float time;\n"
    "uniform float timeDelta;\n"
    "uniform vec2 resolution;\n"
    "uniform int passIndex;\n"
    "uniform vec4 date;\n"
    "uniform int frameIndex;\n"
    "#define TIME (time * 0.001)\n"
    "#define TIMEDELTA (timeDelta * 0.001)\n"
    "#define RENDERSIZE resolution\n"
    "#define PASSINDEX passIndex\n"
    "#define DATE date\n"
    "#define FRAMEINDEX frameIndex\n";

const char* const FragmentHelpers =
    "in vec2 isf_FragNormCoord;\n"
    "out vec4 isf_FragColor;\n"
    "#define IMG_NORM_PIXEL(img, coord) texture(img, coord)\n"
    "#define IMG_PIXEL(img, coord) texture(img, (coord) / vec2(textureSize(img, 0)))\n"
    "#define IMG_THIS_PIXEL(img) texture(img, isf_FragNormCoord)\n"
    "#define IMG_THIS_NORM_PIXEL(img) texture(img, isf_FragNormCoord)\n"
    "#define IMG_SIZE(img) vec2(textureSize(img, 0))\n";

const char* const VertexHelpers =
    "layout(location = 0) in vec2 vertexPosition;\n"
    "layout(location = 1) in vec2 textureCoordinates;\n"
    "out vec2 isf_FragNormCoord;\n"
    "void isf_vertShaderInit()\n"
    "{\n"
    "    gl_Position = vec4(vertexPosition, 0.0, 1.0);\n"
    "    isf_FragNormCoord = textureCoordinates;\n"
    "}\n";

struct TypeName
{
    const char* keyword;
    ISFInputType type;
    const char* glsl;
};
const TypeName TypeNames[] = {
    {"EVENT", ISFInputType::EVENT, "bool"},     {"BOOL", ISFInputType::BOOL, "bool"},   {"LONG", ISFInputType::LONG, "int"},
    {"FLOAT", ISFInputType::FLOAT, "float"},    {"POINT2D", ISFInputType::POINT2D, "vec2"}, {"COLOR", ISFInputType::COLOR, "vec4"},
    {"IMAGE", ISFInputType::IMAGE, "sampler2D"}, {"CUBE", ISFInputType::CUBE, "samplerCube"}, {"AUDIO", ISFInputType::AUDIO, ""},
    {"AUDIOFFT", ISFInputType::AUDIOFFT, ""},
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

} // namespace

int ISFParser::evaluateSizeExpression(const std::string& expression, double width, double height, int fallback)
{
    double result = 0.0;
    SizeExpression expr(expression, width, height);
    if (!expr.evaluate(result) || !std::isfinite(result)) {
        qWarning().noquote() << "Expression compilation error" << QString::fromStdString(expression);
        return fallback;
    }
    return clampedCast<int>(result);
}

ISFParser::ISFParser(const QString& fragmentPath, const QString& vertexPath)
    : m_fragmentPath(fragmentPath), m_vertexPath(vertexPath)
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
        QFile fragment(m_fragmentPath);
        if (!fragment.open(QIODevice::ReadOnly))
            return "Could not open file \"" + toStd(m_fragmentPath) + "\"";
        const QByteArray text = fragment.readAll();
        std::string error = splitHeader(std::string(text.constData(), static_cast<size_t>(text.size())));
        if (error.empty())
            error = parseHeader();
        if (!error.empty())
            return error;
        QFile vertex(m_vertexPath);
        if (!vertex.open(QIODevice::ReadOnly))
            return "Could not open file \"" + toStd(m_vertexPath) + "\"";
        const QByteArray vtext = vertex.readAll();
        m_vertexText.assign(vtext.constData(), static_cast<size_t>(vtext.size()));
        buildSources();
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
    return {};
}

std::string ISFParser::parseHeader()
{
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
            const QJsonValue v = values.at(k);
            ISFInputValue value;
            if (input.type == ISFInputType::BOOL) {
                if (v.isBool()) {
                    value.isSet = true;
                    value.boolValue = v.toBool();
                }
            } else if (input.type == ISFInputType::POINT2D || input.type == ISFInputType::COLOR) {
                value = readKey(input.type, v, "VALUES");
                if (!value.isSet)
                    throw ParseError{std::string("Invalid ISF format : VALUES field of ")
                                     + (input.type == ISFInputType::POINT2D ? "POINT2D" : "COLOR") + " input needs an array of "
                                     + (input.type == ISFInputType::POINT2D ? "two" : "four") + " values"};
            } else {
                value = readKey(input.type, v, "VALUES");
            }
            input.values.emplace_back(std::move(label), value);
        }
        m_inputs.push_back(std::move(input));
    }
    m_isGenerative = images == 0;
    m_isPostProcessing = images == 1;
    m_isTransition = images == 2;
    if (m_isPostProcessing) {
        for (ISFInput& input : m_inputs) {
            if (input.type == ISFInputType::IMAGE) {
                m_renamedImage = input.name;
                input.name = input.label = "processedImage";
            }
        }
    }

    m_uniformDeclarations = "// inputs\n";
    for (const ISFInput& input : m_inputs) {
        for (const TypeName& t : TypeNames)
            if (t.type == input.type)
                m_uniformDeclarations += std::string("uniform ") + t.glsl + " " + input.name + ";\n";
    }

    m_uniformDeclarations += "// passes\n";
    m_passes.clear();
    const QJsonArray passes = root.value("PASSES").toArray();
    for (int i = 0; i < passes.size(); ++i) {
        const QJsonObject o = passes.at(i).toObject();
        ISFPass pass;
        pass.target = o.value("TARGET").isString() ? toStd(o.value("TARGET").toString()) : "";
        for (const char* key : {"WIDTH", "HEIGHT"}) {
            const std::string why = sizeExpressionError(o.value(QLatin1String(key)));
            if (!why.empty())
                return "Invalid ISF format : " + std::string(key) + " of pass " + std::to_string(i + 1) + " " + why;
        }
        pass.width = sizeFunction(o.value("WIDTH"), true);
        pass.height = sizeFunction(o.value("HEIGHT"), false);
        // The key is read in either case; nothing else in the header is touched.
        const QJsonValue persistent = o.contains("PERSISTENT") ? o.value("PERSISTENT") : o.value("persistent");
        pass.persistent = persistent.toBool(false);
        pass.floatPrecision = o.value("FLOAT").toBool(false);
        pass.isFinal = i == passes.size() - 1;
        if (!pass.target.empty()) {
            // Two passes may write one target; declare its sampler once.
            const std::string decl = "uniform sampler2D " + pass.target + ";\n";
            if (m_uniformDeclarations.find(decl) == std::string::npos)
                m_uniformDeclarations += decl;
        }
        m_passes.push_back(std::move(pass));
    }
    if (m_passes.empty() || m_passes.back().persistent) {
        if (!m_passes.empty())
            m_passes.back().isFinal = false;
        ISFPass last;
        last.width = sizeFunction(QJsonValue(), true);
        last.height = sizeFunction(QJsonValue(), false);
        last.isFinal = true;
        m_passes.push_back(std::move(last));
    }
    m_uniformDeclarations += "// end of declarations\n";
    return {};
}

void ISFParser::buildSources()
{
    std::string body = m_bodyText;
    replaceAll(body, "gl_FragColor", "isf_FragColor");
    replaceAll(body, "texture2DRect(", "texture(");
    replaceAll(body, "texture2D(", "texture(");
    if (!m_renamedImage.empty())
        replaceWholeWord(body, m_renamedImage, "processedImage");
    m_fragmentSource = std::string(Preamble) + FragmentHelpers + m_uniformDeclarations + "#line 1\n" + body;

    std::string vertexBody = m_vertexText;
    // A vertex file written for this format calls isf_vertShaderInit; any
    // other (the plain pass-through) is replaced by the standard one.
    if (vertexBody.find("isf_vertShaderInit") == std::string::npos)
        vertexBody = "void main()\n{\n    isf_vertShaderInit();\n}\n";
    else
        replaceAll(vertexBody, "varying ", "out ");
    m_vertexSource = std::string(Preamble) + VertexHelpers + m_uniformDeclarations + vertexBody;
}

} // namespace OV2
