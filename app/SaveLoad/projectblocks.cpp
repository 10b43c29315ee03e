#include "app/SaveLoad/projectblocks.h"

namespace OV2 {

const std::vector<ProjectBlock>& projectBlocks()
{
    static const std::vector<ProjectBlock> blocks;
    return blocks;
}

} // namespace OV2
