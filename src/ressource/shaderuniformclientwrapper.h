#pragma once

// The animable parameter of one input of an ISF shader effect (a
// post-processing shader, a shader source, a transition). The input's client
// in the effect's collection seeds it; a fixed value reaches the uniform
// through the set function, an animation by binding the uniform's client to
// the ressource that animates it. Also the saved form of a shader's inputs
// (the element "uniform") and their random settings. GUI thread.

#include "src/ressource/animableparameterbase.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

class GLManager;
class RessourceClient;
struct ISFInput;

// The saved state of one input.
struct ShaderUniformBlueprint
{
    QString name;
    // The ISF input type.
    int type = 0;
    AnimableParameterBlueprint animableParameters;
};
using SharedShaderUniformBlueprint = std::shared_ptr<ShaderUniformBlueprint>;

class ShaderUniformClientWrapper : public AnimableParameterBase
{
public:
    using SetValue = std::function<void(GLManager*, const std::string& name, const AnyValue&)>;
    using BindToRessource = std::function<void(GLManager*, RessourceID, const std::string& name)>;

    // The client outlives the wrapper. Its value is the fixed value; a float
    // range is narrowed to its middle 60 % (an LFO over the whole range
    // would spend most of its time at the ends), other ranges are kept.
    ShaderUniformClientWrapper(GLManager* manager, SetValue setValue, BindToRessource bindToRessource,
                               const ISFInput& input, RessourceClient* client);
    ~ShaderUniformClientWrapper() override;

    RessourceClient* client() const { return m_client; }
    int isfType() const { return m_isfType; }

    // Stores the fixed value and sets the uniform; no signal.
    void setUniformValue(const AnyValue& value);
    // Changes the animation and, once that is done, gives the uniform its
    // fixed value (float inputs) or binds it to the animating ressource;
    // `done` runs last, also for an input that cannot be animated.
    void setAnimationModeAndBind(int mode, std::function<void()> done);

    SharedShaderUniformBlueprint findBlueprint(const std::vector<SharedShaderUniformBlueprint>& blueprints) const;
    // Brings the input to its saved state; `done` runs after the last
    // change. A saved state of another ISF type is reported and not used.
    void applyBlueprints(const std::vector<SharedShaderUniformBlueprint>& blueprints, std::function<void()> done);
    SharedShaderUniformBlueprint makeBlueprint() const;
    SharedShaderUniformBlueprint randomBlueprint() const;
    // Between the client's minimum and maximum; an empty value for an image
    // input or a type without value.
    AnyValue randomValue() const;

    // The element "uniform" at the writer's current element.
    static void writeBlueprint(const ShaderUniformBlueprint& blueprint, QXmlStreamWriter& writer);
    // The cursor's parent is the "uniform" element (findAndDescend).
    // Throws std::runtime_error("failed to find") for a missing element.
    // Null, with a report, for an ISF type that has no value type.
    static SharedShaderUniformBlueprint readBlueprint(QXmlGet& reader);
    // The older flat form: the state directly beside "name" and "type".
    static void readLegacyBlueprint(QXmlGet& reader, ShaderUniformBlueprint& blueprint);
    // The value type of an ISF input type; -1 for none (CUBE, AUDIO,
    // AUDIOFFT and unknown numbers).
    static int valueTypeForIsfType(int isfType);

protected:
    // Both outputs are driven from setAnimationModeAndBind's completion.
    void pushValue(const AnyValue&) override {}
    void pushRessource(RessourceID) override {}

private:
    GLManager* m_glManager;
    RessourceClient* m_client;
    SetValue m_setValue;
    BindToRessource m_bindToRessource;
    int m_isfType;
};

} // namespace OV2
