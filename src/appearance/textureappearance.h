#pragma once

// The texture look: draws the image named by its "processedImage" client
// on a warp grid, first passed through a stack of shader effects of its own.
// All texture looks share one processing frame buffer and two 1024 x 1024
// textures for those passes; they exist while at least one initialised
// texture look has effects (counted in postprocessUsers) and are freed when
// the count falls to 0. The renderer reaches texture looks through the
// table this look installs (GLRenderer::TextureLooks). Render thread only.

#include "src/appearance/glappearance.h"
#include "src/core/glshadereffectid.h"

#include <memory>
#include <vector>

namespace OV2 {

class GLShaderEffect;
class ShaderEffectStack;

class TextureAppearance : public GLAppearance
{
    Q_OBJECT

public:
    // Size of the shared processing textures and of the effects' render size.
    static constexpr int ProcessingSize = 1024;

    // The shaders a look draws with: the image; an output's image (soft
    // edges, gamma, rotation, crop); or an output's generated test card,
    // a program of its own so that an output showing its image never pays
    // for the card.
    enum class Shading { Image, Projection, TestCard };

    // With projection, the output's image shaders in place of the plain ones.
    explicit TextureAppearance(bool projection = false);
    explicit TextureAppearance(Shading shading);
    ~TextureAppearance() override;

    int typeId() const override;
    bool isCompatibleBackend(const GLAppearanceBackend* backend) const override;
    std::string descriptorPath() const override;

    void addShaderEffect(GLShaderEffectId id);
    // An identifier the stack does not hold is reported by the stack.
    void removeShaderEffect(GLShaderEffectId id);
    void moveShaderEffect(unsigned from, unsigned to);
    // Place of the effect in the stack, counted from the front; the stack's
    // length when it holds no effect of that identifier.
    unsigned shaderEffectPosition(GLShaderEffectId id);
    // The same, under the name the render core's stacks use.
    unsigned shaderEffectIndex(GLShaderEffectId id) { return shaderEffectPosition(id); }
    bool hasShaderEffects() const;
    bool hasActiveShaderEffects() const;
    // The existing effects of the stack, in stack order.
    std::vector<GLShaderEffect*> shaderEffects() const;
    ShaderEffectStack* shaderEffectStack() const { return m_stack; }

    // The texture name held by "processedImage" (0 while not initialised
    // or without a media texture).
    unsigned texture() const;
    void setTexture(unsigned texture);
    bool hasNoImage() const { return texture() == 0; }
    // Whether the look draws with the output shaders.
    bool isProjection() const { return m_shading != Shading::Image; }
    Shading shading() const { return m_shading; }

    static unsigned postprocessFramebuffer();
    static unsigned postprocessTexture(int index);
    static int postprocessUsers();
    // Gives the renderer its view of texture looks; done by the first
    // texture look made, again by whoever replaced the table.
    static void installRendererTable();

signals:
    void shaderEffectsListChanged();

protected:
    QString vertexShaderPath() const override;
    QString fragmentShaderPath() const override;
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    void initializeGLResources(QOpenGLFunctions_3_3_Core* f) override;
    void releaseGLResources(QOpenGLFunctions_3_3_Core* f) override;

private:
    static void createPostprocessResources(QOpenGLFunctions_3_3_Core* f);
    static void deletePostprocessResources(QOpenGLFunctions_3_3_Core* f);
    static bool postprocessResourcesMissing();

    // A child of the look, so it follows the look to the render thread.
    ShaderEffectStack* m_stack = nullptr;
    // The renderer's look batch program, held from the set-up on so that
    // no frame compiles it (image looks only: projections draw alone).
    std::shared_ptr<SharedGLProgram> m_batchProgram;
    Shading m_shading = Shading::Image;
};

} // namespace OV2
