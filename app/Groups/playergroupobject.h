#pragma once

// The group object of a player: a warp-grid shape of a group that shows a
// media through the texture look the group's effects backend gives it. It
// owns the player's QML backend. GUI thread.

#include "app/Groups/groupobject.h"

#include <QPixmap>
#include <QRectF>
#include <QString>

#include <functional>

namespace OV2 {

class PlayerBackend;

class PlayerGroupObject : public GroupObject
{
    Q_OBJECT

public:
    // Where a player finds the source attached to it. The sources controller
    // installs it; without one a player has no source.
    struct Sources
    {
        // The media of the first source the player is connected to (0: none).
        std::function<MediaID(const PlayerGroupObject*)> sourceMediaOf;
        // The display name of the media of that source.
        std::function<QString(MediaID)> displayName;
        // Connects the player to each source of the media, then runs the
        // completion; false (completion at once) when no source has it.
        std::function<bool(MediaID, PlayerGroupObject*, std::function<void()>)> attachPlayerToSource;
    };
    static void setSources(Sources sources);
    static Sources sources();

    PlayerGroupObject(OV_GroupContent* groupContent, Locator locator, const MappingGeoObjectID& mappingGeoObjectID,
                      const MappingID& mappingID, const SceneID& sceneID, const RenderGroupID& renderGroupID,
                      const SceneObjectID& sceneObjectID, const quint32& groupID, const quint32& order, bool visible);
    ~PlayerGroupObject() override;

    int type() const override { return 1; }
    std::unique_ptr<GroupObjectBlueprint> blueprint() const override;
    void initFromBlueprint(std::shared_ptr<const GroupObjectBlueprint> blueprint, std::function<void()> done) override;

    PlayerBackend* backend() const { return m_backend; }
    // The backend of the current player of this object's identifiers; null
    // once it is gone.
    PlayerBackend* resolvePlayerBackend() const;

    // The crop rectangle in media coordinates ((0, 0) top left); null when
    // the map is gone.
    QRectF cropArea() const;
    void setCropArea(const QRectF& area);
    // The attached source's media (0 without source).
    MediaID sourceMediaID() const;
    // The source's current picture, or the checkerboard at once without one.
    void requestPreview(std::function<void(QPixmap)> callback) const;
    // The player's texture look (0 before the effects backend gave it one).
    GLAppearanceID textureAppearanceID() const;

private:
    PlayerBackend* m_backend = nullptr;
};

} // namespace OV2
