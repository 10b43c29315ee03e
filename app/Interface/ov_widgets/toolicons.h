#pragma once

// The images of the tool-bar buttons and custom menu entries
// (":/icones/..."), compiled into the application; every widget that shows
// them makes sure they are registered first.

namespace OV2 {
void initToolIcons();
}
