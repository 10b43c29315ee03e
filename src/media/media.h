#pragma once

// Base of everything that produces a texture for the players: video, image,
// text, shader, playlists and the capture inputs. A media is a texture
// ressource (type 10): the texture it shows is pushed, as an unsigned texture
// name, to every client bound to it, and a new client gets the current one.
//
// Media are created, driven and deleted on the render thread, where their
// signals are emitted; the media bin owns them. GUI code reads a media's
// state only under lock().

#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"
#include "src/ressource/typedressource.h"

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>
#include <qopengl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurface;

namespace OV2 {

class PlaylistMedia;
struct MediaBlueprint;

// What a media does when it reaches its end.
enum class MediaLoopMode : std::int32_t { Loop = 0, StopAtEnd = 1, PauseAtEnd = 2, FollowNext = 3 };

class Media : public QObject, public TypedRessource<RessourceType::TEXTURE2D>
{
    Q_OBJECT

public:
    using OptionalLock = std::unique_ptr<std::unique_lock<std::mutex>>;
    using PreviewCallback = std::function<void(QImage)>;

    Media();
    ~Media() override;

    // Registers the media types carried by queued signals and commands
    // ("OV2::MediaID", "OV2::MediaLoopMode", "OV2::VideoPlaybackDirection");
    // every media does it once on construction.
    static void registerMetaTypes();

    // ---- Kind-specific behaviour.
    virtual bool supportsLoopMode(MediaLoopMode mode) const;
    // The media's own settings for a saved source; the base writes the loop
    // mode, each kind adds its fields.
    virtual void fillBlueprint(MediaBlueprint& bp) const;
    virtual int durationMs() const = 0;
    virtual int positionMs() const = 0;
    virtual std::int64_t remainingMs() const;
    virtual GLuint textureId() const = 0;
    virtual void advanceTime(double ms) = 0;
    virtual void publishNoTexture();
    virtual void setSize(QSize size);
    // The shown image, made on the render thread. Pixmaps belong to the GUI
    // thread, so the callback gets a QImage (top row first).
    virtual void requestPreview(PreviewCallback callback);
    virtual QString displayName() const = 0;
    // 0: the media draws into no framebuffer.
    virtual GLuint fboId() const = 0;
    virtual void setTextureId(GLuint texture) = 0;
    virtual void setFboId(GLuint fbo) = 0;
    virtual bool supportsExternalFramebuffer() const = 0;
    virtual void applyLoopMode(MediaLoopMode mode);
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void initDisplay() = 0;
    // Does no GL work unless GL is initialised: freeGL calls it first.
    virtual void releaseDisplay() = 0;
    virtual bool handleReachedEnd();
    virtual void onIdAssigned();
    virtual void restart() = 0;
    virtual void onInitGL(QOpenGLFunctions_3_3_Core* f);
    virtual void onFreeGL(QOpenGLFunctions_3_3_Core* f);
    virtual void updateSurfaceSize();
    virtual OptionalLock lockFramebuffer();
    virtual OptionalLock lockDisplay();
    virtual OptionalLock lockPlaylist();
    virtual void setContinueAtEnd(bool on);

    // The ressource's value: textureId() as an unsigned int.
    AnyValue value() const override;

    // ---- Life cycle (render thread).
    void initGL(QOpenGLContext* context, QSurface* surface);
    void freeGL();
    void setLoaded(MediaID id);
    void startDisplayWhenLoaded();
    void startDisplay();
    void endDisplay();
    // True when the stored mode changed; an unsupported mode is refused.
    bool setLoopMode(MediaLoopMode mode);
    void resetPlayback();
    void publishTexture(GLuint texture);
    void notifyTextureUpdated();
    void allocateFboAndTexture(GLuint* fbo, GLuint* texture, GLenum format, GLenum type, const void* data);
    void deallocateFboAndTexture(GLuint* fbo, GLuint* texture, QOpenGLFunctions_3_3_Core* f);
    void setFboAndTexture(GLuint fbo, GLuint texture);
    void updateFboAndTextureFromPlaylist();
    void setPlaylist(PlaylistMedia* playlist);
    PlaylistMedia* playlist() const;
    void setPlaylistTexture(GLuint texture);
    void notifyPlaylistTextureUpdated();
    // Any thread: takes the media's lock into holder and answers loaded.
    bool lock(ThreadAwareLocker& holder);

    // ---- State.
    MediaID mediaId() const { return m_mediaId; }
    void setMediaId(MediaID id) { m_mediaId = id; }
    bool isLoaded() const { return m_loaded; }
    bool isDisplaying() const { return m_displaying; }
    bool isDisplayInitialized() const { return m_displayInitialized; }
    bool isGLInitialized() const { return m_glInitialized; }
    bool isInPlaylist() const { return m_inPlaylist; }
    bool isStoppedAtEnd() const { return m_stoppedAtEnd; }
    bool isPausedAtEnd() const { return m_pausedAtEnd; }
    bool isOfflineMode() const { return m_offlineMode; }
    void setOfflineMode(bool on) { m_offlineMode = on; }
    bool ownsFboAndTexture() const { return m_ownsFboAndTexture; }
    MediaLoopMode loopMode() const { return m_loopMode; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    QSize size() const { return QSize(m_width, m_height); }
    QOpenGLContext* glContext() const { return m_glContext; }
    QSurface* glSurface() const { return m_glSurface; }
    // The texture last pushed to the clients.
    GLuint publishedTexture() const { return m_publishedTexture; }

signals:
    void mediaLoaded(OV2::MediaID mediaID);
    void mediaSizeChanged(OV2::MediaID mediaID);
    void mediaReachedEnd();
    void startedDisplay();
    void endedDisplay();
    void durationChanged();

protected:
    // The player layer sets the size of the file it opened.
    friend class PlayerWrapper;
    void setWidth(int width) { m_width = width; }
    void setHeight(int height) { m_height = height; }
    void setDisplayInitialized(bool on) { m_displayInitialized = on; }

private:
    void onMediaReachedEnd();

    QOpenGLContext* m_glContext = nullptr;
    QSurface* m_glSurface = nullptr;
    bool m_displayInitialized = false;
    bool m_displaying = false;
    bool m_glInitialized = false;
    bool m_loaded = false;
    bool m_inPlaylist = false;
    bool m_stoppedAtEnd = false;
    bool m_pausedAtEnd = false;
    bool m_offlineMode = false;
    ThreadAwareMutex m_lock{LockRank::Media};
    std::int32_t m_width = 1280;
    std::int32_t m_height = 720;
    bool m_ownsFboAndTexture = true;
    std::vector<std::function<void()>> m_pendingUntilLoaded;
    MediaLoopMode m_loopMode = MediaLoopMode::Loop;
    PlaylistMedia* m_playlist = nullptr;
    MediaID m_mediaId;
    GLuint m_publishedTexture = 0;
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::MediaLoopMode)
