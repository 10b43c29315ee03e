/*
 * Finds the settings key of a link in one table, reads the address stored under it and opens that
 * address. A new WebLink value needs a row in webLinkRows, as all three functions rely on it.
 */
#include "app/Help/weblinks.h"

#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"

#include <QDebug>

namespace OV2 {

namespace {

struct WebLinkRow
{
    WebLink link;
    const char* key;
};

constexpr WebLinkRow webLinkRows[] = {
    {WebLink::Website, "links/website"},
    {WebLink::SupportRequest, "links/supportRequest"},
    {WebLink::DeveloperPage, "links/developer"},
    {WebLink::LegalNotices, "links/legalNotices"},
    {WebLink::Crowdfunding, "links/crowdfunding"},
    {WebLink::UserManual, "links/userManual"},
    {WebLink::FacebookEN, "links/facebookEN"},
    {WebLink::FacebookFR, "links/facebookFR"},
    {WebLink::Forum, "links/forum"},
    {WebLink::OscControl, "links/oscControl"},
    {WebLink::Resources, "links/resources"},
};

} // namespace

QString webLinkKey(WebLink link)
{
    for (const WebLinkRow& row : webLinkRows)
        if (row.link == link)
            return QString::fromLatin1(row.key);
    // A link without a row gives a null string, which webLinkAddress would then use as its key.
    return QString();
}

QString webLinkAddress(WebLink link)
{
    // Read anew at each call, so a changed setting counts from the next opening on.
    return currentSettings().store().value(webLinkKey(link)).toString();
}

void openConfiguredWebLink(WebLink link)
{
    const QString address = webLinkAddress(link);
    if (address.isEmpty()) {
        qInfo().noquote() << "No address set under " + webLinkKey(link);
        return;
    }
    openWebLink(address);
}

} // namespace OV2
