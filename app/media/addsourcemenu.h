#pragma once

// The pop-up menu of source kinds. It only reports the choice; the panel
// that owns it turns it into a request to the media controller.

#include <QMenu>

class AddSourceMenu : public QMenu
{
    Q_OBJECT
public:
    AddSourceMenu(QWidget* parent, bool withPlaylist);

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
