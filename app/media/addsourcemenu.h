#pragma once

// The pop-up menu of source kinds. It only reports the choice; the panel
// that owns it turns it into a request to the media controller. Kinds this
// system cannot receive (Spout, and NDI or DeckLink without their runtime)
// are listed greyed out, with the reason as their tool tip.

#include <QMenu>

class AddSourceMenu : public QMenu
{
    Q_OBJECT
public:
    AddSourceMenu(QWidget* parent, bool withPlaylist);

    // "Not available on this system"
    static const char* const unavailableText;

signals:
    void addVideoGifImageTriggered();
    void addShaderTriggered();
    void addSpoutSyphonTriggered();
    void addLiveCamTriggered();
    void addDeckLinkTriggered();
    void addNDITriggered();
    void addTextTriggered();
    void addPlaylistTriggered();
};
