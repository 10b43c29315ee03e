#pragma once

// One full-screen GLSL effect: a fragment shader (and a vertex shader) drawn
// over a quad into a texture, as a post-processing step over an input image
// or as a generator. ISF files (".fs") go through the ISF parser; any other
// file is plain GLSL with an XML uniform descriptor beside it. Parameters are
// uniform clients (set by name, driven by ressources), uploaded when dirty.
//
// Everything that touches GL runs on the thread that owns the shared context.
// A file that is missing or a shader that does not compile leaves the effect
// "not compiled": it is reported and skipped, never fatal.

#include "src/core/glshadereffectid.h"
#include "src/core/shaderdrawtrial.h"
#include "src/ressource/ressourceclientscollection.h"
#include "src/tools/isfparser.h"

#include <QObject>
#include <QString>

#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QOpenGLShaderProgram;
class QSurface;
class QImage;

namespace OV2 {

class GLShaderEffectManager;
class PictureDecodeTask;

class GLShaderEffect : public QObject
{
    Q_OBJECT

public:
    // The per-frame clock values every effect receives ("time", "timeDelta",
    // "date", "frameIndex"); the renderer publishes them once per frame.
    struct FrameClock
    {
        float time = 0.f;      // milliseconds
        float timeDelta = 0.f; // milliseconds
        glm::vec4 date{0.f};   // year, month, day, seconds of the day
        int frameIndex = 0;
    };
    static void setFrameClock(const FrameClock& clock);
    static const FrameClock& frameClock();

    // One entry of the pass list. Every pass that is not final draws into a
    // frame buffer of the shared transient pool at its own size (WIDTH and
    // HEIGHT evaluated over the rendering resolution); no two targets of one
    // effect share a buffer, so no pass samples the texture it draws into. A
    // persistent pass holds two textures of its own: it draws into the one
    // while it reads the other, last frame's, and the two change places.
    struct Pass
    {
        ISFPass description;
        unsigned texture = 0;     // what later passes (and the next frame) read
        unsigned framebuffer = 0; // where the pass draws (pooled, or a persistent pass's other texture)
        unsigned ownFramebuffer = 0; // persistent passes: holds `texture`
        unsigned backTexture = 0;    // persistent passes: drawn into by `framebuffer`
        int width = 0;
        int height = 0;
        int targetUnit = -1; // texture unit of the target's sampler, -1 none
        RessourceClient* targetClient = nullptr;
    };

    // The GL 3.3 core functions of a context, resolved; null when the
    // context does not offer them.
    static QOpenGLFunctions_3_3_Core* functions(QOpenGLContext* context);

    using BeforeRenderHook = std::function<void(RessourceClientsCollection&)>;

    GLShaderEffect(const QString& fragmentPath, const QString& vertexPath);
    ~GLShaderEffect() override;

    void loadShaderFiles();
    // Frees GL, takes the new paths, loads and initialises again (compiles
    // when the effect had a context). reload leaves signalling to the owner,
    // who publishes the result first; setShaderPaths emits reloaded itself.
    void reload(const QString& fragmentPath, const QString& vertexPath);
    void setShaderPaths(const QString& fragmentPath, const QString& vertexPath);

    void initializeGL(QOpenGLContext* context, QSurface* surface);
    void releaseGL();

    virtual bool createProgram();
    static bool createShaderProgram(QOpenGLShaderProgram* program);
    // Compiles and links a program from two GLSL files; a missing or
    // unreadable file is reported and gives false.
    static bool compileProgramFromFiles(QOpenGLShaderProgram* program, const QString& vertexPath,
                                        const QString& fragmentPath);

    void locateGlobalUniforms(QOpenGLFunctions_3_3_Core* f);
    void resetGlobalUniformLocations();
    void addGlobalUniformNames(const std::vector<std::string>& names);
    int globalUniformLocation(const std::string& name) const;

    void setRenderSize(float width, float height);
    void setVerticalFlip(bool flip);
    void setBeforeRenderHook(BeforeRenderHook hook);
    void runBeforeRenderHook();

    // Passes (drawing).
    void createPasses(QOpenGLFunctions_3_3_Core* f);
    void releasePasses(QOpenGLFunctions_3_3_Core* f);
    // The caller made the context current, bound the framebuffer for drawing,
    // set the viewport to (0, 0, width, height), set the inputs and made the
    // program current. Draws every pass, the last into the output texture,
    // and says whether it did: a program still to be tried is tried first
    // (ShaderDrawTrial), and one that does not fit the budget is switched
    // off and not drawn whole, its output left unfinished.
    bool renderPasses(unsigned framebuffer, unsigned outputTexture, int width, int height,
                      QOpenGLFunctions_3_3_Core* f, bool stencilOn);
    void uploadGlobalUniforms(QOpenGLFunctions_3_3_Core* f);
    // The current values of the inputs the pass sizes read ("$name").
    ISFPassSize::InputValues passSizeInputs() const;

    // The highest GLSL core version of the context's GL, from 330 on.
    static int glslVersion(QOpenGLFunctions_3_3_Core* f);

    ISFParser* isfParser() const;
    const QString& fragmentPath() const { return m_fragmentPath; }
    const QString& vertexPath() const { return m_vertexPath; }
    bool isFragmentMissing() const;
    bool isVertexMissing() const;
    QOpenGLShaderProgram* program() const { return m_program.get(); }
    RessourceClientsCollection& clients() { return m_clients; }
    const RessourceClientsCollection& clients() const { return m_clients; }
    bool isIsf() const { return m_isIsf; }
    bool isActivated() const { return m_activated; }
    // Switching an effect on that was switched off for its time tries it
    // again at its next draw.
    void setActivated(bool activated);
    // The effect took longer than the budget to draw, or its trial foresaw
    // it would: it is off and draws nothing until it is switched on again or
    // loads a new program. The error message says why.
    bool isSwitchedOff() const { return m_switchedOff; }
    // Whether a draw would draw something: compiled and not switched off.
    bool draws() const { return m_successfullyCompiled && !m_switchedOff; }
    // Called on the render thread when the effect switches itself off, after
    // the message is logged (its owner publishes the new state).
    void setSwitchedOffHook(std::function<void()> hook) { m_switchedOffHook = std::move(hook); }
    // "The shader <file> took <n> ms to draw a frame, more than the 250 ms a
    // frame may take: it is switched off." (or "would take" when its trial
    // foresaw it).
    static QString switchedOffText(const QString& fragmentPath, float ms, bool foreseen);
    bool isSuccessfullyCompiled() const { return m_successfullyCompiled; }
    // Why the effect did not load (the file, the ISF header, the compiler's
    // or linker's log); empty once it compiled.
    const QString& errorMessage() const { return m_errorMessage; }
    // Whether the program reads a value of the render clock (time, its step,
    // the frame index or the date): its image changes from frame to frame.
    bool readsClock() const { return m_locTime >= 0 || m_locTimeDelta >= 0 || m_locFrameIndex >= 0 || m_locDate >= 0; }
    bool isGLInitialised() const { return m_glInitialised; }
    // The IMPORTED images of an ISF effect are decoded on a worker once the
    // effect has its context, at the size they can be shown at, and only
    // uploaded on the context's thread; until then their samplers read no
    // texture. Whether one of them is still being decoded.
    bool importedImagesPending() const;
    int renderWidth() const { return m_renderWidth; }
    int renderHeight() const { return m_renderHeight; }
    const std::vector<Pass>& passes() const { return m_passes; }
    bool passesCreated() const { return m_passesCreated; }
    QOpenGLContext* context() const { return m_context; }

    // Path of the XML descriptor of a GLSL effect: the extension becomes ".xml".
    static QString descriptorPathFor(const QString& fragmentPath);

    // Reporting a shader that failed to load. The returned callable is
    // called on the render thread once the effect exists; it posts to the GUI
    // thread a check of the effect named by the id getter: when it exists,
    // did not compile and none of its files is missing (a missing file is
    // the asset registry's report), the user is told; then done runs there,
    // in every case. Never blocks the calling thread. Without a manager the
    // process's main shader-effect manager is used.
    static std::function<void()> wrapCreationCallback(std::function<GLShaderEffectId()> effectId,
                                                      std::function<void()> done,
                                                      GLShaderEffectManager* manager = nullptr);
    // GUI thread: "Shader error" with "There was an issue loading this
    // shader :\n" and the fragment file's name, then, after an empty line,
    // why (the compiler's messages at the lines of the operator's files),
    // written to the log and shown through the installed presenter (a
    // non-modal dialog in the application).
    static void showShaderErrorDialog(const GLShaderEffect& effect);
    static QString shaderErrorText(const GLShaderEffect& effect);
    // The same for the effect of that fragment shader (a summary's path and
    // error message).
    static void showShaderErrorDialog(const QString& fragmentPath, const QString& details = QString());
    static QString shaderErrorText(const QString& fragmentPath, const QString& details = QString());
    // The GUI side installs how a message reaches the user; empty: log only.
    using MessagePresenter = std::function<void(const QString& title, const QString& text)>;
    static void setShaderErrorPresenter(MessagePresenter presenter);
    // How work is handed to the GUI thread; by default a queued call on the
    // application object's thread.
    using GuiPoster = std::function<void(std::function<void()>)>;
    static void setGuiThreadPoster(GuiPoster poster);
    static void postToGuiThread(std::function<void()> task);

signals:
    void reloaded();

private:
    void createQuad(QOpenGLFunctions_3_3_Core* f);
    void releaseQuad(QOpenGLFunctions_3_3_Core* f);
    void drawQuad(QOpenGLFunctions_3_3_Core* f);
    // A pooled frame buffer of that size that this effect does not hold yet.
    void takePooledTarget(int width, int height, QOpenGLFunctions_3_3_Core* f, unsigned& framebuffer,
                          unsigned& texture);
    // Draws one pass into its target (a persistent one through its scratch
    // buffer into its own texture).
    void drawIntoTarget(Pass& pass, size_t index, QOpenGLFunctions_3_3_Core* f);
    // Whether an input a pass size reads has changed the size since the
    // passes were made.
    bool passSizesChanged() const;
    // Makes the program of every pass of a multipass ISF effect; none when
    // one does not build (the main program then draws every pass).
    void buildPassPrograms(int version, QOpenGLFunctions_3_3_Core* f);
    // Makes the program that draws that pass current with the main
    // program's uniform values, its passIndex and its size.
    void selectPass(size_t index, int width, int height, QOpenGLFunctions_3_3_Core* f);
    void loadImportedImages();
    // On the context's thread, with the decoded picture (RGBA, rows bottom
    // up) of the imported image at index, or the reason it has none.
    void uploadImportedImage(size_t index, const QImage& image, const QString& error);
    void releaseImportedImages(QOpenGLFunctions_3_3_Core* f);
    // A fault of the program: reported through ov_verify.
    bool fail(const QString& message);
    // Too slow: off, with the message logged and shown.
    void switchOff(float ms, bool foreseen);
    // A mistake in the operator's shader: details become the error message,
    // logged after what and the file.
    bool refuse(const QString& what, const QString& details);

    QString m_fragmentPath;
    QString m_vertexPath;
    bool m_fragmentFound = false;
    bool m_vertexFound = false;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    RessourceClientsCollection m_clients;
    bool m_glInitialised = false;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    std::unique_ptr<ISFParser> m_parser;
    bool m_isIsf = false;
    bool m_activated = true;
    bool m_successfullyCompiled = false;
    bool m_switchedOff = false;
    ShaderDrawTrial m_trial;
    std::function<void()> m_switchedOffHook;
    QString m_errorMessage;
    std::vector<unsigned> m_importedTextures;
    // One per imported image, null once its picture arrived.
    std::vector<std::unique_ptr<PictureDecodeTask>> m_importedDecodes;
    bool m_sizesReadInputs = false;
    int m_maxTextureSize = 4096; // the context's, read when the passes are made
    int m_renderWidth = 1920;
    int m_renderHeight = 1080;
    float m_resolution[2] = {1920.f, 1080.f};
    std::unordered_map<std::string, int> m_globalLocations;
    std::vector<std::string> m_globalNames;
    // Cached locations of the built-in names, read every frame.
    int m_locTime = -1;
    int m_locTimeDelta = -1;
    int m_locDate = -1;
    int m_locFrameIndex = -1;
    int m_locPassIndex = -1;
    int m_locResolution = -1;
    std::vector<Pass> m_passes;
    bool m_passesCreated = false;
    // A multipass ISF effect's program per pass, PASSINDEX a constant in
    // each: a renderer that runs every branch of a program (a software one)
    // then runs only the pass's own. Each takes the main program's uniform
    // values (its clients', the clock's, those its owner sets) before it draws.
    struct UniformCopy
    {
        int from = -1;
        int to = -1;
        unsigned type = 0;
    };
    struct PassProgram
    {
        std::unique_ptr<QOpenGLShaderProgram> program;
        std::vector<UniformCopy> copies;
        int resolution = -1;
    };
    std::vector<PassProgram> m_passPrograms;
    // Pooled frame buffers held by the passes; the shared multipass one is
    // taken through the manager, at most once per effect.
    std::vector<std::uint32_t> m_heldFramebuffers;
    bool m_holdsMultipass = false;
    BeforeRenderHook m_beforeRender;
    unsigned m_quadVao = 0;
    unsigned m_quadBuffers[2] = {0, 0};
    // How the passes read their targets: linear, a read past the edge
    // repeating the edge (the pooled textures fade to transparent there).
    unsigned m_targetSampler = 0;
};

} // namespace OV2
