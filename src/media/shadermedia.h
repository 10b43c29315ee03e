#pragma once

// A generative shader file (ISF or plain GLSL) as a media: the shader effect
// lives in the shader-effect manager; this media owns a framebuffer and
// texture (or uses its playlist's), draws the effect into it every frame
// while displayed and publishes the texture. A shader that does not build is
// reported and draws nothing; the media stays usable.

#include "src/core/glshadereffectid.h"
#include "src/media/renderable.h"
#include "src/media/timedmedia.h"
#include "src/tools/isfparser.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OV2 {

class GLRenderer;
class RessourceClientsCollection;
class GLShaderEffect;
class GLShaderEffectManager;

class ShaderMedia : public TimedMedia, public Renderable
{
    Q_OBJECT

public:
    // Creates the effect in the manager, under requested when it is free.
    ShaderMedia(const std::string& path, GLShaderEffectId requested, GLShaderEffectManager* effects,
                GLRenderer* renderer);
    ~ShaderMedia() override;

    GLuint textureId() const override { return m_textureId; }
    GLuint fboId() const override { return m_fboId; }
    void setTextureId(GLuint texture) override { m_textureId = texture; }
    void setFboId(GLuint fbo) override { m_fboId = fbo; }
    bool supportsExternalFramebuffer() const override { return true; }
    void fillBlueprint(MediaBlueprint& bp) const override;
    void setSize(QSize size) override;
    QString displayName() const override;
    void play() override;
    void initDisplay() override;
    void releaseDisplay() override;
    void onIdAssigned() override;
    void onInitGL(QOpenGLFunctions_3_3_Core* f) override;
    void updateSurfaceSize() override;
    void render() override;
    // A frame drawn for the purpose into a target of its own, whether or
    // not the media is displayed (a shader that is not shown has drawn
    // nothing): its own and its playlist's pictures are left as they are.
    void requestPreview(PreviewCallback callback) override;

    GLShaderEffectId shaderEffectId() const { return m_shaderEffectId; }
    // Any thread: what the sources panel shows, copied under the media's own
    // lock by the render thread whenever the effect changes (a reload, a
    // new build), so the effect itself is never read from the GUI thread.
    QString filePath() const;
    QString fileBaseName() const;
    QString isfCredit() const;
    QString isfDescription() const;
    // The inputs the ISF header declares, in its order; none for plain GLSL.
    std::vector<ISFInput> isfInputs() const;
    bool isShaderValid() const;
    // Render thread: the effect's uniforms (whether a name exists); null
    // without an effect.
    RessourceClientsCollection* uniformClients() const;
    // GUI thread: tells the user why the shader did not build.
    void showShaderError() const;
    // Frames drawn so far.
    std::uint64_t renderCount() const { return m_renders; }

private:
    struct Info
    {
        QString path;
        QString credit;
        QString description;
        std::vector<ISFInput> inputs;
        bool valid = false;
    };
    // Render thread: the copies follow the effect.
    void refreshInfo();
    GLShaderEffect* effect() const;
    GLShaderEffectManager* effects() const;
    void setEffectSize(int width, int height);

    // The effects' owner, usable while the token lives: a media bin that
    // outlives it (shutdown order) must not reach it.
    GLShaderEffectManager* m_effects = nullptr;
    std::weak_ptr<const void> m_effectsAlive;
    GLRenderer* m_renderer = nullptr;
    GLShaderEffectId m_shaderEffectId;
    QString m_path;
    GLuint m_fboId = 0;
    GLuint m_textureId = 0;
    std::uint64_t m_renders = 0;
    bool m_reportedNoRenderer = false;
    mutable std::mutex m_infoMutex;
    Info m_info;
};

} // namespace OV2
