/*
 * Ends an undo or redo step of an effect edit: editor display first, then completion.
 */
#include "app/Effects/effecteditconnector.h"

namespace OV2 {

void runEffectEditOnGroup(OV_GroupContent& group, bool*, const std::function<void()>& refresh,
                          const std::function<void()>& done)
{
    // An empty std::function throws when called, so both callbacks are tested first.
    if (group.isSelectedInEditedSequence() && refresh)
        refresh();
    if (done)
        done();
}

} // namespace OV2
