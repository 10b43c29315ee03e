/*
 * Turns the active uniforms of a shader program into entries that hold their current values and
 * sends changed values to OpenGL. initFromXml and initFromIsf match the program's uniforms against
 * a descriptor file or a shader header, then go through addUniform, which makes the entry and its
 * client. A client's setter writes through store() into its entry; later setValue reaches the
 * client by name, uploadDirtyUniforms sends what is marked dirty and bindTextures fills the
 * texture units. m_entries owns the entries while m_lists points at the same ones by type, so the
 * two are filled and cleared together. The upload methods do not bind the program: the caller must
 * have done so.
 */
#include "src/ressource/ressourceclientscollection.h"

#include "src/core/base/ovcheck.h"
#include "src/tools/isfparser.h"
#include "src/core/base/glcontextguard.h"
#include "src/ressource/emptytexture.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QLocale>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace OV2 {

namespace {

// Numeric values meet in a double, so a Float client can take an int and an Int client a float:
// int 3 gives 3.0, true gives 1.0. store() turns a false result into std::bad_any_cast.
bool number(const AnyValue& v, double& out)
{
    // The pointer form of any_cast gives null on a mismatch instead of throwing, and it matches
    // the exact type only, so each accepted type needs its own branch. Anything else, a long long
    // or a string for instance, ends in false with out untouched.
    if (const float* p = std::any_cast<float>(&v))
        out = *p;
    else if (const double* p = std::any_cast<double>(&v))
        out = *p;
    else if (const int* p = std::any_cast<int>(&v))
        out = *p;
    else if (const unsigned* p = std::any_cast<unsigned>(&v))
        out = *p;
    else if (const bool* p = std::any_cast<bool>(&v))
        out = *p ? 1.0 : 0.0;
    else if (const long* p = std::any_cast<long>(&v))
        out = static_cast<double>(*p);
    else
        return false;
    return true;
}

// A number as an int uniform or a texture name takes it: clamped to the
// target's range first (converting a float outside it is undefined), NaN 0.
template<class T>
T clampedInteger(double value)
{
    // NaN compares false with both bounds below and would reach the cast, so it has to be caught
    // first.
    if (std::isnan(value))
        return T(0);
    constexpr double lowest = double(std::numeric_limits<T>::lowest());
    constexpr double highest = double(std::numeric_limits<T>::max());
    // As int, 3e9 gives 2147483647; as unsigned, -1.0 gives 0. The bounds themselves return here
    // too, so only values strictly between them are cast.
    if (value <= lowest)
        return std::numeric_limits<T>::lowest();
    if (value >= highest)
        return std::numeric_limits<T>::max();
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<T>(value);
}

// Copies a glm value as plain floats; matrices keep glm's column order, which the upload relies
// on. The target needs room for the whole type, 16 floats for a mat4.
template<class T>
void copyFloats(const AnyValue& v, float* out)
{
    const T value = std::any_cast<T>(v); // throws on another type
    std::memcpy(out, glm::value_ptr(value), sizeof(T));
}

// The leading number of a piece, as the C library reads it: blanks, an
// optional sign, digits with an optional point, an optional exponent. Read
// in the C locale whatever the user's one is; no number reads 0.
float leadingFloat(const QString& piece)
{
    // Anchored at the start but not at the end, so whatever follows the number is ignored: "1.5f"
    // reads 1.5 and "2}" reads 2. Being static, the expression is built once and not for each
    // piece.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(piece);
    if (!m.hasMatch())
        return 0.0f;
    QString text = m.captured(0).trimmed();
    bool ok = false;
    // A number too large for a float, such as 1e99, matches the pattern but fails here, and so
    // reads 0 rather than infinity.
    const float value = QLocale::c().toFloat(text, &ok);
    return ok ? value : 0.0f;
}

// Bool text: anything but exactly "0" and "false" reads as true (the empty
// text too, and " false" or "FALSE": descriptor texts are not trimmed).
bool boolOf(const QString& text)
{
    return !(text == QLatin1String("0") || text == QLatin1String("false"));
}

// The combined limit counts the units of all shader stages together. The starting 16 stands if the
// query writes nothing.
int textureUnitCount(QOpenGLFunctions_3_3_Core* f)
{
    GLint units = 16;
    f->glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    return units;
}

// Tells the program which unit each sampler reads. glUniform1i acts on the bound program, hence
// the bind here: both init methods have released it by the time they call this.
void assignUnits(QOpenGLFunctions_3_3_Core* f, QOpenGLShaderProgram* program,
                 const std::vector<RessourceClientsCollection::Entry*>& samplers)
{
    const int max = textureUnitCount(f);
    program->bind();
    for (RessourceClientsCollection::Entry* e : samplers) {
        // Units count from 0, so with a limit of 48 unit 47 passes and 48 is refused. A refused
        // entry keeps its client but gets -1, which bindTextures and uploadAllUniforms both skip.
        if (!ov_verify(e->unit < max, OV_CHECK_MSG("src/ressource/ressourceclientscollection",
                                                   QStringLiteral("Too many textures in one program"))))
            e->unit = -1;
        if (e->location >= 0 && e->unit >= 0)
            f->glUniform1i(e->location, e->unit);
    }
    program->release();
}

} // namespace

// The closing brace is not a separator; it falls away because leadingFloat stops after the number:
// "{1, 2.5}" splits into "1" and "2.5}" and gives 1 and 2.5. A piece without a number still
// counts, as 0, so later ones keep their place: "{1, x, 3}" gives 1, 0, 3.
std::vector<float> parseFloatList(const QString& text)
{
    std::vector<float> out;
    static const QRegularExpression separators(QStringLiteral("[{, ]"));
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts))
        out.push_back(leadingFloat(piece));
    return out;
}

// Searches for the two words wherever they stand, whatever separates them. For "true, false" the
// first round finds true at 0 and false at 6 and takes true; the second, starting at 1, finds only
// false.
std::vector<bool> parseBoolList(const QString& text)
{
    std::vector<bool> out;
    int from = 0;
    for (;;) {
        const int t = text.indexOf(QLatin1String("true"), from);
        const int f = text.indexOf(QLatin1String("false"), from);
        if (t < 0 && f < 0)
            break;
        // The word that comes first wins; when only one of them is left, its missing partner's -1
        // must not count as the earlier position.
        const bool isTrue = f < 0 || (t >= 0 && t < f);
        out.push_back(isTrue);
        // One character further is enough, since neither word can start again inside the one just
        // found.
        from = (isTrue ? t : f) + 1;
    }
    return out;
}

// For callers that know only the OpenGL type. A type without a client gives a warning and an empty
// value, not an exception.
AnyValue parseUniformValue(unsigned glType, const QString& text)
{
    const int type = RessourceClientsCollection::clientTypeOfGLType(glType);
    if (type < 0) {
        qWarning().noquote() << "Unsupported uniform type : " + QString::number(glType);
        return {};
    }
    return RessourceClientsCollection::parseUniformValue(type, text);
}

RessourceClientsCollection::~RessourceClientsCollection()
{
    clear();
}

// Gives -1 for a type no client can hold, which callers must test before using it as a type. Event
// is never returned, as GLSL knows it only as a bool: it comes from clientTypeOfIsf or
// addEventClient instead.
int RessourceClientsCollection::clientTypeOfGLType(unsigned glType)
{
    switch (glType) {
    case GL_FLOAT: return RessourceClient::Float;
    case GL_FLOAT_VEC2: return RessourceClient::Vec2;
    case GL_FLOAT_VEC3: return RessourceClient::Vec3;
    case GL_FLOAT_VEC4: return RessourceClient::Vec4;
    case GL_FLOAT_MAT2: return RessourceClient::Mat2;
    case GL_FLOAT_MAT3: return RessourceClient::Mat3;
    case GL_FLOAT_MAT4: return RessourceClient::Mat4;
    case GL_INT: return RessourceClient::Int;
    case GL_BOOL: return RessourceClient::Bool;
    case GL_BOOL_VEC4: return RessourceClient::BVec4;
    case GL_SAMPLER_2D: return RessourceClient::Sampler2D;
    case GL_SAMPLER_2D_RECT: return RessourceClient::Sampler2DRect;
    default: return -1;
    }
}

// Returns the exact type store() expects for the client type. Missing numbers are filled in: a
// scalar falls back to 1, a vector or matrix component to 0, so "" as Float gives 1 and "0.5" as
// Vec3 gives (0.5, 0, 0). Surplus numbers are ignored.
AnyValue RessourceClientsCollection::parseUniformValue(int type, const QString& text)
{
    const std::vector<float> n = parseFloatList(text);
    auto at = [&n](size_t k, float fallback) { return k < n.size() ? n[k] : fallback; };
    switch (type) {
    case RessourceClient::Float: return at(0, 1.f);
    case RessourceClient::Int: return clampedInteger<int>(at(0, 1.f));
    case RessourceClient::Bool:
    case RessourceClient::Event: return boolOf(text);
    case RessourceClient::Vec2: return glm::vec2(at(0, 0), at(1, 0));
    case RessourceClient::Vec3: return glm::vec3(at(0, 0), at(1, 0), at(2, 0));
    case RessourceClient::Vec4: return glm::vec4(at(0, 0), at(1, 0), at(2, 0), at(3, 0));
    // Numbers run column by column: "1 2 3 4" makes (1, 2) the first column.
    case RessourceClient::Mat2: return glm::mat2(at(0, 0), at(1, 0), at(2, 0), at(3, 0));
    case RessourceClient::Mat3: {
        glm::mat3 m(0.f);
        // glm indexes the column first, so the text is read column by column here as well: the
        // sixth number, k = 5, lands in column 1, row 2.
        for (int k = 0; k < 9; ++k)
            m[k / 3][k % 3] = at(static_cast<size_t>(k), 0);
        return m;
    }
    case RessourceClient::Mat4: {
        glm::mat4 m(0.f);
        for (int k = 0; k < 16; ++k)
            m[k / 4][k % 4] = at(static_cast<size_t>(k), 0);
        return m;
    }
    case RessourceClient::BVec4: {
        const std::vector<bool> words = parseBoolList(text);
        // Numbers are not understood here: "1 0 1 1" warns and gives four times false. A blank
        // text gives the same value silently.
        if (words.empty() && !text.trimmed().isEmpty())
            qWarning().noquote() << "Boolean vector value holds neither true nor false, all components are false: "
                                        + text;
        glm::bvec4 b(false);
        for (size_t k = 0; k < 4 && k < words.size(); ++k)
            b[int(k)] = words[k];
        return b;
    }
    // A sampler's value is a texture name, and 0, also the result of an empty text, means no
    // texture to bindTextures.
    case RessourceClient::Sampler2D:
    case RessourceClient::Sampler2DRect: return clampedInteger<unsigned>(at(0, 0));
    default: return {};
    }
}

// Writes a value into the part of the entry its type uses: f for floats, i for integers and bools,
// texture for samplers. Each case converts before it writes, so when a wrong type throws, the
// entry still holds its former value; setValue depends on that.
void RessourceClientsCollection::store(Entry& e, const AnyValue& v)
{
    double d = 0.0;
    switch (e.type) {
    case RessourceClient::Float:
        if (!number(v, d))
            throw std::bad_any_cast();
        e.f[0] = static_cast<float>(d);
        break;
    // Vectors and matrices take no conversion: a Vec3 accepts a glm::vec3 only, not a float or a
    // glm::vec4.
    case RessourceClient::Vec2: copyFloats<glm::vec2>(v, e.f); break;
    case RessourceClient::Vec3: copyFloats<glm::vec3>(v, e.f); break;
    case RessourceClient::Vec4: copyFloats<glm::vec4>(v, e.f); break;
    case RessourceClient::Mat2: copyFloats<glm::mat2>(v, e.f); break;
    case RessourceClient::Mat3: copyFloats<glm::mat3>(v, e.f); break;
    case RessourceClient::Mat4: copyFloats<glm::mat4>(v, e.f); break;
    case RessourceClient::Int:
    case RessourceClient::Bool:
    case RessourceClient::Event:
        if (!number(v, d))
            throw std::bad_any_cast();
        // Int truncates and clamps, while Bool and Event ask only whether the number differs from
        // zero: 0.5 gives 0 for an Int and 1 for a Bool.
        e.i[0] = e.type == RessourceClient::Int ? clampedInteger<int>(d) : (d != 0.0 ? 1 : 0);
        break;
    case RessourceClient::BVec4: {
        const glm::bvec4 b = std::any_cast<glm::bvec4>(v);
        for (int k = 0; k < 4; ++k)
            e.i[k] = b[k] ? 1 : 0;
        break;
    }
    case RessourceClient::Sampler2D:
    case RessourceClient::Sampler2DRect:
        if (!number(v, d))
            throw std::bad_any_cast();
        e.texture = clampedInteger<unsigned>(d);
        break;
    default: throw std::bad_any_cast();
    }
}

RessourceClientsCollection::Entry* RessourceClientsCollection::addUniform(const std::string& name, int type,
                                                                          int location,
                                                                          RessourceClientDescriptor descriptor,
                                                                          UniformHook hook)
{
    // The range matters because the type later indexes m_lists. A name already present returns
    // null and leaves the first entry as it is.
    if (type < 0 || type >= RessourceClient::TypeCount || hasClient(name))
        return nullptr;
    return addUniform(name, type, location,
                      std::make_shared<const RessourceClientDescriptor>(
                          RessourceClient::completed(type, std::move(descriptor))),
                      std::move(hook));
}

// Takes a descriptor that other clients may hold too, which is how collections built from the same
// file share one. Unlike the overload above, it does not complete the descriptor, so the caller
// must pass a completed one.
RessourceClientsCollection::Entry* RessourceClientsCollection::addUniform(const std::string& name, int type,
                                                                          int location,
                                                                          RessourceClient::SharedDescriptor descriptor,
                                                                          UniformHook hook)
{
    if (type < 0 || type >= RessourceClient::TypeCount || hasClient(name) || !descriptor)
        return nullptr;
    // The entry is named by its descriptor: one of another name is copied
    // under this one.
    if (descriptor->name != name) {
        // The descriptor is const and perhaps shared, so the name is changed in a copy; the other
        // holders keep theirs.
        RessourceClientDescriptor renamed = *descriptor;
        renamed.name = name;
        descriptor = std::make_shared<const RessourceClientDescriptor>(std::move(renamed));
    }
    auto e = std::make_unique<Entry>();
    // The setter and m_lists keep this bare pointer. It stays good when m_entries grows, because
    // only the unique_ptr moves and the Entry stays where it is.
    Entry* raw = e.get();
    raw->type = type;
    raw->location = location;
    // Both sampler kinds draw from one counter, so no unit is handed out twice: a 2D, a rectangle
    // and another 2D sampler get 0, 1 and 2. Refused names return earlier and use up no unit.
    if (type == RessourceClient::Sampler2D || type == RessourceClient::Sampler2DRect)
        raw->unit = m_nextUnit++;
    // The client applies its default at once, so the entry starts with it.
    RessourceClient::Setter setter;
    if (hook)
        setter = [raw, hook = std::move(hook)](const AnyValue& v) {
            // The order counts: store() throws on a wrong type, so the hook sees only values the
            // entry has accepted.
            store(*raw, v);
            hook(v);
        };
    else
        setter = [raw](const AnyValue& v) { store(*raw, v); };
    // The setter already runs while the client is being built, and store() switches on the entry's
    // type, so the type has to be set before this line.
    raw->client = std::make_unique<RessourceClient>(type, std::move(descriptor), std::move(setter),
                                                    RessourceClient::ChangeCallback());
    m_lists[static_cast<size_t>(type)].push_back(raw);
    m_entries.push_back(std::move(e));
    return raw;
}

// For a uniform of which only the name and label are known: default and range are left empty for
// completed() to fill from the type. It takes no hook, so a new value goes to the entry alone.
RessourceClientsCollection::Entry* RessourceClientsCollection::addUniform(const std::string& name, int type,
                                                                          int location, const std::string& label)
{
    if (type < 0 || type >= RessourceClient::TypeCount || hasClient(name))
        return nullptr;
    auto e = std::make_unique<Entry>();
    Entry* raw = e.get();
    raw->type = type;
    raw->location = location;
    if (type == RessourceClient::Sampler2D || type == RessourceClient::Sampler2DRect)
        raw->unit = m_nextUnit++;
    RessourceClientDescriptor names;
    names.name = name;
    names.label = label;
    raw->client = std::make_unique<RessourceClient>(type, [raw](const AnyValue& v) { store(*raw, v); }, true,
                                                    std::make_shared<const RessourceClientDescriptor>(
                                                        RessourceClient::completed(type, std::move(names))));
    m_lists[static_cast<size_t>(type)].push_back(raw);
    m_entries.push_back(std::move(e));
    return raw;
}

// The name is copied first because d is moved into the call: addUniform takes the name by
// reference, and a reference to d.name would then refer to a string already moved from.
#define OV_VALUE_MAKER(maker, clientType)                                                                       \
    RessourceClientsCollection::Entry* RessourceClientsCollection::maker(int location, RessourceClientDescriptor d,   \
                                                                         UniformHook hook)                          \
    {                                                                                                              \
        const std::string name = d.name;                                                                           \
        return addUniform(name, clientType, location, std::move(d), std::move(hook));                              \
    }

// These makers take the location from the caller and ask no program for it. Each returns null when
// the descriptor's name is already in the collection.
OV_VALUE_MAKER(addFloatClient, RessourceClient::Float)
OV_VALUE_MAKER(addVec2Client, RessourceClient::Vec2)
OV_VALUE_MAKER(addVec3Client, RessourceClient::Vec3)
OV_VALUE_MAKER(addVec4Client, RessourceClient::Vec4)
OV_VALUE_MAKER(addMat2Client, RessourceClient::Mat2)
OV_VALUE_MAKER(addMat3Client, RessourceClient::Mat3)
OV_VALUE_MAKER(addMat4Client, RessourceClient::Mat4)
OV_VALUE_MAKER(addIntClient, RessourceClient::Int)
OV_VALUE_MAKER(addBoolClient, RessourceClient::Bool)
OV_VALUE_MAKER(addEventClient, RessourceClient::Event)
OV_VALUE_MAKER(addBVec4Client, RessourceClient::BVec4)

#undef OV_VALUE_MAKER

RessourceClientsCollection::Entry* RessourceClientsCollection::addSampler2DClient(int unit, RessourceClientDescriptor d)
{
    const std::string name = d.name;
    // With location -1 the upload methods pass over this entry, so the caller must point the
    // program's sampler at the unit. The entry serves to hold the texture for bindTextures.
    Entry* e = addUniform(name, RessourceClient::Sampler2D, -1, std::move(d));
    if (e) {
        e->unit = unit;
        // Replaces the unit addUniform just drew and keeps later automatic units above the chosen
        // one. In an empty collection with unit 5 the counter goes to 1, then to 6; a chosen unit
        // below the counter leaves it as it is.
        m_nextUnit = std::max(m_nextUnit, unit + 1);
    }
    return e;
}

RessourceClientsCollection::Entry* RessourceClientsCollection::addSampler2DRectClient(int unit,
                                                                                      RessourceClientDescriptor d)
{
    const std::string name = d.name;
    Entry* e = addUniform(name, RessourceClient::Sampler2DRect, -1, std::move(d));
    if (e) {
        // Same rule as for 2D samplers, on the same counter, so the chosen unit is also kept from
        // later 2D samplers.
        e->unit = unit;
        m_nextUnit = std::max(m_nextUnit, unit + 1);
    }
    return e;
}

namespace {

struct ActiveUniform
{
    std::string name;
    unsigned type;
    int location;
};

// The program's active uniforms in the order the program lists them.
std::vector<ActiveUniform> activeUniforms(QOpenGLFunctions_3_3_Core* f, GLuint id)
{
    std::vector<ActiveUniform> out;
    GLint count = 0;
    f->glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint k = 0; k < count; ++k) {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        f->glGetActiveUniform(id, static_cast<GLuint>(k), sizeof(name), nullptr, &size, &type, name);
        std::string n(name);
        // OpenGL lists an array by its first element, "weights[0]", while descriptors and headers
        // are matched by the plain name, "weights".
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0)
            n.resize(n.size() - 3);
        // The location is asked for with the name as OpenGL gave it. It is -1 for a uniform inside
        // a block, and the upload methods skip such an entry.
        out.push_back({n, type, f->glGetUniformLocation(id, name)});
    }
    return out;
}

// One element among the root's children of a uniform descriptor: its
// name attribute and its own child elements (tag, text) in file order.
struct DescribedUniform
{
    QString name;
    std::vector<std::pair<QString, QString>> fields;
};

// The root's child elements in file order. Comments and processing
// instructions are passed over wherever they stand; a field's text is its
// own, untrimmed, without that of nested elements.
std::vector<DescribedUniform> describedUniforms(const QByteArray& document)
{
    std::vector<DescribedUniform> out;
    QXmlStreamReader xml(document);
    // The root element's own name is not looked at. A document without one gives an empty list.
    if (!xml.readNextStartElement())
        return out;
    // The two loops depend on where the reader stands: the inner one ends at the close of the
    // current element, so the outer one goes on with its next sibling. readElementText likewise
    // has to consume a field up to its end tag.
    while (xml.readNextStartElement()) {
        DescribedUniform u;
        u.name = xml.attributes().value(QLatin1String("name")).toString();
        while (xml.readNextStartElement()) {
            const QString tag = xml.name().toString();
            u.fields.emplace_back(tag, xml.readElementText(QXmlStreamReader::SkipChildElements));
        }
        out.push_back(std::move(u));
    }
    return out;
}

// A described uniform's descriptor as a client of that type takes it.
RessourceClientDescriptor describe(const std::string& name, int type, const DescribedUniform& described,
                                   const QString& path)
{
    RessourceClientDescriptor d;
    d.name = name;
    // When a tag is repeated the last one wins, except that the names in MOVES_WITH_TIME add up.
    // An unknown tag only warns and the rest of the descriptor is kept.
    for (const auto& [tag, text] : described.fields) {
        if (tag == QLatin1String("LABEL"))
            d.label = text.toStdString();
        else if (tag == QLatin1String("DESCRIPTION"))
            d.description = text.toStdString();
        else if (tag == QLatin1String("DEFAULT_VAL"))
            d.defaultValue = RessourceClientsCollection::parseUniformValue(type, text);
        else if (tag == QLatin1String("MIN_VAL"))
            d.minimum = RessourceClientsCollection::parseUniformValue(type, text);
        else if (tag == QLatin1String("MAX_VAL"))
            d.maximum = RessourceClientsCollection::parseUniformValue(type, text);
        else if (tag == QLatin1String("MOVES_WITH_TIME")) {
            // The element's presence sets the flag, even when it is empty; its text only adds
            // conditions. "spin pulse" names two bool uniforms, while an empty text leaves the
            // list empty and the value alone decides.
            d.movesWithTime = true;
            for (const QString& gate : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                d.movesWhenAnyOf.push_back(gate.toStdString());
        }
        else
            qWarning().noquote() << "Uniform field name not recognized : " + tag + " in file " + path;
    }
    return RessourceClient::completed(type, std::move(d));
}

// One descriptor file's text, read and checked, and the descriptors its
// clients hold, by uniform name and client type. A descriptor lives as long
// as a client holds it; a file none of whose descriptors is held any more
// is forgotten.
struct DescriptorFile
{
    // Kept to be compared with the file's bytes at the next init, so that an edited file is
    // noticed.
    QByteArray document;
    std::vector<DescribedUniform> described;
    // Weak pointers let the clients alone decide how long a descriptor lives. The type is part of
    // the key because two programs may declare one name differently, and the same text then gives
    // different values: "0.5" is a float in one and (0.5, 0) in another.
    std::map<std::pair<std::string, int>, std::weak_ptr<const RessourceClientDescriptor>> built;

    bool held() const
    {
        // A file for which no descriptor was built yet counts as not held.
        return std::any_of(built.begin(), built.end(), [](const auto& b) { return !b.second.expired(); });
    }
};

// By path, for the thread that builds collections (the render side builds
// every look's): no lock is taken, and a thread's descriptors are shared by
// its own collections only.
std::map<std::string, DescriptorFile>& descriptorFiles()
{
    thread_local std::map<std::string, DescriptorFile> files;
    return files;
}

} // namespace

// Returns false, with no client added, when the file cannot be read or is damaged. A readable file
// gives true even if it describes none of the program's uniforms.
bool RessourceClientsCollection::initFromXml(QOpenGLContext* context, QSurface* surface,
                                             QOpenGLShaderProgram* program, const std::string& descriptorPath,
                                             const UniformParameterSetters& parameterSetters)
{
    GLContextGuard scope(context, surface, GLContextGuard::OnFailure::Fatal, "src/ressource/ressourceclientscollection", __LINE__);
    const QString path = QString::fromStdString(descriptorPath);
    QByteArray document;
    QString error;
    // The file is read on every call, cached or not, because its content is what decides whether
    // the cached parse still applies.
    if (!XmlLimits::readFile(path, document, &error)) {
        qWarning().noquote() << "Could not open XML file : " + path + " (" + error + ")";
        return false;
    }
    std::map<std::string, DescriptorFile>& files = descriptorFiles();
    // Drops other files whose descriptors nobody holds, so the cache does not grow with each path
    // ever used. The current path is spared, since its parse may be reused just below. erase()
    // returns the next iterator, as the erased one may not be advanced.
    for (auto it = files.begin(); it != files.end();)
        it = it->first != descriptorPath && !it->second.held() ? files.erase(it) : std::next(it);
    auto file = files.find(descriptorPath);
    // Only identical bytes reuse the parse. Dropping the old record does not harm existing
    // collections: their clients share ownership of the descriptors they use.
    if (file == files.end() || file->second.document != document) {
        if (file != files.end())
            files.erase(file);
        // A damaged descriptor is refused whole: half a set of defaults
        // would look like a working look with wrong values.
        error = XmlLimits::documentError(document);
        if (!error.isEmpty()) {
            qWarning().noquote() << "RessourceClientsCollection::initFromXml Could not read XML file : " + path + " ("
                                        + error + ")";
            return false;
        }
        DescriptorFile read;
        // Parsing has to come before the document is moved away on the next line.
        read.described = describedUniforms(document);
        read.document = std::move(document);
        file = files.emplace(descriptorPath, std::move(read)).first;
    }
    const std::vector<DescribedUniform>& described = file->second.described;
    // The first setter registered under the name wins. Without one the result is an empty
    // function, and addUniform then makes a setter that only stores.
    auto hookOf = [&parameterSetters](const std::string& name) -> UniformHook {
        for (const UniformParameterSetter& s : parameterSetters)
            if (s.first == name)
                return s.second;
        return {};
    };

    QOpenGLFunctions_3_3_Core* f = context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    program->bind();
    // Clients, and the samplers' units, follow the program's order of
    // active uniforms: the order of the file does not count. The first
    // element named like a uniform describes it.
    for (const ActiveUniform& u : activeUniforms(f, program->programId())) {
        const QString name = QString::fromStdString(u.name);
        const auto it = std::find_if(described.begin(), described.end(),
                                     [&name](const DescribedUniform& d) { return d.name == name; });
        if (it == described.end())
            continue; // not described: nothing to drive
        const int type = clientTypeOfGLType(u.type);
        if (type < 0) {
            qWarning().noquote() << "Unsupported uniform type : " + QString::number(u.type);
            continue;
        }
        // The first lookup creates an empty slot, whose lock() gives null, so the descriptor is
        // built and remembered. A later program with the same uniform and type gets the same
        // object as long as some client still holds it; after that it is built again.
        std::weak_ptr<const RessourceClientDescriptor>& slot = file->second.built[{u.name, type}];
        RessourceClient::SharedDescriptor d = slot.lock();
        if (!d) {
            d = std::make_shared<const RessourceClientDescriptor>(describe(u.name, type, *it, path));
            slot = d;
        }
        const bool sampler = type == RessourceClient::Sampler2D || type == RessourceClient::Sampler2DRect;
        // Samplers never get a hook here, even if a parameter setter is registered under their
        // name.
        addUniform(u.name, type, u.location, std::move(d), sampler ? UniformHook() : hookOf(u.name));
    }
    program->release();
    // The two calls cannot give one unit to two samplers, since the numbers were drawn from a
    // single counter in addUniform.
    assignUnits(f, program, m_lists[RessourceClient::Sampler2D]);
    assignUnits(f, program, m_lists[RessourceClient::Sampler2DRect]);
    // Marks everything so that the first uploadDirtyUniforms sends the defaults to the program.
    for (auto& e : m_entries)
        e->client->setDirty(true);
    // Every look of every shape holds a collection, and its uniforms are
    // all in now: the room the lists grew into goes.
    m_entries.shrink_to_fit();
    for (std::vector<Entry*>& list : m_lists)
        list.shrink_to_fit();
    return true;
}

namespace {

// The header's value of an input, as the client type holds it; empty when
// the header gives none or the type carries no value.
AnyValue isfValue(const ISFInput& input, const ISFInputValue& v)
{
    // isSet tells an absent value from a zero one: a minimum of 0 is kept, a missing one stays
    // empty for completed() to fill.
    if (!v.isSet)
        return {};
    switch (input.type) {
    case ISFInputType::BOOL: return v.boolValue;
    case ISFInputType::LONG: return v.longValue;
    case ISFInputType::FLOAT: return v.floatValue;
    case ISFInputType::POINT2D: return glm::vec2(v.pointValue[0], v.pointValue[1]);
    case ISFInputType::COLOR: return glm::vec4(v.colorValue[0], v.colorValue[1], v.colorValue[2], v.colorValue[3]);
    default: return {};
    }
}

// Images, cubes and audio give -1 here. Callers treat images separately, because those become
// samplers and carry no value from the header.
int clientTypeOfIsf(int isfType)
{
    switch (isfType) {
    case int(ISFInputType::EVENT): return RessourceClient::Event;
    case int(ISFInputType::BOOL): return RessourceClient::Bool;
    case int(ISFInputType::LONG): return RessourceClient::Int;
    case int(ISFInputType::FLOAT): return RessourceClient::Float;
    case int(ISFInputType::POINT2D): return RessourceClient::Vec2;
    case int(ISFInputType::COLOR): return RessourceClient::Vec4;
    default: return -1;
    }
}

} // namespace

// Tells whether a client of the given type can serve an ISF input. The match is exact: a FLOAT
// input fits Float but not Int, although store() would convert the number.
bool ressourceTypeMatchesIsf(int isfType, int ressourceType)
{
    switch (isfType) {
    case int(ISFInputType::CUBE):
    case int(ISFInputType::AUDIO):
    case int(ISFInputType::AUDIOFFT): qWarning().noquote() << "Not supported yet"; return false;
    // Has to be answered before clientTypeOfIsf, which knows no client type for images.
    case int(ISFInputType::IMAGE): return ressourceType == RessourceClient::Sampler2D;
    default: break;
    }
    const int expected = clientTypeOfIsf(isfType);
    if (expected < 0) {
        qWarning().noquote() << "Non-handled value";
        return false;
    }
    return ressourceType == expected;
}

// Works in two rounds: first the program's active uniforms, then the inputs that only a pass size
// uses. The second relies on hasClient to see what the first has added, so they cannot be swapped.
// Unsupported inputs are reported and left out, and the result is still true.
bool RessourceClientsCollection::initFromIsf(QOpenGLContext* context, QSurface* surface,
                                             QOpenGLShaderProgram* program, const ISFParser& parser,
                                             const UniformParameterSetters& parameterSetters)
{
    auto hookOf = [&parameterSetters](const std::string& name) -> UniformHook {
        for (const UniformParameterSetter& s : parameterSetters)
            if (s.first == name)
                return s.second;
        return {};
    };
    GLContextGuard scope(context, surface, GLContextGuard::OnFailure::Fatal, "src/ressource/ressourceclientscollection", __LINE__);
    QOpenGLFunctions_3_3_Core* f = context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    program->bind();
    // Units go, from 0, to image inputs and pass targets together, in the
    // order of the program's uniforms: the header's order does not count,
    // and an input the compiler dropped gets no client.
    auto descriptorOf = [](const ISFInput& input) {
        RessourceClientDescriptor d;
        d.name = input.name;
        d.label = input.label.empty() ? input.name : input.label;
        d.description = input.description;
        // Relies on the order of the enum: types numbered after IMAGE are taken as unsupported,
        // and their default and range stay empty.
        if (static_cast<int>(input.type) > static_cast<int>(ISFInputType::IMAGE)) {
            qWarning().noquote() << "ISF type is not yet supported : " + QString::number(static_cast<int>(input.type));
        } else {
            // Without a DEFAULT, the format's own (zero, false, the first value).
            d.defaultValue = isfValue(input, ISFParser::startValue(input));
            d.minimum = isfValue(input, input.min);
            d.maximum = isfValue(input, input.max);
        }
        return d;
    };
    for (const ActiveUniform& u : activeUniforms(f, program->programId())) {
        const auto input = std::find_if(parser.inputs().begin(), parser.inputs().end(),
                                        [&u](const ISFInput& i) { return i.name == u.name; });
        if (input != parser.inputs().end()) {
            const int isfType = static_cast<int>(input->type);
            // A sampler in the program decides before the header's type does, so an image input
            // ends up here and not among the unsupported ones.
            if (u.type == GL_SAMPLER_2D) {
                addUniform(u.name, RessourceClient::Sampler2D, u.location, descriptorOf(*input));
            } else if (clientTypeOfIsf(isfType) >= 0) {
                // The client type comes from the header, not from the uniform: an EVENT is a bool
                // in the program, and only the header tells that it must fall back to false after
                // one upload.
                addUniform(u.name, clientTypeOfIsf(isfType), u.location, descriptorOf(*input), hookOf(u.name));
            } else {
                qWarning().noquote() << "Unsupported ISF input type : " + QString::number(isfType);
            }
        }
        // A pass without a target draws to the output and has no name to sample, so an empty
        // target is never matched.
        const auto pass = std::find_if(parser.passes().begin(), parser.passes().end(),
                                       [&u](const ISFPass& p) { return !p.target.empty() && p.target == u.name; });
        const auto imported = std::find_if(parser.importedImages().begin(), parser.importedImages().end(),
                                           [&u](const ISFImportedImage& i) { return i.name == u.name; });
        // An input of the same name has already got its client above, with its own label, and
        // keeps it.
        if ((pass != parser.passes().end() || imported != parser.importedImages().end()) && !hasClient(u.name)
            && u.type == GL_SAMPLER_2D) {
            RessourceClientDescriptor d;
            d.name = d.label = d.description = u.name;
            addUniform(u.name, RessourceClient::Sampler2D, u.location, std::move(d));
        }
    }
    // An input only a pass size reads has no uniform, yet its value sizes
    // the targets: it gets a client that uploads nothing.
    for (const ISFPass& pass : parser.passes()) {
        for (const ISFPassSize* size : {&pass.width, &pass.height}) {
            for (const std::string& name : size->inputNames()) {
                const auto input = std::find_if(parser.inputs().begin(), parser.inputs().end(),
                                                [&name](const ISFInput& i) { return i.name == name; });
                // hasClient also covers an input read by both width and height, or by several
                // passes: the first mention adds it and the others find it there. Its hook is
                // attached as usual, so whoever sizes the targets can follow the value.
                if (input != parser.inputs().end() && !hasClient(name) && clientTypeOfIsf(int(input->type)) >= 0)
                    addUniform(name, clientTypeOfIsf(int(input->type)), -1, descriptorOf(*input), hookOf(name));
            }
        }
    }
    program->release();
    // This init adds no rectangle samplers, so the 2D list is the only one that needs units.
    assignUnits(f, program, m_lists[RessourceClient::Sampler2D]);
    for (auto& e : m_entries)
        e->client->setDirty(true);
    return true;
}

void RessourceClientsCollection::clear()
{
    // The lists only borrow, so they are emptied before the entries they point to are destroyed.
    // Resetting the counter lets the next build number its units from 0 again. A rebuild under the
    // same names needs this call first, because addUniform refuses names it already knows.
    for (auto& list : m_lists)
        list.clear();
    m_entries.clear();
    m_nextUnit = 0;
}

// Looks through the entries one by one; addUniform keeps names unique, so the first match is the
// only one. The pointer remains owned by the collection and ends with clear().
const RessourceClientsCollection::Entry* RessourceClientsCollection::entry(const std::string& name) const
{
    for (const auto& e : m_entries)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

// Searches 2D samplers only, so a rectangle sampler or a plain value of that name counts as not
// found. Unlike entry(), it treats a missing name as a failed check, so use entry() or hasClient()
// for a name that may be absent.
const RessourceClientsCollection::Entry* RessourceClientsCollection::samplerEntry(const std::string& name) const
{
    for (const Entry* e : m_lists[RessourceClient::Sampler2D])
        if (e->name() == name)
            return e;
    ov_verify(false, OV_CHECK_MSG("src/ressource/ressourceclientscollection",
                                  QStringLiteral("Did not find seeked client: ") + QString::fromStdString(name)));
    return nullptr;
}

bool RessourceClientsCollection::hasClient(const std::string& name) const
{
    return entry(name) != nullptr;
}

RessourceClient* RessourceClientsCollection::client(const std::string& name) const
{
    const Entry* e = entry(name);
    return e ? e->client.get() : nullptr;
}

// A name beats a label: if one entry is labelled "speed" and another is named "speed", the named
// one is returned. Labels need not be unique, and the entry added first wins.
RessourceClient* RessourceClientsCollection::clientByNameOrLabel(const std::string& name) const
{
    if (RessourceClient* c = client(name))
        return c;
    for (const auto& e : m_entries)
        if (e->label() == name)
            return e->client.get();
    qWarning().noquote() << "Collection does not contain client with such name or label: "
                                + QString::fromStdString(name);
    return nullptr;
}

void RessourceClientsCollection::setValue(const std::string& name, const AnyValue& value)
{
    RessourceClient* c = client(name);
    if (!c) {
        qWarning().noquote() << QString::fromStdString("No such ressource name (" + name + ") for wich to set a value !");
        return;
    }
    // store() throws before it writes, so catching here is enough to leave the entry's value
    // untouched.
    try {
        c->setValue(value);
    } catch (const std::bad_any_cast&) {
        // A value of the wrong type comes from outside (a file, a binding):
        // report it, keep the uniform as it was.
        ov_verify(false, OV_CHECK_MSG("src/ressource/ressourceclientscollection",
                                      QString::fromStdString("Wrong value type for uniform " + name)));
    }
}

void RessourceClientsCollection::uploadDirtyUniforms(QOpenGLFunctions_3_3_Core* f)
{
    for (const auto& owned : m_entries) {
        Entry& e = *owned;
        RessourceClient& c = *e.client;
        // An entry without a location keeps its dirty mark, as nothing was sent for it.
        if (!c.isDirty() || e.location < 0)
            continue;
        // Cleared before the switch, so that a mark made by the setValue(false) of the Event case
        // is not wiped out afterwards.
        c.setDirty(false);
        switch (e.type) {
        case RessourceClient::Float: f->glUniform1f(e.location, e.f[0]); break;
        case RessourceClient::Vec2: f->glUniform2f(e.location, e.f[0], e.f[1]); break;
        case RessourceClient::Vec3: f->glUniform3f(e.location, e.f[0], e.f[1], e.f[2]); break;
        case RessourceClient::Vec4: f->glUniform4f(e.location, e.f[0], e.f[1], e.f[2], e.f[3]); break;
        // GL_FALSE means no transposing: the floats are already in columns, as copyFloats took
        // them from glm.
        case RessourceClient::Mat2: f->glUniformMatrix2fv(e.location, 1, GL_FALSE, e.f); break;
        case RessourceClient::Mat3: f->glUniformMatrix3fv(e.location, 1, GL_FALSE, e.f); break;
        case RessourceClient::Mat4: f->glUniformMatrix4fv(e.location, 1, GL_FALSE, e.f); break;
        case RessourceClient::Int:
        case RessourceClient::Bool: f->glUniform1i(e.location, e.i[0]); break;
        case RessourceClient::BVec4: f->glUniform4i(e.location, e.i[0], e.i[1], e.i[2], e.i[3]); break;
        case RessourceClient::Event:
            // The 1 goes out first, then setValue(false) puts 0 in the entry through the client's
            // setter for a later upload. Resetting before the upload would hide the event from the
            // shader.
            f->glUniform1i(e.location, e.i[0]);
            if (e.i[0])
                c.setValue(false); // true for one frame only
            break;
        default: break; // samplers: the unit is fixed, the texture is bound per draw
        }
    }
}

// Sends the whole state whether or not it changed, for a program whose uniforms no longer hold
// what the entries say.
void RessourceClientsCollection::uploadAllUniforms(QOpenGLFunctions_3_3_Core* f)
{
    for (const auto& owned : m_entries) {
        Entry& e = *owned;
        if (e.location < 0)
            continue;
        // The sampler's unit is sent here because uploadDirtyUniforms leaves samplers out.
        if (e.type == RessourceClient::Sampler2D || e.type == RessourceClient::Sampler2DRect) {
            if (e.unit >= 0)
                f->glUniform1i(e.location, e.unit);
            continue;
        }
        e.client->setDirty(true);
    }
    uploadDirtyUniforms(f);
}

void RessourceClientsCollection::bindTextures(QOpenGLFunctions_3_3_Core* f, unsigned fallbackTexture) const
{
    // The empty texture is asked for only if the caller gave no fallback and there is a 2D sampler
    // that could need it.
    if (!fallbackTexture && !m_lists[RessourceClient::Sampler2D].empty())
        fallbackTexture = EmptyTexture::name(f);
    for (const Entry* e : m_lists[RessourceClient::Sampler2D]) {
        if (e->unit < 0)
            continue;
        f->glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(e->unit));
        // A sampler without a texture still gets the fallback bound; otherwise it would read
        // whatever an earlier draw left on that unit.
        f->glBindTexture(GL_TEXTURE_2D, e->texture ? e->texture : fallbackTexture);
    }
    for (const Entry* e : m_lists[RessourceClient::Sampler2DRect]) {
        // A rectangle sampler without a texture is skipped: the fallback is a 2D texture, and
        // OpenGL does not let it be bound to the rectangle target.
        if (e->unit < 0 || !e->texture)
            continue;
        f->glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(e->unit));
        f->glBindTexture(GL_TEXTURE_RECTANGLE, e->texture);
    }
    // Leaves unit 0 active, so that later code binding a texture without choosing a unit does not
    // replace one bound here on a higher unit.
    f->glActiveTexture(GL_TEXTURE0);
}

} // namespace OV2
