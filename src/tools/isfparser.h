#pragma once

// Reader of shaders in the Interactive Shader Format: a GLSL fragment file
// whose leading block comment is a JSON object describing inputs and passes.
// Builds complete GLSL 330 core fragment and vertex programs and the pass
// list; Shadertoy code (mainImage, iResolution, iTime) and older GLSL
// (gl_FragColor, varying, texture2D) are converted by a fixed list of
// rewrite rules. A parser reads one file pair once; the first error ends the
// parse with a kept text.

#include <QString>

#include <map>
#include <string>
#include <unordered_set>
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

// One side of a pass: the render size, or an expression over it ("$WIDTH",
// "$HEIGHT") and over the values of the inputs ("$scale"). Called as a
// function of the render size, optionally with the inputs' current values;
// without them the inputs count at their start values. The expression is
// compiled again at every call, on any thread.
class ISFPassSize
{
public:
    using InputValues = std::map<std::string, double>;

    explicit ISFPassSize(bool isWidth = true) : m_isWidth(isWidth) {}
    // The text as written in the file; inputs: the start value of every
    // input an expression may name.
    ISFPassSize(const std::string& text, bool isWidth, const InputValues& inputs);

    int operator()(double width, double height) const;
    int operator()(double width, double height, const InputValues& inputs) const;

    // The expression with "$WIDTH" and "$HEIGHT" turned into w and h, empty
    // for the render size.
    const std::string& expression() const { return m_expression; }
    // The inputs the expression names, whose changes change the size.
    const std::vector<std::string>& inputNames() const { return m_inputNames; }

private:
    std::string m_expression;
    bool m_isWidth = true;
    InputValues m_startValues;
    std::vector<std::string> m_inputNames;
};

struct ISFPass
{
    using SizeFunction = ISFPassSize;

    std::string target;
    bool persistent = false;
    ISFPassSize width{true};
    ISFPassSize height{false};
    // This pass draws the effect's output: the last pass of the list. A
    // persistent last pass keeps its target and gives it as the output.
    bool isFinal = false;
    bool floatPrecision = false;
};

// An image of the header's IMPORTED list: the sampler's name and the file,
// resolved against the shader's folder.
struct ISFImportedImage
{
    std::string name;
    QString path;
};

// The fixed texts of every generated program, built on first use: the
// preamble each stage starts with (version, the ISF and Shadertoy names, the
// uniforms the renderer feeds), the default vertex stage's inputs and output,
// the two lines that replace a vertex initialisation call, and the names an
// ISF input never declares because the preamble already gives them.
const std::string& isfShaderPreamble();
const std::string& isfVertexShaderInputs();
const std::string& isfVertexShaderInit();
const std::vector<std::string>& isfReservedUniformNames();

// One rewrite of the shader code: every match of the pattern (an ECMAScript
// regular expression) is replaced by the text as it stands; a whole-word
// rule replaces the pattern as plain text wherever it is a whole identifier.
struct ISFRewriteRule
{
    std::string pattern;
    std::string replacement;
    bool wholeWord = false;
};

class ISFParser
{
public:
    ISFParser(const QString& fragmentPath, const QString& vertexPath);

    void parse();

    // The two generated programs.
    enum class Stage { Vertex, Fragment };

    bool isValid() const { return m_valid; }
    const std::string& errorMessage() const { return m_errorMessage; }

    const std::string& fragmentSource() const { return m_fragmentSource; }
    const std::string& vertexSource() const { return m_vertexSource; }
    const std::string& uniformDeclarations() const { return m_uniformDeclarations; }
    const std::string& headerText() const { return m_headerText; }
    const std::string& bodyText() const { return m_bodyText; }
    const std::string& vertexText() const { return m_vertexText; }
    const std::vector<ISFInput>& inputs() const { return m_inputs; }
    const std::vector<ISFPass>& passes() const { return m_passes; }
    const std::vector<ISFImportedImage>& importedImages() const { return m_importedImages; }
    // The "_<image>_imgRect" uniforms declared for the images, pass targets
    // and imported images; each covers its whole texture (0, 0, 1, 1).
    const std::vector<std::string>& imageRectUniforms() const { return m_imageRectUniforms; }
    const std::vector<ISFRewriteRule>& replacements() const { return m_replacements; }
    const std::string& description() const { return m_description; }
    const std::string& credits() const { return m_credits; }
    const std::vector<std::string>& categories() const { return m_categories; }
    bool isGenerative() const { return m_isGenerative; }
    bool isPostProcessing() const { return m_isPostProcessing; }
    bool isTransition() const { return m_isTransition; }
    const QString& fragmentPath() const { return m_fragmentPath; }
    const QString& vertexPath() const { return m_vertexPath; }

    // The line of the shader's own file (the fragment or the vertex file)
    // that a line of a generated program comes from, counted from 1; 0 for
    // the lines the program adds (preamble, declarations, functions).
    int sourceLine(Stage stage, int programLine) const;
    // A compiler's log for one of the programs, one message a line, each
    // line reference told as the file and its own line ("Wipe.fs, line 12:
    // error: ..."); lines it cannot read stay as they are.
    QString describeCompileLog(Stage stage, const QString& log) const;

    // The value an input starts at: its DEFAULT, else the format's default
    // (zero, false, the first of its VALUES). Always set.
    static ISFInputValue startValue(const ISFInput& input);
    // The value as a pass size expression reads it ("$name"): numbers,
    // booleans as 0 or 1; false for the types that have none.
    static bool sizeValue(const ISFInput& input, const ISFInputValue& value, double& out);

    // Evaluates a pass size expression ("w/2.0", "floor(h*0.25)",
    // "max(w/$scale, 8)") over the render size and the inputs' values; an
    // expression that does not compile is reported ("Expression compilation
    // error") and gives the fallback size, as does one nested too deeply or
    // giving no finite number. A finite result past the int range is clamped
    // to it.
    static int evaluateSizeExpression(const std::string& expression, double width, double height, int fallback,
                                      const ISFPassSize::InputValues& inputs = {});

    // The program with its version line raised to the given GLSL version
    // ("#version 450 core" for 450); versions below 330 leave it as it is.
    static std::string withGlslVersion(const std::string& source, int version);
    // The program as it draws one pass only: passIndex a constant of that
    // value, so that a compiler leaves out the other passes' code.
    static std::string forPass(const std::string& source, int pass);

private:
    std::string load();
    std::string splitHeader(const std::string& text);
    std::string parseHeader();
    void declareInput(const ISFInput& input);
    void declareSampler(const std::string& name);
    void declareImageRect(const std::string& image);
    // lines: the source line of each line of text, kept in step.
    std::string applyReplacements(const std::string& text, const ISFRewriteRule& varyingRule,
                                  std::vector<int>* lines = nullptr) const;
    void buildFragmentShader();
    void buildVertexShader();

    QString m_fragmentPath;
    QString m_vertexPath;
    std::string m_headerText;
    std::string m_bodyText;
    std::string m_vertexText;
    std::string m_fragmentSource;
    std::string m_vertexSource;
    // The file line of every line of the programs (0: the program's own).
    std::vector<int> m_fragmentLines;
    std::vector<int> m_vertexLines;
    int m_bodyFirstLine = 1;
    std::string m_uniformDeclarations;
    std::unordered_set<std::string> m_declaredNames;
    std::string m_credits;
    std::string m_description;
    std::vector<std::string> m_categories;
    std::vector<ISFInput> m_inputs;
    std::vector<ISFPass> m_passes;
    std::vector<ISFImportedImage> m_importedImages;
    std::vector<std::string> m_imageRectUniforms;
    std::vector<ISFRewriteRule> m_replacements;
    bool m_isGenerative = false;
    bool m_isPostProcessing = false;
    bool m_isTransition = false;
    bool m_valid = false;
    std::string m_errorMessage = "Not parsed";
};

} // namespace OV2
