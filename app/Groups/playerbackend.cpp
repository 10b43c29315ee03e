/*
 * Serves the QML properties of one player by turning them into calls on the map, the editing
 * canvas, the undo stack and the GL manager. The crop and the warp state are read from the map at
 * each call, while the picture, the ratio with its lock and the crop bounds are kept in the
 * backend. The post-shader list works through functions that look the backend up again at each
 * call, so none of them holds this object. All backends share one installed set of canvas
 * functions behind a mutex, and one notifier that passes warping-mode changes on to them. The crop
 * bounds are those of the last computeBounds call; no setter here refreshes them.
 */
#include "app/Groups/playerbackend.h"

#include "app/Actions/resetwarpingaction.h"
#include "app/Actions/setwarpingresolutionaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Groups/playergroupobject.h"
#include "app/Groups/sequenceslink.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "src/appearance/textureappearance.h"
#include "src/core/glmanager.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QPointer>

#include <algorithm>
#include <mutex>

namespace OV2 {

namespace {

// Guards installedCanvas(); both are function-local statics, built at first use, so setCanvas does
// not depend on the order in which other statics are initialised.
std::mutex& canvasMutex()
{
    static std::mutex m;
    return m;
}

PlayerBackend::Canvas& installedCanvas()
{
    static PlayerBackend::Canvas c;
    return c;
}

// Returns a copy taken under the lock, so callers run the canvas functions after the mutex is
// released. A function that came back into setCanvas while the lock was held would deadlock, as
// std::mutex is not recursive.
PlayerBackend::Canvas canvas()
{
    std::lock_guard<std::mutex> guard(canvasMutex());
    return installedCanvas();
}

// Every backend listens to it; the canvas tells it of its warping mode.
class WarpingModeNotifier : public QObject
{
    Q_OBJECT
public:
    // One object for the whole program: the canvas needs no list of the backends, and a new
    // backend joins by connecting to it in its constructor.
    static WarpingModeNotifier& instance()
    {
        static WarpingModeNotifier n;
        return n;
    }
signals:
    // The class has Q_OBJECT inside a .cpp, so playerbackend.moc has to be included at the end;
    // without it the signal has no body to link.
    void warpingModeChanged();
};

// Runs f with the player's texture look under the scene manager's lock;
// false when the look is not (or no longer) there.
template<class F>
bool withTextureLook(const PlayerGroupObject& player, F f)
{
    GLManager* manager = mappingGLManager();
    const GLAppearanceID look = player.textureAppearanceID();
    if (!manager || look.value() == 0)
        return false;
    // The lock covers both the lookup and the call of f, so f must finish its work with the look
    // before it returns and keep no reference to it.
    ThreadAwareLocker guard;
    Scene* scene = manager->scene(player.sceneID, guard);
    if (!scene || !scene->renderGroups().contains(player.renderGroupID))
        return false;
    RenderGroup* group = scene->renderGroup(player.renderGroupID);
    if (!group || !group->hasSceneObject(player.sceneObjectID))
        return false;
    SceneGLObject* object = group->sceneObject(player.sceneObjectID);
    if (!object || !object->appearances().contains(look))
        return false;
    // The identifier may name an appearance of another kind; the cast then gives null and f is not
    // run.
    auto* texture = dynamic_cast<TextureAppearance*>(object->appearances().at(look));
    if (!texture)
        return false;
    f(*texture);
    return true;
}

} // namespace

// Replaces the whole set at once. A default Canvas, with all its functions empty, uninstalls it:
// isBeingWarped then answers false and the other canvas calls do nothing.
void PlayerBackend::setCanvas(Canvas c)
{
    std::lock_guard<std::mutex> guard(canvasMutex());
    installedCanvas() = std::move(c);
}

void PlayerBackend::notifyWarpingModeChanged()
{
    emit WarpingModeNotifier::instance().warpingModeChanged();
}

PlayerBackend::PlayerBackend(PlayerGroupObject* player, Resolver resolver)
    : QObject(nullptr)
    , m_player(player)
    , m_resolver(std::move(resolver))
{
    // Copied from the member because the parameter has already been moved from. The functions
    // below capture this copy and not the backend, so they can be called after the backend is
    // gone: find then gives the current one or null.
    const Resolver find = m_resolver;
    auto finder = [find]() -> PostshaderListBackend* {
        PlayerBackend* b = find ? find() : nullptr;
        return b ? b->postshaderListBackend() : nullptr;
    };
    auto add = [find](const QString& path, GLShaderEffectId requested,
                      std::function<void(GLShaderEffectId)> completion) {
        PlayerBackend* b = find ? find() : nullptr;
        GLManager* manager = mappingGLManager();
        // The completion is answered with a default effect id when there is no backend, manager or
        // texture look yet, so the caller hears back on this path too.
        if (!b || !manager || b->player()->textureAppearanceID().value() == 0) {
            completion(GLShaderEffectId());
            return;
        }
        const PlayerGroupObject& p = *b->player();
        manager->addAppearanceShaderEffect(p.sceneID, p.renderGroupID, p.sceneObjectID, p.textureAppearanceID(), path,
                                           requested, std::move(completion));
    };
    auto remove = [find](GLShaderEffectId effect) {
        PlayerBackend* b = find ? find() : nullptr;
        GLManager* manager = mappingGLManager();
        if (!b || !manager)
            return;
        const PlayerGroupObject& p = *b->player();
        manager->removeAppearanceShaderEffect(p.sceneID, p.renderGroupID, p.sceneObjectID, p.textureAppearanceID(),
                                              effect);
    };
    // Gives 0 for the first position and also when the backend or its texture look cannot be
    // found.
    auto position = [find](GLShaderEffectId effect) -> unsigned {
        PlayerBackend* b = find ? find() : nullptr;
        unsigned index = 0;
        if (b)
            withTextureLook(*b->player(), [&](TextureAppearance& look) { index = look.shaderEffectPosition(effect); });
        return index;
    };
    auto move = [find](unsigned from, unsigned to) {
        PlayerBackend* b = find ? find() : nullptr;
        GLManager* manager = mappingGLManager();
        if (!b || !manager)
            return;
        const PlayerGroupObject& p = *b->player();
        manager->moveAppearanceShaderEffect(p.sceneID, p.renderGroupID, p.sceneObjectID, p.textureAppearanceID(), from,
                                            to);
    };
    auto learnable = [find]() -> QString {
        PlayerBackend* b = find ? find() : nullptr;
        if (!b)
            return QString();
        // For a sequence named Intro and a player named Left this gives "Intro / Left / Effect ",
        // with the trailing space kept.
        return QStringLiteral("%0 / %1 / Effect ").arg(SequencesLink::sequenceNameOf(b->player()->sceneID), b->name());
    };
    m_postshaders = new PostshaderListBackend(finder, add, remove, position, move, learnable, {}, true, {}, this);

    // Signal to signal: one notification from the canvas makes each backend's isBeingWarped
    // binding read again. Qt drops the connection when the backend is destroyed.
    connect(&WarpingModeNotifier::instance(), &WarpingModeNotifier::warpingModeChanged, this,
            &PlayerBackend::warpingModeChanged);
}

// Emitted from the destructor body, while the backend's members still exist, so a listener can
// still read them. QObject's own destroyed signal comes later, when this part of the object is
// gone.
PlayerBackend::~PlayerBackend()
{
    emit aboutToBeDeleted();
}

QString PlayerBackend::name() const
{
    return m_player ? m_player->name() : QString();
}

// Goes from the player to its media id and from there to the installed display name; without a
// player, a source or a name function the text is "(none)".
QString PlayerBackend::sourceName() const
{
    const MediaID media = m_player ? m_player->sourceMediaID() : MediaID();
    const PlayerGroupObject::Sources s = PlayerGroupObject::sources();
    if (media.value() == 0 || !s.displayName)
        return QStringLiteral("(none)");
    return s.displayName(media);
}

void PlayerBackend::refreshPixmap()
{
    if (!m_player)
        return;
    // The picture may arrive after the backend has been deleted, hence the guarded pointer.
    // Without a source the player answers at once, inside this very call.
    const QPointer<PlayerBackend> self(this);
    m_player->requestPreview([self](QPixmap picture) {
        if (!self)
            return;
        // Stored before the signals, because the width and height read in answer to sourceChanged
        // come from this pixmap.
        self->m_pixmap = std::move(picture);
        emit self->sourceChanged();
        emit self->cropAreaChanged();
    });
}

QRectF PlayerBackend::cropArea() const
{
    return m_player ? m_player->cropArea() : QRectF();
}

// Finds how far each edge can be dragged. With the ratio locked, g is the greatest height whose
// matching width still fits right of the crop's left edge, and h the greatest width whose height
// fits below its top. For a crop at (0.25, 0.5) of size 0.5 x 0.25 and ratio 2, g is 0.375 and h
// is 1, which gives top 0.375, left 0, bottom 0.875 and right 1.
void PlayerBackend::computeBounds()
{
    const QRectF c = cropArea();
    if (m_ratioLocked) {
        const float r = m_ratio;
        const float g = std::max(float(1.0 - c.x()) / r, 0.0f);
        const float h = std::max(float(1.0 - c.y()) * r, 0.0f);
        const double top = std::max(c.bottom() - double(g), 0.0);
        const double left = std::max(c.right() - double(h), 0.0);
        const double bottom = std::min(c.top() + double(g), 1.0);
        const double right = std::min(c.left() + double(h), 1.0);
        // The rectangle is only a holder of four numbers: its width field carries the right bound
        // and its height field the bottom bound, as the cropArea...Bound getters expect.
        m_cropBounds = QRectF(left, top, right, bottom);
    } else {
        m_cropBounds = QRectF(0.0, 0.0, 1.0, 1.0);
    }
    emit cropAreaBoundsChanged();
}

// Works out which edge was dragged by comparing the new rectangle with the current one, derives
// the other dimension from the locked ratio, slides the result back inside the media and hands it
// to the player, which writes it to the map and signals the change.
void PlayerBackend::setCropArea(const QRectF& n)
{
    if (!m_player)
        return;
    const QRectF o = cropArea();
    if (n == o)
        return;
    QRectF r = n;
    // A plain move keeps both sizes and skips the ratio step, so only a resize is reshaped.
    const bool sizeChanged = !qFuzzyCompare(n.width(), o.width()) || !qFuzzyCompare(n.height(), o.height());
    if (sizeChanged && m_ratioLocked) {
        const double ratio = double(m_ratio);
        // Top and left are tested first because dragging them changes both position and size,
        // while bottom and right change the size alone. When a corner moves, the height decides:
        // top with left is handled as top, bottom with right as bottom.
        if (n.y() != o.y() && n.height() != o.height()) {
            // The top edge moved.
            r.setY(o.y() + o.height() - n.height());
            const double height = r.height();
            // The width grows to the right with the height. With ratio 1 and x 0, a height of 0.75
            // gives a width of 0.75; with x 0.5 it would end at 1.25, so the old crop is kept
            // instead.
            if (r.x() + height * ratio > 1.0)
                r = o;
            else
                r.setWidth(height * ratio);
        } else if (n.x() != o.x() && n.width() != o.width()) {
            // The left edge moved.
            r.setX(o.x() + o.width() - n.width());
            // The height follows downwards from the top edge: at ratio 2 a width of 0.5 needs a
            // height of 0.25.
            const double width = n.width();
            if (r.y() + width / ratio > 1.0)
                r = o;
            else
                r.setHeight(width / ratio);
        } else if (n.height() != o.height()) {
            // The bottom edge moved.
            const double height = n.height();
            // Here the drag is cut short instead of refused. With ratio 1, x 0.5 and a height of
            // 0.75, the width stops at 0.5 and the height is brought back to 0.5.
            if (r.x() + height * ratio > 1.0) {
                r.setWidth(1.0 - r.x());
                r.setHeight(r.width() / ratio);
            } else {
                r.setWidth(height * ratio);
            }
        } else if (n.width() != o.width()) {
            // The right edge moved.
            const double width = n.width();
            // The same limit for the other axis: the height stops at the media's bottom and the
            // width is derived from it.
            if (r.y() + width / ratio > 1.0) {
                r.setHeight(1.0 - r.y());
                r.setWidth(ratio * r.height());
            } else {
                r.setHeight(width / ratio);
            }
        }
    }
    // Shifts the crop without resizing it: one at x 0.75 with a width of 0.5 is moved to x 0.5.
    if (!QRectF(0.0, 0.0, 1.0, 1.0).contains(r)) {
        if (r.x() + r.width() > 1.0)
            r.moveLeft(1.0 - r.width());
        if (r.y() + r.height() > 1.0)
            r.moveTop(1.0 - r.height());
    }
    m_player->setCropArea(r);
}

void PlayerBackend::setRatioLocked(bool locked)
{
    if (locked == m_ratioLocked)
        return;
    m_ratioLocked = locked;
    emit ratioLockedChanged();
    // Locking takes the ratio from the crop as it stands, in media fractions and not pixels: 0.5 x
    // 0.25 gives 2. A crop without height keeps the earlier ratio, as there is nothing to divide
    // by. Unlocking leaves the ratio alone.
    if (locked) {
        const QRectF c = cropArea();
        if (c.height() > 0.0)
            m_ratio = float(c.width() / c.height());
        emit ratioChanged();
    }
}

void PlayerBackend::setRatio(float ratio)
{
    // A ratio of zero or below would divide the crop edits by nothing.
    if (ratio > 0.0f)
        m_ratio = ratio;
    // Sent for a refused value too, so a bound field reads back the ratio that was kept. The crop
    // itself is not reshaped here; the ratio takes effect at its next resize while locked.
    emit ratioChanged();
}

bool PlayerBackend::isBeingWarped() const
{
    const Canvas c = canvas();
    if (!c.warpedShape || !m_player)
        return false;
    const MappingGeoObjectID warped = c.warpedShape();
    // Zero means that no shape is being warped, so it is ruled out before the comparison;
    // otherwise a player whose shape id is 0 would match it.
    return warped.value() != 0 && warped == m_player->shapeId();
}

// Only asks the canvas and emits nothing: the change comes back through notifyWarpingModeChanged
// once the canvas has made it.
void PlayerBackend::setBeingWarped(bool warped)
{
    const Canvas c = canvas();
    if (!m_player)
        return;
    if (warped && c.enterWarpingMode)
        c.enterWarpingMode(m_player->shapeId());
    else if (!warped && c.exitWarpingMode)
        c.exitWarpingMode();
}

// The map counts grid lines and the panel counts the cells between them, hence the minus one: 5
// lines are 4 subdivisions. Without a player the answer is -1.
int PlayerBackend::warpingColumnSubDiv() const
{
    return m_player ? SetWarpingResolutionAction::currentCount(m_player->mappingID(), m_player->shapeId(), 0) - 1 : -1;
}

int PlayerBackend::warpingRowSubDiv() const
{
    return m_player ? SetWarpingResolutionAction::currentCount(m_player->mappingID(), m_player->shapeId(), 1) - 1 : -1;
}

// Axis 0 is the columns and axis 1 the rows, in the action as in the getters above.
void PlayerBackend::setSubdivisions(int axis, int subdivisions)
{
    if (!m_player)
        return;
    const int count = SetWarpingResolutionAction::currentCount(m_player->mappingID(), m_player->shapeId(), axis);
    // An unchanged value stops here, so it adds no undo step and emits no signal.
    if (count == subdivisions + 1)
        return;
    auto action = std::make_unique<SetWarpingResolutionAction>(m_player->mappingID(), m_player->shapeId(),
                                                               subdivisions + 1, axis);
    // Without an undo stack the action's redo is run directly, so the grid still changes but
    // nothing is recorded.
    if (UndoRedoStack::exists())
        UndoRedoStack::instance()->pushAction(std::move(action), false);
    else
        action->redo([] {});
    if (axis == 0)
        emit warpingColumnSubDivChanged();
    else
        emit warpingRowSubDivChanged();
}

void PlayerBackend::setWarpingColumnSubDiv(int subdivisions)
{
    setSubdivisions(0, subdivisions);
}

void PlayerBackend::setWarpingRowSubDiv(int subdivisions)
{
    setSubdivisions(1, subdivisions);
}

bool PlayerBackend::isWarpingShown() const
{
    const MappingGeoObject* shape = m_player ? m_player->mappingGeoObject() : nullptr;
    return shape && shape->isWarpingShown();
}

void PlayerBackend::setWarpingShown(bool shown)
{
    if (!m_player || shown == isWarpingShown())
        return;
    // Goes straight to the map and not through UndoRedoStack, unlike the changes to the grid
    // itself.
    if (MappingManager::exists())
        MappingManager::instance()->setWarpingShown(m_player->mappingID(), m_player->shapeId(), shown);
    emit isWarpingShownChanged();
}

void PlayerBackend::resetWarping()
{
    // Needs the shape and not just the player: with no shape in the map there is no warp to reset,
    // and no undo step is made.
    if (!m_player || !m_player->mappingGeoObject())
        return;
    auto action = std::make_unique<ResetWarpingAction>(m_player->mappingID(), m_player->shapeId());
    if (UndoRedoStack::exists())
        UndoRedoStack::instance()->pushAction(std::move(action), false);
    else
        action->redo([] {});
}

void PlayerBackend::openClippedInfoDialog()
{
    const Canvas c = canvas();
    if (c.showDisplayModesHelp)
        c.showDisplayModesHelp();
}

void PlayerBackend::openSliceSelector()
{
    const Canvas c = canvas();
    if (c.openSliceSelector)
        c.openSliceSelector(this);
}

} // namespace OV2

#include "playerbackend.moc"
