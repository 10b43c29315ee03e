/*
 * Ties a group's player to its map shape, its source and its QML backend. The crop lives in the
 * map and the source is found through functions installed with setSources, so the player stores
 * neither. The constructor creates the backend and the destructor deletes it. Saving adds the
 * media and the post shaders to the base record; loading restores the base part, then the post
 * shaders, then the source, each step starting from the completion of the one before.
 */
#include "app/Groups/playergroupobject.h"

#include "app/Effects/effect.h"
#include "app/Groups/playerbackend.h"
#include "app/widgeticons.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QPointer>

#include <mutex>

namespace OV2 {

namespace {

// Guards installedSources(), which is read and replaced as a whole.
std::mutex& sourcesMutex()
{
    static std::mutex m;
    return m;
}

PlayerGroupObject::Sources& installedSources()
{
    static PlayerGroupObject::Sources s;
    return s;
}

QPixmap checkerboard()
{
    OV2::initWidgetIcons();
    QPixmap picture(QStringLiteral(":/icones/misc/checkerboard.png"));
    if (picture.isNull()) {
        // Drawn alike when the picture cannot be read.
        QImage image(16, 16, QImage::Format_ARGB32);
        // Squares of 8 pixels, white at the top left: pixel (3, 12) gives 0 + 1, which is odd and
        // so grey, while (9, 12) gives 1 + 1 and is white.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixelColor(x, y, ((x / 8 + y / 8) % 2) ? QColor(204, 204, 204) : QColor(255, 255, 255));
        picture = QPixmap::fromImage(image);
    }
    return picture;
}

} // namespace

void PlayerGroupObject::setSources(Sources s)
{
    std::lock_guard<std::mutex> guard(sourcesMutex());
    installedSources() = std::move(s);
}

// A copy, so that the functions are called without holding the mutex and stay valid even if
// setSources replaces them meanwhile.
PlayerGroupObject::Sources PlayerGroupObject::sources()
{
    std::lock_guard<std::mutex> guard(sourcesMutex());
    return installedSources();
}

PlayerGroupObject::PlayerGroupObject(OV_GroupContent* groupContent, Locator locator,
                                     const MappingGeoObjectID& mappingGeoObjectID, const MappingID& mappingID,
                                     const SceneID& sceneID, const RenderGroupID& renderGroupID,
                                     const SceneObjectID& sceneObjectID, const quint32& groupID, const quint32& order,
                                     bool visible)
    : GroupObject(groupContent, std::move(locator), mappingGeoObjectID, mappingID, sceneID, renderGroupID,
                  sceneObjectID, groupID, order, visible)
{
    // The parameter has been moved into the base class and also hides the method of the same name,
    // so the locator is read back through this->. The resolver built on it looks the player up at
    // each call and gives null once there is none.
    const Locator find = this->locator();
    m_backend = new PlayerBackend(this, [find]() -> PlayerBackend* {
        auto* player = find ? qobject_cast<PlayerGroupObject*>(find()) : nullptr;
        return player ? player->backend() : nullptr;
    });
    connect(this, &GroupObject::nameChanged, m_backend, &PlayerBackend::nameChanged);
}

PlayerGroupObject::~PlayerGroupObject()
{
    // The backend has no QObject parent, so it is deleted by hand. Doing it in this body means
    // that listeners of aboutToBeDeleted can still read the player through it.
    delete m_backend;
    m_backend = nullptr;
}

PlayerBackend* PlayerGroupObject::resolvePlayerBackend() const
{
    // The player found may be another object than this one, if it was recreated under the same
    // identifiers.
    auto* player = locator() ? qobject_cast<PlayerGroupObject*>(locator()()) : nullptr;
    return player ? player->backend() : nullptr;
}

QRectF PlayerGroupObject::cropArea() const
{
    if (!MappingManager::exists())
        return QRectF();
    return MappingManager::instance()->playerCropArea(mappingID(), shapeId());
}

void PlayerGroupObject::setCropArea(const QRectF& area)
{
    if (MappingManager::exists())
        MappingManager::instance()->setPlayerCropArea(mappingID(), shapeId(), area, [] {});
    // Emitted here so that bindings read the crop again from the map, whether the change came from
    // the backend or straight to the player.
    if (m_backend)
        emit m_backend->cropAreaChanged();
}

MediaID PlayerGroupObject::sourceMediaID() const
{
    const Sources s = sources();
    return s.sourceMediaOf ? s.sourceMediaOf(this) : MediaID();
}

void PlayerGroupObject::requestPreview(std::function<void(QPixmap)> callback) const
{
    if (!callback)
        return;
    const MediaID media = sourceMediaID();
    GLManager* manager = mappingGLManager();
    // On this path the callback runs before requestPreview returns; callers must be ready for both
    // an immediate and a later answer.
    if (media.value() == 0 || !manager) {
        callback(checkerboard());
        return;
    }
    manager->requestMediaPreview(media, [callback](QPixmap&& picture) { callback(std::move(picture)); });
}

GLAppearanceID PlayerGroupObject::textureAppearanceID() const
{
    // The backend's shader functions read the 0 as "no look yet" and then add nothing.
    return hasEffect(Effect::PlayerTexture) ? getAppearanceID(Effect::PlayerTexture) : GLAppearanceID();
}

std::unique_ptr<GroupObjectBlueprint> PlayerGroupObject::blueprint() const
{
    std::unique_ptr<GroupObjectBlueprint> record = GroupObject::blueprint();
    // Both fields are set even when there is nothing to save, as media 0 and an empty list,
    // because initFromBlueprint refuses a record in which either is absent.
    record->mediaID = sourceMediaID();
    record->postShaders = m_backend && m_backend->postshaderListBackend()
                              ? m_backend->postshaderListBackend()->blueprints()
                              : PostshaderListBackend::Records();
    return record;
}

void PlayerGroupObject::initFromBlueprint(std::shared_ptr<const GroupObjectBlueprint> blueprint,
                                          std::function<void()> done)
{
    // Shared by the nested callbacks below, each of which holds a copy of the pointer. An empty
    // done becomes a function that does nothing, so no path has to test it before the call.
    auto finish = std::make_shared<std::function<void()>>(done ? std::move(done) : std::function<void()>([] {}));
    if (!ov_verify(blueprint != nullptr, OV_CHECK_MSG("app/Groups/playergroupobject",
                                                      QStringLiteral("Trying to init GroupObject from a non-existing blueprint")))) {
        (*finish)();
        return;
    }
    const QPointer<PlayerGroupObject> self(this);
    // The steps may end after the player has been deleted, so self is checked again in each of
    // them. The captured blueprint keeps the record alive until the last step is through. Each
    // early exit still calls finish, or the caller would wait for ever.
    GroupObject::initFromBlueprint(blueprint, [self, blueprint, finish] {
        if (!self) {
            (*finish)();
            return;
        }
        if (!ov_verify(blueprint->mediaID.has_value() && blueprint->postShaders.has_value(),
                       OV_CHECK_MSG("app/Groups/playergroupobject", QStringLiteral("Blueprint should have player fields")))) {
            (*finish)();
            return;
        }
        PostshaderListBackend* list = self->m_backend ? self->m_backend->postshaderListBackend() : nullptr;
        // The last step. The result of attachPlayerToSource is not needed, as the completion runs
        // in both cases.
        auto attach = [self, blueprint, finish] {
            const MediaID media = *blueprint->mediaID;
            const Sources s = sources();
            if (!self || media.value() == 0 || !s.attachPlayerToSource) {
                (*finish)();
                return;
            }
            s.attachPlayerToSource(media, self.data(), [finish] { (*finish)(); });
        };
        // Without a list there are no shaders to wait for, and the source is attached directly.
        if (!list) {
            attach();
            return;
        }
        list->loadFromBlueprints(*blueprint->postShaders, attach);
    });
}

} // namespace OV2
