#pragma once

// The plain colour look: fills the shape with "plainColor", its alpha scaled
// by "mainOpacity", turned by the common rotation uniforms. Every value goes
// through the look's uniform clients.

#include "src/appearance/glappearance.h"

#include <memory>

namespace OV2 {

class PlainColorAppearance : public GLAppearance
{
public:
    PlainColorAppearance();
    ~PlainColorAppearance() override;

    int typeId() const override;
    bool isCompatibleBackend(const GLAppearanceBackend* backend) const override;
    std::string descriptorPath() const override;

protected:
    QString vertexShaderPath() const override;
    QString fragmentShaderPath() const override;
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    // Holds the renderer's fill batch program from the look's set-up on,
    // so that no frame compiles it.
    void initializeGLResources(QOpenGLFunctions_3_3_Core* f) override;
    void releaseGLResources(QOpenGLFunctions_3_3_Core* f) override;

private:
    std::shared_ptr<SharedGLProgram> m_batchProgram;
};

// Registers the looks' own shader resources (idempotent, any thread).
void initAppearanceResources();

} // namespace OV2
