#pragma once

// How the two tangents of a curve's vertex follow each other. A curve (and
// so every stored file and blueprint) keeps 0, 1 or 2 per handle: 0 means
// tangents that move freely, which the editor's panel names DECORRELATED
// when the user chooses it.

namespace OV2 {

enum TangentSymmetryMode : int { NO_TANGENT = 0, MIRRORED = 1, COLINEAR = 2, DECORRELATED = 3 };

} // namespace OV2
