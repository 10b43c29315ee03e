#pragma once

// An action on one map: before it runs, the first sequence that shows the
// map becomes the edited one (when the edited sequence shows another map).

#include "app/Actions/sequenceormappingaction.h"
#include "src/core/base/ids.h"

namespace OV2 {

class MappingAction : public SequenceOrMappingAction
{
public:
    explicit MappingAction(MappingID mappingId) : m_mappingId(mappingId) {}

    MappingID mappingId() const { return m_mappingId; }

protected:
    void switchToTarget() override;

    MappingID m_mappingId;
};

} // namespace OV2
