/*
 * Plays member media one at a time and passes the picture of the current one on as its own.
 * Signals connected in addMember drive it: a load can make the first selection, a size change can
 * resize the shared framebuffer, and an end moves on to the next member. User choices go through
 * selectMedia, which may send them to other computers, and come back through applySelection to
 * runSelection, where the old member is stopped and the new one started. takeTexture records
 * whether the picture lies in the playlist's own texture or in the member's, and textureId answers
 * from that record.
 */
#include "src/media/playlistmedia.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/core/glrenderframebuffer.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QThread>

#include <algorithm>

namespace OV2 {

PlaylistMedia::PlaylistMedia() = default;

PlaylistMedia::~PlaylistMedia()
{
    // The function's callback captures this, so it goes first, before the signals are cut and the
    // GL objects freed.
    m_selectFunction.reset();
    disconnect(this, nullptr, nullptr, nullptr);
    freeGL();
    // The media bin takes members out first; one left here would keep
    // pointing at this playlist.
    if (!ov_verify(m_members.empty(), OV_CHECK_MSG("src/media/playlistmedia", QStringLiteral("Playlist leak")))) {
        for (Media* member : m_members) {
            disconnect(member, nullptr, this, nullptr);
            member->setPlaylist(nullptr);
        }
    }
}

int PlaylistMedia::durationMs() const
{
    int total = 0;
    for (const Media* member : m_members)
        total += member->durationMs();
    return total;
}

int PlaylistMedia::positionMs() const
{
    // Adds the full durations of the members before the current one to its own position. With
    // members of 4000, 6000 and 5000 ms and the second one at 1500, the result is 4000 + 1500 =
    // 5500. The iterator and the index advance together, so the list must iterate in the order of
    // its ids.
    int total = 0;
    const std::vector<MediaID>& ids = m_members.ids();
    auto it = m_members.begin();
    for (std::size_t i = 0; i < ids.size(); ++i, ++it) {
        if (ids[i] == m_currentMemberId)
            return total + (*it)->positionMs();
        total += (*it)->durationMs();
    }
    return total;
}

GLuint PlaylistMedia::textureId() const
{
    return m_showsOwnTexture ? m_ownTexture : m_memberTexture;
}

void PlaylistMedia::advanceTime(double ms)
{
    if (Media* member = currentMember())
        member->advanceTime(ms);
}

void PlaylistMedia::publishNoTexture()
{
    // Clients that still hold the playlist's own texture see it turn transparent instead of
    // keeping the last picture.
    if (isGLInitialized() && m_fboId != 0) {
        GLContextGuard guard(glContext(), glSurface(), GLContextGuard::OnFailure::Fatal, "src/media/playlistmedia",
                             __LINE__);
        if (QOpenGLFunctions_3_3_Core* f = guard.functions())
            GLRenderFramebuffer::clearToTransparent(f, m_fboId);
    }
    Media::publishNoTexture();
}

QString PlaylistMedia::displayName() const
{
    if (const Media* member = currentMember())
        return member->displayName();
    return m_sourceName.isEmpty() ? QStringLiteral("Playlist") : m_sourceName;
}

void PlaylistMedia::play()
{
    if (currentMember())
        startCurrentDisplay();
}

void PlaylistMedia::pause()
{
    // Every member is ended, not just the current one.
    for (Media* member : m_members)
        member->endDisplay();
    publishNoTexture();
}

void PlaylistMedia::initDisplay()
{
    // Allocates only while there is no texture, so a repeated call keeps the existing one. The
    // members are told afterwards, when the ids they have to draw into are known.
    if (m_ownTexture == 0 && isGLInitialized())
        allocateFboAndTexture(&m_fboId, &m_ownTexture, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (Media* member : m_members)
        member->updateFboAndTextureFromPlaylist();
}

void PlaylistMedia::releaseDisplay()
{
    if (!isGLInitialized())
        return;
    GLContextGuard guard(glContext(), glSurface(), GLContextGuard::OnFailure::Fatal, "src/media/playlistmedia",
                         __LINE__);
    deallocateFboAndTexture(&m_fboId, &m_ownTexture, guard.functions());
}

void PlaylistMedia::onIdAssigned()
{
    // The old registration is kept until this method returns, so it ends only after the new one is
    // in place. For media id 12 the name is "/selectDisplayedMediaInPlaylist12".
    auto previous = std::move(m_selectFunction);
    m_selectFunction = MediaSync::registerFunction(
        QStringLiteral("/selectDisplayedMediaInPlaylist%1").arg(mediaId().value()),
        [this](const MediaSync::Args& args) { applySelection(args); });
    // Loaded as soon as it is filed.
    setLoaded(mediaId());
}

void PlaylistMedia::restart()
{
    // Goes straight to runSelection, not through selectMedia, so a restart is not sent to other
    // computers.
    if (!m_members.empty())
        runSelection(m_members.ids().front());
}

void PlaylistMedia::addMember(Media* member)
{
    const MediaID id = member->mediaId();
    ov_assert(!m_members.contains(id), OV_CHECK_MSG("src/media/playlistmedia",
                                                    QStringLiteral("Media with ID %1 already exists").arg(id.value())));
    member->setPlaylist(this);
    m_members.insert(id, member);
    // onMemberReachedEnd moves on only from members in this mode.
    member->setLoopMode(MediaLoopMode::FollowNext);
    ThreadAwareLocker guard;
    const bool loaded = member->lock(guard);
    // Connected under the member's lock, which setLoaded takes before it
    // emits: the signal cannot fall between the check and the connection.
    if (!loaded)
        connect(member, &Media::mediaLoaded, this, [this](MediaID done) { onMemberLoaded(done); },
                Qt::QueuedConnection);
    // What a loaded member starts runs outside its lock: it publishes
    // textures to ressource clients and marks this playlist loaded under
    // this playlist's own lock, of the same rank.
    guard.release();
    if (loaded) {
        member->endDisplay();
        onMemberLoaded(id);
    }
    connect(member, &Media::mediaSizeChanged, this, [this](MediaID changed) { onMemberSizeChanged(changed); });
    connect(member, &Media::durationChanged, this, &Media::durationChanged);
    connect(member, &Media::mediaReachedEnd, this, [this, id] { onMemberReachedEnd(id); });
}

void PlaylistMedia::insertMember(Media* member, int index)
{
    // The member must be filed first: moveMember ignores an id it does not know.
    addMember(member);
    moveMember(member->mediaId(), index);
}

void PlaylistMedia::removeMember(MediaID id)
{
    if (!m_members.contains(id))
        return;
    Media* member = m_members.at(id);
    if (id == m_currentMemberId) {
        // Detached before runSelection ends its display, but still in the list, because
        // runSelection looks the previous member up there. With ids 3, 7 and 9, removing the
        // current 7 selects 9, and removing the current 9 wraps to 3. Removing the last member
        // leaves a null current id, so the next member to load is selected.
        member->setPlaylist(nullptr);
        if (m_members.size() <= 1) {
            publishTexture(0);
            m_currentMemberId = MediaID();
        } else {
            const std::vector<MediaID>& ids = m_members.ids();
            const std::size_t at = m_members.indexOf(id);
            // Taken out here and on every computer alike: no call.
            runSelection(at + 1 < ids.size() ? ids[at + 1] : ids.front());
        }
    }
    m_members.remove(id);
    disconnect(member, nullptr, this, nullptr);
    // The member is deleted right after; it must not reach this playlist.
    member->setPlaylist(nullptr);
    updateSizeFromMembers();
}

void PlaylistMedia::moveMember(MediaID id, int newIndex)
{
    if (!m_members.contains(id))
        return;
    // A negative index wraps to a huge unsigned one, -1 to 4294967295, and so falls under the
    // out-of-range rule.
    m_members.move(m_members.indexOf(id), static_cast<unsigned>(newIndex));
}

void PlaylistMedia::selectMedia(MediaID id)
{
    // In a network session every computer makes the same choice; alone (or
    // with no session) the call comes straight back here.
    if (m_selectFunction)
        m_selectFunction->call({std::uint32_t(id.value())});
    else
        runSelection(id);
}

void PlaylistMedia::applySelection(const MediaSync::Args& arguments)
{
    const std::uint32_t* id = netsync::argumentAs<std::uint32_t>(arguments, 0);
    if (!id)
        return;
    const MediaID member(*id);
    // Selection touches members and GL state, so it runs on the playlist's thread. The queued call
    // carries the id and not a pointer: the member may be gone by then, and runSelection checks
    // again.
    if (QThread::currentThread() == thread())
        runSelection(member);
    else
        QMetaObject::invokeMethod(this, [this, member] { runSelection(member); }, Qt::QueuedConnection);
}

void PlaylistMedia::selectFirst()
{
    if (!m_members.empty())
        selectMedia(m_members.ids().front());
}

void PlaylistMedia::selectNext()
{
    if (m_members.empty())
        return;
    const std::vector<MediaID>& ids = m_members.ids();
    const auto it = std::find(ids.begin(), ids.end(), m_currentMemberId);
    // Wraps around: with ids 3, 7 and 9, the one after 9 is 3. Without a current member the first
    // is chosen. selectPrevious mirrors this, going from 3 to 9 and falling back to the last.
    if (it == ids.end() || std::next(it) == ids.end())
        selectMedia(ids.front());
    else
        selectMedia(*std::next(it));
}

void PlaylistMedia::selectPrevious()
{
    if (m_members.empty())
        return;
    const std::vector<MediaID>& ids = m_members.ids();
    const auto it = std::find(ids.begin(), ids.end(), m_currentMemberId);
    if (it == ids.end() || it == ids.begin())
        selectMedia(ids.back());
    else
        selectMedia(*std::prev(it));
}

int PlaylistMedia::currentMemberPositionMs() const
{
    const Media* member = currentMember();
    return member ? member->positionMs() : 0;
}

std::int64_t PlaylistMedia::currentMemberRemainingMs() const
{
    const Media* member = currentMember();
    return member ? member->remainingMs() : 0;
}

void PlaylistMedia::onMemberTextureChanged(GLuint texture)
{
    // Recorded even when it is not published, so textureId() stays up to date for a member that is
    // stopped at its end.
    takeTexture(texture);
    const Media* member = currentMember();
    if (!member || member->isStoppedAtEnd())
        return;
    publishTexture(textureId());
}

void PlaylistMedia::onMemberLoaded(MediaID id)
{
    // The load signal is queued and can arrive after the member was removed.
    if (!m_members.contains(id))
        return;
    // The size is settled before the selection, so the first member starts with a framebuffer that
    // fits.
    if (m_members.at(id)->supportsExternalFramebuffer())
        updateSizeFromMembers();
    // The first member to finish loading is shown first.
    if (m_currentMemberId.isNull())
        runSelection(id);
    setLoaded(mediaId());
}

void PlaylistMedia::onMemberSizeChanged(MediaID id)
{
    if (m_members.contains(id) && m_members.at(id)->supportsExternalFramebuffer())
        updateSizeFromMembers();
}

void PlaylistMedia::onMemberReachedEnd(MediaID id)
{
    if (!m_members.contains(id))
        return;
    // The playlist's end is announced before selectNext wraps to the first member.
    if (m_members.ids().back() == id)
        emit mediaReachedEnd();
    // Looked up again because a receiver of the signal above may have removed the member.
    if (m_members.contains(id) && m_members.at(id)->loopMode() == MediaLoopMode::FollowNext)
        selectNext();
}

void PlaylistMedia::runSelection(MediaID id)
{
    if (!m_members.contains(id))
        return;
    // Selecting the current member again skips this block and only resets its playback. That is
    // how a playlist with a single member starts over when selectNext returns the same id.
    if (!m_currentMemberId.isNull() && m_currentMemberId != id && m_members.contains(m_currentMemberId)) {
        Media* previous = m_members.at(m_currentMemberId);
        previous->endDisplay();
        previous->resetPlayback();
    }
    // Set before the display starts, because startCurrentDisplay finds its member through this id.
    m_currentMemberId = id;
    m_members.at(id)->resetPlayback();
    if (isDisplaying())
        startCurrentDisplay();
    publishTexture(textureId());
}

void PlaylistMedia::startCurrentDisplay()
{
    Media* member = currentMember();
    if (!member)
        return;
    member->startDisplayWhenLoaded();
    takeTexture(member->textureId());
    if (!member->isStoppedAtEnd())
        publishTexture(textureId());
}

void PlaylistMedia::updateSizeFromMembers()
{
    if (m_members.empty())
        return;
    // Width and height are maximised separately: 1920 x 1080 and 1280 x 1440 give 1920 x 1440. The
    // result is never below 2 x 2.
    int w = 2, h = 2;
    // The members that draw into the playlist's framebuffer decide its size.
    for (const Media* member : m_members) {
        if (!member->supportsExternalFramebuffer())
            continue;
        w = std::max(w, member->width());
        h = std::max(h, member->height());
    }
    // An unchanged size returns here, which spares the framebuffer and the running display a
    // rebuild.
    if (w == width() && h == height())
        return;
    setWidth(w);
    setHeight(h);
    if (isDisplayInitialized()) {
        // Released first because initDisplay allocates only when there is no texture; it then
        // hands the new ids to the members.
        releaseDisplay();
        initDisplay();
        setDisplayInitialized(true);
    }
    if (isDisplaying())
        play();
}

void PlaylistMedia::takeTexture(GLuint texture)
{
    // With own texture 5, a 5 sets the flag, while 8 is kept as the member's texture. A 0 counts
    // as a member's texture even when the own one is also 0, so textureId() then returns 0.
    if (texture != 0 && texture == m_ownTexture) {
        m_showsOwnTexture = true;
        m_memberTexture = 0;
    } else {
        m_showsOwnTexture = false;
        m_memberTexture = texture;
    }
}

Media* PlaylistMedia::currentMember() const
{
    if (m_currentMemberId.isNull() || !m_members.contains(m_currentMemberId))
        return nullptr;
    return m_members.at(m_currentMemberId);
}

} // namespace OV2
