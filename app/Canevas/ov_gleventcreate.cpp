// Shape creation and drag-and-drop of the canvas interaction: shapes from
// the context menu or from a dragged shape name, players from dropped media,
// project files handed to the application.

#include "app/Canevas/ov_glevent.h"

#include "app/Actions/undoredostack.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_gleventmap.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupobject.h"
#include "app/media/sourcekind.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>

#include <cmath>
#include <memory>
#include <utility>

using namespace OV2;

namespace {
// A static inside the function is built on first use, so an assigner can be installed at any point
// of start-up. It is one object for all canvases and stays empty until setMediaAssigner fills it.
OV_GLEvent::MediaAssigner& mediaAssigner()
{
    static OV_GLEvent::MediaAssigner assigner;
    return assigner;
}

// Ties the text carried by a drag to the kind and point count handed to createShapeAt.
struct ShapeName
{
    const char* text;
    quint8 kind;
    int count;
};
// The dragged text must match a name exactly, case included. Each kind and count here has to be a
// pair that shapePoints knows, or the drag would make no shape.
constexpr ShapeName shapeNames[] = {{"triangle", 0, 3}, {"square", 0, 4}, {"ellipse", 1, 4}, {"player", 3, 4}};

// Only the path part of the URL is tested, so a query does not get in the way: "clip.mov?x=1" is
// tested as "clip.mov".
bool isMediaUrl(const QString& url)
{
    return OV2::isMediaFile(QUrl(url).path());
}

const QString projectExtension = QStringLiteral(".ov");
} // namespace

void OV_GLEvent::setMediaAssigner(MediaAssigner assigner) { mediaAssigner() = std::move(assigner); }

// Gives the corner points around a centre in canvas units. An empty result means that the kind and
// count are not supported, which createShapeAt turns into a null identifier for its callback.
std::vector<Coordinates> OV_GLEvent::shapePoints(quint8 kind, Coordinates at, int count, float ratio)
{
    const float x = at.x, y = at.y;
    // An equilateral triangle with its corners 0.2 from the centre: 0.2 * cos 30° is about 0.1732
    // and 0.2 * sin 30° is 0.1.
    if (kind == 0 && count == 3)
        return {{x, y + 0.2f}, {x + 0.17320508f, y - 0.10000002f}, {x - 0.1732051f, y - 0.09999998f}};
    if (kind == 0 && count == 4)
        return {{x - 0.15f, y + 0.15f}, {x + 0.15f, y + 0.15f}, {x + 0.15f, y - 0.15f}, {x - 0.15f, y - 0.15f}};
    if (kind == 0 && count >= 5 && count <= 10) {
        std::vector<Coordinates> points;
        for (int i = 0; i < count; ++i) {
            // The first corner lies at 270°, that is at (x, y - 0.15), and the angle grows by 360°
            // / count. With six corners the second is at 330°, about (x + 0.13, y - 0.075).
            const double theta = 2.0 * M_PI * i / count + 3.0 * M_PI / 2.0;
            points.emplace_back(x + 0.15f * float(std::cos(theta)), y + 0.15f * float(std::sin(theta)));
        }
        return points;
    }
    // The four points where the outline crosses its axes, 0.15 from the centre; the count plays no
    // part.
    if (kind == 1)
        return {{x, y + 0.15f}, {x + 0.15f, y}, {x, y - 0.15f}, {x - 0.15f, y}};
    // Only the width follows the aspect ratio. At 16:9 the player is about 1.17 wide and 0.66
    // high; the count plays no part here either.
    if (kind == 3)
        return {{x - 0.33f * ratio, y + 0.33f},
                {x + 0.33f * ratio, y + 0.33f},
                {x + 0.33f * ratio, y - 0.33f},
                {x - 0.33f * ratio, y - 0.33f}};
    // Reached for kind 2, for example, or for kind 0 with 2 or 11 corners.
    return {};
}

// Finds, for each sequence that uses this mapping, the group a new shape should join. If two
// sequences share the mapping and a third uses another one, the result has two entries.
ShapeGroupMap OV_GLEvent::groupMapFor(MappingID mapping)
{
    ShapeGroupMap groups;
    if (!SequenceManager::exists())
        return groups;
    SequenceManager* sequences = SequenceManager::instance();
    // A sequence without a current group is left out, and hasCurrentGroup is tested before the
    // group content is dereferenced.
    for (const SceneID id : sequences->sequenceIds())
        if (const SequenceBackend* s = sequences->sequence(id); s && s->mappingId() == mapping && s->hasCurrentGroup())
            groups.emplace(id, quint32(s->currentGroupContent()->groupId));
    return groups;
}

void OV_GLEvent::createShapeAt(quint8 kind, Coordinates position, int count,
                               std::function<void(MappingGeoObjectID)> callback)
{
    if (isPlainDragInProgress()) {
        qInfo().noquote() << "OV_GLEvent: no shape is created while shapes are dragged";
        return;
    }
    // withMap runs its function only when there is a current map and this flag shows whether it
    // did. It is set before the early returns, so the warning below stands for a missing map and
    // nothing else.
    bool ran = false;
    const std::vector<Coordinates> points = shapePoints(kind, position, count, m_widget->playerAspectRatio());
    withMap([&](Mapping& map) {
        ran = true;
        if (points.size() < 3) {
            // The null identifier tells the caller that no shape will come; the drag and drop
            // callbacks both test for it.
            if (callback)
                callback(MappingGeoObjectID());
            return;
        }
        const MappingID mid = map.mappingID();
        const ShapeGroupMap groups = groupMapFor(mid);
        // During a shape drag the shape is made directly, without an undo action, because its
        // final place is not known yet. recordDragIn adds the action when the drag ends and needs
        // the kind kept here.
        if (m_shapeDragIn) {
            m_dragInShapeKind = kind;
            MappingGeoObjectBlueprint blueprint;
            blueprint.type = kind == 3 ? MappingGeoObjectBlueprint::PlayerFromCorners
                                       : (kind == 1 ? MappingGeoObjectBlueprint::EllipseFromPoints
                                                    : MappingGeoObjectBlueprint::CurveFromVertices);
            blueprint.pointsCoordinates = points;
            if (!SequenceManager::exists())
                return;
            // The shape is reported once its group objects exist: until then
            // the edited sequence does not show it, and the drag steps that
            // follow the cursor would leave its outline behind.
            QPointer<OV_GLEvent> self(this);
            // The identifier may come back after this function has returned, even after this
            // object is gone, hence the guarded pointer and the callback captured by value.
            SequenceManager::instance()->addMappingGeoObjectFromBlueprint(
                mid, blueprint, groups, [self, callback](MappingGeoObjectID id) {
                    if (!self)
                        return;
                    // Stored before the callback runs, because the selection step that
                    // dragEnterEvent queues reads this member.
                    self->m_dragInShapeId = id;
                    // The shape catches up with the cursor first, so that a
                    // drag that ended meanwhile records it where it was
                    // dropped.
                    if (callback)
                        callback(id);
                    // True when the drag ended before the identifier arrived, so the record was
                    // put off until now. The flag is cleared first, since recordDragIn sets it
                    // again if the identifier is null.
                    if (self && self->m_createFacePending) {
                        self->m_createFacePending = false;
                        self->recordDragIn();
                    }
                });
            return;
        }
        const CanvasEditActions& actions = CanvasEditActions::installed();
        if (missingAction("shape creation", bool(actions.createFace)))
            return;
        // The null identifier says that no shape exists yet, so the action makes it when pushed.
        // recordDragIn passes the existing shape and true instead.
        pushAction(actions.createFace(mid, kind, points, groups, MappingGeoObjectID(), callback, [] {}), false);
    });
    if (!ran)
        qWarning().noquote() << "OV_GLEvent: no map is being edited, so no shape is created";
}

void OV_GLEvent::recordDragIn()
{
    // A quick drop can end the drag before the shape has been reported. The record then waits for
    // createShapeAt's callback, while the moving points are let go at once.
    if (m_dragInShapeId.isNull()) {
        m_createFacePending = true;
        clearMovingPoints();
        return;
    }
    const CanvasEditActions& actions = CanvasEditActions::installed();
    withMap([&](Mapping& map) {
        const MappingGeoObject* shape = map.mappingGeoObject(m_dragInShapeId);
        if (!shape || missingAction("shape creation", bool(actions.createFace)))
            return;
        // Takes the positions the shape has now, not those it was created with, so a redo brings
        // it back where the drag left it. Tangent points are left out, as shapePoints does not
        // give any either.
        std::vector<Coordinates> positions;
        for (const MappingPoint* p : shape->points())
            if (p->kind() != MappingPointKind::Tangent)
                positions.push_back(p->coordinates());
        // The shape is already in the map, so the action is pushed as done; pushing it as not done
        // would run the creation again.
        pushAction(actions.createFace(map.mappingID(), m_dragInShapeKind, positions, groupMapFor(map.mappingID()),
                                      m_dragInShapeId, {}, {}),
                   true);
    });
    // With the identifier cleared, another call would wait for a creation that is already over.
    // That is why finishShapeDragIn also drops m_shapeDragIn, which the drop handlers test before
    // calling it.
    m_dragInShapeId = MappingGeoObjectID();
    clearMovingPoints();
}

void OV_GLEvent::finishShapeDragIn()
{
    // The creation is recorded before a pending magnet is applied, so an already reported shape is
    // recorded at its position before the snap.
    recordDragIn();
    if (m_magnetPending)
        applyMagnets();
    m_shapeDragIn = false;
}

void OV_GLEvent::dragEnterEvent(QDragEnterEvent* event)
{
    // Without a current map nothing in here runs: the drag is not accepted and m_dragEntered stays
    // as it was.
    withMap([&](Mapping&) {
        m_dragEntered = true;
        const QMimeData* mime = event->mimeData();
        if (mime->hasFormat(QStringLiteral("text/plain")) && m_shapeDragIn) {
            // The same drag left the canvas and came back: the shape it made
            // follows the pointer again from where it re-enters, and no
            // second shape is made.
            event->acceptProposedAction();
            QMouseEvent move(QEvent::MouseMove, event->posF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            mouseMoveEvent(&move);
            return;
        }
        if (mime->hasFormat(QStringLiteral("text/plain"))) {
            event->acceptProposedAction();
            // The last and press positions start at the entry point, so the first move of the drag
            // is measured from there and not from an older gesture.
            m_lastPixel = Coordinates(float(event->pos().x()), float(event->pos().y()));
            m_pressPos = m_widget->widgetToCanvas(m_lastPixel);
            m_lastPos = m_pressPos;
            const QString text = mime->text();
            for (const ShapeName& name : shapeNames) {
                if (text != QLatin1String(name.text))
                    continue;
                // The shape is made at once and recorded when the drag
                // ends: without the record no shape is made.
                if (missingAction("shape creation", bool(CanvasEditActions::installed().createFace)))
                    break;
                // Must be set before createShapeAt, which reads it to choose between the direct
                // creation and the undoable one.
                m_shapeDragIn = true;
                const Coordinates origin = m_pressPos;
                // The origin is captured by value because the shape may be reported after the
                // pointer has moved on; the distance to catch up starts from where the shape was
                // made.
                createShapeAt(name.kind, origin, name.count, [this, origin](MappingGeoObjectID id) {
                    if (id.isNull())
                        return;
                    m_pendingCalls.push_back([this, origin] {
                        withMap([&](Mapping& map) {
                            // Everything else is deselected first, so that the drag carries the
                            // new shape alone.
                            MappingManager::instance()->setAllSelected(map.mappingID(), false, false);
                            MappingManager::instance()->setMappingGeoObjectSelected(map.mappingID(), m_dragInShapeId,
                                                                                    true);
                        });
                        catchUpToMouse(origin);
                    });
                    // Sends a move at the last known pixel, so the move handling runs even if the
                    // pointer is at rest.
                    QMouseEvent move(QEvent::MouseMove, QPointF(m_lastPixel.x, m_lastPixel.y), Qt::NoButton,
                                     Qt::NoButton, Qt::NoModifier);
                    mouseMoveEvent(&move);
                });
                break;
            }
        }
        if (mime->hasUrls() && !mime->urls().isEmpty()) {
            event->acceptProposedAction();
            // The first URL decides for the whole drag. It is put in lower case before the test,
            // so "CLIP.MOV" is tested as "clip.mov".
            if (isMediaUrl(mime->urls().front().toString().toLower()))
                m_mediaDragOver = true;
        }
    });
}

void OV_GLEvent::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
    // Qt delivers drag events instead of mouse moves during a drag and drop, so each one is turned
    // into a move without buttons and takes the same path as an ordinary move.
    QMouseEvent move(QEvent::MouseMove, event->posF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    mouseMoveEvent(&move);
}

void OV_GLEvent::dragLeaveEvent(QDragLeaveEvent*)
{
    // A media drag has made no shape, so there is no gesture to end when it leaves.
    if (!m_dragEntered || m_mediaDragOver)
        return;
    // A leave event carries no position, so the release is placed at the last pixel the canvas
    // knew.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(m_currentPixel.x, m_currentPixel.y), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    mouseReleaseEvent(&release);
}

void OV_GLEvent::dropEvent(QDropEvent* event)
{
    // The clean-up can be reached from here and from assignDroppedMedia. This flag, lowered for
    // each drop, lets only the first of the two run it.
    m_dropHandled = false;
    const QMimeData* mime = event->mimeData();
    m_currentPixel = Coordinates(float(event->posF().x()), float(event->posF().y()));
    m_currentPos = m_widget->widgetToCanvas(m_currentPixel);
    if (mime->hasUrls() && !mime->urls().isEmpty()) {
        const QString first = mime->urls().front().toLocalFile().isEmpty() ? mime->urls().front().toString()
                                                                           : mime->urls().front().toLocalFile();
        m_droppedFiles.clear();
        // Kept in a member because a new player may be reported only after this function has
        // returned, when the event's data is gone. Local files are stored as paths, others as URL
        // text.
        for (const QUrl& url : mime->urls())
            m_droppedFiles << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        event->acceptProposedAction();
        // A project file is ruled out first, so it is opened and never given to a player.
        // m_mediaDragOver was set when the drag entered.
        if (!first.contains(projectExtension) && m_mediaDragOver) {
            withMap([](Mapping& map) { MappingManager::instance()->setAllSelected(map.mappingID(), false, false); });
            // Only players are looked for at the drop point. One that is found takes the media;
            // otherwise a new player is made around that point.
            const MappingGeoObjectID player = selectShapeAt(m_currentPos, false, true);
            if (!player.isNull())
                assignDroppedMedia(player);
            else
                // The player's creation is reported again on each redo,
                // where the drop's own step brings its source back.
                createShapeAt(3, m_currentPos, 4, [this, first = std::make_shared<bool>(true)](MappingGeoObjectID id) {
                    // The flag is shared, so all copies of the callback see the same one. A null
                    // identifier stops the test before the exchange and leaves the flag up for a
                    // later valid report.
                    if (!id.isNull() && std::exchange(*first, false))
                        assignDroppedMedia(id, true);
                });
        } else if (first.contains(projectExtension)) {
            emit m_widget->openFileRequest(first);
        }
    } else if (mime->hasFormat(QStringLiteral("text/plain"))) {
        event->acceptProposedAction();
        // The drop ends the drag as the release of the left button would, through the same
        // handler.
        QMouseEvent release(QEvent::MouseButtonRelease, event->posF(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        mouseReleaseEvent(&release);
    }
    // Skipped when the media went to an existing player, as assignDroppedMedia has then already
    // cleaned up.
    if (!m_dropHandled) {
        m_dragEntered = false;
        if (m_shapeDragIn)
            finishShapeDragIn();
        m_mediaDragOver = false;
        m_dropHandled = true;
    }
}

void OV_GLEvent::assignDroppedMedia(MappingGeoObjectID shape, bool newPlayer)
{
    if (SequenceManager::exists())
        SequenceManager::instance()->applyOnEditedSequence([&](SequenceBackend& sequence) {
            OV_GroupContent* group = sequence.currentGroupContent();
            // The player is looked up by its shape in the current group only, since the assigner
            // needs the scene object that stands for it there.
            const GroupObject* object = group ? group->findGroupObject(shape) : nullptr;
            if (!object) {
                qWarning().noquote() << QStringLiteral("Could not find group object with mgoid %1 in current group !")
                                            .arg(shape.value());
                // Leaves only the inner function; the clean-up below still runs.
                return;
            }
            if (mediaAssigner())
                mediaAssigner()(m_droppedFiles, sequence.id(), group->renderGroupID(), object->sceneObjectID,
                                newPlayer);
            else
                qWarning().noquote() << "OV_GLEvent: dropped media cannot be given to a player here";
        });
    // When a new player is reported after dropEvent has finished, the flag is already up and this
    // is skipped, so a drag begun since then keeps its state.
    if (!m_dropHandled) {
        m_dragEntered = false;
        if (m_shapeDragIn)
            finishShapeDragIn();
        m_mediaDragOver = false;
        m_dropHandled = true;
    }
}
