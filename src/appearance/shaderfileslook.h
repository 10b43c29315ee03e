#pragma once

// A look made of nothing but its shader files and its uniform descriptor:
// it fills the shape with the bare fill mesh (one vec2 position per vertex,
// the standard uniforms as every look has them) and lets the shaders work
// out the rest from the descriptor's uniforms. Looks of this kind on one
// shape share one fill mesh.

#include "src/appearance/glappearance.h"
#include "src/appearance/glappearancebackend.h"

#include <QString>

#include <string>

namespace OV2 {

// Where a shader-file look's texts are: files or resources.
struct ShaderLookFiles
{
    QString vertex;
    QString fragment;
    std::string descriptor;
};

class ShaderFilesLook : public GLAppearance
{
public:
    // The type number of the looks of this kind, above the named looks'.
    static constexpr int kTypeId = GLAppearanceBackend::Blank + 1;

    explicit ShaderFilesLook(ShaderLookFiles files);

    int typeId() const override { return kTypeId; }
    std::string descriptorPath() const override { return m_files.descriptor; }
    bool isCompatibleBackend(const GLAppearanceBackend* backend) const override;

protected:
    QString vertexShaderPath() const override { return m_files.vertex; }
    QString fragmentShaderPath() const override { return m_files.fragment; }
    std::unique_ptr<GLAppearanceBackend> createBackend() override;

private:
    ShaderLookFiles m_files;
};

} // namespace OV2
