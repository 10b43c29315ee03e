/*
 * Shares one frame fetcher per device name among the media that use it and hands its texture to
 * them. Setting a device name looks the fetcher up in the table, creates it if needed and adds the
 * media as a client; from then on the fetcher pushes sizes and textures to its clients. The table
 * owns the fetchers, while media and client lists hold plain pointers, so both sides of a link
 * must be undone before either object goes.
 */
#include "src/media/streammedia.h"
#include "src/media/mediablueprint.h"

#include "src/core/base/glcontextguard.h"

#include <algorithm>

namespace OV2 {

StreamFrameFetcher::StreamFrameFetcher(QOpenGLContext* context, QSurface* surface)
    : m_context(context),
      m_surface(surface)
{
}

StreamFrameFetcher::~StreamFrameFetcher() = default;

void StreamFrameFetcher::addClient(StreamMedia* media)
{
    if (std::find(m_clients.begin(), m_clients.end(), media) == m_clients.end())
        m_clients.push_back(media);
}

void StreamFrameFetcher::removeClient(StreamMedia* media)
{
    auto it = std::find(m_clients.begin(), m_clients.end(), media);
    if (it != m_clients.end())
        m_clients.erase(it);
}

namespace {
// A media stopped or paused at its end still displays but takes no new frames, so it counts as
// inactive.
bool isActive(const StreamMedia* media)
{
    return media->isDisplaying() && !media->isStoppedAtEnd() && !media->isPausedAtEnd();
}
} // namespace

bool StreamFrameFetcher::hasActiveClient() const
{
    return std::any_of(m_clients.begin(), m_clients.end(), isActive);
}

void StreamFrameFetcher::notifyStreamStarted()
{
    // A receiver may detach itself: walk a copy.
    const std::vector<StreamMedia*> clients = m_clients;
    for (StreamMedia* media : clients)
        emit media->streamStarted();
}

void StreamFrameFetcher::setClientsSize(int width, int height)
{
    // The client list itself is walked here, so an onFetcherChanged override must not attach or
    // detach media of this fetcher.
    for (StreamMedia* media : m_clients) {
        media->setWidth(width);
        media->setHeight(height);
        media->onFetcherChanged();
    }
}

void StreamFrameFetcher::publishTexture()
{
    const GLuint t = texture();
    for (StreamMedia* media : m_clients) {
        if (!isActive(media))
            continue;
        // In a playlist the texture goes to the playlist instead of being published by the media
        // itself.
        if (media->isInPlaylist())
            media->setPlaylistTexture(t);
        else
            media->Media::publishTexture(t);
    }
}

StreamMedia::StreamMedia(FetcherTable* table)
    : m_table(table)
{
}

StreamMedia::~StreamMedia()
{
    disconnect(this, nullptr, nullptr, nullptr);
    // Detached here, while the media is still whole enough to leave the client list;
    // onFetcherChanged then runs the empty version of this class, as the derived part is already
    // gone.
    detachFetcher();
    freeGL();
}

void StreamMedia::fillBlueprint(MediaBlueprint& bp) const
{
    TimedMedia::fillBlueprint(bp);
    bp.streamOrDeviceName = m_deviceName;
}

GLuint StreamMedia::textureId() const
{
    return m_fetcher ? m_fetcher->texture() : 0;
}

GLuint StreamMedia::fboId() const
{
    return m_fetcher ? m_fetcher->framebuffer() : 0;
}

void StreamMedia::setTextureId(GLuint texture)
{
    if (m_fetcher)
        m_fetcher->setTexture(texture);
}

void StreamMedia::setFboId(GLuint fbo)
{
    if (m_fetcher)
        m_fetcher->setFramebuffer(fbo);
}

void StreamMedia::onInitGL(QOpenGLFunctions_3_3_Core*)
{
    // Nothing to load: the device is opened when a name is set.
    setLoaded(mediaId());
}

void StreamMedia::releaseDisplay()
{
    // freeGL calls this first, also once the GL side is gone.
    if (!isGLInitialized())
        return;
    GLContextGuard guard(glContext(), glSurface(), GLContextGuard::OnFailure::Fatal, "src/media/streammedia",
                         __LINE__);
    if (!isInPlaylist() || isDisplaying())
        Media::publishTexture(0);
}

// Returns a pointer that the table owns, or null when the device did not open; a rejected fetcher
// is destroyed on return.
StreamFrameFetcher* StreamMedia::fetcherForDevice(const QString& name)
{
    auto it = m_table->find(name);
    if (it == m_table->end()) {
        std::unique_ptr<StreamFrameFetcher> made = createFrameFetcher(name);
        // A device that did not open leaves no entry: the same name retries.
        if (!made || !made->isValid())
            return nullptr;
        it = m_table->emplace(name, std::move(made)).first;
    }
    return it->second.get();
}

// Expects that the previous fetcher was already let go. With null only the pointer is cleared and
// onFetcherChanged called.
void StreamMedia::attachFetcher(StreamFrameFetcher* fetcher)
{
    m_fetcher = fetcher;
    if (fetcher) {
        fetcher->addClient(this);
        Media::publishTexture(textureId());
        if (isInPlaylist())
            setPlaylistTexture(textureId());
        // A media already on display goes through the start of its display again, now with the new
        // fetcher.
        if (isDisplaying()) {
            endDisplay();
            startDisplayWhenLoaded();
        }
    }
    onFetcherChanged();
}

void StreamMedia::detachFetcher()
{
    if (!m_fetcher)
        return;
    StreamFrameFetcher* fetcher = m_fetcher;
    // Cleared before the fetcher can be destroyed below, so textureId and fboId answer 0 from here
    // on.
    m_fetcher = nullptr;
    fetcher->removeClient(this);
    Media::publishTexture(0);
    // Tested after this media has left the list: with two sources on one device the first detach
    // leaves one client, the second destroys the fetcher.
    if (fetcher->clients().empty())
        eraseFetcher(fetcher);
    onFetcherChanged();
}

void StreamMedia::eraseFetcher(StreamFrameFetcher* fetcher)
{
    // Searched by pointer, so the result does not depend on the media's device name.
    for (auto it = m_table->begin(); it != m_table->end(); ++it)
        if (it->second.get() == fetcher) {
            m_table->erase(it);
            return;
        }
}

void StreamMedia::setDeviceName(const QString& name)
{
    if (name.isEmpty()) {
        detachFetcher();
        m_deviceName.clear();
        return;
    }
    if (name == m_deviceName) {
        if (m_fetcher) {
            if (!m_fetcher->isStreaming())
                restartStream();
            return;
        }
        attachFetcher(fetcherForDevice(name));
        return;
    }
    // The old device is left before the name changes; if this was its last client, it closes
    // before the new one is opened.
    detachFetcher();
    m_deviceName = name;
    attachFetcher(fetcherForDevice(name));
}

void StreamMedia::restartStream()
{
    auto it = m_table->find(m_deviceName);
    if (it == m_table->end())
        return;
    // The old device closes before the new one opens.
    const std::vector<StreamMedia*> former = it->second->clients();
    // Nobody keeps showing the texture that goes with it.
    for (StreamMedia* media : former) {
        media->m_fetcher = nullptr;
        media->Media::publishTexture(0);
    }
    // Destroys the fetcher together with its client list, which is why the clients were copied and
    // their pointers cleared first.
    m_table->erase(it);
    StreamFrameFetcher* replacement = fetcherForDevice(m_deviceName);
    // This media is attached even if it was not a former client. A null replacement leaves them
    // all without a fetcher, and setting the same name later tries again.
    attachFetcher(replacement);
    for (StreamMedia* media : former)
        if (media != this)
            media->attachFetcher(replacement);
}

} // namespace OV2
