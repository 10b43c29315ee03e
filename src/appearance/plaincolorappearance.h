#pragma once

// The plain colour look: fills the shape with "plainColor", its alpha scaled
// by "mainOpacity", turned by the common rotation uniforms. Every value goes
// through the look's uniform clients.

#include "src/appearance/glappearance.h"

namespace OV2 {

class PlainColorAppearance : public GLAppearance
{
public:
    PlainColorAppearance();

    int typeId() const override;
    bool isCompatibleBackend(const GLAppearanceBackend* backend) const override;
    std::string descriptorPath() const override;

protected:
    QString vertexShaderPath() const override;
    QString fragmentShaderPath() const override;
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
};

// Registers the looks' own shader resources (idempotent, any thread).
void initAppearanceResources();

} // namespace OV2
