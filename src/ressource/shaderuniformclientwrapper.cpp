/*
 * Ties one ISF shader input to an animable parameter and carries its value to the uniform. A fixed
 * value goes out through m_setValue, while an animated one has the uniform bound to the
 * animation's output ressource through m_bindToRessource. Blueprints are the saved form of this
 * state: made from the parameter or drawn at random, written to and read from XML, and applied
 * again by name and ISF type. An ISF type is translated to a value type by valueTypeForIsfType(),
 * and value type 0, the float, is the one with special handling throughout.
 */
#include "src/ressource/shaderuniformclientwrapper.h"

#include "src/core/base/ovcheck.h"
#include "src/ressource/randomvalues.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/qxmlputget.h"
#include "src/tools/isfparser.h"

#include <QDebug>
#include <QXmlStreamWriter>

#include <utility>

namespace OV2 {

namespace {

// A float range narrowed toward its middle: t of the way from a to b.
AnyValue between(const AnyValue& a, const AnyValue& b, float t)
{
    // Both ends must hold floats. From 0 to 10 with t = 0.2 this gives 0.8 * 0 + 0.2 * 10 = 2.
    return AnyValue((1.0f - t) * anyCast<float>(a) + t * anyCast<float>(b));
}

bool holdsFloat(const AnyValue& v)
{
    return std::any_cast<float>(&v) != nullptr;
}

// Starting range of the animation: a descriptor range of 0 to 1 becomes 0.2 to 0.8, with
// seedMaximum() giving the upper end. Bounds that are not floats are passed on as they are.
AnyValue seedMinimum(const RessourceClient* c)
{
    const AnyValue& low = c->descriptor().minimum;
    return holdsFloat(low) ? between(low, c->descriptor().maximum, 0.2f) : low;
}

AnyValue seedMaximum(const RessourceClient* c)
{
    const AnyValue& high = c->descriptor().maximum;
    return holdsFloat(high) ? between(c->descriptor().minimum, high, 0.8f) : high;
}

} // namespace

// Gives -1 for an ISF type without a value type, which readBlueprint() relies on to refuse it.
// Events and booleans share one value type.
int ShaderUniformClientWrapper::valueTypeForIsfType(int isfType)
{
    switch (isfType) {
    case int(ISFInputType::EVENT):
    case int(ISFInputType::BOOL): return 2;
    case int(ISFInputType::LONG): return 3;
    case int(ISFInputType::FLOAT): return 0;
    case int(ISFInputType::POINT2D): return 5;
    case int(ISFInputType::COLOR): return 1;
    case int(ISFInputType::IMAGE): return 4;
    default: return -1;
    }
}

// The client must not be null, as its value and descriptor are read at once for the base class.
// Its pointer is kept for randomValue(), so the client has to live as long as that can be called.
ShaderUniformClientWrapper::ShaderUniformClientWrapper(GLManager* manager, SetValue setValue,
                                                       BindToRessource bindToRessource, const ISFInput& input,
                                                       RessourceClient* client)
    : AnimableParameterBase(input.name, valueTypeForIsfType(int(input.type)), client->value(), seedMinimum(client),
                            seedMaximum(client))
    , m_glManager(manager)
    , m_client(client)
    , m_setValue(std::move(setValue))
    , m_bindToRessource(std::move(bindToRessource))
    , m_isfType(int(input.type))
{
}

ShaderUniformClientWrapper::~ShaderUniformClientWrapper() = default;

void ShaderUniformClientWrapper::setUniformValue(const AnyValue& value)
{
    // Stored even without a setter, so that a later return to mode 0 has a value to send.
    m_value = value;
    if (m_setValue)
        m_setValue(m_glManager, name(), value);
}

// Calls done on each path: at once for a parameter that cannot be animated, otherwise after the
// uniform has been set or bound. The callback captures this, so the wrapper must still exist when
// it runs.
void ShaderUniformClientWrapper::setAnimationModeAndBind(int mode, std::function<void()> done)
{
    if (!isAnimatable()) {
        if (done)
            done();
        return;
    }
    AnimableParameterBase::setAnimationMode(mode, [this, done = std::move(done)] {
        if (activeAnimationMode() == 0 && valueType() == 0) {
            // Back to a fixed value: the last one is sent again, since the uniform may still
            // follow the animation's output.
            setUniformValue(AnyValue(anyCast<float>(m_value)));
        } else if (activeAnimationMode() != 0 && !outputRessourceId().isNull() && m_bindToRessource) {
            m_bindToRessource(m_glManager, outputRessourceId(), name());
        }
        if (done)
            done();
    });
}

// The first blueprint with this name wins; null entries are skipped.
SharedShaderUniformBlueprint
ShaderUniformClientWrapper::findBlueprint(const std::vector<SharedShaderUniformBlueprint>& blueprints) const
{
    const QString own = QString::fromStdString(name());
    for (const SharedShaderUniformBlueprint& b : blueprints)
        if (b && b->name == own)
            return b;
    return nullptr;
}

void ShaderUniformClientWrapper::applyBlueprints(const std::vector<SharedShaderUniformBlueprint>& blueprints,
                                                 std::function<void()> done)
{
    const SharedShaderUniformBlueprint found = findBlueprint(blueprints);
    if (found && found->type != m_isfType) {
        // The shader's input changed its type since it was saved: its old
        // value would not fit the uniform.
        ov_verify(false, QStringLiteral("ShaderUniformClientWrapper::applyBlueprints Should have same ISF type (%1)")
                             .arg(QString::fromStdString(name())));
    }
    // Missing and mismatched blueprints leave the parameter as it is, but done is still called so
    // that a caller waiting for it can go on.
    if (!found || found->type != m_isfType) {
        if (done)
            done();
        return;
    }
    const AnimableParameterBlueprint& b = found->animableParameters;
    setUniformValue(b.value);
    if (isAnimatable()) {
        setMinValue(b.min);
        setMaxValue(b.max);
    }
    setTimeMode(b.speedOrTempo);
    setTempoMultiplier(b.tempoMultiplier);
    setFrequency(b.frequency);
    setPhase(b.phase);
    setInvert(b.invertAudioInterpolator);
    // The mode comes last, so that the switch finds the range, timing and phase already in place.
    // It also takes over calling done.
    setAnimationModeAndBind(b.animType, std::move(done));
}

SharedShaderUniformBlueprint ShaderUniformClientWrapper::makeBlueprint() const
{
    auto b = std::make_shared<ShaderUniformBlueprint>();
    b->name = QString::fromStdString(name());
    b->type = m_isfType;
    b->animableParameters = blueprint();
    return b;
}

// Draws from the client's full descriptor range, not from the narrowed one the parameter started
// with.
AnyValue ShaderUniformClientWrapper::randomValue() const
{
    // Image inputs hold texture names: never drawn at random.
    return OV2::randomValue(valueType(), m_client->descriptor().minimum, m_client->descriptor().maximum);
}

SharedShaderUniformBlueprint ShaderUniformClientWrapper::randomBlueprint() const
{
    AnimableParameterBlueprint p;
    p.valueType = valueType();
    p.value = randomValue();
    p.min = randomValue();
    p.max = randomValue();
    p.frequency = randomUnitFloat() * 2.5f;
    static const float multipliers[] = {0.125f, 0.25f, 0.5f, 1.0f};
    p.tempoMultiplier = multipliers[randomInt(0, 3)];
    // Only floats get a random animation; the other types keep the blueprint's default mode. The
    // two bounds are drawn independently, so 0.7 and 0.3 have to be swapped to give a range of 0.3
    // to 0.7.
    if (valueType() == 0) {
        p.animType = randomAnimationType(false);
        if (anyCast<float>(p.min) > anyCast<float>(p.max))
            std::swap(p.min, p.max);
    }
    auto b = std::make_shared<ShaderUniformBlueprint>();
    b->name = QString::fromStdString(name());
    b->type = m_isfType;
    b->animableParameters = std::move(p);
    return b;
}

// The element and field names must match those readBlueprint() looks for, or saved uniforms can no
// longer be loaded.
void ShaderUniformClientWrapper::writeBlueprint(const ShaderUniformBlueprint& blueprint, QXmlStreamWriter& writer)
{
    writer.writeStartElement(QStringLiteral("uniform"));
    QXmlPut::putString(writer, QStringLiteral("name"), blueprint.name);
    QXmlPut::putInt(writer, QStringLiteral("type"), blueprint.type);
    writer.writeStartElement(QStringLiteral("animableParameters"));
    AnimableParameterBlueprint::writeXml(blueprint.animableParameters, writer);
    writer.writeEndElement();
    writer.writeEndElement();
}

// Throws when the name or type is missing, but returns null for a type it cannot handle, so
// callers must expect both. applyBlueprints() skips null entries.
SharedShaderUniformBlueprint ShaderUniformClientWrapper::readBlueprint(QXmlGet& reader)
{
    auto b = std::make_shared<ShaderUniformBlueprint>();
    reader.findOrThrow(QStringLiteral("name"));
    b->name = reader.getString();
    reader.findOrThrow(QStringLiteral("type"));
    b->type = reader.getInt(0);
    const int valueType = valueTypeForIsfType(b->type);
    if (valueType < 0) {
        // Tells an ISF type that is known but has no value type from a number outside the known
        // ones; only the logged text differs.
        const bool named = b->type >= int(ISFInputType::CUBE) && b->type <= int(ISFInputType::AUDIOFFT);
        qWarning().noquote() << (named ? "Not supported yet" : "Non-handled value")
                             << "ShaderUniformClientWrapper::readBlueprint type" << b->type << "of" << b->name;
        return nullptr;
    }
    // Set before any value is read, because the value type decides how readLegacyBlueprint()
    // parses value, min and max.
    b->animableParameters.valueType = valueType;
    if (reader.findAndDescend(QStringLiteral("animableParameters"))) {
        AnimableParameterBlueprint::readXml(b->animableParameters, reader);
        // Undoes the descent, so the reader is back at the uniform's own level for the caller.
        reader.rise();
    } else {
        readLegacyBlueprint(reader, *b);
    }
    return b;
}

// Reads the flat layout, where the fields lie directly in the uniform's element. All but
// tempoMultiplier are required and throw when absent.
void ShaderUniformClientWrapper::readLegacyBlueprint(QXmlGet& reader, ShaderUniformBlueprint& blueprint)
{
    AnimableParameterBlueprint& p = blueprint.animableParameters;
    reader.findOrThrow(QStringLiteral("value"));
    p.value = AnimableParameterBlueprint::readTypedValue(reader, p.valueType);
    reader.findOrThrow(QStringLiteral("min"));
    p.min = AnimableParameterBlueprint::readTypedValue(reader, p.valueType);
    reader.findOrThrow(QStringLiteral("max"));
    p.max = AnimableParameterBlueprint::readTypedValue(reader, p.valueType);
    // Without the field the multiplier is 1, which leaves the tempo unscaled.
    p.tempoMultiplier = reader.find(QStringLiteral("tempoMultiplier")) ? float(reader.getDouble(0.0)) : 1.0f;
    reader.findOrThrow(QStringLiteral("frequency"));
    p.frequency = float(reader.getDouble(0.0));
    reader.findOrThrow(QStringLiteral("phase"));
    p.phase = float(reader.getDouble(0.0));
    reader.findOrThrow(QStringLiteral("animType"));
    p.animType = reader.getInt(0);
    reader.findOrThrow(QStringLiteral("speedOrTempo"));
    p.speedOrTempo = reader.getInt(0);
    // These two are not looked up in this layout, so they get fixed neutral values.
    p.interSetPhaseFactor = 0.0f;
    p.invertAudioInterpolator = false;
}

} // namespace OV2
