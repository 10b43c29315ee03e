#include "src/appearance/shaderfileslook.h"

#include "src/appearance/flatfillbackend.h"
#include "src/appearance/structureappearances.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace OV2 {

namespace {

// A count given as a whole number or as a number, which is truncated
// toward zero as the named structures' counts are; 1 for anything else.
int countOf(const AnyValue& value)
{
    if (const int* whole = std::any_cast<int>(&value))
        return *whole;
    const float* number = std::any_cast<float>(&value);
    if (!number || !std::isfinite(*number))
        return 1;
    return int(std::max(-1.0e6f, std::min(1.0e6f, std::trunc(*number))));
}

} // namespace

ShaderFilesLook::ShaderFilesLook(ShaderLookFiles files) : m_files(std::move(files)) {}

bool ShaderFilesLook::isCompatibleBackend(const GLAppearanceBackend* backend) const
{
    return backend && backend->typeId() == backendTypeId() && backend->geometry() == geometry();
}

std::unique_ptr<GLAppearanceBackend> ShaderFilesLook::createBackend()
{
    if (m_files.mesh == ShaderLookMesh::OutlineBand)
        return std::make_unique<RingBandBackend>(geometry(), kBandTypeId);
    return std::make_unique<FlatFillBackend>(geometry(), kTypeId);
}

void ShaderFilesLook::updateGeometryUniforms()
{
    // The band's vertex count changes only with a rebuilt backend, after
    // which this runs again.
    if (auto* band = dynamic_cast<BandBackend*>(backend()))
        setUniform("vertCount", band->vertCount());
}

std::vector<ParameterSetter> ShaderFilesLook::parameterSetters()
{
    if (m_files.mesh != ShaderLookMesh::OutlineBand)
        return {};
    return {
        {"strokes",
         [this](const AnyValue& v) {
             m_strokes = clampedCount(countOf(v));
             setInstancesNumber(m_strokes * m_waves);
         }},
        {"waves",
         [this](const AnyValue& v) {
             m_waves = clampedCount(countOf(v));
             setInstancesNumber(m_strokes * m_waves);
         }},
    };
}

} // namespace OV2
