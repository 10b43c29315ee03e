#pragma once

// The sources panel: the bin of the project's sources, a page per playlist,
// and the add-source menu. It turns the operator's choices into requests
// that the media controller answers.

#include "app/Interface/ov_mediapanel/sourceblueprint.h"
#include "app/media/sourcesbin.h"
#include "src/core/base/ids.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <list>
#include <vector>
#include <map>
#include <optional>
#include <utility>

class AddSourceMenu;
namespace OV2 {
class LearnablePushButton;
}
class OV_DurationTimeEdit;
class OV_Source;
class OV_SourcePlaylist;
class OV_SourcePreview;
class OV_SourcesSettings;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTimeEdit;
class QTimer;

// The page of one playlist: its members' tiles and its own add menu.
class OV_PlaylistBin : public QWidget, public MediaDisplay
{
    Q_OBJECT
public:
    OV_PlaylistBin(OV_SourcePlaylist* playlist, QWidget* parent = nullptr);
    OV2::SourcesBin& bin() { return *this; }
    const OV2::SourcesBin& bin() const { return *this; }
    OV2::MediaID playlistId() const { return m_id; }
    AddSourceMenu* addMenu() const { return m_menu; }
    OV_SourcePlaylist* playlist() const { return m_playlist; }

    // One member move of a finished tile drag: the member and the position
    // the playlist takes it to.
    struct MemberMove
    {
        OV2::MediaID id;
        int position;
        bool operator==(const MemberMove& o) const { return id == o.id && position == o.position; }
    };
    // Moves the dragged members (in selection order) of `order` so that they
    // land one after another before the entry at `dropIndex` (the end when
    // it is the count); answers the playlist moves, in order. Tiles that
    // are already where they would land do not move.
    static std::vector<MemberMove> finishDrag(std::vector<OV2::MediaID>& order, const std::vector<OV2::MediaID>& dragged,
                                              int dropIndex);
    // Reorders the playlist by a drag of its selected tiles to `dropIndex`.
    void dropSelectionAt(int dropIndex);
    // The command names of the transport buttons: "Source / <playlist> /
    // Next Media", "Source / Next Media" for a playlist without name.
    QString transportCommand(const QString& action) const;
    // Neither the buttons nor their bindings step the playlist (while the
    // show is synchronised over the network).
    void setTransportLocked(bool locked);

    void next();
    void previous();
    void rewind();
    // The members' durations added up (a video's from its cues), as the
    // page shows it: "hh:mm:ss", every hour counted. It follows each
    // member's duration and cues.
    qint64 totalDurationMs() const;
    // The footer's timer: the playing member's elapsed time, or its
    // remaining time (with a minus sign) after a click on it.
    bool showsRemainingTime() const { return m_showRemainingTime; }

    // A member's tile joins the page: the page follows its source's
    // deletion and duration, and its buttons and right click.
    void addMemberPreview(OV_SourcePreview* tile);

    // The context menu of the selected cells: "Delete Cell" ("Delete Cells"
    // for several), and "Open settings" for one cell that has settings.
    QMenu* contextMenu() const { return m_contextMenu; }
    void prepareContextMenu();

    // The header's buttons of the playlist itself: its settings panel, and
    // showing it on the players selected on the canvas (disabled without a
    // selected player, on while one of them shows the playlist).
    QPushButton* settingsButton() const { return m_settingsButton; }
    QPushButton* attachButton() const { return m_attachButton; }
    void refreshAttachButton(const std::vector<OV2::ConnectedPlayer>& selectedPlayers);
    // How pb_attachSource reaches the players: the playlist goes on the
    // selected players (attach) or off them.
    using AttachHandler = std::function<void(bool attach)>;
    void setAttachHandler(AttachHandler handler) { m_attach = std::move(handler); }

    // Where files dropped on the page go: in at a cell's index, or in the
    // place of the empty cell they were dropped on.
    using FilesAtHandler = std::function<void(const QStringList& paths, int index)>;
    using FillEmptyCellHandler = std::function<void(OV2::MediaID cell, const QStringList& paths)>;
    void setFileDropHandlers(FilesAtHandler at, FillEmptyCellHandler fill)
    {
        m_filesAt = std::move(at);
        m_fillEmptyCell = std::move(fill);
    }

signals:
    void addFileBasedSourcesRequested(OV2::MediaID, QStringList);
    void addSpoutSyphonRequested(OV2::MediaID);
    void addCameraRequested(OV2::MediaID);
    void addDeckLinkRequested(OV2::MediaID);
    void addNDIRequested(OV2::MediaID);
    void addTextRequested(OV2::MediaID);
    void deleteSourcesRequested(std::list<OV2::MediaID> mediaIds);
    // pb_settings toggled: the playlist's settings panel shows or hides.
    void askOpenSettings(bool);
    void askOpenSettingsForPreview(bool, OV_SourcePreview*);
    // The playlist was renamed (the transport commands already follow).
    void nameChanged();

public slots:
    // The tiles in the playlist's order.
    void resetPreviews();
    // The add menu's "Video, GIF, Image" and "Shader" entries.
    void addVideoGifImage();
    void addShader();
    void openSettingsForPreview(bool checked, OV_SourcePreview*);
    void openMenuSelectedMedias();
    void deleteSelectedCells();
    void openSelectedMediaSettings();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void on_pb_settings_toggled(bool checked);
    void on_pb_attachSource_released();
    void onCurrentDurationTimerTimeout();
    void on_pb_next_clicked();
    void on_pb_previous_clicked();
    void on_pb_rewind_clicked();
    // The transport commands follow the playlist's name.
    void onPlaylistNameChanged(QString playlistName);
    // A member's tile goes, and the total follows.
    void onSourceDeleted(OV2::MediaID mediaId);
    // A member's tile goes, nothing more.
    void removePreview(OV2::MediaID mediaId);
    void updateTotalDuration();
    void onNetSynchronizationToggled(bool toggled);

private:
    int dropIndexAt(const QPoint& position) const;
    // The empty cell's tile under the point, or null.
    OV_SourcePreview* emptyCellAt(const QPoint& position) const;
    // The empty cell that files dragged over the page would fill shows it.
    void markFilledCell(OV_SourcePreview* cell);
    QPointer<OV_SourcePreview> m_filledCell;
    std::vector<OV2::MediaID> memberOrder() const;

    OV2::MediaID m_id;
    OV_SourcePlaylist* m_playlist = nullptr;
    AddSourceMenu* m_menu = nullptr;
    QMenu* m_contextMenu = nullptr;
    QAction* m_deleteCellAction = nullptr;
    QAction* m_openSettingsAction = nullptr;
    QWidget* m_gridWidget = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QPushButton* m_attachButton = nullptr;
    bool m_attached = false;
    AttachHandler m_attach;
    FilesAtHandler m_filesAt;
    FillEmptyCellHandler m_fillEmptyCell;
    OV_DurationTimeEdit* m_totalDuration = nullptr;
    QTimeEdit* m_currentTime = nullptr;
    QPushButton* m_minus = nullptr;
    QTimer* m_currentTimeTimer = nullptr;
    bool m_showRemainingTime = false;
    int m_dropIndex = -1;
    bool m_tileDrag = false;
    // Each transport button and its action's name.
    std::vector<std::pair<OV2::LearnablePushButton*, QString>> m_transport;
};

class OV_SourcesBinPanel : public QWidget, public MediaDisplay
{
    Q_OBJECT
public:
    explicit OV_SourcesBinPanel(QWidget* parent = nullptr);
    ~OV_SourcesBinPanel() override;

    OV2::SourcesBin& bin() { return *this; }
    const OV2::SourcesBin& bin() const { return *this; }
    AddSourceMenu* addMenu() const { return m_menu; }
    OV_PlaylistBin* playlistBin(OV2::MediaID playlist) const;
    OV2::MediaID openedPlaylist() const { return m_opened; }

    void addSourcePreview(OV_Source* source, OV2::MediaID playlist);
    OV_PlaylistBin* createPlaylistBin(OV_SourcePlaylist* playlist);
    void openPlaylist(OV2::MediaID playlist);
    // Every page switch: the page current, the header's tab for it, the
    // opened playlist, then playlistDisplayModeChanged.
    void showPage(QWidget* page);
    void showSourcesPage();
    bool isPlaylistDisplayed() const { return !m_opened.isNull(); }
    void refreshPreviews();
    // The tiles' attach buttons and the open playlist page's, read again
    // from the selected players of the current group.
    void refreshAttachButtons();
    void clear();
    // The file dialog of the "Video, GIF, Image" and "Shader" entries.
    static QStringList askMediaFiles(QWidget* parent, bool shaders);

    // The header's pb_expand widens the panel to 8 tile columns and narrows
    // it back to 4: its width is then fixed, at least 530 and 278 pixels
    // and as wide as the columns need. The window that hosts the panel
    // beside others of one width gives that width as the narrow one.
    static constexpr int foldedWidth = 278;
    static constexpr int expandedWidth = 530;
    bool isExpanded() const;
    void setFoldedWidth(int width) { m_foldedWidth = width; }
    int widthFor(bool expanded) const;
    // The width a grid of that many columns takes.
    int widthForColumns(unsigned columns) const;

    // How "Attach source to selected player(s)" and the tiles' attach
    // buttons reach the players: the window shows the source on the players
    // selected on the canvas (attach), or takes it off those of them that
    // show it, then runs done.
    using AttachHandler = std::function<void(OV2::MediaID, bool attach, std::function<void()> done)>;
    void setAttachHandler(AttachHandler handler) { m_attach = std::move(handler); }
    void attachSource(OV2::MediaID id, bool attach = true);
    // The players selected on the canvas of the edited sequence (by
    // default the sequence manager's, none without one).
    using SelectedPlayers = std::function<std::vector<OV2::ConnectedPlayer>()>;
    void setSelectedPlayersSource(SelectedPlayers source) { m_selectedPlayers = std::move(source); }
    std::vector<OV2::ConnectedPlayer> selectedPlayers() const;
    // The group being edited in the edited sequence, as its sequence and
    // render group (by default the sequence manager's; none without an
    // edited sequence or a current group).
    using CurrentGroup = std::function<std::optional<std::pair<OV2::SceneID, OV2::RenderGroupID>>()>;
    void setCurrentGroupSource(CurrentGroup source) { m_currentGroup = std::move(source); }
    std::optional<std::pair<OV2::SceneID, OV2::RenderGroupID>> currentGroup() const;
    // The selected players that belong to the current group: those a tile's
    // attach button acts on, shown only while there is one.
    std::vector<OV2::ConnectedPlayer> selectedPlayersOfCurrentGroup() const;
    // The context menu's entries, shown as the selection allows them.
    QMenu* contextMenu() const { return m_contextMenu; }
    void prepareContextMenu();

signals:
    // The panel widened (true) or narrowed; the grid and every playlist
    // page have their new column count by then.
    void expandChanged(bool expand);
    void createPlaylistFromSelectionRequested(std::list<OV2::MediaID> mediaIds);
    void deleteSourcesRequested(std::list<OV2::MediaID> mediaIds);
    void addFileBasedSourcesRequested(QStringList filePaths);
    void addSpoutSyphonRequested();
    void addCameraRequested();
    void addDeckLinkRequested();
    void addNDIRequested();
    void addTextRequested();
    void addPlaylistRequested();
    // On every page switch: true when a playlist page became current.
    void playlistDisplayModeChanged(bool state);

public slots:
    // The "Video, GIF, Image" entry: the files chosen in the file dialog
    // become sources.
    void addSourceVideoGifImage();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    // A playlist page's pb_settings: the playlist's settings panel left of
    // the bin, below its header.
    void openSettingsPanelFromPlaylist(bool show);
    void openSettingsPanelFromSource(bool show, OV_SourcePreview* preview);
    void updateNameCurrentPlaylist();
    void openMenuSelectedSources();
    void deleteSelectedSources();
    void createPlaylistFromSelection();
    void openSelectedSourceSettings();
    void openSelectedPlaylist();
    void on_pb_expand_toggled(bool checked);
    void on_pb_returnToSources_released();
    // The "Shader" entry: the generative shaders chosen in the library.
    void addSourceShader();
    // Shows each selected source on the players selected on the canvas.
    void onAttachSourceToSelectedPlayer();

private:
    OV_Source* sourceOf(OV2::MediaID id) const;
    // A deleted playlist's page goes; the sources page shows when it was
    // the one shown.
    void removePlaylistPage(OV2::MediaID playlist);
    void connectTile(OV_SourcePreview* tile);
    // A playlist page's attach button: the playlist on the selected players
    // or off them.
    void attachPlaylist(OV2::MediaID playlist, bool attach);
    // Shows (at globalY, left of the bin) or hides a source's settings
    // panel, whose show button the button becomes.
    void placeSettingsPanel(OV_SourcesSettings* panel, QPushButton* button, bool show, int globalY);

    QWidget* m_grid = nullptr;
    QPushButton* m_expandButton = nullptr;
    int m_foldedWidth = foldedWidth;
    AttachHandler m_attach;
    SelectedPlayers m_selectedPlayers;
    CurrentGroup m_currentGroup;
    QMenu* m_contextMenu = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_createPlaylistAction = nullptr;
    QAction* m_attachAction = nullptr;
    QAction* m_openSettingsAction = nullptr;
    QAction* m_openPlaylistAction = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_sourcesTab = nullptr;
    QWidget* m_playlistTab = nullptr;
    QLabel* m_playlistName = nullptr;
    AddSourceMenu* m_menu = nullptr;
    std::map<OV2::MediaID, OV_PlaylistBin*> m_playlistBins;
    OV2::MediaID m_opened;
};
