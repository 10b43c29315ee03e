#pragma once

// A look made of nothing but its shader files and its uniform descriptor:
// it draws one of two meshes with the standard uniforms every look has and
// lets the shaders work out the rest from the descriptor's uniforms. A
// filling draws the bare fill mesh (one vec2 position per vertex) where the
// named special fillings draw: over the colour fillings, under the
// structures. A structure draws the ring band of the named structure looks
// (two rings of one vertex per outline sample, "vertexPosition", "vid",
// "normal" and "sinth", and the uniform "vertCount", the vertices of both
// rings: the outer ring starts at half of it) where they draw: over the
// fillings, under the outline and the lines. A structure whose shaders
// declare "strokes" or "waves" is drawn in copies as the named structures
// are: strokes times waves of them, each count whole and kept to 1..50,
// each copy with its "instanceID" (wave times strokes plus stroke). Looks
// of one mesh on one shape share it.

#include "src/appearance/glappearance.h"
#include "src/appearance/glappearancebackend.h"

#include <QString>

#include <string>

namespace OV2 {

// The mesh a shader-file look draws.
enum class ShaderLookMesh { Fill, OutlineBand };

// Where a shader-file look's texts are (files or resources), and its mesh.
struct ShaderLookFiles
{
    QString vertex;
    QString fragment;
    std::string descriptor;
    ShaderLookMesh mesh = ShaderLookMesh::Fill;
};

class ShaderFilesLook : public GLAppearance
{
public:
    // The type numbers of the two meshes' backends, above the named looks',
    // so that no named look shares them.
    static constexpr int kTypeId = GLAppearanceBackend::Blank + 1;
    static constexpr int kBandTypeId = GLAppearanceBackend::Blank + 2;
    // The looks' own type numbers, by which a shape sorts its looks: those
    // of a named special filling and of a named structure.
    static constexpr int kFillOrder = GLAppearanceBackend::Mosaic;
    static constexpr int kBandOrder = GLAppearanceBackend::RadialGlow;

    explicit ShaderFilesLook(ShaderLookFiles files);

    int typeId() const override { return m_files.mesh == ShaderLookMesh::OutlineBand ? kBandOrder : kFillOrder; }
    // The type number of the backend it draws with.
    int backendTypeId() const { return m_files.mesh == ShaderLookMesh::OutlineBand ? kBandTypeId : kTypeId; }
    std::string descriptorPath() const override { return m_files.descriptor; }
    bool isCompatibleBackend(const GLAppearanceBackend* backend) const override;

protected:
    QString vertexShaderPath() const override { return m_files.vertex; }
    QString fragmentShaderPath() const override { return m_files.fragment; }
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    void updateGeometryUniforms() override;
    std::vector<ParameterSetter> parameterSetters() override;

private:
    ShaderLookFiles m_files;
    int m_strokes = 1;
    int m_waves = 1;
};

} // namespace OV2
