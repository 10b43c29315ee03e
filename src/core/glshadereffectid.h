#pragma once

// Identifier of a shader effect shared by the shader-effect manager; 0 means
// no effect.

#include "Quill/id.h"

#include <QMetaType>
#include <QtGlobal>

namespace OV2 {

namespace idtags {
struct GLShaderEffect {};
} // namespace idtags

using GLShaderEffectId = Quill::ID<idtags::GLShaderEffect, quint32>;
static_assert(sizeof(GLShaderEffectId) == 4, "shader effect identifiers are 4 bytes");

} // namespace OV2

Q_DECLARE_METATYPE(OV2::GLShaderEffectId)
