#pragma once

// A media that plays its members one after the other. Members that can draw
// into a given framebuffer (shader, video, GIF) all draw into the playlist's
// own, sized to the largest of them, so players keep one texture; the others
// keep their textures and the playlist publishes the current member's. The
// media bin owns the members; the playlist only refers to them.

#include "Quill/opaquelist.h"
#include "src/media/media.h"
#include "src/media/mediasync.h"

namespace OV2 {

class PlaylistMedia : public Media
{
    Q_OBJECT

public:
    PlaylistMedia();
    ~PlaylistMedia() override;

    int durationMs() const override;
    int positionMs() const override;
    GLuint textureId() const override;
    void advanceTime(double ms) override;
    void publishNoTexture() override;
    QString displayName() const override;
    GLuint fboId() const override { return m_fboId; }
    void setTextureId(GLuint texture) override { m_ownTexture = texture; }
    void setFboId(GLuint fbo) override { m_fboId = fbo; }
    bool supportsExternalFramebuffer() const override { return false; }
    void play() override;
    void pause() override;
    void initDisplay() override;
    void releaseDisplay() override;
    void onIdAssigned() override;
    void restart() override;

    void addMember(Media* member);
    void insertMember(Media* member, int index);
    void removeMember(MediaID id);
    // Out-of-range and negative indices mean the last position.
    void moveMember(MediaID id, int newIndex);
    void selectMedia(MediaID id);
    void selectFirst();
    void selectNext();
    void selectPrevious();
    int currentMemberPositionMs() const;
    std::int64_t currentMemberRemainingMs() const;
    void onMemberTextureChanged(GLuint texture);

    // The selection as a synchronised computer sends it: the first value
    // must be an unsigned int naming a member, anything else is ignored.
    // From another thread it is posted to the playlist's.
    void applySelection(const MediaSync::Args& arguments);
    bool hasSelectionFunction() const { return bool(m_selectFunction); }

    MediaID currentMemberId() const { return m_currentMemberId; }
    std::vector<MediaID> memberIds() const { return m_members.ids(); }
    std::size_t memberCount() const { return m_members.size(); }
    bool hasMember(MediaID id) const { return m_members.contains(id); }
    bool showsOwnTexture() const { return m_showsOwnTexture; }
    GLuint ownTexture() const { return m_ownTexture; }

    // Shown when the playlist has no current member and no name was given.
    void setSourceName(const QString& name) { m_sourceName = name; }

private:
    void onMemberLoaded(MediaID id);
    void onMemberSizeChanged(MediaID id);
    void onMemberReachedEnd(MediaID id);
    void runSelection(MediaID id);
    void startCurrentDisplay();
    void updateSizeFromMembers();
    void takeTexture(GLuint texture);
    Media* currentMember() const;

    Quill::OpaqueList<MediaID, Media*> m_members;
    MediaID m_currentMemberId;
    bool m_showsOwnTexture = true;
    GLuint m_memberTexture = 0;
    GLuint m_fboId = 0;
    GLuint m_ownTexture = 0;
    QString m_sourceName;
    // "/selectDisplayedMediaInPlaylist<id>": the selections made here go to
    // every computer of a network session.
    std::unique_ptr<MediaSync::Function> m_selectFunction;
};

} // namespace OV2
