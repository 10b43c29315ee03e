#pragma once

// One tile of a sources bin: the media's picture over the source's name (a
// missing media's picture and name say the media is missing; an input shows
// its kind's icon). Until the media's picture comes, and for a media that
// has none, the tile shows the grey media icon. A click asks the bin to select
// it; a playlist's tile shows its first members' pictures in a 3 x 2
// mosaic instead. The widget properties "selected", "hovered", "playing" and "attached"
// drive the style sheet. A double click opens a playlist, or plays a
// playlist's member; that member's tile is also a controller-bindable
// trigger ("Source / <playlist> / <media> / Trigger") that answers its OSC
// binding with the playing state. Tiles of a playlist page drag (MIME text
// "sourcePreview") to reorder it.

#include "app/Interface/ov_mediapanel/sourceblueprint.h"
#include "src/core/base/ids.h"
#include "src/interface/learnablecontrols.h"

#include <QPixmap>
#include <QPoint>
#include <QSize>

#include <functional>
#include <vector>

class OV_Source;
class QLabel;
class QPushButton;

// What a tile asks of the sources panel that shows it. The panel fills
// it in, so that a tile knows no panel: a tile without one attaches to
// nothing and never shows the playlist mode.
struct SourceTilePanel
{
    // Emits playlistDisplayModeChanged(bool) when a playlist page opens
    // or closes; null for a tile outside a panel.
    QObject* pages = nullptr;
    // Whether a playlist page is open as the tile is made.
    bool playlistDisplayed = false;
    // Shows the source on the players selected on the canvas (attach), or
    // takes it off those of them that show it.
    std::function<void(OV2::MediaID, bool attach)> attach;
    // The selected players of the edited sequence's current group.
    std::function<std::vector<OV2::ConnectedPlayer>()> currentGroupPlayers;
};

class OV_SourcePreview : public OV2::LearnableQWidget
{
    Q_OBJECT
public:
    static constexpr QSize tileSize{72, 86};

    // dragEnabled: the tile of a playlist page, which drags to reorder.
    // panel: the sources panel whose players the attach button shows the
    // source on, and whose page switches the tile follows.
    OV_SourcePreview(OV_Source* source, QWidget* parent = nullptr, bool dragEnabled = false, SourceTilePanel panel = {});

    OV_Source* source() const { return m_source; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The name again, and a new picture asked of the media.
    void refresh();
    // What the tile shows now: the media's picture, its kind's icon or the
    // missing media's picture.
    QPixmap picture() const { return m_pixmap; }
    // A picture asked of the media and not answered yet (the grey
    // placeholder shows until then).
    bool awaitsPicture() const { return m_pictureRequested; }
    // A playlist's mosaic: its first six members' pictures row by row, the
    // sixth cell a "more" mark past six members; empty cells beyond.
    void refreshPlaylistThumbnails();
    // The looks the style sheet draws: the pointer over the tile, its
    // media playing, shown on a selected player (refreshAttached).
    bool isHovered() const { return m_hovered; }
    void setPlaying(bool playing);
    bool isPlaying() const { return m_playing; }
    // Attached: the source shows on a selected player of the current group.
    // The attach button shows only while such a player is selected. Read
    // again on construction, selection, hover, the bin's page switches and
    // the bin's refreshes.
    void refreshAttached();
    bool isAttached() const { return m_attached; }
    // An empty cell's tile while files dragged over it would fill it.
    void setDropTarget(bool target);
    bool isDropTarget() const { return m_dropTarget; }
    QPushButton* settingsButton() const { return m_settingsButton; }
    // pb_linkPlaylistToCurrentPlayer on a playlist's tile,
    // pb_attachToCurrentPlayer on the others.
    QPushButton* attachButton() const { return m_attachButton; }
    // A playlist's tile: opens its page; shown while the pointer is over
    // the tile.
    QPushButton* openPlaylistButton() const { return m_openPlaylistButton; }
    // While the bin shows a playlist page (widget property
    // "isInsidePlaylist").
    bool isInsidePlaylist() const { return m_insidePlaylist; }
    bool isDragEnabled() const { return m_dragEnabled; }
    // The double click's work (also the trigger's): a playlist opens, a
    // playlist's member plays, unless the show is synchronised over the
    // network.
    void activate();
    // The trigger's command; empty for a tile that has none.
    static QString triggerCommand(const OV_Source& source);

signals:
    void askOpenSettings(bool, OV_SourcePreview*);
    void askOpenPlaylist(OV2::MediaID playlistId);
    void askSelectSource(OV2::MediaID mediaId, bool select, Qt::KeyboardModifier modifier);
    void onRightClick();

public slots:
    // Shown again, the tile catches up with its media's playing state.
    void setVisible(bool visible) override;
    // The name shown, and the trigger's command of a playlist's member.
    void onNameChanged(QString name);

private slots:
    void onSourceStartedDisplay();
    void onSourceEndedDisplay();
    // Selects the tile, then asks for its settings panel shown or hidden.
    void on_pb_openSettings_toggled(bool checked);
    void on_pb_openPlaylist_released();
    // The attach buttons show the source on the players selected on the
    // canvas; the button's own toggle waits for the players' answer.
    void on_pb_linkPlaylistToCurrentPlayer_released();
    void on_pb_attachToCurrentPlayer_released();
    void onPlaylistDisplayModeChanged(bool opened);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    OV_Source* m_source = nullptr;
    void showPicture(const QPixmap& pixmap);
    void requestPicture();

    void registerTrigger();
    void attachToSelectedPlayers();
    QPushButton* makeButton(const char* name, const QString& toolTip);

    QLabel* m_picture = nullptr;
    QWidget* m_mosaic = nullptr;
    QLabel* m_label = nullptr;
    void setLook(const char* property, bool on, bool& field);

    QPixmap m_pixmap;
    QPushButton* m_settingsButton = nullptr;
    QPushButton* m_attachButton = nullptr;
    QPushButton* m_openPlaylistButton = nullptr;
    SourceTilePanel m_panel;
    bool m_insidePlaylist = false;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_playing = false;
    bool m_attached = false;
    bool m_dropTarget = false;
    bool m_dragEnabled = false;
    bool m_hasTrigger = false;
    // A picture asked of the media and not answered yet; asked again since.
    bool m_pictureRequested = false;
    bool m_askAgain = false;
    QPoint m_pressPosition;
};
