#include "src/appearance/shaderfileslook.h"

#include "src/appearance/flatfillbackend.h"

#include <utility>

namespace OV2 {

ShaderFilesLook::ShaderFilesLook(ShaderLookFiles files) : m_files(std::move(files)) {}

bool ShaderFilesLook::isCompatibleBackend(const GLAppearanceBackend* backend) const
{
    return backend && backend->typeId() == kTypeId && backend->geometry() == geometry();
}

std::unique_ptr<GLAppearanceBackend> ShaderFilesLook::createBackend()
{
    return std::make_unique<FlatFillBackend>(geometry(), kTypeId);
}

} // namespace OV2
