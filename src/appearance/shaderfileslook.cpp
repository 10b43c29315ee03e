#include "src/appearance/shaderfileslook.h"

#include "src/appearance/flatfillbackend.h"
#include "src/appearance/structureappearances.h"

#include <utility>

namespace OV2 {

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

} // namespace OV2
