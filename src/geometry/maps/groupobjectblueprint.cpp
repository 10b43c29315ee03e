#include "src/geometry/maps/groupobjectblueprint.h"

namespace OV2 {

GroupObjectBlueprint::~GroupObjectBlueprint() = default;

std::unique_ptr<GroupObjectBlueprint> GroupObjectBlueprint::clone() const
{
    return std::make_unique<GroupObjectBlueprint>(*this);
}

} // namespace OV2
