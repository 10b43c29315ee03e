#pragma once

#include "src/core/glshadereffectid.h"

// The project's list of sources: every video, image, GIF, shader, camera,
// stream, text and playlist that the sources bin shows and players display.
// It asks the GL manager to create each media on the render thread, makes
// the GUI-side source once the media has loaded, restores sources from
// blueprints (a missing file gives a placeholder that keeps its settings
// and can be relinked) and starts, stops and restarts sources as the
// displayed sequence changes. GUI thread only.

#include "app/Actions/sourceedits.h"
#include "app/Interface/ov_mediapanel/sourceblueprint.h"
#include "app/Interface/ov_mediapanel/sourcehost.h"
#include "app/assets.h"
#include "app/media/sourcekind.h"
#include "src/core/base/ids.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class OV_Source;
class OV_SourcePlaylist;
class OV_SourcesBinPanel;
class QThread;

class QXmlGet;

namespace OV2 {

class AbstractGroupObject;
class GLManager;
class GroupObject;

class MediaController : public QObject, public AssetController, public SourceEdits, public SourceHost
{
    Q_OBJECT
public:
    // The shader effect a shader source draws, with the file's base name;
    // a null identifier for another kind of source.
    GLShaderEffectId shaderEffectOf(MediaID id, QString* name = nullptr) const override;

    // Gets the new source's identifier. A source refused at once (a codec
    // that is not supported) goes one event later: a caller looks it up by
    // the identifier whenever it needs it again and keeps no pointer.
    using SourceCallback = std::function<void(MediaID)>;

    // What the controller needs of the sequencer and the network; the main
    // window fills them, tests replace them.
    struct Services
    {
        // The group object of a player, null when there is none; empty: the
        // groups of the sequence manager's sequences are searched.
        std::function<GroupObject*(const ConnectedPlayer&)> findPlayer;
        // Whether a player still exists (a source is attached only to
        // those); empty: findPlayer finds it.
        std::function<bool(const ConnectedPlayer&)> playerExists;
        std::function<bool(SceneID)> sequenceExists;
        // Whether the sequence's scene runs a transition its settings define.
        std::function<bool(SceneID)> transitionRunning;
        // The edited sequence (0 for none).
        std::function<SceneID()> editedSequence;
        // The sequence shown on the outputs (0 for none); empty: the
        // displayer's.
        std::function<SceneID()> displayedSequence;
        // Registers "/restartAllSources" with the handler; gives the call
        // that sends it. Empty: the call runs the handler here.
        std::function<std::function<void()>(std::function<void()> handler)> registerRestartAll;
        std::function<void()> unregisterRestartAll;
        // While set, distributed calls made on that thread stay local.
        std::function<void(QThread*)> setLocalThread;
        std::function<bool()> synchronizationEnabled;
        // Undoable deletion (the undo history); empty: deleted at once.
        std::function<void(SceneID, std::list<MediaID>)> pushDeletion;
        // The sources the operator just added, as an undo step (the undo
        // history): its undo deletes them, its redo makes them again under
        // the same identifiers. One that does not stand alone joins the
        // step before it. Empty: not recorded.
        std::function<void(std::list<MediaID>, bool standsAlone)> recordAddition;
        // A media's own error message (video codec, shader): shown once
        // before the source is removed.
        std::function<void(const QString& title, const QString& text)> showMediaError;
    };

    // What the controller asks of the sources panel that shows its sources:
    // the tiles, the playlists' pages and the refreshes. The panel's side
    // fills it (connectSourcesPanel, app/media/sourcespanelconnection), and
    // connects the panel's and the pages' requests to the slots here.
    // Without a panel the sources have no tiles.
    struct PanelView
    {
        std::function<void(OV_Source* source, MediaID playlist)> addSourcePreview;
        // The page of a new playlist, its requests connected.
        std::function<void(OV_SourcePlaylist* playlist)> addPlaylistPage;
        std::function<void(MediaID playlist)> openPlaylist;
        std::function<void()> refreshPreviews;
        std::function<void(MediaID source)> removePreview;
        std::function<void()> clear;
    };

    explicit MediaController(GLManager* manager, Services services = Services());
    ~MediaController() override;

    static MediaController* instance();
    // The program's message dialog for a media error: not modal, one "Ok".
    static void showMediaErrorDialog(const QString& title, const QString& text);
    GLManager* glManager() const override { return m_manager; }
    OV_SourcesBinPanel* sourcesBinPanel() const { return m_panel; }
    const Services& services() const { return m_services; }
    // Runs the rules once the main window is initialized (connections, the
    // first display rule, "/restartAllSources").
    void activate();

    // ---- Adding.
    // The operator's addition of files: one undo step for all of them.
    // The additions are one undo step; one that does not stand alone joins
    // the step before it.
    void addFileSources(const QStringList& paths, MediaID playlist, int index = -1, bool standsAlone = true);
    // An empty cell at the end of the playlist (a place kept for a media).
    void addEmptyCell(MediaID playlist, SourceCallback callback, MediaID requested = MediaID());
    // Files dropped on an empty cell of the playlist take its place; on
    // anything else they go at the end.
    void fillEmptyCell(MediaID playlist, MediaID cell, const QStringList& paths);
    void addFileSource(const QString& path, MediaID playlist, SourceCallback callback, MediaID requested);
    void addVideoSource(const QString& path, SourceCallback callback, MediaID requested, MediaID playlist);
    void addImageSource(const QString& path, SourceCallback callback, MediaID requested, MediaID playlist);
    void addGifSource(const QString& path, SourceCallback callback, MediaID requested, MediaID playlist);
    void addShaderSource(const QString& path, SourceCallback callback, MediaID requested, MediaID playlist,
                         int shaderId);
    void addCameraSource(SourceCallback callback, MediaID requested, MediaID playlist);
    void addDeckLinkSource(SourceCallback callback, MediaID requested, MediaID playlist);
    void addNdiSource(SourceCallback callback, MediaID requested, MediaID playlist);
    void addSpoutSyphonSource(SourceCallback callback, MediaID requested, MediaID playlist);
    void addTextSource(SourceCallback callback, MediaID requested, MediaID playlist);
    void addPlaylistSource(std::function<void(OV_SourcePlaylist&)> callback, MediaID requested);
    // A file (or a playlist of files) dropped on a player: a new source,
    // which the player shows, taking the media's shape. One undo step, which
    // deletes the source too and whose redo makes it again under the same
    // identifier; with newPlayer (the drop made the player) the step is the
    // one that made it.
    void addFileSourceToPlayer(const QString& path, const ConnectedPlayer& player, bool newPlayer = false);
    void addPlaylistOfFilesToPlayer(const QStringList& paths, const ConnectedPlayer& player, bool newPlayer = false);

    // ---- Removing.
    void deleteSources(const std::list<MediaID>& ids) override;
    void clear();

    // ---- Restoring.
    void createSource(const SourceBlueprint& bp, std::function<void()> done);
    void createSources(const std::vector<SourceBlueprint>& bps, std::function<void()> done) override;
    // Reads the "sources" element after the reader's current element (it
    // must be there), then restores them in order.
    void loadSources(QXmlGet& reader, std::function<void()> continuation);
    void reserveSourceIds(std::shared_ptr<std::vector<SourceBlueprint>> bps, std::function<void()> then);
    // The placeholder whose file was found at newPath is replaced.
    bool relinkMissingSource(const QString& missingPath, const QString& newPath, std::function<void()> done);
    void applyDurationSettings(OV_Source& source, const SourceBlueprint& bp);

    // ---- Rules.
    void updateSourcesForSequence(SceneID scene);
    void restartAllSourcesLocally();
    // The number of local restarts under way (their media calls stay local).
    int localRestartsUnderWay() const;

    // ---- Lookups.
    const std::list<OV_Source*>& sources() const override { return m_sources; }
    OV_Source* sourceById(MediaID id) const override;
    bool hasSource(MediaID id, const std::function<void(OV_Source&)>& f) const override;
    MediaID sourceByIndex(int n) const;
    int sourceIndexById(MediaID id) const;
    bool hasPlaylist(MediaID id) const { return m_playlists.count(id) != 0; }
    OV_SourcePlaylist* playlist(MediaID id) const { return m_playlists.at(id); }
    MediaID playlistIdByName(const QString& name) const;
    void moveInPlaylist(MediaID playlist, MediaID member, int index) override;
    OV_Source* sourceOfPlayer(const ConnectedPlayer& player) const override;
    std::vector<OV_Source*> sourcesOfSequence(SceneID scene) const;
    // A player attached to a source not there yet (a project's players are
    // read before its sources) waits for it: the sources block binds it
    // once read.
    bool attachSourceToPlayer(MediaID id, const ConnectedPlayer& player, std::function<void()> done) override;
    // The player no longer shows the source (nothing when it did not).
    void detachSourceFromPlayer(MediaID id, const ConnectedPlayer& player) override;
    // Attaches the source to the players as one undo step (at once where
    // there is no undo history); done runs when they show it. A null source
    // takes their sources off them. A step that does not stand alone joins
    // the one before it.
    void pushAttachment(MediaID id, std::vector<ConnectedPlayer> players, bool standsAlone,
                        std::function<void()> done);
    GroupObject* findPlayer(const ConnectedPlayer& player) const;
    static ConnectedPlayer playerOf(const AbstractGroupObject& object);
    // The sequence shown on the outputs, as last reported.
    SceneID displayedSequence() const override { return m_displayed; }

    // ---- The sources' host: the services' answers (false where one is
    // empty) and the players' group objects.
    bool sequenceExists(SceneID scene) const override;
    bool transitionRunning(SceneID scene) const override;
    bool playerExists(const ConnectedPlayer& player) const override;
    PlayerObject playerObject(const ConnectedPlayer& player) const override;
    PlayerObject readPlayerObject(QObject* object) const override;
    void followPlayerObject(QObject* object, QObject* context, std::function<void(const GroupObject&)> going,
                            std::function<void()> visibilityChanged) const override;
    // The sources follow that sequence as shown: their display and their
    // restart rules (an export's cue, the sequence the outputs show).
    void showSequence(SceneID displayed);

signals:
    void mediaLoaded(OV2::MediaID medid);
    void mediaReachedEnd(OV2::MediaID medid);

public slots:
    // The transition into the sequence ended: sources shown in no other
    // sequence stop.
    void onTransitionEnded(OV2::SceneID sceneID);

private slots:
    // The bin's previews follow the edited sequence (and the selection).
    void onEditedSequenceChanged();
    // The sources follow the sequence shown on the outputs
    // (Services::displayedSequence).
    void onDisplayedSequenceChanged();
    void onDeleteSourcesRequested(std::list<OV2::MediaID> mediaIds);
    void onCreatePlaylistFromSelectionRequested(std::list<OV2::MediaID> mediaIds);
    void onAddFileBasedSourcesRequested(QStringList filePaths);
    void onAddSpoutSyphonRequested();
    void onAddCameraRequested();
    void onAddDeckLinkRequested();
    void onAddNDIRequested();
    void onAddTextRequested();
    void onAddPlaylistRequested();
    // A playlist page's requests: the new sources join that playlist.
    void onPlaylistAddFileBasedSourcesRequested(OV2::MediaID playlistId, QStringList filePaths);
    void onPlaylistAddSpoutSyphonRequested(OV2::MediaID playlistId);
    void onPlaylistAddCameraRequested(OV2::MediaID playlistId);
    void onPlaylistAddDeckLinkRequested(OV2::MediaID playlistId);
    void onPlaylistAddNDIRequested(OV2::MediaID playlistId);
    void onPlaylistAddTextRequested(OV2::MediaID playlistId);
    // While computers play in step, every source restarts here.
    void onSequencerStartedPlaying();
    // Switched on: every computer of the session restarts its sources.
    void onNetSyncToggled(bool checked);

private:
    // The message of a media file that cannot be read, named by its file name.
    static QString unreadableMediaTitle();
    static QString unreadableMediaText(const QString& displayName);
    // Tells the operator why the source cannot be shown, then removes it.
    void dropBrokenSource(MediaID mediaId, const QString& title, const QString& text);
    // Reads the picture file of an image or GIF source on a worker; a file
    // that cannot be read is dropped as a broken source.
    void checkPictureReadable(MediaID mediaId, const QString& path);
    // The additions made by the operator, as one undo step.
    void recordAddition(const std::list<MediaID>& ids, bool standsAlone = true) const;
    SourceCallback recordedAddition();
    using MediaCallback = std::function<void(OpaqueMediaID)>;
    using MediaRequest = std::function<void(MediaCallback)>;
    void addSource(SourceKind kind, const QString& path, SourceCallback callback, MediaID playlist,
                   MediaRequest request);
    // A source of that kind, its media made by the kind's row.
    void addKindSource(SourceKind kind, const QString& path, SourceCallback callback, MediaID requested,
                       MediaID playlist, int shaderId = 0);
    void createSourceObject(OpaqueMediaID id, SourceKind kind, const QString& path, SourceCallback callback,
                            MediaID playlist);
    void whenMediaLoaded(OpaqueMediaID id, std::function<void()> next);
    void makeSourceMedia(OpaqueMediaID id, SourceKind kind, const QString& path, SourceCallback callback,
                         MediaID playlist);
    void makeSourcePlaylist(OpaqueMediaID id, std::function<void(OV_SourcePlaylist&)> callback);
    void fillPlaylistWithFiles(const QStringList& paths, OV_SourcePlaylist& playlist,
                               std::function<void(OV_SourcePlaylist&)> done);
    void attachDroppedSource(OV_Source& source, const ConnectedPlayer& player, bool newPlayer);
    float aspectRatioOf(MediaID id) const;
    void deleteOne(MediaID id);
    void applyRestartSettings(OV_Source& source, const SourceBlueprint& bp);
    void applyKindSettings(OV_Source& source, const SourceBlueprint& bp, std::function<void()> then);
    void createPlaylistFromBlueprint(const SourceBlueprint& bp, std::function<void()> done);
    // The first source with that MediaID, or null, without a report.
    OV_Source* findSource(MediaID id) const;

    friend class MediaAssetFactoryBase;
    friend void connectSourcesPanel(OV_SourcesBinPanel& panel, MediaController& controller);
    void createMissingSource(const SourceBlueprint& bp, std::function<void(OV_Source&)> callback);
    // After a project's sources are made: each waiting player whose own
    // record names a source that did not list it is bound to it when it
    // shows no other; each such disagreement of the records, and a player
    // naming a source the project lacks, is told in the load's message.
    void bindWaitingPlayers(std::function<void()> done);
    void createFromFile(const SourceBlueprint& bp, const QString& path, std::function<void(MediaID)> done);

    std::list<OV_Source*> m_sources;
    struct WaitingPlayer
    {
        MediaID source;
        ConnectedPlayer player;
    };
    std::vector<WaitingPlayer> m_waitingPlayers;
    std::unordered_map<MediaID, OV_SourcePlaylist*> m_playlists;
    std::function<void()> m_restartAllCall;
    OV_SourcesBinPanel* m_panel = nullptr;
    PanelView m_panelView;
    GLManager* m_manager = nullptr;
    Services m_services;
    struct LocalRestarts;
    std::shared_ptr<LocalRestarts> m_localRestarts;
    std::shared_ptr<bool> m_alive;
    bool m_activated = false;
    SceneID m_displayed;
};

} // namespace OV2
