#pragma once

// The sources panel: the bin of the project's sources, a page per playlist,
// and the add-source menu. It turns the operator's choices into requests
// that the media controller answers.

#include "app/media/sourcesbin.h"
#include "src/core/base/ids.h"

#include <QStringList>
#include <QWidget>

#include <list>
#include <map>

class AddSourceMenu;
class OV_Source;
class OV_SourcePlaylist;
class QStackedWidget;

// The page of one playlist: its members' tiles and its own add menu.
class OV_PlaylistBin : public QWidget
{
    Q_OBJECT
public:
    OV_PlaylistBin(OV_SourcePlaylist* playlist, QWidget* parent = nullptr);
    OV2::SourcesBin& bin() { return m_bin; }
    OV2::MediaID playlistId() const { return m_id; }
    AddSourceMenu* addMenu() const { return m_menu; }

signals:
    void addFileBasedSourcesRequested(OV2::MediaID playlist, QStringList paths);
    void addCameraRequested(OV2::MediaID playlist);
    void addDeckLinkRequested(OV2::MediaID playlist);
    void addNDIRequested(OV2::MediaID playlist);
    void addSpoutSyphonRequested(OV2::MediaID playlist);
    void addTextRequested(OV2::MediaID playlist);
    void deleteSourcesRequested(std::list<OV2::MediaID> ids);

private:
    OV2::MediaID m_id;
    OV2::SourcesBin m_bin;
    AddSourceMenu* m_menu = nullptr;
};

class OV_SourcesBinPanel : public QWidget
{
    Q_OBJECT
public:
    explicit OV_SourcesBinPanel(QWidget* parent = nullptr);
    ~OV_SourcesBinPanel() override;

    OV2::SourcesBin& bin() { return m_bin; }
    AddSourceMenu* addMenu() const { return m_menu; }
    OV_PlaylistBin* playlistBin(OV2::MediaID playlist) const;
    OV2::MediaID openedPlaylist() const { return m_opened; }

    void addSourcePreview(OV_Source* source, OV2::MediaID playlist);
    OV_PlaylistBin* createPlaylistBin(OV_SourcePlaylist* playlist);
    void openPlaylist(OV2::MediaID playlist);
    void refreshPreviews();
    void clear();
    // The file dialog of the "Video, GIF, Image" and "Shader" entries.
    static QStringList askMediaFiles(QWidget* parent, bool shaders);

signals:
    void addFileBasedSourcesRequested(QStringList paths);
    void addCameraRequested();
    void addDeckLinkRequested();
    void addSpoutSyphonRequested();
    void addNDIRequested();
    void addTextRequested();
    void addPlaylistRequested();
    void deleteSourcesRequested(std::list<OV2::MediaID> ids);
    void createPlaylistFromSelectionRequested(std::list<OV2::MediaID> ids);
    // A click changed the selection of a bin.
    void selectionChanged(std::list<OV2::MediaID> selection);

private:
    QWidget* m_grid = nullptr;
    OV2::SourcesBin m_bin;
    QStackedWidget* m_pages = nullptr;
    AddSourceMenu* m_menu = nullptr;
    std::map<OV2::MediaID, OV_PlaylistBin*> m_playlistBins;
    OV2::MediaID m_opened;
};
