#include "app/Sources/ov_shaderISF/shaderpresetslink.h"

namespace OV2 {

} // namespace OV2
