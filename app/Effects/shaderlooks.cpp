/*
 * Turns a look's specification into a numbered row that the rest of the application can look up.
 * Registration checks the specification, parses the uniform descriptor, hands the shader files to
 * the renderer and then appends the row and its number to the shared tables. The tables are
 * function-local statics, so they are built at first use, whatever the order of static
 * initialisation. A row's number is the built-in count plus its position, so lookup is index
 * arithmetic and rows must keep their places.
 */
#include "app/Effects/shaderlooks.h"

#include "src/appearance/effectappearance.h"
#include "src/appearance/shaderfileslook.h"
#include "src/ressource/qxmlputget.h"
#include "src/ressource/ressourceclientscollection.h"

#include <QDebug>
#include <QXmlStreamReader>

#include <algorithm>

// The looks' files, compiled in when shaders/looks holds any.
static void initLookResources()
{
#ifdef ORVANE_LOOK_RESOURCES
    // The macro declares an external function, so it has to be expanded outside any namespace;
    // hence this helper stands before OV2 opens.
    Q_INIT_RESOURCE(looks);
#endif
}

namespace OV2 {

namespace {

std::deque<ShaderLookRow>& lookRows()
{
    // A deque keeps references to its rows valid when another is appended at the end; the
    // parameter sets and the page sections hold such references.
    static std::deque<ShaderLookRow> table;
    return table;
}

struct EffectLists
{
    std::vector<Effect> byIdentifier;
    std::vector<Effect> byRecord;
};

EffectLists& lookEffectLists()
{
    // Seeded with the built-in orders at first use; registration then appends to both lists.
    static EffectLists made = [] {
        EffectLists l;
        l.byIdentifier.assign(parameterEffects.begin(), parameterEffects.end());
        l.byRecord.assign(recordEffects.begin(), recordEffects.end());
        return l;
    }();
    return made;
}

glm::vec4 descriptorVector(const std::vector<float>& numbers)
{
    // Absent components stay 0 and numbers past the fourth are dropped: {0.5} becomes (0.5, 0, 0,
    // 0).
    glm::vec4 v(0.0f);
    for (std::size_t i = 0; i < numbers.size() && i < 4; ++i)
        v[int(i)] = numbers[i];
    return v;
}

bool elementIsTaken(const QString& element)
{
    for (const EffectKind& k : effectKinds)
        if (element == QLatin1String(k.element))
            return true;
    return std::any_of(lookRows().begin(), lookRows().end(),
                       [&element](const ShaderLookRow& r) { return r.spec.element == element; });
}

// The looks the application offers beside its built-in effects, one row
// each: {category, title, element, button image, vertex shader, fragment
// shader, uniform descriptor, whether the random effects may choose it}.
// Their files are in shaders/looks, as ":/looks/<file>".
const std::vector<ShaderLookSpec>& applicationLooks()
{
    static const std::vector<ShaderLookSpec> table = {};
    return table;
}

} // namespace

bool readShaderLookUniforms(const QString& descriptor, std::vector<ShaderLookUniform>& uniforms, QString* error)
{
    uniforms.clear();
    QByteArray document;
    if (!XmlLimits::readFile(descriptor, document, error))
        return false;
    const QString damaged = XmlLimits::documentError(document);
    if (!damaged.isEmpty()) {
        if (error)
            *error = damaged;
        return false;
    }
    QXmlStreamReader xml(document);
    // The first call enters the root, whose name is not checked; each child element is then taken
    // as one uniform, whatever its tag.
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            ShaderLookUniform u;
            u.uniform = xml.attributes().value(QLatin1String("name")).toString().toStdString();
            std::vector<float> defaults, minimum, maximum;
            while (xml.readNextStartElement()) {
                const QString tag = xml.name().toString();
                // Reading the text also moves past the element's end tag, which the loop needs to
                // reach the next sibling.
                const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                if (tag == QLatin1String("LABEL"))
                    u.label = text;
                else if (tag == QLatin1String("DEFAULT_VAL"))
                    defaults = parseFloatList(text);
                else if (tag == QLatin1String("MIN_VAL"))
                    minimum = parseFloatList(text);
                else if (tag == QLatin1String("MAX_VAL"))
                    maximum = parseFloatList(text);
            }
            // Numbers and colours are what the look's set holds; other
            // uniforms keep the descriptor's default in the renderer.
            if (u.uniform.empty() || (defaults.size() != 1 && defaults.size() != 4))
                continue;
            u.components = int(defaults.size());
            u.defaultValue = descriptorVector(defaults);
            // A bound counts when it has as many numbers as the default. A colour whose minimum
            // holds a single number therefore gets (0, 0, 0, 0), and a missing maximum gives 1 in
            // each component.
            u.minimum = minimum.size() == defaults.size() ? descriptorVector(minimum) : glm::vec4(0.0f);
            u.maximum = maximum.size() == defaults.size() ? descriptorVector(maximum) : glm::vec4(1.0f);
            if (u.label.isEmpty())
                u.label = QString::fromStdString(u.uniform);
            uniforms.push_back(std::move(u));
        }
    }
    // Values parsed before an XML error stay in the list, so a caller may use it only when the
    // result is true.
    if (xml.hasError() || uniforms.empty()) {
        if (error)
            *error = xml.hasError() ? xml.errorString() : QStringLiteral("it describes no number or colour");
        return false;
    }
    return true;
}

int registerShaderLook(const ShaderLookSpec& spec)
{
    auto refuse = [&spec](const QString& why) {
        qWarning().noquote() << "The look \"" + spec.title + "\" is not added: " + why;
        return -1;
    };
    if (spec.category != EffectType::Special && spec.category != EffectType::Structure)
        return refuse(QStringLiteral("only the special fillings and the structures offer looks of shader files"));
    if (spec.title.isEmpty())
        return refuse(QStringLiteral("it has no title"));
    if (spec.element.isEmpty() || elementIsTaken(spec.element))
        return refuse(QStringLiteral("its element name \"") + spec.element + QStringLiteral("\" is empty or taken"));
    // The number is the count before this row is added: with two looks registered, the next gets
    // EffectCount + 2, which shaderLookRow turns back into index 2.
    ShaderLookRow row{toEffect(effectCount()), spec, {}};
    QString error;
    if (!readShaderLookUniforms(spec.descriptor, row.uniforms, &error))
        return refuse(QStringLiteral("its descriptor ") + spec.descriptor + QStringLiteral(" cannot be used (") + error
                      + QStringLiteral(")"));
    const auto opacity = std::find_if(row.uniforms.begin(), row.uniforms.end(),
                                      [](const ShaderLookUniform& u) { return u.uniform == SnakeOpacityUniform; });
    // Taken out of the values so that no editor or stored value competes with the snake for the
    // uniform. A descriptor that holds this uniform alone still passes, with an empty list.
    if (opacity != row.uniforms.end()) {
        row.uniforms.erase(opacity);
        row.dimmedBySnake = true;
    }
    const int number = toInt(row.effect);
    const ShaderLookMesh mesh =
        spec.category == EffectType::Structure ? ShaderLookMesh::OutlineBand : ShaderLookMesh::Fill;
    // The renderer is asked before the tables change, so a refusal leaves the rows, the lists and
    // the count as they were.
    if (!addShaderFilesLook(number, {spec.vertex, spec.fragment, spec.descriptor.toStdString(), mesh}))
        return refuse(QStringLiteral("the renderer has a look numbered ") + QString::number(number));
    lookRows().push_back(std::move(row));
    lookEffectLists().byIdentifier.push_back(toEffect(number));
    lookEffectLists().byRecord.push_back(toEffect(number));
    return number;
}

const std::deque<ShaderLookRow>& shaderLookRows()
{
    return lookRows();
}

const ShaderLookRow* shaderLookRow(int effect)
{
    const int at = effect - EffectCount;
    if (at < 0 || at >= int(lookRows().size()))
        return nullptr;
    return &lookRows()[std::size_t(at)];
}

int effectCount()
{
    return EffectCount + int(lookRows().size());
}

const std::vector<Effect>& setEffects()
{
    return lookEffectLists().byIdentifier;
}

const std::vector<Effect>& recordOrderEffects()
{
    return lookEffectLists().byRecord;
}

void registerApplicationShaderLooks()
{
    // The initialiser of a function static runs once, which makes later calls do nothing. A
    // refused look is reported and the loop goes on to the next.
    static const bool registered = [] {
        initLookResources();
        for (const ShaderLookSpec& spec : applicationLooks())
            registerShaderLook(spec);
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace OV2
