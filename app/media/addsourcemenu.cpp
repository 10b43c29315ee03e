#include "app/media/addsourcemenu.h"

#include <QAction>

AddSourceMenu::AddSourceMenu(QWidget* parent, bool withPlaylist) : QMenu(parent)
{
    auto entry = [this](const QString& text, void (AddSourceMenu::*signal)()) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, signal);
        addAction(action);
    };
    entry(QStringLiteral("Video, GIF, Image"), &AddSourceMenu::addVideoGifImageTriggered);
    entry(QStringLiteral("Shader"), &AddSourceMenu::addShaderTriggered);
    entry(QStringLiteral("Spout Stream"), &AddSourceMenu::addSpoutSyphonTriggered);
    entry(QStringLiteral("NDI Stream"), &AddSourceMenu::addNDITriggered);
    entry(QStringLiteral("Live Cam"), &AddSourceMenu::addLiveCamTriggered);
    entry(QStringLiteral("DeckLink Input"), &AddSourceMenu::addDeckLinkTriggered);
    entry(QStringLiteral("Text"), &AddSourceMenu::addTextTriggered);
    if (withPlaylist) {
        addSeparator();
        entry(QStringLiteral("Playlist"), &AddSourceMenu::addPlaylistTriggered);
    }
}
