#pragma once

// The resource files of the pass-through program, which draws one texture
// unchanged (optionally mirrored): the renderer's last pass compiles it, and
// the canvas painter and the canvas preview its plain form, for 2D textures
// only. Its vertex files are also the
// default vertex stage of a shader effect that brings none: the ".vs" one,
// without version line or declarations, for ISF fragment files (".fs"), the
// ".vert" one for all others.

namespace OV2 {

constexpr const char* passthroughVertexShaderPath = ":/shaders/postprocessing/core/passthrough.vert";
constexpr const char* passthroughFragmentShaderPath = ":/shaders/postprocessing/core/passthrough.frag";
constexpr const char* passthroughPlainFragmentShaderPath = ":/shaders/postprocessing/core/passthroughplain.frag";
constexpr const char* passthroughIsfVertexShaderPath = ":/shaders/postprocessing/core/passthrough.vs";

} // namespace OV2
