#pragma once

// The plain look: fills the geometry's triangles with one colour. Every
// scene object owns one as its default appearance (the renderer draws that
// one only into the stencil); added as a look it draws the colour.

#include "src/appearance/glappearance.h"

#include <QColor>

namespace OV2 {

class BlankAppearance : public GLAppearance
{
public:
    BlankAppearance();

    int typeId() const override;

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // Whether the shape turns with the common rotation (on while it fills
    // the stencil for the looks, off for clipping and masks).
    void setDoRotation(bool on) override;
    bool doRotation() const override { return m_doRotation; }
    std::string descriptorPath() const override;
    // While turning, the stencil follows the rotation of its scene object's
    // first look, so that the accurate fill turns with what it limits.
    void draw(QOpenGLFunctions_3_3_Core* f) override;

protected:
    QString vertexShaderPath() const override;
    QString fragmentShaderPath() const override;
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    // The default look of a warp grid builds its buffers at its first draw:
    // a player's default look is drawn only for a mask or a clip that its
    // looks need (a player showing its picture alone never draws it).
    bool buildsBuffersAtFirstDraw() const override;
    void uploadUniforms() override;

private:
    QColor m_color{Qt::white};
    bool m_doRotation = true;
    // The rotation last copied from the first look.
    RotationSettings m_rotation;
};

// Installs the plain look as the default look of every scene object made
// from now on; the composition root calls it before any scene is built.
void installDefaultSceneLook();

} // namespace OV2
