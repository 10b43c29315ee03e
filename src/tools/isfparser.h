#pragma once

// Reader of shaders in the Interactive Shader Format: a GLSL fragment file
// whose leading block comment is a JSON object describing inputs and passes.
// Builds complete GLSL 330 core fragment and vertex sources and the pass list.
// A parser reads one file pair once; errors end the parse with a kept text.

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace OV2 {

// Scoped so the short names stay out of the namespace; the numbers are the
// ones stored in files.
enum class ISFInputType : int { EVENT = 0, BOOL, LONG, FLOAT, POINT2D, COLOR, IMAGE, CUBE, AUDIO, AUDIOFFT };

struct ISFInputValue
{
    bool isSet = false;
    bool boolValue = false;
    int longValue = 0;
    float floatValue = 0.f;
    float pointValue[2] = {0.f, 0.f};
    float colorValue[4] = {0.f, 0.f, 0.f, 0.f};
};

struct ISFInput
{
    std::string name;
    std::string description;
    std::string label;
    ISFInputType type = ISFInputType::FLOAT;
    ISFInputValue min;
    ISFInputValue max;
    ISFInputValue defaultValue;
    std::vector<std::pair<std::string, ISFInputValue>> values;
};

struct ISFPass
{
    using SizeFunction = std::function<int(double width, double height)>;

    std::string target;
    bool persistent = false;
    SizeFunction width;
    SizeFunction height;
    bool isFinal = false;
    bool floatPrecision = false;
};

class ISFParser
{
public:
    ISFParser(const QString& fragmentPath, const QString& vertexPath);

    void parse();

    bool isValid() const { return m_valid; }
    const std::string& errorMessage() const { return m_errorMessage; }
    const std::string& errorString() const { return m_errorMessage; }

    const std::string& fragmentSource() const { return m_fragmentSource; }
    const std::string& vertexSource() const { return m_vertexSource; }
    const std::vector<ISFInput>& inputs() const { return m_inputs; }
    const std::vector<ISFPass>& passes() const { return m_passes; }
    const std::string& description() const { return m_description; }
    const std::string& credits() const { return m_credits; }
    const std::vector<std::string>& categories() const { return m_categories; }
    bool isGenerative() const { return m_isGenerative; }
    bool isPostProcessing() const { return m_isPostProcessing; }
    bool isTransition() const { return m_isTransition; }
    const QString& fragmentPath() const { return m_fragmentPath; }
    const QString& vertexPath() const { return m_vertexPath; }

    // Evaluates a pass size expression ("$WIDTH/2.0", "floor($HEIGHT*0.25)")
    // with the render size; an expression that does not compile is reported
    // ("Expression compilation error") and gives the fallback size, as does
    // one nested too deeply or giving no finite number. A finite result past
    // the int range is clamped to it.
    static int evaluateSizeExpression(const std::string& expression, double width, double height,
                                      int fallback);

private:
    std::string load();
    std::string splitHeader(const std::string& text);
    std::string parseHeader();
    void buildSources();

    QString m_fragmentPath;
    QString m_vertexPath;
    std::string m_headerText;
    std::string m_bodyText;
    std::string m_vertexText;
    std::string m_fragmentSource;
    std::string m_vertexSource;
    std::string m_uniformDeclarations;
    std::string m_credits;
    std::string m_description;
    std::vector<std::string> m_categories;
    std::vector<ISFInput> m_inputs;
    std::vector<ISFPass> m_passes;
    std::string m_renamedImage; // the single image input's original name
    bool m_isGenerative = false;
    bool m_isPostProcessing = false;
    bool m_isTransition = false;
    bool m_valid = false;
    std::string m_errorMessage = "Not parsed";
};

} // namespace OV2
