#pragma once

// Program-wide reference-counted frame buffers whose content need not survive
// between uses, so every multipass effect of one size shares one target.
// Not locked: only the thread owning the shared GL context uses it.

#include <cstdint>
#include <vector>

class QOpenGLFunctions_3_3_Core;

namespace OV2 {

struct PooledFramebuffer
{
    std::uint32_t framebuffer = 0;
    std::uint32_t texture = 0;
    std::uint32_t renderbuffer = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool multisample = false;
    std::int32_t format = 0;
    std::int32_t type = 0;
    std::int32_t users = 0;
};

namespace GLNonPersistentFramebuffersPool {

// First entry of that size and layout not excluded; its users grow by one.
bool acquire(int width, int height, bool multisample, int format, int type,
             const std::vector<std::uint32_t>& excluded, PooledFramebuffer& entry);
PooledFramebuffer create(int width, int height, bool multisample, int format, int type,
                         QOpenGLFunctions_3_3_Core* f);
// True when the caller must forget its copy (last user gone, or unknown).
bool release(std::uint32_t framebuffer, QOpenGLFunctions_3_3_Core* f);
// The entries, in creation order.
const std::vector<PooledFramebuffer>& entries();

} // namespace GLNonPersistentFramebuffersPool

} // namespace OV2
