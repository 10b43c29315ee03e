#include "app/Sources/ov_shaderISF/shaderviews.h"

#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"

namespace OV2 {

ShaderViews::ShaderViews(QObject* parent)
    : QObject(parent)
{}

QString ShaderViews::errorMessageOf(QObject* shader) const
{
    const auto* backend = qobject_cast<ShaderBackend*>(shader);
    return backend ? backend->errorMessage() : QString();
}

QString ShaderViews::labelOf(QObject* uniform) const
{
    const auto* backend = qobject_cast<UniformBackend*>(uniform);
    return backend ? backend->label() : QString();
}

void ShaderViews::beginEdit(QObject* uniform) const
{
    if (auto* backend = qobject_cast<UniformBackend*>(uniform))
        backend->beginEdit();
}

void ShaderViews::endEdit(QObject* uniform) const
{
    if (auto* backend = qobject_cast<UniformBackend*>(uniform))
        backend->endEdit();
}

} // namespace OV2
