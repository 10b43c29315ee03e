#pragma once

// The web addresses the about box, the home page and the Help menu open:
// settings of the deployment, each under its key in the settings store and
// empty unless set there. An empty address opens nothing.

#include <QString>

namespace OV2 {

enum class WebLink {
    Website,
    SupportRequest,
    DeveloperPage,
    LegalNotices,
    Crowdfunding,
    UserManual,
    FacebookEN,
    FacebookFR,
    Forum,
    OscControl,
    Resources,
};

// The settings key of the address ("links/website", ...).
QString webLinkKey(WebLink link);
QString webLinkAddress(WebLink link);
// Hands the address to the desktop's browser through openWebLink; an empty
// address is only logged.
void openConfiguredWebLink(WebLink link);

} // namespace OV2
