/*
 * Holds the single shared set of action makers: install replaces it whole, and until then the
 * makers are empty.
 */
#include "app/Actions/canvaseditmakers.h"

namespace OV2 {

namespace {
CanvasEditActions& editActions()
{
    static CanvasEditActions actions;
    return actions;
}
} // namespace

void CanvasEditActions::install(CanvasEditActions actions) { editActions() = std::move(actions); }
const CanvasEditActions& CanvasEditActions::installed() { return editActions(); }

} // namespace OV2
