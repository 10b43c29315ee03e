/*
 * Keeps the program's sources in m_sources and leads them from request to removal. An addition
 * goes through addKindSource and addSource to the GLManager, whose answer is posted to the GUI
 * thread, waits for the media to load and ends in makeSourceMedia. Restoring a project takes the
 * same road and then applies the blueprint's settings and players. m_playlists points at playlists
 * that are also in m_sources, so deleteOne takes them out of both. Posted calls test m_alive
 * before touching the controller, and m_services stands between it and the sequences.
 */
#include "app/media/mediacontroller.h"

#include "app/media/mediaassetfactory.h"

#include "app/projectloadnotes.h"

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Actions/attachsourceaction.h"
#include "app/Actions/createfaceaction.h"
#include "app/Actions/scaleplayertoaspectratioaction.h"
#include "app/Actions/deletesourcesaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/playergroupobject.h"
#include "app/usermessages.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/sequences/netsynchronizer.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/media/gifmedia.h"
#include "src/media/imagemedia.h"
#include "src/media/media.h"
#include "src/media/playermedia.h"
#include "src/media/shadermedia.h"
#include "src/media/videomedia.h"
#include "src/ressource/qxmlputget.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <mutex>

namespace OV2 {

namespace {
// The controller constructed last. The callbacks given to PlayerGroupObject look it up at each
// call, so they answer empty values once it is cleared.
MediaController* s_instance = nullptr;

// Makes names comparable for playlistIdByName: "My Play List" and "myplaylist" both become
// "myplaylist".
QString normalizedName(QString name)
{
    name = name.toLower();
    name.remove(QRegularExpression(QStringLiteral("\\s")));
    return name;
}
} // namespace

// The local restarts under way, shared with their completions on the render
// thread: the first sets the local thread, the last clears it, so a nested
// restart keeps its media calls local.
struct MediaController::LocalRestarts
{
    // Guards count and also the call of setLocalThread, so that a restart beginning on one thread
    // and another ending on the render thread cannot leave the wrong thread set. The mutex is not
    // recursive: setLocalThread must not call back into begin, end or localRestartsUnderWay.
    std::mutex mutex;
    int count = 0;
    std::function<void(QThread*)> setLocalThread;

    // Two overlapping restarts take count from 0 to 1 to 2; the thread is set on the first step
    // and left alone on the second.
    void begin(QThread* thread)
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The count stands first in the condition, so it goes up even when no setLocalThread
        // service was given, and end() stays in balance.
        if (count++ == 0 && setLocalThread)
            setLocalThread(thread);
    }
    void end()
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Testing for a count above 0 keeps a surplus end() from going negative, which would make
        // the next begin() miss the 0 it looks for.
        if (count > 0 && --count == 0 && setLocalThread)
            setLocalThread(nullptr);
    }
};

// ---- Construction

MediaController::MediaController(GLManager* manager, Services services)
    : m_manager(manager)
    , m_services(std::move(services))
    , m_localRestarts(std::make_shared<LocalRestarts>())
    , m_alive(std::make_shared<bool>(true))
{
    s_instance = this;
    m_playlists.max_load_factor(1.0f);
    // Services the caller has set are kept; the empty ones get defaults that go to the sequence
    // singletons. These defaults ask exists() before instance(), so the controller also works
    // without sequences and then answers false, null or a default SceneID.
    Services& s = m_services;
    if (!s.sequenceExists)
        s.sequenceExists = [](SceneID id) { return SequenceManager::exists() && SequenceManager::instance()->hasSequence(id); };
    // Looks for the player by its three identifiers: the sequence, then the group with the render
    // group's id, then the object inside that group. Null comes back as soon as the manager, the
    // sequence or the group is not found.
    if (!s.findPlayer)
        s.findPlayer = [](const ConnectedPlayer& p) -> GroupObject* {
            if (!SequenceManager::exists())
                return nullptr;
            SequenceBackend* sequence = SequenceManager::instance()->sequence(p.sceneID);
            if (!sequence)
                return nullptr;
            for (OV_GroupContent* group : sequence->groupContents())
                if (group && group->renderGroupID() == p.renderGroupID)
                    return group->groupObject(p.sceneObjectID);
            return nullptr;
        };
    // Has to come after the findPlayer default, because it copies whatever findPlayer holds at
    // this point. Copied earlier, it could hold an empty function.
    if (!s.playerExists)
        s.playerExists = [find = s.findPlayer](const ConnectedPlayer& p) { return find(p) != nullptr; };
    if (!s.transitionRunning)
        s.transitionRunning = [](SceneID) { return false; };
    if (!s.editedSequence)
        s.editedSequence = [] {
            SceneID id;
            if (SequenceManager::exists())
                SequenceManager::instance()->applyOnEditedSequence([&](SequenceBackend& seq) { id = seq.id(); });
            return id;
        };
    if (!s.displayedSequence)
        s.displayedSequence = [] {
            return SequenceDisplayer::exists() ? SequenceDisplayer::instance()->displayedSceneId() : SceneID();
        };
    // The service is copied into the shared block because a restart's completions hold that block
    // and not the controller; they can still clear the local thread after the controller is gone.
    m_localRestarts->setLocalThread = s.setLocalThread;

    // The players of the groups find their sources here.
    PlayerGroupObject::Sources players;
    // These callbacks capture nothing and ask instance() when called, so a player that outlives
    // the controller gets a null id, an empty name or false and no dangling pointer.
    players.sourceMediaOf = [](const PlayerGroupObject* player) {
        MediaController* self = instance();
        const OV_Source* source = self && player ? self->sourceOfPlayer(playerOf(*player)) : nullptr;
        return source ? source->mediaId() : MediaID();
    };
    players.displayName = [](MediaID id) {
        MediaController* self = instance();
        const OV_Source* source = self ? self->findSource(id) : nullptr;
        return source ? source->name() : QString();
    };
    // done is called also when there is no controller or no player, so a caller waiting for it
    // goes on. False means the source was not attached now; when the controller knows no such
    // source yet, attachSourceToPlayer may have put the player on its waiting list.
    players.attachPlayerToSource = [](MediaID id, PlayerGroupObject* player, std::function<void()> done) {
        MediaController* self = instance();
        if (!self || !player) {
            if (done)
                done();
            return false;
        }
        return self->attachSourceToPlayer(id, playerOf(*player), std::move(done));
    };
    PlayerGroupObject::setSources(std::move(players));
}

MediaController::~MediaController()
{
    // The sources are deleted while the services, the panel's hooks and m_alive are still whole,
    // since deleting them uses this controller. Left to the members' own destruction, m_sources
    // would only drop its pointers.
    clear();
    // The handler is registered in activate(), so a controller that was never activated has
    // nothing to unregister.
    if (m_activated && m_services.unregisterRestartAll)
        m_services.unregisterRestartAll();
    m_restartAllCall = nullptr;
    *m_alive = false;
    // If a second controller was constructed meanwhile, the instance and the players' callbacks
    // belong to it, and this destructor leaves them alone.
    if (s_instance == this) {
        s_instance = nullptr;
        PlayerGroupObject::setSources({});
    }
}

MediaController* MediaController::instance()
{
    return s_instance;
}

// Read under the lock, because a restart's last completion may change the count on the render
// thread.
int MediaController::localRestartsUnderWay() const
{
    std::lock_guard<std::mutex> guard(m_localRestarts->mutex);
    return m_localRestarts->count;
}

// Ties the controller to the sequences, the displayer and the network synchronizer. A second call
// returns at once; without that test the signals would be connected twice and each change handled
// twice.
void MediaController::activate()
{
    if (m_activated)
        return;
    m_activated = true;
    const SceneID edited = m_services.editedSequence();
    if (!edited.isNull())
        for (OV_Source* s : m_sources)
            if (!s->isMissing() && !s->isInPlaylist())
                s->updateDisplayForSequence(edited);
    // The call may come on a network thread: it only posts.
    std::weak_ptr<bool> alive = m_alive;
    // alive is tested inside the posted call and not when the handler is called, since the
    // controller may be destroyed while the call waits in the queue.
    auto handler = [this, alive] {
        QMetaObject::invokeMethod(qApp, [this, alive] {
            if (alive.lock())
                restartAllSourcesLocally();
        }, Qt::QueuedConnection);
    };
    // With the service, m_restartAllCall is what the registration returns, and onNetSyncToggled
    // goes through that; without it the handler is called directly and restarts the sources of
    // this program alone.
    if (m_services.registerRestartAll)
        m_restartAllCall = m_services.registerRestartAll(handler);
    else
        m_restartAllCall = handler;
    if (SequenceManager::exists())
        connect(SequenceManager::instance(), &SequenceManager::editedSequenceChanged, this,
                &MediaController::onEditedSequenceChanged);
    if (NetSynchronizer::exists())
        connect(NetSynchronizer::instance(), &NetSynchronizer::synchronizationToggled, this,
                &MediaController::onNetSyncToggled);
    // The displayer tells on this thread: the sources follow at once. The
    // first sequence is shown before this runs: the sources take it now, or
    // a source given to one of its players would never show.
    if (SequenceDisplayer::exists()) {
        connect(SequenceDisplayer::instance(), &SequenceDisplayer::displayedSequenceChanged, this,
                &MediaController::onDisplayedSequenceChanged, Qt::DirectConnection);
        onDisplayedSequenceChanged();
    }
}

// ---- The road of one new source

void MediaController::addSource(SourceKind kind, const QString& path, SourceCallback callback, MediaID playlist,
                                MediaRequest request)
{
    // Without a manager no media can be made: the request is not run and the callback does not
    // come.
    if (!m_manager)
        return;
    std::weak_ptr<bool> alive = m_alive;
    // The flag lies behind a shared pointer because a std::function may be copied, and all copies
    // must see the same flag. exchange answers the old value: the first report reads false and
    // goes on, a second reads true and stops. It is atomic since reports need not come on one
    // thread.
    auto reported = std::make_shared<std::atomic<bool>>(false);
    MediaCallback completion = [this, alive, kind, path, callback, playlist, reported](OpaqueMediaID id) {
        // A video may report more than once; only the first makes a source.
        if (kind == SourceKind::Video && reported->exchange(true))
            return;
        // m_sources and the panel belong to the GUI thread, so the source is made there and not on
        // the thread that reports the media. When the controller has gone meanwhile, the posted
        // call does nothing.
        QMetaObject::invokeMethod(qApp, [this, alive, id, kind, path, callback, playlist] {
            if (alive.lock())
                createSourceObject(id, kind, path, callback, playlist);
        }, Qt::QueuedConnection);
    };
    request(std::move(completion));
}

void MediaController::createSourceObject(OpaqueMediaID id, SourceKind kind, const QString& path,
                                         SourceCallback callback, MediaID playlist)
{
    // createMissingSource comes in here too, with an id that has no resource behind it; where the
    // manager holds no media for an id, whenMediaLoaded goes on without waiting.
    whenMediaLoaded(id, [this, id, kind, path, callback, playlist] {
        makeSourceMedia(id, kind, path, callback, playlist);
    });
}

// Runs next once the media can be read: directly when it is loaded or when there is no media to
// wait for, otherwise from a queued call after mediaLoaded. Callers must therefore expect next
// both before and after this returns. If the load never ends, next does not run.
void MediaController::whenMediaLoaded(OpaqueMediaID id, std::function<void()> next)
{
    const MediaID mediaId = mediaIdOf(id);
    if (!m_manager || !m_manager->hasMedia(mediaId)) {
        next();
        return;
    }
    bool loaded = false;
    {
        ThreadAwareLocker guard;
        Media* media = m_manager->media(mediaId, guard);
        if (!media) {
            // The lock is given back before next runs, as makeSourceMedia looks the media up with
            // a guard of its own.
            guard.release();
            next();
            return;
        }
        ThreadAwareLocker mediaLock;
        // lock() answers whether the media is loaded, so false here means that its load is still
        // under way.
        loaded = media->lock(mediaLock);
        if (!loaded) {
            // Connected before the media's lock goes, so a load that ends
            // meanwhile is not missed.
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = connect(media, &Media::mediaLoaded, this, [once, next](MediaID) {
                // Disconnecting first makes next run once, even if mediaLoaded comes again. The
                // connection lies behind a shared pointer because the lambda is built before
                // connect returns the value it needs.
                QObject::disconnect(*once);
                next();
            }, Qt::QueuedConnection);
        }
    }
    // Called outside the block above, when both locks have gone.
    if (loaded)
        next();
}

void MediaController::showMediaErrorDialog(const QString& title, const QString& text)
{
    showDialogChoice(DialogChoiceParameters(title, text));
}

QString MediaController::unreadableMediaTitle() { return QStringLiteral("Unsupported media"); }

QString MediaController::unreadableMediaText(const QString& displayName)
{
    return QStringLiteral("File cannot be read: ") + displayName
           + QStringLiteral("\nThis may be because the file type is unsupported, the file extension is incorrect or "
                            "the file is corrupted.");
}

// Tells the user first and deletes after. Without the showMediaError service the message goes to
// the log. If the source has been deleted in the meantime, deleteOne finds nothing and the call
// ends there.
void MediaController::dropBrokenSource(MediaID mediaId, const QString& title, const QString& text)
{
    if (m_services.showMediaError)
        m_services.showMediaError(title, text);
    else
        qWarning().noquote() << title << ":" << text;
    deleteSources({mediaId});
}

void MediaController::checkPictureReadable(MediaID mediaId, const QString& path)
{
    // The picture's header read when it loaded; its body is read on a
    // worker, and a file that cannot be read whole is reported and its
    // source removed, as a video the player cannot open is. The answer
    // comes back to the GUI thread, where the controller is asked for.
    QPointer<MediaController> self(this);
    const QString name = QFileInfo(path).fileName();
    ImageMedia::checkFileReadable(path, [self, mediaId, name](QString error) {
        // An empty error means the file was read whole, and the source stays.
        if (error.isEmpty())
            return;
        qWarning().noquote() << error;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, mediaId, name] {
                // The file check takes its time, and the user may delete the source or close the
                // project before it answers. A controller or a source that is gone means no
                // message.
                if (self && self->findSource(mediaId))
                    self->dropBrokenSource(mediaId, unreadableMediaTitle(), unreadableMediaText(name));
            },
            Qt::QueuedConnection);
    });
}

// Makes the source object, enters it in the lists and the panel, then looks at its media under the
// locks. The result of that look is acted on only after the locks are released. An empty cell
// (SourceKind::None) or a missing source has no media to examine and goes straight to the
// callback.
void MediaController::makeSourceMedia(OpaqueMediaID id, SourceKind kind, const QString& path, SourceCallback callback,
                                      MediaID playlistId)
{
    OV_SourcePlaylist* playlist = nullptr;
    if (!playlistId.isNull()) {
        // The playlist may have been deleted while the media loaded. The id is then cleared along
        // with the pointer, so that the panel too shows the source as one outside a playlist.
        const auto it = m_playlists.find(playlistId);
        if (it != m_playlists.end())
            playlist = it->second;
        else
            playlistId = MediaID();
    }
    auto* source = new OV_SourceMedia(this, id, kind, path, playlist);
    m_sources.push_back(source);
    // Membership is held on both sides, as the playlist's list and as the source's pointer.
    // deleteOne starts from the source's pointer to take it out of the list, so the two must be
    // set together.
    if (playlist) {
        playlist->addMember(source);
        source->setPlaylist(playlist);
    }
    if (m_panelView.addSourcePreview)
        m_panelView.addSourcePreview(source, playlistId);
    const MediaID mediaId = source->mediaId();
    if (!source->isMissing() && kind != SourceKind::None && m_manager) {
        bool broken = false;
        QString title;
        QString text;
        {
            // This guard keeps the media alive: the pointer must not be used after the block ends,
            // which is why only the id, the flag and the texts are carried out of it.
            ThreadAwareLocker guard;
            if (Media* media = m_manager->media(mediaId, guard)) {
                // A direct connection runs on the thread the media emits on, so the lambda passes
                // on an id alone and touches neither m_sources nor the panel. Receivers of the
                // controller's signal get it on that same thread unless their connection is
                // queued.
                connect(media, &Media::mediaReachedEnd, this, [this, mediaId] { emit mediaReachedEnd(mediaId); },
                        Qt::DirectConnection);
                // The media's values are read under its own lock. The
                // settings start from the loaded media's own values; a
                // restored blueprint's apply after this.
                ThreadAwareLocker mediaLock;
                media->lock(mediaLock);
                MediaBlueprint own;
                media->fillBlueprint(own);
                source->adoptMediaBlueprint(own);
                // Queued, so that the position reaches the source on the thread the source lives
                // in and not on the one that plays the video.
                if (auto* video = dynamic_cast<VideoMedia*>(media))
                    connect(video, &VideoMedia::playbackPositionChanged, source, &OV_Source::setPlaybackPosition,
                            Qt::QueuedConnection);
                // The tests go from the particular to the general. A video with a refused codec is
                // caught here first, so the user reads which codec is at fault, and the plain
                // "cannot be read" text is left for files the player could not open.
                if (auto* video = dynamic_cast<VideoMedia*>(media); video && !video->codecsSupported()) {
                    // Refused codec: the message names it, the source goes.
                    broken = true;
                    // The lambda only keeps the two texts. Showing a dialog here would hold both
                    // locks for as long as it stays open; dropBrokenSource shows them later.
                    video->showUnsupportedCodecDialog([&](const QString& t, const QString& x) {
                        title = t;
                        text = x;
                    });
                } else if (auto* player = dynamic_cast<PlayerMedia*>(media); player && kind == SourceKind::Video
                                                                      && player->hasError()) {
                    // The player could not open the file at all: no codec
                    // is to blame, the file is.
                    broken = true;
                    title = unreadableMediaTitle();
                    text = unreadableMediaText(media->displayName());
                } else if (auto* gif = dynamic_cast<GifMedia*>(media); gif && gif->hasError()) {
                    broken = true;
                    title = unreadableMediaTitle();
                    text = unreadableMediaText(media->displayName());
                } else if (auto* shader = dynamic_cast<ShaderMedia*>(media); shader && !shader->isShaderValid()) {
                    broken = true;
                    title = QStringLiteral("Shader error");
                    text = QStringLiteral("There was an issue loading this shader :\n") + shader->fileBaseName();
                }
            }
        }
        // The removal waits for the event loop, so the callback and mediaLoaded below still find
        // the source by its id. Deleted at once, the callback would get the id of a source that no
        // longer exists.
        if (broken)
            QTimer::singleShot(0, this, [this, mediaId, title, text] { dropBrokenSource(mediaId, title, text); });
        else if (kind == SourceKind::Image || kind == SourceKind::Gif)
            checkPictureReadable(mediaId, path);
    }
    // The callback runs before the signal, so a restored source already has the settings its
    // callback applies at once when mediaLoaded is emitted.
    if (callback)
        callback(mediaId);
    emit mediaLoaded(mediaId);
}

// A playlist takes a shorter road than other sources: it does not wait for a load and is not
// checked for errors. Its page is added to the panel before openPlaylist asks to show it.
void MediaController::makeSourcePlaylist(OpaqueMediaID id, std::function<void(OV_SourcePlaylist&)> callback)
{
    auto* playlist = new OV_SourcePlaylist(this, id);
    m_sources.push_back(playlist);
    const MediaID mediaId = playlist->mediaId();
    if (m_panelView.addPlaylistPage)
        m_panelView.addPlaylistPage(playlist);
    if (m_manager && !playlist->isMissing()) {
        ThreadAwareLocker guard;
        if (Media* media = m_manager->media(mediaId, guard))
            connect(media, &Media::mediaReachedEnd, this, [this, mediaId] { emit mediaReachedEnd(mediaId); },
                    Qt::AutoConnection);
    }
    if (m_panelView.addSourcePreview)
        m_panelView.addSourcePreview(playlist, MediaID());
    if (m_panelView.openPlaylist)
        m_panelView.openPlaylist(mediaId);
    // Entered before the callback runs, because the callback may add members right away: a
    // restored empty cell goes through makeSourceMedia without a wait and looks its playlist up
    // here.
    m_playlists[mediaId] = playlist;
    if (callback)
        callback(*playlist);
}

// ---- Add operations

void MediaController::addKindSource(SourceKind kind, const QString& path, SourceCallback callback, MediaID requested,
                                    MediaID playlist, int shaderId)
{
    // The common entry for kinds whose descriptor row has a create value. For another kind nothing
    // is made and the callback is not called.
    const SourceKindDescriptor* row = sourceKindDescriptor(kind);
    if (!row || !row->create)
        return;
    // A source of a playlist is made at its end.
    const MediaOrder order{row->create, path.toStdString(), requested, !playlist.isNull(), playlist, -1,
                           GLShaderEffectId(static_cast<GLShaderEffectId::value_type>(shaderId))};
    // The order is copied into the request, and addSource has tested m_manager before it runs that
    // request. The path goes along a second time for the source object, which is made on the GUI
    // thread after the media.
    addSource(kind, path, std::move(callback), playlist,
              [this, order](MediaCallback c) { m_manager->createMedia(std::move(c), order); });
}

void MediaController::addVideoSource(const QString& path, SourceCallback callback, MediaID requested, MediaID playlist)
{
    addKindSource(SourceKind::Video, path, std::move(callback), requested, playlist);
}

void MediaController::addImageSource(const QString& path, SourceCallback callback, MediaID requested, MediaID playlist)
{
    addKindSource(SourceKind::Image, path, std::move(callback), requested, playlist);
}

void MediaController::addGifSource(const QString& path, SourceCallback callback, MediaID requested, MediaID playlist)
{
    addKindSource(SourceKind::Gif, path, std::move(callback), requested, playlist);
}

void MediaController::addShaderSource(const QString& path, SourceCallback callback, MediaID requested,
                                      MediaID playlist, int shaderId)
{
    addKindSource(SourceKind::Shader, path, std::move(callback), requested, playlist, shaderId);
}

// A live input has no file, so its path stays empty. When restored, it gets its stream from
// applyKindSettings once the media is made.
void MediaController::addCameraSource(SourceCallback callback, MediaID requested, MediaID playlist)
{
    addKindSource(SourceKind::Camera, QString(), std::move(callback), requested, playlist);
}

void MediaController::addDeckLinkSource(SourceCallback callback, MediaID requested, MediaID playlist)
{
    addKindSource(SourceKind::DeckLink, QString(), std::move(callback), requested, playlist);
}

void MediaController::addNdiSource(SourceCallback callback, MediaID requested, MediaID playlist)
{
    addKindSource(SourceKind::NDI, QString(), std::move(callback), requested, playlist);
}

void MediaController::addSpoutSyphonSource(SourceCallback callback, MediaID requested, MediaID playlist)
{
    addKindSource(SourceKind::SpoutSyphon, QString(), std::move(callback), requested, playlist);
}

void MediaController::addTextSource(SourceCallback callback, MediaID requested, MediaID playlist)
{
    addKindSource(SourceKind::Text, QString(), std::move(callback), requested, playlist);
}

void MediaController::addPlaylistSource(std::function<void(OV_SourcePlaylist&)> callback, MediaID requested)
{
    // As in addSource, the manager's answer is only posted, and the playlist object is made on the
    // GUI thread if the controller is still alive. The callback gets the playlist itself, valid
    // during the call; code that goes on later should keep its id.
    if (!m_manager)
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_manager->addPlaylistMedia(
        [this, alive, callback](OpaqueMediaID id) {
            QMetaObject::invokeMethod(qApp, [this, alive, id, callback] {
                if (alive.lock())
                    makeSourcePlaylist(id, callback);
            }, Qt::QueuedConnection);
        },
        requested);
}

// The kind comes from the file. For a file of no known kind the callback is not called, so whoever
// chains additions through it must leave such files out first, as addFileSources and
// fillPlaylistWithFiles do.
void MediaController::addFileSource(const QString& path, MediaID playlist, SourceCallback callback, MediaID requested)
{
    const SourceKind kind = sourceKindOfFile(path);
    if (kind == SourceKind::None) {
        qWarning().noquote() << "MediaController::addFileSource : unsupported file skipped :" << path;
        return;
    }
    addKindSource(kind, path, std::move(callback), requested, playlist);
}

void MediaController::addFileSources(const QStringList& paths, MediaID playlist, int index, bool standsAlone)
{
    // One after another, in order; a file of no known kind is skipped with
    // a warning and the next ones are still added. With an index, each one
    // goes to the playlist's place after the one before.
    // The step holds itself only weakly: each pending addition holds it, so
    // the chain lives while an addition is under way and goes with the last
    // one, also when an addition never calls back.
    auto step = std::make_shared<std::function<void(int)>>();
    // Counts the members already put in place, while made gathers the ids for the undo step. Both
    // are shared because the additions finish one by one, long after this function has returned.
    auto placed = std::make_shared<int>(0);
    auto made = std::make_shared<std::list<MediaID>>();
    *step = [this, paths, playlist, index, standsAlone, weak = std::weak_ptr<std::function<void(int)>>(step),
             placed, made](int i) {
        // The pointer held here keeps the function alive while it runs and is handed to the next
        // addition's callback, which carries the chain on.
        const std::shared_ptr<std::function<void(int)>> self = weak.lock();
        if (!self)
            return;
        // Skipped here and not left to addFileSource, which would return without calling back and
        // so end the chain early.
        while (i < paths.size() && sourceKindOfFile(paths[i]) == SourceKind::None) {
            qWarning().noquote() << "MediaController::addFileSources : unsupported file skipped :" << paths[i];
            ++i;
        }
        if (i >= paths.size()) {
            // Recorded once for the whole batch, so one undo takes back all files that were added.
            recordAddition(*made, standsAlone);
            return;
        }
        addFileSource(paths[i], playlist, [this, self, i, playlist, index, placed, made](MediaID id) {
            if (!id.isNull())
                made->push_back(id);
            // New members are made at the playlist's end and then moved. With index 2 and three
            // files they go to 2, 3 and 4. A skipped file does not raise placed, so it leaves no
            // gap.
            if (index >= 0 && !id.isNull())
                if (auto* list = qobject_cast<OV_SourcePlaylist*>(sourceById(playlist)))
                    list->moveMember(id, index + (*placed)++);
            (*self)(i + 1);
        }, MediaID());
    };
    (*step)(0);
}

float MediaController::aspectRatioOf(MediaID id) const
{
    // The media's size, 1280 x 720 until it reports its own.
    int width = 1280;
    int height = 720;
    if (m_manager) {
        ThreadAwareLocker guard;
        if (Media* media = m_manager->media(id, guard)) {
            width = media->width();
            height = media->height();
        }
    }
    // A size of zero falls back to 1280 / 720, about 1.78, which also avoids a division by zero.
    return width > 0 && height > 0 ? float(width) / float(height) : 1280.0f / 720.0f;
}

// Pushes up to three steps: the addition, the reshaping and the attachment. The first that finds
// nothing to join stands alone and the later ones join it. With a player made by the same drop,
// all of them join its making, and one undo takes back the player and the source together.
void MediaController::attachDroppedSource(OV_Source& source, const ConnectedPlayer& player, bool newPlayer)
{
    UndoRedoStack* stack = UndoRedoStack::exists() ? UndoRedoStack::instance() : nullptr;
    // The player is looked up now and not at the drop, since it may have been deleted while the
    // media loaded; object is then null and the reshaping is left out.
    GroupObject* object = findPlayer(player);
    // The media loads after the drop: the drop that made the player joins
    // the making while that is still the newest step.
    bool joinsMaking = false;
    // The front of doneActions is the newest step. It must be the making of this very shape: if
    // the user did something else while the media loaded, joining would tie the source to an
    // unrelated step.
    if (newPlayer && stack && object && !stack->doneActions().empty())
        if (const auto* made = dynamic_cast<const CreateFaceAction*>(stack->doneActions().front()))
            joinsMaking = made->shapeId() == object->mappingGeoObjectID();
    // The drop made the source: the step that undoes it deletes it, and
    // its redo makes it again before the player takes it. The player takes
    // the media's shape and shows it, in the same step.
    bool joined = joinsMaking;
    // Without this service no addition is recorded, and joined keeps its value, so the next step
    // pushed decides for itself whether it stands alone.
    if (m_services.recordAddition) {
        m_services.recordAddition({source.mediaId()}, !joined);
        joined = true;
    }
    // The reshaping is itself an undo step, so it needs a stack; without one the player keeps its
    // shape and still gets the source. Objects of another kind are not reshaped.
    if (object && object->kind() == 3 && stack) {
        auto reshape = std::make_unique<ScalePlayerToAspectRatioAction>(
            object->mappingID(), object->mappingGeoObjectID(), aspectRatioOf(source.mediaId()));
        reshape->setStandsAlone(!joined);
        stack->pushAction(std::move(reshape), false);
        joined = true;
    }
    pushAttachment(source.mediaId(), {player}, !joined, [this] {
        if (m_panelView.refreshPreviews)
            m_panelView.refreshPreviews();
    });
}

void MediaController::addFileSourceToPlayer(const QString& path, const ConnectedPlayer& player, bool newPlayer)
{
    // The player is kept as identifiers and not as a pointer, so nothing dangles if it disappears
    // before the file has loaded.
    addFileSource(path, MediaID(), [this, player, newPlayer](MediaID id) {
        if (OV_Source* source = findSource(id))
            attachDroppedSource(*source, player, newPlayer);
    }, MediaID());
}

void MediaController::fillPlaylistWithFiles(const QStringList& paths, OV_SourcePlaylist& playlist,
                                            std::function<void(OV_SourcePlaylist&)> done)
{
    // The id is kept because the playlist may be deleted while its files load, and the reference
    // would then no longer be valid.
    const MediaID id = playlist.mediaId();
    auto step = std::make_shared<std::function<void(int)>>();
    *step = [this, paths, id, done, step](int i) {
        // An unsupported file must be passed over here, since addFileSource does not call back for
        // it and the next file would never be reached.
        while (i < paths.size() && sourceKindOfFile(paths[i]) == SourceKind::None) {
            qWarning().noquote() << "MediaController::addPlaylistOfFilesToPlayer : unsupported file skipped :"
                                 << paths[i];
            ++i;
        }
        if (i >= paths.size()) {
            // Asked again at the end: when the playlist has gone during the loading, done is not
            // called and no player is given to it.
            if (hasPlaylist(id) && done)
                done(*this->playlist(id));
            // The function holds a pointer to itself, so it has to be emptied or it would never be
            // freed. That waits for the event loop, because emptying it here would destroy the
            // function while it is running.
            QTimer::singleShot(0, qApp, [step] { *step = nullptr; });
            return;
        }
        addFileSource(paths[i], id, [step, i](MediaID) { (*step)(i + 1); }, MediaID());
    };
    (*step)(0);
}

void MediaController::addPlaylistOfFilesToPlayer(const QStringList& paths, const ConnectedPlayer& player,
                                                 bool newPlayer)
{
    // The steps follow one another through callbacks: the playlist is made, filled, and only then
    // given to the player, so attachDroppedSource measures and shows a playlist that has its
    // members.
    addPlaylistSource([this, paths, player, newPlayer](OV_SourcePlaylist& playlist) {
        fillPlaylistWithFiles(paths, playlist, [this, player, newPlayer](OV_SourcePlaylist& p) {
            attachDroppedSource(p, player, newPlayer);
        });
    }, MediaID());
}

// ---- Panel requests

void MediaController::recordAddition(const std::list<MediaID>& ids, bool standsAlone) const
{
    // When each file of an addition was skipped the list is empty, and no undo step is recorded
    // that would do nothing.
    if (m_services.recordAddition && !ids.empty())
        m_services.recordAddition(ids, standsAlone);
}

// The sources panel's additions: one undo step each.
void MediaController::onAddFileBasedSourcesRequested(QStringList filePaths) { addFileSources(filePaths, MediaID()); }
void MediaController::onAddSpoutSyphonRequested() { addSpoutSyphonSource(recordedAddition(), MediaID(), MediaID()); }
void MediaController::onAddCameraRequested() { addCameraSource(recordedAddition(), MediaID(), MediaID()); }
void MediaController::onAddDeckLinkRequested() { addDeckLinkSource(recordedAddition(), MediaID(), MediaID()); }
void MediaController::onAddNDIRequested() { addNdiSource(recordedAddition(), MediaID(), MediaID()); }
void MediaController::onPlaylistAddFileBasedSourcesRequested(MediaID playlistId, QStringList filePaths)
{
    addFileSources(filePaths, playlistId);
}

void MediaController::onPlaylistAddSpoutSyphonRequested(MediaID playlistId)
{
    addSpoutSyphonSource({}, MediaID(), playlistId);
}

void MediaController::onPlaylistAddCameraRequested(MediaID playlistId)
{
    addCameraSource({}, MediaID(), playlistId);
}

void MediaController::onPlaylistAddDeckLinkRequested(MediaID playlistId)
{
    addDeckLinkSource({}, MediaID(), playlistId);
}

void MediaController::onPlaylistAddNDIRequested(MediaID playlistId)
{
    addNdiSource({}, MediaID(), playlistId);
}

void MediaController::onPlaylistAddTextRequested(MediaID playlistId)
{
    addTextSource({}, MediaID(), playlistId);
}

void MediaController::onAddTextRequested() { addTextSource(recordedAddition(), MediaID(), MediaID()); }
void MediaController::onAddPlaylistRequested()
{
    addPlaylistSource([this](OV_SourcePlaylist& playlist) { recordAddition({playlist.mediaId()}); }, MediaID());
}

// The callback that turns a single addition into an undo step. It runs at the end of
// makeSourceMedia, when the id is known; a null id records nothing.
MediaController::SourceCallback MediaController::recordedAddition()
{
    return [this](MediaID id) {
        if (!id.isNull())
            recordAddition({id});
    };
}

void MediaController::onDeleteSourcesRequested(std::list<MediaID> mediaIds)
{
    // With the pushDeletion service the deletion becomes an undo step bound to the edited
    // sequence, and without such a sequence nothing is deleted. Only when the service is not set
    // are the sources deleted directly, with no way back.
    const SceneID edited = m_services.editedSequence();
    if (m_services.pushDeletion) {
        if (!edited.isNull())
            m_services.pushDeletion(edited, mediaIds);
        return;
    }
    deleteSources(mediaIds);
}

void MediaController::onCreatePlaylistFromSelectionRequested(std::list<MediaID> mediaIds)
{
    addPlaylistSource([this, mediaIds](OV_SourcePlaylist& playlist) {
        if (!ov_verify(hasPlaylist(playlist.mediaId()),
                       OV_CHECK_MSG("app/media/mediacontroller", "Playlist should be valid and at the end of the sources list")))
            return;
        // The selected ids are taken in their order. An id deleted while the playlist was being
        // made is skipped, and so is a selected playlist, since only OV_SourceMedia objects are
        // moved.
        for (MediaID id : mediaIds) {
            auto it = std::find_if(m_sources.begin(), m_sources.end(), [id](OV_Source* s) {
                return s->mediaId() == id && dynamic_cast<OV_SourceMedia*>(s);
            });
            if (it == m_sources.end())
                continue;
            auto* source = static_cast<OV_SourceMedia*>(*it);
            // The source leaves its old playlist before it joins the new one; otherwise the old
            // one would keep it in its list while the source points at the other.
            if (source->playlist())
                source->playlist()->removeMember(source);
            playlist.addMember(source);
            source->setPlaylist(&playlist);
            source->detachFromAllPlayers({});
            // The manager has its own record of the playlist's media, which must follow the move.
            // The -1 puts the media at the end, as it does for a member made by addKindSource.
            if (m_manager)
                m_manager->addMediaToPlaylist(playlist.mediaId(), id, -1);
            // The preview is removed and added again because it changes place, from the panel or
            // another playlist to the new playlist's page.
            if (m_panelView.removePreview)
                m_panelView.removePreview(id);
            if (m_panelView.addSourcePreview)
                m_panelView.addSourcePreview(source, playlist.mediaId());
        }
    }, MediaID());
}

// ---- Removing

void MediaController::deleteOne(MediaID id)
{
    // Leaves the table first, so a playlist on its way out is no longer found there while its
    // members are deleted below. Erasing an id that is no playlist changes nothing.
    m_playlists.erase(id);
    auto it = std::find_if(m_sources.begin(), m_sources.end(), [id](OV_Source* s) { return s->mediaId() == id; });
    if (it == m_sources.end())
        return;
    OV_Source* source = *it;
    // The playlist must forget the member before the object is deleted, or its list would keep a
    // dangling pointer.
    if (source->playlist() && dynamic_cast<OV_SourceMedia*>(source))
        source->playlist()->removeMember(source);
    // A playlist takes its members with it. Their ids are copied first, because deleting a member
    // removes it from the very list being read.
    if (auto* playlist = dynamic_cast<OV_SourcePlaylist*>(source)) {
        std::list<MediaID> members;
        for (OV_Source* m : playlist->members())
            members.push_back(m->mediaId());
        deleteSources(members);
    }
    // Looked up again after the members' deletion, which has changed m_sources in the meantime.
    it = std::find(m_sources.begin(), m_sources.end(), source);
    if (it != m_sources.end())
        m_sources.erase(it);
    // The media goes on the render thread. Its signals are let go of here,
    // while the media bin's lock keeps it alive: a receiver destroyed later
    // would otherwise read the sender's meta-object while the render thread
    // tears the sender down.
    if (m_manager && source->kind() != SourceKind::None) {
        ThreadAwareLocker guard;
        if (Media* media = m_manager->media(id, guard)) {
            // Both receivers are cut off: the controller, which hears of the media's end, and the
            // source, which follows a video's position.
            QObject::disconnect(media, nullptr, this, nullptr);
            QObject::disconnect(media, nullptr, source, nullptr);
        }
    }
    // Deleted last, when the list no longer holds it and its media's signals no longer lead to it.
    delete source;
}

// An id that is no longer there is passed over. That matters when a list names a playlist and its
// members: the members go with the playlist and are then met again.
void MediaController::deleteSources(const std::list<MediaID>& ids)
{
    for (MediaID id : ids)
        deleteOne(id);
}

// The panel is emptied first, so that its previews do not outlive the sources they show. The ids
// are then copied, since each deletion changes m_sources.
void MediaController::clear()
{
    if (m_panelView.clear)
        m_panelView.clear();
    std::list<MediaID> ids;
    for (OV_Source* s : m_sources)
        ids.push_back(s->mediaId());
    deleteSources(ids);
    // Players still waiting belong to the project being closed; kept, the next load would try to
    // bind them to its own sources.
    m_waitingPlayers.clear();
    if (m_manager)
        m_manager->clearReservedMediaIds();
}

// ---- Restoring

void MediaController::applyRestartSettings(OV_Source& source, const SourceBlueprint& bp)
{
    // A value the blueprint does not hold leaves the source as it was made. applyDurationSettings
    // differs: it writes a default for each unset value.
    if (bp.restartMode)
        source.setRestartMode(SourceRestartMode(*bp.restartMode), true);
    if (bp.restartWithSeqToggled)
        source.setRestartWithSequence(*bp.restartWithSeqToggled, true);
    if (bp.restartedSeqId)
        source.setRestartedSequence(*bp.restartedSeqId, true);
}

void MediaController::applyDurationSettings(OV_Source& source, const SourceBlueprint& bp)
{
    source.setDuration(bp.duration.value_or(1000), true);
    source.setBeatDuration(bp.beatDuration.value_or(Beats{4, 1}), true);
    source.setUsesBeatDuration(bp.usesBeatDuration.value_or(false), true);
}

// Answers a default id when there is no manager, no such media or a media that is no shader; name
// is then left untouched. dynamic_cast takes a null media as well, so one test covers the last two
// cases.
GLShaderEffectId MediaController::shaderEffectOf(MediaID id, QString* name) const
{
    if (!m_manager)
        return GLShaderEffectId();
    ThreadAwareLocker guard;
    auto* shader = dynamic_cast<ShaderMedia*>(m_manager->media(id, guard));
    if (!shader)
        return GLShaderEffectId();
    if (name)
        *name = shader->fileBaseName();
    return shader->shaderEffectId();
}

// Gives a restored source the settings its kind has sections for. then is called once on each
// path, but not always before this returns: for a shader it is handed to setUniforms. Code that
// needs the settings in place belongs in then.
void MediaController::applyKindSettings(OV_Source& source, const SourceBlueprint& bp, std::function<void()> then)
{
    const SourceKindDescriptor* row = sourceKindOfType(bp.type);
    if (!row) {
        applyRestartSettings(source, bp);
        then();
        return;
    }
    // A shader that did not compile keeps none of its settings.
    if (row->has(ShaderSection) && m_manager) {
        // The block ends before the settings are applied, so the manager's lock is not held while
        // the source's setters run.
        ThreadAwareLocker guard;
        auto* shader = dynamic_cast<ShaderMedia*>(m_manager->media(source.mediaId(), guard));
        if (!shader || !shader->isShaderValid()) {
            then();
            return;
        }
    }
    applyRestartSettings(source, bp);
    // The sections in the order the media take them: a device's size before
    // and after it is connected, a text's words before its run time and its
    // font after.
    if (row->has(DeviceResolutionSection) && bp.resolution)
        source.setResolution(*bp.resolution, true);
    // A blueprint without a stream name gets the row's own name for "no stream", so the source is
    // told that it follows none. The empty completion means that the settings below do not wait
    // for the connection.
    if (row->has(StreamSection) && row->followStream != StreamInput::None)
        source.followStream(bp.streamOrDeviceName.value_or(QString::fromLatin1(row->noStream)), true, {});
    if (row->has(TextSection))
        source.setText(bp.text.value_or(QStringLiteral("none")), true);
    if (row->has(LoopSection))
        source.setLoopMode(bp.loopMode.value_or(0), true);
    if (row->has(VideoSection)) {
        // Unset values play forward at full volume, as a new video does.
        source.setPlaybackDirection(bp.playbackDirection.value_or(2), true);
        source.setStartPosition(bp.startPosition.value_or(0), true);
        source.setEndPosition(bp.endPosition.value_or(10000), true);
        source.setPlaybackSpeed(bp.playbackSpeed.value_or(1.0), true);
        source.setVolume(bp.volume.value_or(1.0), true);
        source.setHardwareAcceleration(bp.hardwareAcceleration.value_or(false), true, {});
    }
    if (row->has(DurationSection))
        applyDurationSettings(source, bp);
    if (row->has(TextSection)) {
        source.setTextFontFamily(bp.fontFamily.value_or(QStringLiteral("none")), true);
        // No size stored: the text keeps the size its media was made with.
        if (bp.fontSize && *bp.fontSize > 0)
            source.setTextFontSize(*bp.fontSize, true);
        source.setTextHorizontalAlignment(bp.horizontalAlignment.value_or(int(Qt::AlignLeft)), true);
    }
    // Without a stored size, a kind with a defaultResolution above 0 gets a square of that side;
    // with 0 the source keeps the size it has.
    if (row->has(ResolutionSection) || row->has(DeviceResolutionSection)) {
        const int side = row->defaultResolution;
        if (bp.resolution || side > 0)
            source.setResolution(bp.resolution.value_or(QSize(side, side)), true);
    }
    // The return matters: then has been moved into setUniforms, and the call at the end would run
    // an emptied function.
    if (row->has(ShaderSection)) {
        source.setUniforms(bp.uniforms.value_or(std::vector<UniformBlueprint>()), std::move(then));
        return;
    }
    then();
}

// Used by the asset factory once a file is there. done gets the new id, or a null one when the
// kind is not file-based or the source is gone, so its caller can finish in those cases too.
void MediaController::createFromFile(const SourceBlueprint& bp, const QString& path,
                                     std::function<void(MediaID)> done)
{
    const MediaID playlist = bp.playlistID.value_or(MediaID());
    SourceCallback callback = [this, bp, done](MediaID id) {
        OV_Source* source = findSource(id);
        if (!source) {
            if (done)
                done(MediaID());
            return;
        }
        applyKindSettings(*source, bp, [this, id, bp, done] {
            auto finish = [id, done] {
                if (done)
                    done(id);
            };
            // Looked up again by id, because the settings may finish later and the source may have
            // been deleted by then. finish still runs, so the restoring goes on without it.
            if (OV_Source* s = findSource(id))
                s->assignToPlayers(bp.connectedPlayers, finish);
            else
                finish();
        });
    };
    const SourceKindDescriptor* row = sourceKindOfType(bp.type);
    if (!row || !isFileSourceKind(row->kind)) {
        if (done)
            done(MediaID());
        return;
    }
    addKindSource(row->kind, path, callback, bp.mediaID, playlist, bp.shaderID.value_or(0));
}

void MediaController::createMissingSource(const SourceBlueprint& bp, std::function<void(OV_Source&)> callback)
{
    if (!m_manager)
        return;
    std::weak_ptr<bool> alive = m_alive;
    auto go = [this, alive, bp, callback](MediaID id) {
        QMetaObject::invokeMethod(qApp, [this, alive, bp, callback, id] {
            if (!alive.lock())
                return;
            SourceBlueprint copy = bp;
            // The placeholder keeps the id it really got, which may not be the one stored. The
            // blueprint travels with it, so it still holds the settings and players of the source
            // it stands for.
            copy.mediaID = id;
            const SourceKindDescriptor* row = sourceKindOfType(bp.type);
            createSourceObject(makeOpaqueMediaID(id, RessourceID()), row ? row->kind : SourceKind::None,
                               bp.filePath.value_or(QString()),
                               [this, copy, callback](MediaID made) {
                                   OV_Source* source = findSource(made);
                                   if (!source)
                                       return;
                                   source->setMissingBlueprint(copy);
                                   if (callback)
                                       callback(*source);
                               },
                               bp.playlistID.value_or(MediaID()));
        }, Qt::QueuedConnection);
    };
    GLManager* manager = m_manager;
    // The stored id is asked for first, so that references to it elsewhere in the project still
    // fit. If it is refused, a fresh one is generated and the change is logged. The callbacks hold
    // the manager and not this, and go() tests alive on the GUI thread.
    m_manager->reserveMediaId(bp.mediaID, [manager, bp, go](bool reserved) {
        if (reserved) {
            go(bp.mediaID);
            return;
        }
        manager->generateMediaID([bp, go](MediaID id) {
            qWarning().noquote() << QStringLiteral("Missing media ID was replaced from %1 to %2")
                                        .arg(bp.mediaID.value())
                                        .arg(id.value());
            go(id);
        });
    });
}

// Restores the playlist, then its members, then its players. The players come last, so they are
// given a playlist whose members have been made.
void MediaController::createPlaylistFromBlueprint(const SourceBlueprint& bp, std::function<void()> done)
{
    addPlaylistSource([this, bp, done](OV_SourcePlaylist& playlist) {
        applyRestartSettings(playlist, bp);
        if (bp.name) {
            // A name already in use is changed to a free one, so the restored name may differ from
            // the stored one.
            playlist.setName(playlist.uniqueName(*bp.name));
        }
        const MediaID id = playlist.mediaId();
        if (!bp.playlistSources || bp.playlistSources->empty()) {
            playlist.assignToPlayers(bp.connectedPlayers, done);
            return;
        }
        // Members are made inside the playlist under the identifier it
        // really got.
        std::vector<SourceBlueprint> members = *bp.playlistSources;
        for (SourceBlueprint& m : members)
            m.playlistID = id;
        createSources(members, [this, id, bp, done] {
            // The playlist may be deleted while its members load; done is then called directly, so
            // that the sources after it are still restored.
            if (OV_Source* p = hasPlaylist(id) ? this->playlist(id) : nullptr)
                p->assignToPlayers(bp.connectedPlayers, done);
            else if (done)
                done();
        });
    }, bp.mediaID);
}

// createSources starts the next source from done, so each branch below must call it or pass it on.
// A new branch that forgets it would leave the rest of the project unloaded.
void MediaController::createSource(const SourceBlueprint& bp, std::function<void()> done)
{
    const MediaID playlist = bp.playlistID.value_or(MediaID());
    auto settings = [this, bp, done](MediaID id) {
        OV_Source* source = findSource(id);
        if (!source) {
            if (done)
                done();
            return;
        }
        applyKindSettings(*source, bp, [this, id, bp, done] {
            if (OV_Source* s = findSource(id))
                s->assignToPlayers(bp.connectedPlayers, done);
            else if (done)
                done();
        });
    };
    const SourceKindDescriptor* row = sourceKindOfType(bp.type);
    if (row && isFileSourceKind(row->kind)) {
        // A blueprint without a path gets this text in its place, so the source still goes through
        // the asset search and can end as a missing one.
        const QString path = bp.filePath.value_or(QStringLiteral("no blueprint.filePath"));
        const QString kindName = QString::fromLatin1(row->label);
        const MediaID requested = bp.mediaID;
        // The factory decides what is made: the real source when the file is found, otherwise a
        // placeholder. exists tells which of the two it was, and in both cases done lets the
        // loading go on.
        createAssetFromFile(path, makeMediaAssetFactory(row->assetKind, this, bp),
                            [done, kindName, requested](bool exists) {
                                // The project's bindings for a missing file's source wait for it.
                                ProjectLoadNotes* notes = ProjectLoadNotes::installed();
                                if (!exists && notes)
                                    notes->addSourceName(requested, kindName);
                                if (done)
                                    done();
                            });
        return;
    }
    // Kinds without a file, such as a camera or a text, need no search: they are made directly and
    // settings runs as their callback.
    if (row && row->create) {
        addKindSource(row->kind, QString(), settings, bp.mediaID, playlist);
        return;
    }
    if (row && row->has(PlaylistSection)) {
        createPlaylistFromBlueprint(bp, done);
    } else if (row && row->kind == SourceKind::None) {
        addEmptyCell(playlist, [done](MediaID) {
            if (done)
                done();
        }, bp.mediaID);
    } else if (done) {
        done();
    }
}

void MediaController::addEmptyCell(MediaID playlist, SourceCallback callback, MediaID requested)
{
    // A place kept in a playlist, without media: it only takes an
    // identifier of the media's, for its tile. Outside a playlist it means
    // nothing.
    if (!m_manager || !hasPlaylist(playlist)) {
        if (callback)
            callback(MediaID());
        return;
    }
    // A cell made again (a load, an undo) keeps its identifier while no
    // other source holds it.
    if (!requested.isNull() && !sourceById(requested)) {
        makeSourceMedia(makeOpaqueMediaID(requested, RessourceID()), SourceKind::None, QString(), callback, playlist);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_manager->generateMediaID([this, alive, playlist, callback](MediaID id) {
        QMetaObject::invokeMethod(qApp, [this, alive, playlist, callback, id] {
            if (!alive.lock())
                return;
            // Asked a second time, because the playlist may have been deleted while the id was
            // being generated. makeSourceMedia would otherwise make the cell outside a playlist,
            // where it has no meaning.
            if (!hasPlaylist(playlist)) {
                if (callback)
                    callback(MediaID());
                return;
            }
            makeSourceMedia(makeOpaqueMediaID(id, RessourceID()), SourceKind::None, QString(), callback, playlist);
        }, Qt::QueuedConnection);
    });
}

void MediaController::fillEmptyCell(MediaID playlist, MediaID cell, const QStringList& paths)
{
    // The cell counts only if it is a member of this playlist and still empty. In other cases, for
    // instance when it has been filled meanwhile, the files are simply added at the playlist's
    // end.
    OV_SourcePlaylist* list = hasPlaylist(playlist) ? this->playlist(playlist) : nullptr;
    const std::optional<int> index = list ? list->indexOfMember(cell) : std::nullopt;
    OV_Source* source = index ? list->members()[std::size_t(*index)] : nullptr;
    if (!source || source->kind() != SourceKind::None) {
        addFileSources(paths, playlist);
        return;
    }
    // Files of no known kind leave the cell as it is.
    if (std::none_of(paths.begin(), paths.end(), [](const QString& p) { return sourceKindOfFile(p) != SourceKind::None; }))
        return;
    // The files take the cell's place: the cell goes, they go in there, and
    // one undo step takes them out and brings the cell back.
    if (!UndoRedoStack::exists()) {
        deleteSources({cell});
        addFileSources(paths, playlist, *index);
        return;
    }
    // The index was read above, while the cell was still a member. The files' step is pushed with
    // standsAlone false, so it joins the cell's deletion and both are undone together.
    UndoRedoStack::instance()->pushAction(std::make_unique<DeleteSourcesAction>(this, SceneID(), std::list<MediaID> {cell}));
    addFileSources(paths, playlist, *index, false);
}

// Makes the sources strictly one after another, which keeps the project's order in m_sources. The
// queue and the step are shared, as most of the work happens in callbacks after this has returned.
void MediaController::createSources(const std::vector<SourceBlueprint>& bps, std::function<void()> done)
{
    auto queue = std::make_shared<std::deque<SourceBlueprint>>(bps.begin(), bps.end());
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, queue, step, done] {
        if (queue->empty()) {
            // Emptying the function breaks the hold it has on itself. It is put off to the event
            // loop because the function is still running at this point.
            QTimer::singleShot(0, qApp, [step] { *step = nullptr; });
            if (done)
                done();
            return;
        }
        // Copied and taken off the queue before createSource is called: done may come before that
        // call returns, and the next step then runs inside this one and must find the next
        // blueprint in front.
        const SourceBlueprint bp = queue->front();
        queue->pop_front();
        createSource(bp, [step] { (*step)(); });
    };
    (*step)();
}

// Reads the blueprints, settles their ids, makes the sources and finally binds the players that
// were waiting for them. Reading is done when this returns, the rest follows in callbacks. A
// project without a "sources" element throws before anything is made.
void MediaController::loadSources(QXmlGet& reader, std::function<void()> continuation)
{
    if (!reader.findNext(QStringLiteral("sources")) && !reader.find(QStringLiteral("sources")))
        throw std::runtime_error("failed to find");
    auto bps = std::make_shared<std::vector<SourceBlueprint>>();
    {
        // A reader of its own for the element, so that the search for "source" stays inside
        // "sources" and leaves the outer reader where it was.
        QXmlGet sources(*reader.current());
        while (sources.findNext(QStringLiteral("source"))) {
            QXmlGet one(*sources.current());
            bps->push_back(SourceBlueprint::readXml(one));
        }
    }
    reserveSourceIds(bps, [this, bps, continuation] {
        createSources(*bps, [this, continuation] { bindWaitingPlayers(continuation); });
    });
}

// Asks the manager for each top-level blueprint's id and writes a fresh one into those that were
// refused. then runs on the GUI thread when the last answer is in, and not at all if the
// controller has gone. bps must keep its size meanwhile, since the callbacks hold pointers to its
// elements.
void MediaController::reserveSourceIds(std::shared_ptr<std::vector<SourceBlueprint>> bps, std::function<void()> then)
{
    if (bps->empty() || !m_manager) {
        then();
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    auto toGui = [alive, then] {
        QMetaObject::invokeMethod(qApp, [alive, then] {
            if (alive.lock())
                then();
        }, Qt::QueuedConnection);
    };
    // Touched only on the render thread, in the answers' order.
    auto refused = std::make_shared<std::vector<SourceBlueprint*>>();
    // fetch_sub answers the value before the subtraction, so the last of the answers is the one
    // that reads 1: with three blueprints they read 3, 2 and 1.
    auto remaining = std::make_shared<std::atomic<int>>(int(bps->size()));
    GLManager* manager = m_manager;
    // Fresh ids are asked for after all reservations have been answered, so none of them can take
    // an id that a later blueprint is still about to ask for.
    auto renumber = [manager, refused, toGui] {
        if (refused->empty()) {
            toGui();
            return;
        }
        auto left = std::make_shared<std::atomic<int>>(int(refused->size()));
        for (SourceBlueprint* bp : *refused)
            manager->generateMediaID([bp, left, toGui](MediaID id) {
                bp->mediaID = id;
                const SourceKindDescriptor* row = sourceKindOfType(bp->type);
                // The members name their playlist by its id and have to follow the change: if 7 is
                // refused and 12 generated, their playlistID becomes 12.
                if (row && row->kind == SourceKind::Playlist && bp->playlistSources)
                    for (SourceBlueprint& member : *bp->playlistSources)
                        member.playlistID = id;
                if (left->fetch_sub(1) == 1)
                    toGui();
            });
    };
    for (SourceBlueprint& bp : *bps) {
        SourceBlueprint* p = &bp;
        // Holding bps in the callback keeps the vector alive for as long as p points into it.
        m_manager->reserveMediaId(bp.mediaID, [bps, p, refused, remaining, renumber](bool reserved) {
            if (!reserved)
                refused->push_back(p);
            if (remaining->fetch_sub(1) == 1)
                renumber();
        });
    }
}

// False means that no source has asked for missingPath; done is then not called, and the caller
// has to go on by itself.
bool MediaController::relinkMissingSource(const QString& missingPath, const QString& newPath,
                                          std::function<void()> done)
{
    if (!hasRequested(missingPath))
        return false;
    relocateAsset(missingPath, newPath, std::move(done));
    return true;
}

// ---- Rules

void MediaController::onDisplayedSequenceChanged()
{
    showSequence(m_services.displayedSequence ? m_services.displayedSequence() : SceneID());
}

void MediaController::showSequence(SceneID displayed)
{
    m_displayed = displayed;
    updateSourcesForSequence(displayed);
}

void MediaController::updateSourcesForSequence(SceneID scene)
{
    // The loop goes over a copy, so an entry added to m_sources by one of these calls does not
    // disturb it.
    const std::list<OV_Source*> sources = m_sources;
    for (OV_Source* s : sources) {
        // A missing source has nothing to show, and a member of a playlist is left to the
        // playlist, which is updated here as a source of its own.
        if (s->isMissing() || s->isInPlaylist())
            continue;
        s->updateDisplayForSequence(scene);
        s->applyRestartMode(scene);
    }
}

void MediaController::onTransitionEnded(SceneID sceneID)
{
    // Sources that the sequence shows play on; the others are stopped now that the transition no
    // longer needs them.
    for (OV_Source* s : m_sources)
        if (!s->isMissing() && !s->isInPlaylist())
            s->stopUnlessShownIn(sceneID);
}

void MediaController::onEditedSequenceChanged()
{
    if (m_panelView.refreshPreviews)
        m_panelView.refreshPreviews();
}

void MediaController::onNetSyncToggled(bool checked)
{
    // Only switching on restarts the sources. Before activate() has run, m_restartAllCall is empty
    // and the toggle has no effect.
    if (checked && m_restartAllCall)
        m_restartAllCall();
}

void MediaController::onSequencerStartedPlaying()
{
    // Goes to the local restart and not through m_restartAllCall, so starting the sequencer does
    // not use the registered call.
    if (m_services.synchronizationEnabled && m_services.synchronizationEnabled())
        restartAllSourcesLocally();
}

void MediaController::restartAllSourcesLocally()
{
    // The countdown holds the shared block and not the controller, so a completion that comes
    // after the controller is destroyed still ends the restart.
    std::shared_ptr<LocalRestarts> restarts = m_localRestarts;
    restarts->begin(m_manager ? m_manager->renderThread() : nullptr);
    const int count = int(m_sources.size());
    // With no source the countdown would never be called and the local thread would stay set, so
    // the restart ends here.
    if (count == 0) {
        restarts->end();
        return;
    }
    // The count is fixed before the first restart, since a completion may come at once. With three
    // sources, of which one is missing, the missing one counts itself down immediately and the
    // last of the other two calls end(). A source that never answers would keep the local thread
    // set.
    auto left = std::make_shared<std::atomic<int>>(count);
    auto countdown = [restarts, left] {
        if (left->fetch_sub(1) == 1)
            restarts->end();
    };
    for (OV_Source* s : m_sources) {
        if (s->isMissing())
            countdown();
        else
            s->restart(countdown);
    }
}

// ---- Lookups

OV_Source* MediaController::findSource(MediaID id) const
{
    // Null is an ordinary answer here, for ids whose source may have gone in the meantime.
    // sourceById does the same search but reports a check failure when nothing is found.
    const auto it = std::find_if(m_sources.begin(), m_sources.end(), [id](OV_Source* s) { return s->mediaId() == id; });
    return it == m_sources.end() ? nullptr : *it;
}

OV_Source* MediaController::sourceById(MediaID id) const
{
    const auto it = std::find_if(m_sources.begin(), m_sources.end(), [id](OV_Source* s) { return s->mediaId() == id; });
    if (it != m_sources.end())
        return *it;
    ov_verify(false, OV_CHECK_MSG("app/media/mediacontroller", "Cannot getSource : not found"));
    return nullptr;
}

bool MediaController::hasSource(MediaID id, const std::function<void(OV_Source&)>& f) const
{
    for (OV_Source* s : m_sources)
        if (s->mediaId() == id) {
            if (f)
                f(*s);
            return true;
        }
    return false;
}

// Counts the sources outside playlists only. In the list A, playlist P, P's member M, B the
// indices are A 0, P 1 and B 2. A negative or too large index answers a null id.
MediaID MediaController::sourceByIndex(int n) const
{
    if (n < 0)
        return MediaID();
    int i = 0;
    for (OV_Source* s : m_sources) {
        if (s->isInPlaylist())
            continue;
        if (i++ == n)
            return s->mediaId();
    }
    return MediaID();
}

// The reverse of sourceByIndex, with the same way of counting. -1 stands both for an unknown id
// and for a member of a playlist, which has no index of its own.
int MediaController::sourceIndexById(MediaID id) const
{
    int i = 0;
    for (OV_Source* s : m_sources) {
        if (s->isInPlaylist()) {
            if (s->mediaId() == id)
                return -1;
            continue;
        }
        if (s->mediaId() == id)
            return i;
        ++i;
    }
    return -1;
}

MediaID MediaController::playlistIdByName(const QString& name) const
{
    // Case and white space do not count in the comparison. When two playlists' names differ in
    // nothing else, the one met first in the table is answered.
    const QString wanted = normalizedName(name);
    for (const auto& entry : m_playlists)
        if (normalizedName(entry.second->name()) == wanted)
            return entry.first;
    return MediaID();
}

void MediaController::moveInPlaylist(MediaID playlistId, MediaID member, int index)
{
    if (hasPlaylist(playlistId))
        playlist(playlistId)->moveMember(member, index);
}

// Answers the first source in list order that is connected to the player, or null when none is.
OV_Source* MediaController::sourceOfPlayer(const ConnectedPlayer& player) const
{
    for (OV_Source* s : m_sources)
        if (s->isConnectedTo(player))
            return s;
    return nullptr;
}

std::vector<OV_Source*> MediaController::sourcesOfSequence(SceneID scene) const
{
    std::vector<OV_Source*> out;
    for (OV_Source* s : m_sources)
        if (s->isShownInSequence(scene))
            out.push_back(s);
    return out;
}

GroupObject* MediaController::findPlayer(const ConnectedPlayer& player) const
{
    return m_services.findPlayer ? m_services.findPlayer(player) : nullptr;
}

bool MediaController::sequenceExists(SceneID scene) const
{
    return m_services.sequenceExists && m_services.sequenceExists(scene);
}

bool MediaController::transitionRunning(SceneID scene) const
{
    return m_services.transitionRunning && m_services.transitionRunning(scene);
}

bool MediaController::playerExists(const ConnectedPlayer& player) const
{
    return m_services.playerExists && m_services.playerExists(player);
}

SourceHost::PlayerObject MediaController::playerObject(const ConnectedPlayer& player) const
{
    return readPlayerObject(findPlayer(player));
}

// Copies the object's values as they are at this moment; later changes are told by
// followPlayerObject. An object that is null or no GroupObject gives a default PlayerObject. The
// texture is read for a PlayerGroupObject alone, with showsPicture telling that it counts.
SourceHost::PlayerObject MediaController::readPlayerObject(QObject* object) const
{
    auto* group = qobject_cast<GroupObject*>(object);
    if (!group)
        return {};
    PlayerObject read;
    read.object = group;
    read.groupObject = group;
    read.kind = group->kind();
    read.name = group->name();
    read.visible = group->visible;
    if (auto* player = qobject_cast<PlayerGroupObject*>(group)) {
        read.showsPicture = true;
        read.texture = player->textureAppearanceID();
    }
    return read;
}

void MediaController::followPlayerObject(QObject* object, QObject* context,
                                         std::function<void(const GroupObject&)> going,
                                         std::function<void()> visibilityChanged) const
{
    auto* group = qobject_cast<GroupObject*>(object);
    if (!group)
        return;
    // Both connections are bound to context, so they end when it is destroyed and the callbacks do
    // not outlive it.
    connect(group, &GroupObject::aboutToBeDeleted, context, std::move(going));
    connect(group, &GroupObject::visibleChanged, context, [changed = std::move(visibilityChanged)] { changed(); });
}

ConnectedPlayer MediaController::playerOf(const AbstractGroupObject& object)
{
    return ConnectedPlayer{object.sceneID, object.renderGroupID, object.sceneObjectID};
}

// Attaches the player when the source exists, otherwise remembers the pair until
// bindWaitingPlayers. A project's players may name sources that are not made yet. done is called
// in both cases, so only the return value tells a player that was assigned from one left waiting.
bool MediaController::attachSourceToPlayer(MediaID id, const ConnectedPlayer& player, std::function<void()> done)
{
    bool matched = false;
    for (OV_Source* s : m_sources)
        if (s->mediaId() == id && !matched) {
            matched = true;
            s->assignToPlayer(player, [this, done] {
                if (m_panelView.refreshPreviews)
                    m_panelView.refreshPreviews();
                if (done)
                    done();
            });
        }
    if (!matched) {
        // An id of 0 names no source, so there is nothing to wait for.
        if (id.value() != 0)
            m_waitingPlayers.push_back(WaitingPlayer{id, player});
        if (done)
            done();
    }
    return matched;
}

// Settles the players that named a source before it existed. The first loop only sorts them and
// changes nothing, the second reports, and the binding comes last. Assigned during the sorting, a
// player named twice would look as if another source had listed it.
void MediaController::bindWaitingPlayers(std::function<void()> done)
{
    std::vector<WaitingPlayer> waiting;
    // The list is emptied before the work starts, so each player is handled once, and one that
    // begins to wait during the binding is kept for the next time.
    waiting.swap(m_waitingPlayers);
    const auto addLoadMessage = [](const QString& what) {
        qWarning().noquote() << "Loading error:" << what;
        if (ProjectLoadNotes* notes = ProjectLoadNotes::installed())
            notes->addLeftOut(what);
    };
    // Per source named, in the order first named: the players bound to it,
    // and those that show another source the project gave them.
    struct Named
    {
        MediaID source;
        std::vector<ConnectedPlayer> bound;
        int elsewhere = 0;
    };
    std::vector<Named> named;
    int unknown = 0;
    for (const WaitingPlayer& w : waiting) {
        // A player that no longer exists is dropped without a message; an unknown source is
        // counted and reported below.
        if (!findPlayer(w.player))
            continue;
        OV_Source* source = findSource(w.source);
        if (!source) {
            ++unknown;
            continue;
        }
        if (source->isConnectedTo(w.player))
            continue;
        auto it = std::find_if(named.begin(), named.end(), [&](const Named& n) { return n.source == w.source; });
        if (it == named.end())
            it = named.insert(named.end(), Named{w.source, {}, 0});
        // A player already shown by another source stays with it and is only reported. The lists
        // the sources hold thus win over what the player itself names.
        if (sourceOfPlayer(w.player))
            ++it->elsewhere;
        else
            it->bound.push_back(w.player);
    }
    for (const Named& n : named) {
        const OV_Source* source = findSource(n.source);
        const QString name = source ? source->name() : QString::number(n.source.value());
        if (!n.bound.empty())
            addLoadMessage(QStringLiteral("%1 player(s) name the source \"%2\", whose list of players left them out: "
                                          "they show it")
                               .arg(n.bound.size())
                               .arg(name));
        if (n.elsewhere > 0)
            addLoadMessage(QStringLiteral("%1 player(s) name the source \"%2\" but are listed by another source: "
                                          "they show the other one")
                               .arg(n.elsewhere)
                               .arg(name));
    }
    if (unknown > 0)
        addLoadMessage(QStringLiteral("%1 player(s) name a source the project does not hold: they show none")
                           .arg(unknown));
    std::vector<std::pair<MediaID, ConnectedPlayer>> binds;
    for (const Named& n : named)
        for (const ConnectedPlayer& p : n.bound)
            binds.emplace_back(n.source, p);
    if (binds.empty()) {
        if (done)
            done();
        return;
    }
    // The counter is given the number of binds, so each pair must call it once. That is why a
    // source that cannot be found calls all() in the loop below; otherwise done would not come.
    const std::function<void()> all = metaCallback(int(binds.size()), [done] {
        if (done)
            done();
    });
    for (const auto& [source, player] : binds)
        if (OV_Source* s = findSource(source))
            s->assignToPlayer(player, all);
        else
            all();
    if (m_panelView.refreshPreviews)
        m_panelView.refreshPreviews();
}

void MediaController::detachSourceFromPlayer(MediaID id, const ConnectedPlayer& player)
{
    // A source with this id that is not connected to the player is left alone, so asking twice
    // does no harm.
    for (OV_Source* s : m_sources)
        if (s->mediaId() == id && s->isConnectedTo(player))
            s->disconnectFromPlayer(player);
    if (m_panelView.refreshPreviews)
        m_panelView.refreshPreviews();
}

// Gives the players the source as one undo step; a null id takes from each the source it shows.
// standsAlone false joins the step to the one before. done comes when the players have the source,
// or at once when there are none.
void MediaController::pushAttachment(MediaID id, std::vector<ConnectedPlayer> players, bool standsAlone,
                                     std::function<void()> done)
{
    const auto finish = [done] {
        if (done)
            done();
    };
    if (players.empty()) {
        finish();
        return;
    }
    // Without an undo stack the change is made directly. Each player counts once:
    // attachSourceToPlayer calls all by itself, while the detaching has no callback and is counted
    // by hand.
    if (!UndoRedoStack::exists()) {
        const std::function<void()> all = metaCallback(int(players.size()), finish);
        for (const ConnectedPlayer& player : players) {
            if (!id.isNull()) {
                attachSourceToPlayer(id, player, all);
                continue;
            }
            if (const OV_Source* shown = sourceOfPlayer(player))
                detachSourceFromPlayer(shown->mediaId(), player);
            all();
        }
        return;
    }
    // Here the action does the attaching, for a null id as well. It is connected before it is
    // pushed, because the push gives it away and may carry it out at once.
    auto action = std::make_unique<AttachSourceAction>(this, id, std::move(players));
    action->setStandsAlone(standsAlone);
    // The first redo's completion: the players show the source.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(action.get(), &UndoRedoAction::actionDone, this, [once, finish] {
        // actionDone may come again with a later redo; letting go of the connection leaves done to
        // the first one.
        QObject::disconnect(*once);
        finish();
    });
    UndoRedoStack::instance()->pushAction(std::move(action), false);
}

} // namespace OV2
