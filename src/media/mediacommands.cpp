#include "src/core/glmanager.h"

#include "src/core/base/imagescaling.h"

#include "src/core/glmanagerarea.h"
#include "src/core/glmanagercommand.h"
#include "src/core/glrenderer.h"
#include "src/media/media.h"
#include "src/media/mediabin.h"
#include "src/media/mediakind.h"
#include "src/media/playerwrapper.h"
#include "src/media/playlistmedia.h"
#include "src/media/videomedia.h"
#include "src/ressource/ressource.h"
#include "src/ressource/ressourcemanager.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QPixmap>

#include <memory>
#include <tuple>
#include <vector>

// The media commands: creation, playlists, playback and settings of the
// media the media bin holds on the render thread.

namespace OV2 {

using namespace glcommand;

namespace {

// The media bin, driven by the manager's frame loop on the render thread.
struct MediaArea : GLManagerArea
{
    explicit MediaArea(GLManager&) {}
    void initializeGL(QOpenGLContext* context, QOffscreenSurface* surface) override { bin.initGL(context, surface); }
    void releaseGL() override { bin.releaseAllGL(); }
    void setRenderer(GLRenderer* renderer) override { bin.setRenderer(renderer); }
    void updateFrame() override { bin.updateFrame(); }
    void advanceFixedStep(double stepMs) override { bin.advanceFixedStep(stepMs); }
    bool moving() const override { return bin.hasMovingMedia(); }
    void setExportMode(bool on) override { bin.setExportMode(on); }

    MediaBin bin;
};

// Frames and fixed steps count from the manager's first frame.
const GLManagerAreaAtStart<MediaArea> mediaAreaAtStart;

MediaBin& mediaBinOf(GLManager& manager)
{
    return glManagerArea<MediaArea>(manager).bin;
}

// Media the bin let go of, deleted in the order it handed them over
// (a playlist's members before the playlist).
void deleteInOrder(std::vector<std::unique_ptr<Media>>& taken)
{
    for (std::unique_ptr<Media>& media : taken)
        media.reset();
    taken.clear();
}

} // namespace

GLManager& GLMediaCommands::self()
{
    return static_cast<GLManager&>(*this);
}

void GLMediaCommands::generateMediaID(std::function<void(MediaID)> callback)
{
    self().post([this, callback = std::move(callback)] {
        Reply<MediaID> reply(callback);
        // The bin hands out the identifiers, so a generated one never meets
        // a media it holds.
        reply.set(mediaBinOf(self()).takeNextMediaId());
    }, false);
}

void GLMediaCommands::createMedia(MediaCallback callback, MediaOrder order)
{
    self().post([this, callback = std::move(callback), order = std::move(order)] {
        Reply<OpaqueMediaID> reply(callback);
        Ressource* texture = nullptr;
        const MediaID id = mediaBinOf(self()).createMedia(order, &texture);
        // The media stays the owner of its texture.
        RessourceID textureId;
        if (RessourceManager* ressources = self().ressourcesForTask("GLManager::createMedia"); ressources && texture)
            textureId = ressources->addRessource(texture, false);
        reply.set(makeOpaqueMediaID(id, textureId));
    }, false);
    GLManager::markModified();
}

// Each kind's named commands: an order of the kind's row.
namespace {
GLShaderEffectId requestedEffectId(int requestedEffect)
{
    return GLShaderEffectId(static_cast<GLShaderEffectId::value_type>(requestedEffect));
}
} // namespace

#define OV2_GLMEDIA_ADD_Nothing(Kind)                                                                         \
    void GLMediaCommands::add##Kind##Media(MediaCallback callback, MediaID requested)                          \
    {                                                                                                          \
        createMedia(std::move(callback), MediaOrder{&mediakind::Kind, {}, requested});                         \
    }
#define OV2_GLMEDIA_ADD_File(Kind)                                                                            \
    void GLMediaCommands::add##Kind##Media(MediaCallback callback, const std::string& path, MediaID requested) \
    {                                                                                                          \
        createMedia(std::move(callback), MediaOrder{&mediakind::Kind, path, requested});                       \
    }
#define OV2_GLMEDIA_ADD_ShaderFile(Kind)                                                                      \
    void GLMediaCommands::add##Kind##Media(MediaCallback callback, const std::string& path, MediaID requested, \
                                           int requestedEffect)                                                \
    {                                                                                                          \
        createMedia(std::move(callback), MediaOrder{&mediakind::Kind, path, requested, false, MediaID(), -1,  \
                                                    requestedEffectId(requestedEffect)});                      \
    }
#define OV2_GLMEDIA_TO_PLAYLIST_Nothing(Kind)                                                                 \
    void GLMediaCommands::add##Kind##MediaToPlaylist(MediaCallback callback, MediaID playlist, int index,       \
                                                     MediaID requested)                                        \
    {                                                                                                          \
        createMedia(std::move(callback), MediaOrder{&mediakind::Kind, {}, requested, true, playlist, index});  \
    }
#define OV2_GLMEDIA_TO_PLAYLIST_File(Kind)                                                                    \
    void GLMediaCommands::add##Kind##MediaToPlaylist(MediaCallback callback, MediaID playlist,                 \
                                                     const std::string& path, int index, MediaID requested)    \
    {                                                                                                          \
        createMedia(std::move(callback), MediaOrder{&mediakind::Kind, path, requested, true, playlist, index}); \
    }
#define OV2_GLMEDIA_TO_PLAYLIST_ShaderFile(Kind)                                                              \
    void GLMediaCommands::add##Kind##MediaToPlaylist(MediaCallback callback, MediaID playlist,                 \
                                                     const std::string& path, int index, MediaID requested,    \
                                                     int requestedEffect)                                      \
    {                                                                                                          \
        createMedia(std::move(callback), MediaOrder{&mediakind::Kind, path, requested, true, playlist, index,  \
                                                    requestedEffectId(requestedEffect)});                      \
    }
#define OV2_GLMEDIA_KIND(Kind, Class, madeFrom, playlistForm) \
    OV2_MEDIA_KIND_FORMS(OV2_GLMEDIA, Kind, madeFrom, playlistForm)
OV2_MEDIA_KINDS(OV2_GLMEDIA_KIND)
#undef OV2_GLMEDIA_KIND
#undef OV2_GLMEDIA_TO_PLAYLIST_ShaderFile
#undef OV2_GLMEDIA_TO_PLAYLIST_File
#undef OV2_GLMEDIA_TO_PLAYLIST_Nothing
#undef OV2_GLMEDIA_ADD_ShaderFile
#undef OV2_GLMEDIA_ADD_File
#undef OV2_GLMEDIA_ADD_Nothing

void GLMediaCommands::removeMediaRessources(const std::vector<RessourceID>& textures)
{
    // The ressource manager reads a ressource when it forgets it: the
    // textures leave it while their media still exist. Nothing removed
    // hands the null identifier on, which the removal reports.
    // Called from render tasks: the ressources go at once.
    if (!idsValid("GLManager::removeMediaRessources", {!textures.empty()}))
        return;
    for (RessourceID texture : textures)
        if (!texture.isNull())
            self().dropRessource(texture);
}

void GLMediaCommands::removeMedia(MediaID id)
{
    self().post([this, id] {
        // A reader holding a media through media() finishes first. The media
        // leave the bin under the lock and are deleted after it, since a
        // shader's deletion takes the shader-effect manager's lock, which
        // ranks before this one.
        std::vector<std::unique_ptr<Media>> taken;
        {
            ThreadAwareLocker guard(self().m_lock);
            MediaBin& bin = mediaBinOf(self());
            removeMediaRessources(bin.hasMedia(id) ? bin.ressourcesOf(id) : std::vector<RessourceID>());
            if (bin.hasMedia(id))
                bin.removeMedia(id, &taken);
        }
        deleteInOrder(taken);
    }, false);
    GLManager::markModified();
}

void GLMediaCommands::removeMediaFromPlaylist(MediaID member, MediaID playlist)
{
    self().post([this, member, playlist] {
        std::vector<std::unique_ptr<Media>> taken;
        {
            ThreadAwareLocker guard(self().m_lock);
            MediaBin& bin = mediaBinOf(self());
            auto* list = bin.hasMedia(playlist) ? dynamic_cast<PlaylistMedia*>(bin.media(playlist)) : nullptr;
            const bool held = list && list->hasMember(member);
            removeMediaRessources(held ? bin.ressourcesOf(member) : std::vector<RessourceID>());
            if (held)
                bin.removeMediaFromPlaylist(member, playlist, &taken);
        }
        deleteInOrder(taken);
    }, false);
    GLManager::markModified();
}

void GLMediaCommands::reserveMediaId(MediaID id, std::function<void(bool)> callback)
{
    self().post([this, id, callback = std::move(callback)] {
        Reply<bool> reply(callback);
        reply.set(mediaBinOf(self()).reserveMediaId(id));
    }, false);
}

MediaBin* GLMediaCommands::mediaBin() const
{
    return &mediaBinOf(const_cast<GLMediaCommands&>(*this).self());
}

Media* GLMediaCommands::media(MediaID id, ThreadAwareLocker& guard)
{
    guard.release();
    // The removals take media out of the bin under this lock.
    ThreadAwareLocker own(self().m_lock);
    Media* found = mediaBinOf(self()).media(id);
    if (found)
        guard = std::move(own);
    return found;
}

bool GLMediaCommands::hasMedia(MediaID id)
{
    return mediaBinOf(self()).hasMedia(id);
}

GLManager& GLPlaybackCommands::self()
{
    return static_cast<GLManager&>(*this);
}

void GLPlaybackCommands::postToMediaBin(std::function<void(MediaBin&)> op, std::function<void()> done,
                                        bool modified)
{
    self().post([this, op = std::move(op), done = std::move(done)] {
        Completion reply(done);
        op(mediaBinOf(self()));
    }, false);
    if (modified)
        GLManager::markModified();
}

// Each playback and playlist row runs the bin's member of its name.
#define OV2_MEDIA_COMMAND_RUN(Command, name, params, args, Kind, member, completion, project)                \
    void mediacommand::Command::run(MediaBin& bin, const Args& arguments)                                    \
    {                                                                                                          \
        std::apply([&bin](const auto&... each) { bin.name(each...); }, arguments);                           \
    }
OV2_MEDIA_COMMANDS(OV2_MEDIA_COMMAND_RUN)
#undef OV2_MEDIA_COMMAND_RUN

template<class Setting>
void GLPlaybackCommands::setMediaSetting(MediaID id, mediasetting::Arg<typename Setting::Value> value,
                                         std::function<void()> done)
{
    postToMediaBin(
        [id, value = typename Setting::Value(value)](MediaBin& bin) { bin.setMediaSetting<Setting>(id, value); },
        std::move(done), Setting::change == mediasetting::Change::Marks);
}

#define OV2_GLMANAGER_SETTING(Setting, setter, Type, Kind, member, completion, project)                        \
    template void GLPlaybackCommands::setMediaSetting<mediasetting::Setting>(MediaID, mediasetting::Arg<Type>,   \
                                                                             std::function<void()>);
OV2_MEDIA_SETTINGS(OV2_GLMANAGER_SETTING)
#undef OV2_GLMANAGER_SETTING

template<class Setting>
void GLPlaybackCommands::setMediaSettingWithReply(MediaID id, mediasetting::Arg<typename Setting::Value> value,
                                                  std::function<void(bool, typename Setting::Value)> callback)
{
    using Value = typename Setting::Value;
    self().post([this, id, value = Value(value), callback = std::move(callback)] {
        Reply<bool, Value> reply(callback);
        // An absent media keeps nothing: it answers no change with the value
        // that was asked for.
        Value current = value;
        const bool changed = mediaBinOf(self()).setMediaSettingWithReply<Setting>(id, value, &current);
        reply.set(changed, current);
    }, false);
    if (Setting::change == mediasetting::Change::Marks)
        GLManager::markModified();
}

#define OV2_GLMANAGER_REPLY_SETTING(Setting, setter, Type, Kind, member, getter, project)                     \
    template void GLPlaybackCommands::setMediaSettingWithReply<mediasetting::Setting>(                           \
        MediaID, mediasetting::Arg<Type>, std::function<void(bool, Type)>);
OV2_MEDIA_REPLY_SETTINGS(OV2_GLMANAGER_REPLY_SETTING)
#undef OV2_GLMANAGER_REPLY_SETTING

void GLPlaybackCommands::requestMediaPreview(MediaID id, std::function<void(QPixmap&&)> callback)
{
    if (!callback)
        return;
    // Pixmaps belong to the GUI thread: the render side hands over an image
    // and the conversion, like the callback, runs there. Every preview is at
    // most a media preview's size: a picture read back at full size is
    // reduced first, where it was read.
    auto deliver = [callback](QImage image) {
        const QSize preview = PlayerWrapper::previewSize(image.size());
        if (image.width() > preview.width() || image.height() > preview.height())
            image = smoothlyScaled(image, preview, Qt::IgnoreAspectRatio);
        GLManager::postToGui([callback, image = std::move(image)] {
            QPixmap pixmap = QPixmap::fromImage(image);
            callback(std::move(pixmap));
        });
    };
    self().post([this, id, deliver] {
        if (!mediaBinOf(self()).hasMedia(id)) {
            QImage empty(100, 100, QImage::Format_ARGB32_Premultiplied);
            empty.fill(Qt::transparent);
            deliver(std::move(empty));
            return;
        }
        mediaBinOf(self()).requestMediaPreview(id, deliver);
    }, false);
}

void GLPlaybackCommands::setVideoExportMode(bool enabled)
{
    self().post([this, enabled] {
        m_videoExportMode = enabled;
        mediaBinOf(self());
        // From this thread these run at once: the fixed steps, every area's
        // export mode (the media restart), then the clock.
        self().setFixedStepMode(enabled);
        self().resetRenderClock();
    }, false);
}

} // namespace OV2
