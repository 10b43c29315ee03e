#pragma once

// Helpers shared by the media tests: a client that records the textures a
// media publishes, a timed media without GL for the clock and playlist
// logic, and a fixture with an offscreen GL 3.3 context, a shader-effect
// manager, a renderer and a media bin initialised on that context.

#include "src/core/glrenderer.h"
#include "src/core/glshadereffectmanager.h"
#include "src/media/mediabin.h"
#include "src/media/mediasync.h"
#include "src/media/timedmedia.h"
#include "src/ressource/ressourceclient.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

class QOpenGLFunctions_3_3_Core;

namespace OV2::test {

// Bound to a media like a player's texture uniform.
struct TextureProbe
{
    TextureProbe();
    // The last texture received; -1 before any.
    long long last() const { return received.empty() ? -1 : static_cast<long long>(received.back()); }

    std::vector<std::uint32_t> received;
    int notifications = 0;
    RessourceClient client;
};

// A timed media that shows a made-up texture name and counts its calls.
class ProbeMedia : public TimedMedia
{
public:
    explicit ProbeMedia(GLuint texture, bool loadsWhenFiled = true);
    ~ProbeMedia() override;

    GLuint textureId() const override { return m_texture; }
    QString displayName() const override { return QStringLiteral("probe"); }
    GLuint fboId() const override { return 0; }
    void setTextureId(GLuint) override {}
    void setFboId(GLuint) override {}
    bool supportsExternalFramebuffer() const override { return false; }
    void play() override;
    void pause() override;
    void initDisplay() override { ++initDisplays; }
    void releaseDisplay() override {}
    void onIdAssigned() override;

    int plays = 0;
    int pauses = 0;
    int initDisplays = 0;

private:
    GLuint m_texture = 0;
    bool m_loadsWhenFiled = true;
};

// A network session of one computer, installed for media while it lives
// (the one installed before comes back after): it records the names media
// register and every call, and runs each call's function at once, as a
// session does with synchronisation off.
class RecordingMediaSync : public MediaSync
{
public:
    struct Registration
    {
        QString name;
        bool leaderOnly = false;
        bool alive = true;
        Handler handler;
    };

    RecordingMediaSync() = default;
    std::unique_ptr<Function> registerDistributedFunction(const QString& name, bool leaderOnly,
                                                          Handler handler) override;

    // The live registration of that name; null when there is none.
    Registration* find(const QString& name);
    using Calls = std::vector<std::pair<QString, Args>>;
    // Shared with the functions, which may outlive the session.
    const Calls& calls() const { return *m_calls; }
    void clearCalls() { m_calls->clear(); }
    std::vector<std::shared_ptr<Registration>> registrations;

private:
    std::shared_ptr<Calls> m_calls = std::make_shared<Calls>();
};

class InstalledMediaSync
{
public:
    InstalledMediaSync();
    ~InstalledMediaSync();
    InstalledMediaSync(const InstalledMediaSync&) = delete;
    InstalledMediaSync& operator=(const InstalledMediaSync&) = delete;
    RecordingMediaSync& operator*() const { return *m_sync; }
    RecordingMediaSync* operator->() const { return m_sync.get(); }

private:
    std::shared_ptr<RecordingMediaSync> m_sync;
    std::shared_ptr<MediaSync> m_previous;
};

// The installed render pipeline's steps, set again for this test: a test of
// another fixture run before it in the same program may have cleared them,
// and the pipeline installs itself only once per program.
void useRenderPipeline();

class MediaGLTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Image of a texture, top row first.
    QImage readTexture(GLuint texture);
    QString writeFile(const QString& name, const QByteArray& data);

    QTemporaryDir dir;
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    std::unique_ptr<GLShaderEffectManager> effects;
    std::unique_ptr<GLRenderer> renderer;
    std::unique_ptr<MediaBin> bin;
};

} // namespace OV2::test
