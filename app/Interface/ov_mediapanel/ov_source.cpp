/*
 * Drives the media behind each source cell: it records a source's settings, forwards them to the
 * GLManager obtained from the SourceHost, and starts or stops the media as the players connected
 * to it appear in the displayed sequence. Most setters pass through sendSetting, which records the
 * value and posts it, while answers return to the GUI thread behind a QPointer check. The player
 * list decides whether the media is displayed, and showMedia carries that decision out.
 * blueprint() turns the recorded state back into something storable, and a playlist adds its
 * members' blueprints to its own. The derived destructors must call releaseMedia, because the base
 * destructor only deletes the settings widget.
 */
#include "app/Interface/ov_mediapanel/ov_source.h"

#include "app/assets.h"
#include "app/globalaccessors.h"
#include "app/windowservices.h"

#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "src/core/base/anyvalue.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/uniquename.h"
#include "src/core/glmanager.h"
#include "src/media/media.h"
#include "src/media/playlistmedia.h"
#include "src/media/videomedia.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace OV2;

// Stands outside any namespace because Q_INIT_RESOURCE declares an external function, which would
// be looked up in the wrong scope if the macro were used inside OV2.
static void registerSourceIconResource()
{
    Q_INIT_RESOURCE(sourceicons);
}

namespace OV2 {
void initSourceIcons()
{
    // The initialiser of a static local runs once, so later calls cost only a check and every
    // picture loader may call this freely.
    static const bool registered = [] {
        registerSourceIconResource();
        return true;
    }();
    (void)registered;
}
} // namespace OV2

namespace {
// A picture with nothing drawn in it: every pixel transparent or all of
// one colour (an effect that has not drawn leaves its target cleared).
bool isBlank(const QImage& picture)
{
    // A picture that could not be made counts as blank. The test also has to come first, since
    // pixel(0, 0) below needs at least one pixel.
    if (picture.isNull())
        return true;
    // In this format every pixel is one 32-bit QRgb, which is what allows a scan line to be read
    // as an array of QRgb.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // The first pixel is the reference for the whole picture. With a red first pixel, further red
    // or transparent pixels still make it blank; with a transparent first pixel, one opaque pixel
    // anywhere is enough to make it not blank.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0 && line[x] != first)
                return false;
    }
    return true;
}

// The texture look's input that a player's source feeds.
constexpr const char* pictureClient = "processedImage";

// Brings a shader source's inputs to a stored state once its effect has
// compiled, through the source's own backend.
class SourceShaderLoader : public ShaderLoader
{
public:
    // Takes a function rather than a pointer, so the backend is looked up when a state is applied
    // and not when the loader is made.
    explicit SourceShaderLoader(std::function<ShaderBackend*()> backend) : m_backend(std::move(backend)) {}

protected:
    // The completion must run on every path: the backend takes it over when there is a state to
    // apply, otherwise it is called here at once so that whoever waits for the load is not left
    // hanging.
    void applyLoadedState(GLShaderEffectId, std::shared_ptr<PostShaderBlueprint> state,
                          std::function<void()> done) override
    {
        ShaderBackend* backend = m_backend ? m_backend() : nullptr;
        if (backend && state && state->shader)
            backend->applyBlueprint(*state->shader, std::move(done));
        else if (done)
            done();
    }

private:
    std::function<ShaderBackend*()> m_backend;
};
} // namespace

// The order matters: the manager and the missing flag come first, since both the naming and the
// wait for loading depend on them.
OV_Source::OV_Source(SourceHost* controller, OpaqueMediaID id, SourceKind kind, const QString& path)
    : m_controller(controller), m_opaqueId(id), m_mediaId(mediaIdOf(id)), m_kind(kind), m_path(path)
{
    GLManager* manager = glManager();
    // Recorded once: a media that is not there now stays missing. An empty
    // cell has none to miss, yet reaches none either.
    m_missing = !manager || !manager->hasMedia(m_mediaId) || kind == SourceKind::None;
    // "Video 12": the media's number, or the kind's own count without one.
    static std::vector<int> counters(sourceKindDescriptors().size());
    const int k = sourceKindIndex(kind);
    if (kind != SourceKind::None && k >= 0) {
        // The count advances for every source of the kind, even when the media's own number is
        // used for the name. If two videos were made with media numbers and a third has a null
        // identifier, the third is named with 3.
        const int count = ++counters[std::size_t(k)];
        const quint32 number = m_mediaId.isNull() ? quint32(count) : m_mediaId.value();
        // setName may still add a counter if another source already has this name.
        setName(sourceNamePrefix(kind) + QString::number(number));
    }
    // A media still loading tells when it is ready (on its own thread).
    if (!m_missing) {
        // The guard has to live as long as the media pointer is used, which is why the connection
        // is made inside this block.
        ThreadAwareLocker guard;
        if (const Media* media = manager->media(m_mediaId, guard); media && !media->isLoaded())
            connect(media, &Media::mediaLoaded, this, &OV_Source::onMediaLoaded, Qt::QueuedConnection);
    }
}

// Only the widget is deleted here; deleting a null pointer does nothing, so a source whose panel
// was never asked for needs no test. The media has already been released by the derived
// destructor, which runs earlier.
OV_Source::~OV_Source()
{
    delete m_settingsWidget.data();
}

namespace {
// Holding the maker in a static local means it is constructed at first use, whatever the order in
// which other static objects are initialised.
std::function<OV_Source::SettingsPanel(OV_Source&)>& settingsPanelMaker()
{
    static std::function<OV_Source::SettingsPanel(OV_Source&)> maker;
    return maker;
}
} // namespace

// One maker serves all sources. Replacing it affects only panels made afterwards; a source that
// already has its widget keeps it.
void OV_Source::setSettingsPanelMaker(std::function<SettingsPanel(OV_Source&)> maker)
{
    settingsPanelMaker() = std::move(maker);
}

// The panel is made at the first request and kept. The result is null for an empty cell, when no
// maker is set, or when the maker gave no widget.
OV_SourcesSettings* OV_Source::settingsWidget()
{
    if (m_kind == SourceKind::None)
        return nullptr;
    if (!m_settingsWidget && settingsPanelMaker()) {
        const SettingsPanel made = settingsPanelMaker()(*this);
        m_settingsPanel = made.panel;
        m_settingsWidget = made.widget;
    }
    // The panel pointer is handed out only while the widget is there, since on its own it would
    // not show that the widget had gone.
    return m_settingsWidget ? m_settingsPanel : nullptr;
}

// Empty when the kind has no descriptor or its descriptor has no icon; requestPreview relies on
// this to fall through to the media's own preview.
QString OV_Source::kindPicturePath(SourceKind kind)
{
    const SourceKindDescriptor* row = sourceKindDescriptor(kind);
    return row && row->icon ? QString::fromLatin1(row->icon) : QString();
}

QString OV_Source::missingPicturePath()
{
    return QStringLiteral(":/icones/media/missing_media_112x72.png");
}

// Returns an empty string when no picture lies beside the shader.
QString OV_Source::shaderPicturePath(const QString& shaderFile)
{
    // Beside the file, under its base name: PNG first, then JPEG, then GIF
    // (the exact suffixes, as the file system compares them).
    const QFileInfo info(shaderFile);
    // Only the last suffix of the shader's name is dropped: for "/fx/wave.v2.fs" the candidates
    // are "/fx/wave.v2.png", then "/fx/wave.v2.jpg", then "/fx/wave.v2.gif".
    for (const char* suffix : {".png", ".jpg", ".gif"}) {
        const QString picture = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(suffix);
        if (QFileInfo(picture).isFile())
            return picture;
    }
    return QString();
}

namespace {
// A picture of the program's or of a file beside a shader, at most a
// thumbnail's size: a large picture is decoded reduced.
QPixmap loadPicture(const QString& path)
{
    // The paths given here can point into the icon resource, which must be registered before the
    // reader opens it.
    initSourceIcons();
    QImageReader reader(path);
    const QSize full = reader.size();
    // Scaling is requested before read(), so the reader delivers the small image directly: 1024 by
    // 512 becomes 256 by 128. When the size cannot be read it is negative, no scaling is set, and
    // a failed read gives a null pixmap.
    if (full.width() > 256 || full.height() > 256)
        reader.setScaledSize(full.scaled(256, 256, Qt::KeepAspectRatio));
    return QPixmap::fromImage(reader.read());
}
} // namespace

// The return value is a promise about the callback: false means that done will not be called, so
// the caller has to show something else itself. Playlists and empty cells have no preview.
bool OV_Source::requestPreview(std::function<void(QPixmap)> done) const
{
    if (!done || m_kind == SourceKind::Playlist || m_kind == SourceKind::None)
        return false;
    // The pictures that need no media: the missing file's, an input's kind
    // icon (an input's picture is live, not a thumbnail), a shader's own
    // picture. They come after the call returns, as the media's would.
    QString path;
    // Missing is tested before the kind, so a missing shader shows the missing picture even if a
    // picture lies beside its file. A path left empty by the later branches leads on to the
    // media's preview.
    if (m_missing)
        path = missingPicturePath();
    else if (const SourceKindDescriptor* row = sourceKindDescriptor(m_kind); row && row->has(StreamSection))
        path = kindPicturePath(m_kind);
    else if (m_kind == SourceKind::Shader)
        path = shaderPicturePath(m_path);
    if (!path.isEmpty()) {
        // The source is the timer's context object, so the callback is dropped if the source is
        // destroyed before the event loop gets to it.
        QTimer::singleShot(0, this, [done, path] { done(loadPicture(path)); });
        return true;
    }
    GLManager* manager = glManager();
    if (!manager || m_mediaId.isNull())
        return false;
    // A shader without a picture of its own is drawn once for its
    // thumbnail; one that draws nothing shows the shader icon.
    const bool shader = m_kind == SourceKind::Shader;
    // The callback captures only done and the flag, not the source, so it does not depend on the
    // source still existing when the preview arrives.
    manager->requestMediaPreview(m_mediaId, [done, shader](QPixmap&& pixmap) {
        if (shader && (pixmap.isNull() || isBlank(pixmap.toImage())))
            pixmap = loadPicture(kindPicturePath(SourceKind::Shader));
        done(std::move(pixmap));
    });
    return true;
}

// Calls read at most once and before returning, with the guard held. When there is no media to
// read it is not called at all, so callers set their default beforehand, as the playlist's
// position getters do with 0.
void OV_Source::readMedia(const std::function<void(const Media&)>& read) const
{
    GLManager* manager = glManager();
    if (!manager || !read || m_missing || m_mediaId.isNull())
        return;
    ThreadAwareLocker guard;
    if (const Media* media = manager->media(m_mediaId, guard))
        read(*media);
}

// Null without a controller. A non-null result therefore also proves that m_controller is set,
// which updateDisplayForSequence relies on.
GLManager* OV_Source::glManager() const
{
    return m_controller ? m_controller->glManager() : nullptr;
}

// Wraps a member action into a callback that can be handed to the manager. The action runs later,
// through postToGui, and receives the source as an argument instead of capturing it.
std::function<void()> OV_Source::onGuiWhileAlive(std::function<void(OV_Source&)> then)
{
    QPointer<OV_Source> self(this);
    return [self, then = std::move(then)]() {
        // The pointer is tested inside the posted call and not before posting, because the source
        // can be destroyed while the call waits in the queue.
        GLManager::postToGui([self, then] {
            if (self)
                then(*self);
        });
    };
}

// Stored is the field in m_settings, and Setting names the media's setting and its value type. A
// false result means that nothing was recorded or posted and that then will not run, so callers
// use it to decide whether to announce.
template<class Setting, class Stored, class Value>
bool OV_Source::sendSetting(Stored& stored, const Value& value, std::function<void(OV_Source&)> then)
{
    GLManager* m = glManager();
    if (m_missing || !m)
        return false;
    // Recorded before the media has answered, so blueprint() and the getters of the settings see
    // the new value at once.
    stored = value;
    m->setMediaSetting<Setting>(m_mediaId, typename Setting::Value(value),
                                then ? onGuiWhileAlive(std::move(then)) : std::function<void()>());
    return true;
}

// Builds the completion for settings that are announced only once the media has taken them. The
// signal goes out before done, so done finds listeners already told; done runs even when
// emitChange is false.
std::function<void(OV_Source&)> OV_Source::announcing(bool emitChange, std::function<void()> done,
                                                      std::function<void(OV_Source&)> announce)
{
    return [emitChange, done = std::move(done), announce = std::move(announce)](OV_Source& self) {
        if (emitChange)
            announce(self);
        if (done)
            done();
    };
}

// Has effect once per source. The players are let go before the media is removed, since unbinding
// still needs the media's identifier to be known to the manager.
void OV_Source::releaseMedia()
{
    if (m_released)
        return;
    m_released = true;
    for (const PlayerEntry& e : m_players) {
        // Cuts the object's connections to this source first, so that a player changing during the
        // release cannot call back into it.
        if (e.object)
            disconnect(e.object, nullptr, this, nullptr);
        unbindPicture(e);
    }
    // Sent for a missing source too, before the early return below, so listeners hear about every
    // source that goes.
    emit soonDeleted(m_mediaId);
    GLManager* manager = glManager();
    if (!manager || m_missing || m_kind == SourceKind::None)
        return;
    // A member is removed through its playlist's media, any other source directly.
    if (m_playlist)
        manager->removeMediaFromPlaylist(m_mediaId, m_playlist->mediaId());
    else
        manager->removeMedia(m_mediaId);
}

// The name kept can differ from the one asked for, as uniqueName may add a counter. The signal
// carries the kept name and is sent even when it is the same as before.
void OV_Source::setName(const QString& name)
{
    m_name = uniqueName(name);
    emit nameChanged(m_name);
}

// A member is told apart by its playlist: "Playlist 2 / Video 5", and just "Video 5" outside one.
QString OV_Source::learnName() const
{
    return m_playlist ? m_playlist->name() + QStringLiteral(" / ") + m_name : m_name;
}

// Made on first use and then kept. Null for other kinds, for a missing source and as long as the
// controller has no effect for the media, so callers must expect null and a later call may
// succeed.
ShaderBackend* OV_Source::shaderBackend()
{
    if (m_shader)
        return m_shader.get();
    if (m_kind != SourceKind::Shader || m_missing || !m_controller)
        return nullptr;
    const GLShaderEffectId effect = m_controller->shaderEffectOf(m_mediaId);
    if (effect.isNull())
        return nullptr;
    // The callbacks below may be called after the source is gone, so they hold this pointer and
    // test it instead of capturing the source itself.
    const QPointer<OV_Source> self(this);
    // Undo steps find the inputs again through the source's identifier: a
    // source deleted and brought back is another object.
    const std::weak_ptr<const void> alive = m_controller->lifetime();
    // A plain pointer, which the locator follows only after checking that the controller's
    // lifetime token has not expired.
    SourceHost* const controller = m_controller;
    const MediaID id = m_mediaId;
    auto locator = [alive, controller, id]() -> ShaderBackend* {
        OV_Source* source = alive.expired() ? nullptr : controller->sourceById(id);
        return source ? source->shaderBackend() : nullptr;
    };
    m_shader = std::make_unique<ShaderBackend>(
        locator, effect,
        [self] { return self ? QStringLiteral("Source / ") + self->learnName() : QString(); },
        ShaderBackend::ActionRegistrar(), QStringList(), nullptr, UniformBackend::ValueBinding::Row);
    // Made after the backend: after a compile the backend has its inputs
    // before the loader hands them a stored state.
    m_shaderLoader = std::make_unique<SourceShaderLoader>([self]() -> ShaderBackend* {
        return self ? self->m_shader.get() : nullptr;
    });
    return m_shader.get();
}

QString OV_Source::uniqueName(const QString& name) const
{
    // An empty name (an empty cell's) is no name to tell apart.
    if (name.isEmpty())
        return name;
    // Collects the names of all other sources. Its own name is left out, otherwise giving a source
    // the name it already has would add a counter.
    QSet<QString> taken;
    if (m_controller)
        for (const OV_Source* s : m_controller->sources())
            if (s != this)
                taken.insert(s->name());
    // "Video 3 (1)" asked again counts on from "Video 3".
    return uniqueCountedName(name, [&taken](const QString& candidate) { return taken.contains(candidate); });
}

// ---- Players

void OV_Source::assignToPlayers(const std::vector<ConnectedPlayer>& players, std::function<void()> done)
{
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    // Starts one above the number of players, and the extra one is taken off after the loop. With
    // two players the count is 3, so done cannot run in the middle of the loop even if both
    // assignments finish at once; with no players it runs straight away.
    auto left = std::make_shared<int>(int(players.size()) + 1);
    auto countdown = [finish, left] {
        if (--*left == 0 && *finish)
            (*finish)();
    };
    for (const ConnectedPlayer& p : players) {
        // A player that does not exist is counted as finished, or the total would never reach
        // zero.
        if (m_controller && m_controller->playerExists(p))
            assignToPlayer(p, countdown);
        else
            countdown();
    }
    countdown();
}

// Records the player, starts the media if the player's sequence is displayed, then binds the
// picture. A player without an object is still recorded, as visible, so that blueprint() keeps the
// connection.
void OV_Source::assignToPlayer(const ConnectedPlayer& player, std::function<void()> done)
{
    const SourceHost::PlayerObject found = m_controller ? m_controller->playerObject(player) : SourceHost::PlayerObject();
    QObject* const object = found.object;
    if (object && found.kind != 3) {
        qDebug().noquote() << "Could not connect to player :" << found.name << "is not a player !";
        if (done)
            done();
        return;
    }
    // The other sources only forget the player and leave its picture input alone, since the
    // binding further down puts this source's texture there.
    if (object && m_controller) {
        // A player shows one source: the one it showed lets it go.
        for (OV_Source* other : m_controller->sources())
            if (other != this)
                other->forgetPlayer(player);
    }
    // Assigning the same player again adds no second entry and no second set of connections; it
    // goes on to bind the picture again.
    if (!isConnectedTo(player)) {
        PlayerEntry entry{player, object ? found.visible : true, object, found.groupObject};
        m_players.push_back(entry);
        if (object) {
            m_controller->followPlayerObject(
                object, this, [this](const GroupObject& going) { onConnectedPlayerDeleted(going); },
                [this, object] { playerVisibilityChanged(object); });
            // The player is captured by value because the object can no longer be asked who it was
            // once it is being destroyed.
            connect(object, &QObject::destroyed, this, [this, player] { forgetPlayer(player); });
        }
        emit m_notifier.playersChanged();
    }
    GLManager* manager = glManager();
    // Without a picture to bind there is nothing to wait for, so the completion runs here
    // directly.
    if (!found.showsPicture || !manager || m_missing) {
        if (done)
            done();
        return;
    }
    if (m_controller && m_controller->displayedSequence() == player.sceneID)
        showMedia(*manager, true);
    // The binding completes on the render thread; done runs back here.
    const QPointer<OV_Source> self(this);
    // Queued on the application object, so done runs from the GUI event loop; it is skipped if the
    // source has been destroyed by then.
    auto back = [self, done] {
        QMetaObject::invokeMethod(qApp, [self, done] {
            if (self && done)
                done();
        }, Qt::QueuedConnection);
    };
    manager->bindAppearanceParameterToRessource(ressourceIdOf(m_opaqueId), player.sceneID, player.renderGroupID,
                                                player.sceneObjectID, found.texture, pictureClient,
                                                back, true);
}

// Works from a copy or a reference of the entry and does not touch m_players, so it serves both a
// single disconnection and the full release.
void OV_Source::unbindPicture(const PlayerEntry& entry)
{
    // The object is read afresh, because the player's appearance may have changed since it was
    // connected. An entry without an object gives an empty result and ends the method below.
    const SourceHost::PlayerObject shown = entry.object && m_controller
                                               ? m_controller->readPlayerObject(entry.object.data())
                                               : SourceHost::PlayerObject();
    GLManager* manager = glManager();
    if (!shown.showsPicture || !manager || m_missing)
        return;
    const ConnectedPlayer p = entry.player;
    const GLAppearanceID look = shown.texture;
    if (look.isNull())
        return;
    // The texture goes away with the source: the player must not keep its
    // name, or it would draw whatever texture takes the name next.
    manager->unbindAppearanceParameterFromRessource(
        ressourceIdOf(m_opaqueId), p.sceneID, p.renderGroupID, p.sceneObjectID, look, pictureClient,
        [manager, p, look](bool unbound) {
            // The input is set to 0 only when the unbinding reports success; otherwise the player
            // keeps the value it has.
            if (unbound)
                manager->setAppearanceParameter(p.sceneID, p.renderGroupID, p.sceneObjectID, look, pictureClient,
                                                AnyValue(0u));
        });
}

// The deliberate disconnection: unlike forgetPlayer, it also takes the source's texture off the
// player.
void OV_Source::disconnectFromPlayer(const ConnectedPlayer& player)
{
    auto it = std::find_if(m_players.begin(), m_players.end(), [&](const PlayerEntry& e) { return e.player == player; });
    if (it == m_players.end())
        return;
    // Copied because erasing the entry ends the life of what the iterator points at, while
    // unbindPicture still needs it.
    const PlayerEntry entry = *it;
    if (entry.object)
        disconnect(entry.object, nullptr, this, nullptr);
    m_players.erase(it);
    emit m_notifier.playersChanged();
    unbindPicture(entry);
    // With the entry gone, this works out again whether any remaining player keeps the media
    // displayed.
    onConnectedPlayerVisibleChanged();
}

// Drops the entry and its connections without unbinding the picture, for a player that is being
// deleted or has been taken over by another source. An unknown player changes nothing and sends no
// signal.
void OV_Source::forgetPlayer(const ConnectedPlayer& player)
{
    auto it = std::find_if(m_players.begin(), m_players.end(), [&](const PlayerEntry& e) { return e.player == player; });
    if (it == m_players.end())
        return;
    if (it->object)
        disconnect(it->object, nullptr, this, nullptr);
    m_players.erase(it);
    emit m_notifier.playersChanged();
    // Shown nowhere else in the sequence on the outputs, the media stops.
    playerVisibilityChanged(nullptr);
}

UniformBackend* OV_Source::uniformByName(const QString& name)
{
    ShaderBackend* backend = shaderBackend();
    return backend ? backend->uniformByName(name) : nullptr;
}

// ---- A shader source's inputs, as its parameter rows edit them: each change
// belongs to the operator's edit of that input, which the row's end of edit
// closes (one undo step).

namespace {
// Finds an input and opens its edit before any change is made, so the change falls inside that
// edit. Null when the shader has no such input or no backend, and the callers then do nothing.
UniformBackend* editedUniform(OV_Source& source, const QString& name)
{
    UniformBackend* u = source.uniformByName(name);
    if (u)
        u->beginEdit();
    return u;
}
} // namespace

void OV_Source::onShaderParameterChanged(const QString& name, const linb::any& value)
{
    UniformBackend* u = uniformByName(name);
    // An event input has no value to keep, so it is fired without opening an edit and the value
    // passed in is ignored.
    if (u && u->isfType() == ISFInputType::EVENT)
        u->trigger();
    else if ((u = editedUniform(*this, name)))
        u->setValueFromAny(value);
}

void OV_Source::onShaderParameterAnimTypeChanged(const QString& name, ParameterAnimationType animType)
{
    if (UniformBackend* u = editedUniform(*this, name))
        u->setAnimationMode(animType);
}

void OV_Source::onShaderParameterLfoRangeChanged(const QString& name, const linb::any& min, const linb::any& max)
{
    // Both ends are set after a single beginEdit, so the new range belongs to one edit; max is the
    // right value and min the left.
    if (UniformBackend* u = editedUniform(*this, name)) {
        u->setRightValueFromAny(max);
        u->setLeftValueFromAny(min);
    }
}

void OV_Source::onShaderParameterTempoMultiplierChanged(const QString& name, float multiplier)
{
    if (UniformBackend* u = editedUniform(*this, name))
        u->setTempoMultiplier(multiplier);
}

void OV_Source::onShaderParameterFrequencyChanged(const QString& name, float freq)
{
    // The input's speed is ten times the frequency in hertz.
    if (UniformBackend* u = editedUniform(*this, name))
        u->setSpeed(freq * 10.f);
}

void OV_Source::onShaderParameterPhaseChanged(const QString& name, float phase)
{
    if (UniformBackend* u = editedUniform(*this, name))
        u->setPhase(phase);
}

void OV_Source::onShaderParameterSpeedOrTempoModeChanged(const QString& name, bool speedOrTempo)
{
    if (UniformBackend* u = editedUniform(*this, name))
        u->setTimeMode(speedOrTempo);
}

void OV_Source::onShaderParameterInvertAudioInterpolatorChanged(const QString& name, bool invert)
{
    if (UniformBackend* u = editedUniform(*this, name))
        u->setInvert(invert);
}

// Arrives through a queued connection, so everything is checked as it is now and not as it was
// when the media finished loading.
void OV_Source::onMediaLoaded(MediaID)
{
    GLManager* manager = glManager();
    if (m_missing || !manager || !m_controller)
        return;
    const SceneID shown = m_controller->displayedSequence();
    if (shown.isNull())
        return;
    // Nothing starts while a project is being read.
    if (WindowServices* window = WindowServices::existing())
        if (window->isProjectLoading())
            return;
    if (std::any_of(m_players.begin(), m_players.end(),
                    [&](const PlayerEntry& e) { return e.player.sceneID == shown; }))
        showMedia(*manager, true);
}

void OV_Source::onConnectedPlayerDeleted(const GroupObject& player)
{
    // Only the address of the group object is compared and nothing is read from it, as it is
    // already on its way out.
    const auto it = std::find_if(m_players.begin(), m_players.end(),
                                 [&](const PlayerEntry& e) { return e.groupObject == &player; });
    if (it != m_players.end()) {
        // Copied because forgetPlayer erases the entry that holds the original.
        const ConnectedPlayer gone = it->player;
        forgetPlayer(gone);
    }
}

void OV_Source::onConnectedPlayerVisibleChanged()
{
    playerVisibilityChanged(sender());
}

// Given an object, it first refreshes the recorded visibility of the entries using it; given null,
// it only decides again. With two visible players in the displayed sequence, hiding one leaves the
// media running because the other still shows it.
void OV_Source::playerVisibilityChanged(QObject* object)
{
    if (object && m_controller)
        for (PlayerEntry& e : m_players)
            if (e.object.data() == object)
                e.visible = m_controller->readPlayerObject(object).visible;
    if (m_missing || !m_controller)
        return;
    const SceneID shown = m_controller->displayedSequence();
    GLManager* manager = glManager();
    if (shown.isNull() || !manager)
        return;
    if (isShownInSequence(shown))
        showMedia(*manager, true);
    else
        showMedia(*manager, false);
}

void OV_Source::detachFromAllPlayers(std::function<void()> done)
{
    // The loop runs over a copy, since disconnectFromPlayer erases from m_players and would
    // invalidate the iteration.
    const std::vector<PlayerEntry> entries = m_players;
    for (const PlayerEntry& e : entries)
        disconnectFromPlayer(e.player);
    if (done)
        done();
}

// Only records the flag; the media is started or stopped at the next display decision, not here.
void OV_Source::setPlayerVisible(const ConnectedPlayer& player, bool visible)
{
    for (PlayerEntry& e : m_players)
        if (e.player == player)
            e.visible = visible;
}

bool OV_Source::isConnectedTo(const ConnectedPlayer& player) const
{
    return std::any_of(m_players.begin(), m_players.end(), [&](const PlayerEntry& e) { return e.player == player; });
}

bool OV_Source::isShownInSequence(SceneID scene) const
{
    return std::any_of(m_players.begin(), m_players.end(),
                       [&](const PlayerEntry& e) { return e.visible && e.player.sceneID == scene; });
}

// ---- Rules

bool OV_Source::setRestartMode(SourceRestartMode mode, bool emitChange)
{
    // Skip moves on to the next member, which has a meaning only for a playlist or for a source
    // inside one.
    const bool skipAllowed = m_kind == SourceKind::Playlist || isInPlaylist();
    if (mode == SourceRestartMode::Skip && !skipAllowed)
        return false;
    // The mode may have been cast from a stored number, so values outside 0 to 2 are refused and
    // the current mode stays.
    if (int(mode) < 0 || int(mode) > 2)
        return false;
    // Returns true for an unchanged mode as well, but sends the signal only for a real change.
    const bool changed = mode != m_restartMode;
    m_restartMode = mode;
    if (emitChange && changed)
        emit restartModeChanged(mode);
    return true;
}

void OV_Source::setRestartWithSequence(bool on, bool emitChange)
{
    m_restartWithSequence = on;
    if (emitChange)
        emit restartWithSequenceChanged(on);
}

void OV_Source::setRestartedSequence(SceneID scene, bool emitChange)
{
    m_restartedSequence = scene;
    if (emitChange)
        emit restartedSequenceChanged(scene);
}

// Does nothing unless a visible player of the source is in the given sequence.
void OV_Source::applyRestartMode(SceneID scene)
{
    GLManager* manager = glManager();
    if (m_missing || !manager || !isShownInSequence(scene))
        return;
    // Both the switch and the matching sequence are needed. In Skip mode with sequence 4 chosen,
    // entering 4 restarts the media and entering 5 plays the next member.
    const bool withSequence = m_restartWithSequence && m_restartedSequence == scene;
    switch (m_restartMode) {
    case SourceRestartMode::Normal:
        if (withSequence)
            manager->restartMedia(m_mediaId, {});
        break;
    case SourceRestartMode::Restart:
        manager->restartMedia(m_mediaId, {});
        break;
    case SourceRestartMode::Skip:
        if (withSequence)
            manager->restartMedia(m_mediaId, {});
        else
            manager->playNextPlaylistMember(m_mediaId);
        break;
    }
}

// Starts the media at once when the sequence shows it, but while a transition to that sequence
// runs it does not stop it. stopUnlessShownIn makes the same check without that exception.
void OV_Source::updateDisplayForSequence(SceneID scene)
{
    GLManager* manager = glManager();
    if (m_missing || !manager)
        return;
    // No test of m_controller is needed: the manager comes from it and is not null here.
    const bool exists = m_controller->sequenceExists(scene);
    if (!exists) {
        showMedia(*manager, false);
        return;
    }
    if (isShownInSequence(scene))
        showMedia(*manager, true);
    else if (!m_controller->transitionRunning(scene))
        showMedia(*manager, false);
}

void OV_Source::stopUnlessShownIn(SceneID scene)
{
    GLManager* manager = glManager();
    if (m_missing || !manager)
        return;
    if (!isShownInSequence(scene))
        showMedia(*manager, false);
}

void OV_Source::restart(std::function<void()> done)
{
    GLManager* manager = glManager();
    if (m_missing || !manager) {
        if (done)
            done();
        return;
    }
    manager->restartMedia(m_mediaId, std::move(done));
}

void OV_Source::seek(float position, std::function<void()> done)
{
    GLManager* manager = glManager();
    if (m_missing || !manager)
        return;
    manager->seekVideo(m_mediaId, position, std::move(done));
}

// The request to start or end goes to the manager at every call, even a repeated one, whereas
// displayChanged is sent only when the state flips.
void OV_Source::showMedia(GLManager& manager, bool shown)
{
    if (shown)
        manager.startMediaDisplay(m_mediaId);
    else
        manager.endMediaDisplay(m_mediaId);
    if (shown != m_displayed) {
        m_displayed = shown;
        emit m_notifier.displayChanged(shown);
    }
}

bool OV_Source::isInPlaylist() const
{
    // A missing source is judged by the blueprint it was made from, so it still counts as a member
    // if that blueprint names a playlist.
    if (isMissing())
        return m_missingBlueprint && m_missingBlueprint->playlistID && !m_missingBlueprint->playlistID->isNull();
    return m_playlist != nullptr;
}


// ---- Settings
//
// A missing source has no media to change: its setters do nothing at all,
// and its blueprint stays the one it was made from. The others record the
// value, post the change to the render thread and announce it.

void OV_Source::setLoopMode(int mode, bool emitChange)
{
    // The requested mode is recorded at once so that readers see it without delay, and is replaced
    // by the media's answer when that comes. If mode 1 is refused and the media stays at 0, the
    // setting returns to 0 and no signal is sent.
    GLManager* m = glManager();
    if (m_missing || !m)
        return;
    // The media may refuse a mode: the setting follows what it answers,
    // and only a change is announced.
    m_settings.loopMode = mode;
    m->setMediaLoopMode(m_mediaId, MediaLoopMode(mode),
                        [self = QPointer<OV_Source>(this), emitChange](bool changed, MediaLoopMode now) {
                            // The answer is passed on to the GUI thread before m_settings is
                            // touched, and the source is tested there, where it can no longer
                            // vanish between the test and the use.
                            GLManager::postToGui([self, emitChange, changed, now] {
                                if (!self)
                                    return;
                                self->m_settings.loopMode = int(now);
                                if (emitChange && changed)
                                    emit self->loopModeChanged(now);
                            });
                        });
}

void OV_Source::setPlaybackDirection(int direction, bool emitChange)
{
    // sendSetting stands on the left so that it runs whatever emitChange is; the other way round,
    // a silent change would not be made. The signal follows at once, without waiting for the
    // media. The setters below use the same pattern.
    if (sendSetting<mediasetting::VideoPlaybackDirection>(m_settings.playbackDirection, direction) && emitChange)
        emit playbackDirectionChanged(VideoPlaybackDirection(direction));
}

void OV_Source::setStartPosition(int ms, bool emitChange)
{
    if (sendSetting<mediasetting::VideoStartPosition>(m_settings.startPosition, ms) && emitChange)
        emit startPositionChanged(ms);
}

void OV_Source::setEndPosition(int ms, bool emitChange)
{
    if (sendSetting<mediasetting::VideoEndPosition>(m_settings.endPosition, ms) && emitChange)
        emit endPositionChanged(ms);
}

void OV_Source::setPlaybackSpeed(double speed, bool emitChange)
{
    if (sendSetting<mediasetting::VideoPlaybackSpeed>(m_settings.playbackSpeed, speed) && emitChange)
        emit playbackSpeedChanged(float(speed));
}

void OV_Source::setVolume(double volume, bool emitChange)
{
    if (sendSetting<mediasetting::VideoVolume>(m_settings.volume, volume) && emitChange)
        emit volumeChanged(float(volume));
}

void OV_Source::setHardwareAcceleration(bool on, bool emitChange, std::function<void()> done)
{
    // Here the signal and done wait until the media has taken the setting, since both are passed
    // as its completion.
    sendSetting<mediasetting::VideoHardwareAcceleration>(
        m_settings.hardwareAcceleration, on, announcing(emitChange, std::move(done), [on](OV_Source& self) {
            emit self.hardwareAccelerationChanged(on);
        }));
}

void OV_Source::setDuration(int ms, bool emitChange)
{
    if (sendSetting<mediasetting::MediaDuration>(m_settings.duration, ms) && emitChange)
        emit durationChanged(ms);
}

void OV_Source::setBeatDuration(Beats beats, bool emitChange)
{
    // Sends the durationChanged overload that takes beats, so listeners of the millisecond one are
    // not called.
    if (sendSetting<mediasetting::MediaBeatDuration>(m_settings.beatDuration, beats) && emitChange)
        emit durationChanged(beats);
}

void OV_Source::setUsesBeatDuration(bool uses, bool emitChange)
{
    if (sendSetting<mediasetting::MediaUsesBeatDuration>(m_settings.usesBeatDuration, uses) && emitChange)
        emit beatModeChanged(uses);
}

void OV_Source::setText(const QString& text, bool emitChange)
{
    if (sendSetting<mediasetting::Text>(m_settings.text, text) && emitChange)
        emit textChanged(text);
}

void OV_Source::setTextFontFamily(const QString& family, bool emitChange)
{
    if (sendSetting<mediasetting::TextFontFamily>(m_settings.fontFamily, family) && emitChange)
        emit textFontFamilyChanged(family);
}

void OV_Source::setTextFontSize(int size, bool emitChange)
{
    // A font has a size of at least one point.
    if (size <= 0)
        return;
    if (sendSetting<mediasetting::TextFontSize>(m_settings.fontSize, size) && emitChange)
        emit textFontSizeChanged(size);
}

void OV_Source::setTextHorizontalAlignment(int alignment, bool emitChange)
{
    if (sendSetting<mediasetting::TextHorizontalAlignment>(m_settings.horizontalAlignment, alignment) && emitChange)
        emit textHorizontalAlignmentChanged(Qt::AlignmentFlag(alignment));
}

void OV_Source::setResolution(QSize size, bool emitChange)
{
    // The counter goes up as soon as the request is recorded, while resolutionChanged waits for
    // the media's completion.
    if (sendSetting<mediasetting::MediaResolution>(m_settings.resolution, size,
                                                   announcing(emitChange, {}, [size](OV_Source& self) {
                                                       emit self.resolutionChanged(size);
                                                   })))
        ++m_settings.resolutionSets;
}

void OV_Source::setNdiSender(const QString& sender, bool emitChange, std::function<void()> done)
{
    // All three stream setters record into streamOrDeviceName, so a source remembers one input
    // name and the last setter used decides it.
    sendSetting<mediasetting::NDISender>(m_settings.streamOrDeviceName, sender,
                                         announcing(emitChange, std::move(done), [sender](OV_Source& self) {
                                             emit self.ndiSenderChanged(sender);
                                         }));
}

void OV_Source::setSpoutSyphonSender(const QString& sender, bool emitChange, std::function<void()> done)
{
    sendSetting<mediasetting::SpoutSyphonSender>(m_settings.streamOrDeviceName, sender,
                                                 announcing(emitChange, std::move(done), [sender](OV_Source& self) {
                                                     emit self.spoutSyphonSenderChanged(sender);
                                                 }));
}

void OV_Source::setStreamConnectedDevice(const QString& device, bool emitChange, std::function<void()> done)
{
    sendSetting<mediasetting::StreamDevice>(m_settings.streamOrDeviceName, device,
                                            announcing(emitChange, std::move(done), [device](OV_Source& self) {
                                                emit self.streamConnectedDeviceChanged(device);
                                            }));
}

void OV_Source::followStream(const QString& name, bool emitChange, std::function<void()> done)
{
    // The descriptor of the kind chooses the setter, so callers need not know which sort of input
    // the source follows. For a kind that follows none, only done is called.
    const SourceKindDescriptor* row = sourceKindDescriptor(m_kind);
    switch (row ? row->followStream : StreamInput::None) {
    case StreamInput::Device: setStreamConnectedDevice(name, emitChange, std::move(done)); return;
    case StreamInput::SpoutSyphonSender: setSpoutSyphonSender(name, emitChange, std::move(done)); return;
    case StreamInput::NdiSender: setNdiSender(name, emitChange, std::move(done)); return;
    case StreamInput::None: break;
    }
    if (done)
        done();
}

void OV_Source::setUniforms(const std::vector<UniformBlueprint>& uniforms, std::function<void()> done)
{
    if (m_missing) {
        if (done)
            done();
        return;
    }
    // Recorded before the backend is looked for, so blueprint() can return these inputs even while
    // the shader has no backend.
    m_settings.uniforms = uniforms;
    // An empty list has nothing to apply, so no backend is made for its sake.
    ShaderBackend* backend = uniforms.empty() ? nullptr : shaderBackend();
    if (!backend) {
        if (done)
            done();
        return;
    }
    auto state = std::make_shared<PostShaderBlueprint>();
    state->shader->path = m_path;
    state->shader->uniforms = uniforms;
    // The loader exists whenever the backend does, as shaderBackend creates both together.
    m_shaderLoader->load(backend->id(), std::move(state), [done] {
        if (done)
            done();
    });
}

// Only records what the blueprint holds; nothing is sent to the media and no signal goes out. A
// field that is not set leaves the current value, so a blueprint with only a volume of 0.5 changes
// the volume and nothing else.
void OV_Source::adoptMediaBlueprint(const MediaBlueprint& media)
{
    Settings& s = m_settings;
    s.loopMode = media.loopMode.value_or(s.loopMode);
    s.duration = media.duration.value_or(s.duration);
    s.beatDuration = media.beatDuration.value_or(s.beatDuration);
    s.usesBeatDuration = media.usesBeatDuration.value_or(s.usesBeatDuration);
    s.playbackDirection = media.playbackDirection.value_or(s.playbackDirection);
    s.startPosition = media.startPosition.value_or(s.startPosition);
    s.endPosition = media.endPosition.value_or(s.endPosition);
    s.playbackSpeed = media.playbackSpeed.value_or(s.playbackSpeed);
    s.volume = media.volume.value_or(s.volume);
    s.hardwareAcceleration = media.hardwareAcceleration.value_or(s.hardwareAcceleration);
    s.text = media.text.value_or(s.text);
    s.fontFamily = media.fontFamily.value_or(s.fontFamily);
    s.fontSize = media.fontSize.value_or(s.fontSize);
    s.horizontalAlignment = media.horizontalAlignment.value_or(s.horizontalAlignment);
    // The stored resolution is itself optional, so it is copied only when present; assigning an
    // unset one would wipe the size already known.
    if (media.resolution)
        s.resolution = media.resolution;
    s.streamOrDeviceName = media.streamOrDeviceName.value_or(s.streamOrDeviceName);
}

void OV_Source::setPlaybackPosition(float position)
{
    if (position == m_playbackPosition)
        return;
    m_playbackPosition = position;
}

SourceBlueprint OV_Source::blueprint() const
{
    // A missing source gives back exactly what it was made from, so saving a project while a file
    // is absent does not lose its settings.
    if (m_missing && m_missingBlueprint)
        return *m_missingBlueprint;
    SourceBlueprint bp;
    bp.mediaID = m_mediaId;
    const SourceKindDescriptor* row = sourceKindDescriptor(m_kind);
    bp.type = row ? row->xmlType : int(m_kind);
    for (const PlayerEntry& e : m_players)
        bp.connectedPlayers.push_back(e.player);
    if (m_playlist)
        bp.playlistID = m_playlist->mediaId();
    bp.restartMode = int(m_restartMode);
    bp.restartWithSeqToggled = m_restartWithSequence;
    bp.restartedSeqId = m_restartedSequence;
    // The path is written only for kinds that come from a file; for the others it stays unset.
    if (isFileSourceKind(m_kind))
        bp.filePath = m_path;
    const Settings& s = m_settings;
    bp.loopMode = s.loopMode;
    // The descriptor's sections decide which groups of settings are written. Without a descriptor
    // no section applies, and just the common settings and the duration are stored.
    const auto has = [row](SourceSection section) { return row && row->has(section); };
    // A video plays for its file's length: every other kind keeps a duration.
    if (!has(VideoSection)) {
        bp.duration = s.duration;
        bp.beatDuration = s.beatDuration;
        bp.usesBeatDuration = s.usesBeatDuration;
    }
    if (has(VideoSection)) {
        bp.playbackDirection = s.playbackDirection;
        bp.startPosition = s.startPosition;
        bp.endPosition = s.endPosition;
        bp.playbackSpeed = s.playbackSpeed;
        bp.volume = s.volume;
        bp.hardwareAcceleration = s.hardwareAcceleration;
    }
    if (has(TextSection)) {
        bp.text = s.text;
        bp.fontFamily = s.fontFamily;
        bp.fontSize = s.fontSize;
        bp.horizontalAlignment = s.horizontalAlignment;
    }
    if (has(StreamSection))
        bp.streamOrDeviceName = s.streamOrDeviceName;
    if (has(ShaderSection)) {
        // The inputs as they are now; a shader that has not compiled keeps
        // the state it was given.
        ShaderBackend* backend = const_cast<OV_Source*>(this)->shaderBackend();
        const std::shared_ptr<ShaderBlueprint> shader =
            backend ? m_shaderLoader->capture(backend->id(), backend) : nullptr;
        // Falls back to the recorded inputs when there is no backend or when the capture gives
        // nothing.
        bp.uniforms = shader ? shader->uniforms : s.uniforms;
    }
    if (s.resolution)
        bp.resolution = *s.resolution;
    // An empty cell has no name, and the field is then left unset instead of holding an empty
    // text.
    if (!m_name.isEmpty())
        bp.name = m_name;
    return bp;
}

// ---- The two kinds

namespace {

// The file of a source: loaded as the source's kind once its media exists.
class SourceFileAsset : public OV2::Asset
{
public:
    // Keeps a plain pointer to the source that owns it; the asset is a member of the derived part
    // and is destroyed before the base it reads from.
    explicit SourceFileAsset(const OV_Source* source) : m_source(source) {}
    QString path() const override { return m_source->filePath(); }
    OV2::AssetKind assetKind() const override { return OV2::assetKindOfSource(m_source->kind()); }
    // Needs both: a media the source can reach and an asset that is not missing itself.
    bool isLoaded() const override { return !m_source->isMissing() && !Asset::isMissing(); }

private:
    const OV_Source* m_source;
};

} // namespace

OV_SourceMedia::OV_SourceMedia(SourceHost* controller, OpaqueMediaID id, SourceKind kind, const QString& path,
                               OV_SourcePlaylist* playlist)
    : OV_Source(controller, id, kind, path)
{
    if (isFileSourceKind(kind))
        m_fileAsset = std::make_unique<SourceFileAsset>(this);
    // A null playlist is not passed on, so a source outside a playlist sends no
    // isInPlaylistChanged while being made.
    if (playlist)
        setPlaylist(playlist);
}

OV_SourceMedia::~OV_SourceMedia()
{
    // Has to be done here, while the source's own members still exist; it covers the removal from
    // a playlist as well.
    releaseMedia();
}

void OV_SourceMedia::setPlaylist(OV_SourcePlaylist* playlist)
{
    assignPlaylist(playlist);
    emit isInPlaylistChanged();
}

OV_SourcePlaylist::OV_SourcePlaylist(SourceHost* controller, OpaqueMediaID id)
    : OV_Source(controller, id, SourceKind::Playlist, QString())
{
}

OV_SourcePlaylist::~OV_SourcePlaylist()
{
    releaseMedia();
}

// A source is listed once, and adding it again sends no signal. Only the list changes here; the
// playlist's media is not told.
void OV_SourcePlaylist::addMember(OV_Source* source)
{
    if (std::find(m_members.begin(), m_members.end(), source) == m_members.end()) {
        m_members.push_back(source);
        emit notifier()->membersChanged();
    }
}

void OV_SourcePlaylist::removeMember(OV_Source* source)
{
    // A source that is not in the list leaves it as it was, yet membersChanged is sent all the
    // same.
    m_members.erase(std::remove(m_members.begin(), m_members.end(), source), m_members.end());
    emit notifier()->membersChanged();
}

// The index counts empty cells too, so it can be greater than the member's position in the
// playlist's media.
std::optional<int> OV_SourcePlaylist::indexOfMember(MediaID id) const
{
    for (std::size_t i = 0; i < m_members.size(); ++i)
        if (m_members[i]->mediaId() == id)
            return int(i);
    return std::nullopt;
}

void OV_SourcePlaylist::moveMember(MediaID id, int index)
{
    const std::optional<int> from = indexOfMember(id);
    if (!from)
        return;
    OV_Source* member = m_members[std::size_t(*from)];
    m_members.erase(m_members.begin() + *from);
    // The index is meant for the list without the member, so it is limited after the removal. In a
    // list of four, asking for 9 gives 3, the end, and a negative index gives the front.
    const int to = std::clamp(index, 0, int(m_members.size()));
    m_members.insert(m_members.begin() + to, member);
    // The playlist's media holds no empty cells: the member goes after the
    // media before it.
    const auto isCell = [](const OV_Source* s) { return s->kind() == SourceKind::None; };
    // For the list A, cell, B, C, moving C to index 2 gives A, cell, C, B. Only A counts before
    // it, so the media is told position 1.
    const int mediaPosition = int(std::count_if(m_members.begin(), m_members.begin() + to,
                                                [&](const OV_Source* s) { return !isCell(s); }));
    // Moving an empty cell changes the list alone, as the order of the media stays the same.
    if (GLManager* m = glManager(); m && !isCell(member) && !isMissing())
        m->movePlaylistMember(mediaId(), id, mediaPosition);
    emit mediaPositionChanged(id);
    emit notifier()->membersChanged();
}

void OV_Source::playInPlaylist()
{
    // Needs a playlist as well as reachable media; a source standing alone does nothing here.
    if (GLManager* m = glManager(); m && reachesMedia() && m_playlist)
        m->playPlaylistMember(m_playlist->mediaId(), m_mediaId);
}

void OV_SourcePlaylist::playNext()
{
    if (GLManager* m = glManager(); m && reachesMedia())
        m->playNextPlaylistMember(mediaId());
}

void OV_SourcePlaylist::playPrevious()
{
    if (GLManager* m = glManager(); m && reachesMedia())
        m->playPreviousPlaylistMember(mediaId());
}

void OV_SourcePlaylist::rewindMembers()
{
    if (GLManager* m = glManager(); m && reachesMedia())
        m->rewindPlaylist(mediaId());
}

qint64 OV_SourcePlaylist::currentMemberPosition() const
{
    // Stays 0 when the media cannot be read or is not a playlist's.
    qint64 ms = 0;
    readMedia([&ms](const Media& media) {
        if (const auto* playlist = qobject_cast<const PlaylistMedia*>(&media))
            ms = playlist->currentMemberPositionMs();
    });
    return ms;
}

qint64 OV_SourcePlaylist::currentMemberRemaining() const
{
    qint64 ms = 0;
    readMedia([&ms](const Media& media) {
        if (const auto* playlist = qobject_cast<const PlaylistMedia*>(&media))
            ms = playlist->currentMemberRemainingMs();
    });
    return ms;
}

SourceBlueprint OV_SourcePlaylist::blueprint() const
{
    SourceBlueprint bp = OV_Source::blueprint();
    // The base fills this from the playlist a source belongs to, which does not apply to a
    // playlist itself.
    bp.playlistID.reset();
    std::vector<SourceBlueprint> members;
    // Members are written in list order, empty cells included, so the cells keep their places.
    // They come from the live list even when the playlist itself is missing.
    for (const OV_Source* m : m_members)
        members.push_back(m->blueprint());
    bp.playlistSources = std::move(members);
    return bp;
}
