/*
 * Fills a pop-up menu in which each entry re-emits its click as one of the menu's own signals. The
 * constructor's entry helper builds the action, connects it and greys it out when its kind is not
 * available. Availability is asked once, as the menu is built.
 */
#include "app/media/addsourcemenu.h"

#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/media/decklinkmanager.h"
#include "src/media/ndimedia.h"

#include <QAction>

const char* const AddSourceMenu::unavailableText = "Not available on this system";

AddSourceMenu::AddSourceMenu(QWidget* parent, bool withPlaylist) : QMenu(parent)
{
    // Qt hides the tool tips of menu actions by default, and a greyed entry would then give no
    // reason.
    setToolTipsVisible(true);
    // The dark look of the program's other menus.
    setStyleSheet(OV2::menuStyleSheet());
    auto entry = [this](const QString& text, void (AddSourceMenu::*signal)(), bool available = true) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, signal);
        if (!available) {
            action->setEnabled(false);
            action->setToolTip(QString::fromLatin1(unavailableText));
        }
        addAction(action);
    };
    entry(QStringLiteral("Video, GIF, Image"), &AddSourceMenu::addVideoGifImageTriggered);
    entry(QStringLiteral("Shader"), &AddSourceMenu::addShaderTriggered);
    // Spout is a Windows interface.
    entry(QStringLiteral("Spout Stream"), &AddSourceMenu::addSpoutSyphonTriggered, false);
    entry(QStringLiteral("NDI Stream"), &AddSourceMenu::addNDITriggered, OV2::ndiReceiveAvailable());
    entry(QStringLiteral("Live Cam"), &AddSourceMenu::addLiveCamTriggered);
    // exists() is asked before instance(), so building the menu does not reach for a manager that
    // is not there.
    entry(QStringLiteral("DeckLink Input"), &AddSourceMenu::addDeckLinkTriggered, OV2::DeckLinkManager::exists() && OV2::DeckLinkManager::instance()->isDriverAvailable());
    entry(QStringLiteral("Text"), &AddSourceMenu::addTextTriggered);
    if (withPlaylist) {
        addSeparator();
        entry(QStringLiteral("Playlist"), &AddSourceMenu::addPlaylistTriggered);
    }
}
