/*
 * Models one output display of the set-up: its rectangle, name, destination and handles are held
 * here, while blending, rotation, colour, gamma and warp resolution are read back from the
 * projection. Setters typically compare with the present value, record undo, write to the
 * projection and then emit a signal. Operations that have to wait take a continuation and are
 * strung together with runSequentially and metaCallback; their lambdas hold the display by
 * QPointer and give up once it is gone. initializeFromBlueprint drives the same setters in a fixed
 * order, and toBlueprint takes the matching snapshot.
 */
#include "app/outputs/outputdisplaybackend.h"

#include "app/Help/ov_orvane.h"
#include "app/windowservices.h"
#include "app/outputs/displaycoordinates.h"
#include "app/outputs/outputdisplayhandlebackend.h"
#include "app/outputs/outputsetupbackend.h"

#include <QPointer>
#include <QScreen>

#include <cmath>
#include <deque>
#include <limits>

namespace OV2 {

namespace {

using Continuation = OutputDisplayBackend::Continuation;

// Continuations are optional, and calling an empty std::function throws, so they are run through
// here.
void finish(const Continuation& done)
{
    if (done)
        done();
}

// The tolerance is absolute, about 0.00000012. From 1.0 upward neighbouring floats lie at least
// that far apart, so there the test amounts to plain equality; it forgives rounding only for
// smaller values.
bool sameFloat(float a, float b)
{
    return std::fabs(a - b) < std::numeric_limits<float>::epsilon();
}

QVector2D toQt(const glm::vec2& v)
{
    return QVector2D(v.x, v.y);
}

glm::vec2 toGlm(const QVector2D& v)
{
    return glm::vec2(v.x(), v.y());
}

// The position of an id in the grid's handle list, -1 when absent.
int indexOf(const std::vector<HandleID>& ids, HandleID id)
{
    for (std::size_t k = 0; k < ids.size(); ++k) {
        if (ids[k] == id)
            return int(k);
    }
    return -1;
}

// The projection's handleIds contains the corner ids too, so code that wants the remaining grid
// points filters with this.
bool isCornerId(const ProjectionState& state, HandleID id)
{
    for (HandleID corner : state.cornerIds) {
        if (corner == id)
            return true;
    }
    return false;
}

// Rotates about the origin by theta radians: (1, 0) turned by a quarter turn becomes (0, 1). Feed
// it normalized coordinates, since in pixels an oblong display would distort the result.
QVector2D turned(const QVector2D& v, float theta)
{
    const float c = std::cos(theta), s = std::sin(theta);
    return QVector2D(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
}

} // namespace

OutputDisplayBackend::OutputDisplayBackend(OutputProjections* projections) : m_projections(projections) {}

OutputDisplayBackend::~OutputDisplayBackend()
{
    // Comes first, so that deleting the projection below cannot call onProjectionSoonDeleted on an
    // object that is already being taken apart.
    QObject::disconnect(m_soonDeletedConnection);
    clearHandles();
    // An id of 0 means this display never got a projection or has none now.
    if (m_projections && m_projectionID != 0)
        m_projections->deleteProjection(m_projectionID);
}

// False as well when no window services exist, so the absence of a window does not block anything.
bool OutputDisplayBackend::mainWindowClosing()
{
    const OV2::WindowServices* window = OV2::WindowServices::existing();
    return window && window->isClosing();
}

// The common source of the reads below. It asks for a fresh snapshot on each call, so a method
// needing several values that belong together should call it once and keep the result. It is empty
// without m_projections, so a filled result also proves that pointer usable.
std::optional<ProjectionState> OutputDisplayBackend::projectionState() const
{
    if (!m_projections)
        return std::nullopt;
    return m_projections->state(m_projectionID);
}

void OutputDisplayBackend::setProjectionId(OutputProjectionID id)
{
    // Handles attached to the former projection say nothing about a new one; clearing the flag
    // makes initializeFromBlueprint attach them again at its end. Setting the same id once more
    // leaves the flag as it was.
    if (id != m_projectionID)
        m_handlesAttached = false;
    m_projectionID = id;
    // The old connection goes before the new one is made; otherwise calling this twice would have
    // onProjectionSoonDeleted run twice per signal.
    QObject::disconnect(m_soonDeletedConnection);
    if (m_projections)
        m_soonDeletedConnection = connect(m_projections, &OutputProjections::projectionSoonDeleted, this,
                                          &OutputDisplayBackend::onProjectionSoonDeleted);
}

// Callers run this before they write, so that the owner is asked to save while the old value is
// still in place.
void OutputDisplayBackend::recordUndo()
{
    // Putting a saved state back (after a window was closed) is no edit.
    if (m_recordsUndo && m_owner && !m_applyingBlueprint)
        m_owner->pushUndoState();
}

// ----- Reads from the projection -----

int OutputDisplayBackend::warpPoints(int axis, int fallback) const
{
    const std::optional<ProjectionState> state = projectionState();
    if (!state)
        return fallback;
    return axis == 0 ? state->warpPointsAxis0 : state->warpPointsAxis1;
}

// The projection counts points while the set-up counts the divisions between them: 6 points make 5
// columns. The fallback of 6 thus shows 5 columns as long as there is no projection.
int OutputDisplayBackend::warpingColumnsNumber() const
{
    return warpPoints(0, 6) - 1;
}

int OutputDisplayBackend::warpingRowsNumber() const
{
    return warpPoints(1, 6) - 1;
}

bool OutputDisplayBackend::isSoftEdgeToggled() const
{
    const auto state = projectionState();
    return state ? state->edgeBlendingEnabled : false;
}

// A side counts as overlapped as soon as its pixel count differs from 0; there is no separate flag
// to keep in step.
bool OutputDisplayBackend::isOverlapped(EdgeSide side) const
{
    const auto state = projectionState();
    return state ? state->overlaps.at(side) != 0 : false;
}

bool OutputDisplayBackend::blendingCurveEnabled(EdgeSide side) const
{
    const auto state = projectionState();
    return state ? state->blendingDirections.at(side) : false;
}

float OutputDisplayBackend::blendingCurve(EdgeSide side) const
{
    const auto state = projectionState();
    return state ? state->blendingCurves.at(side) : 0.0f;
}

int OutputDisplayBackend::orientationAngle() const
{
    const auto state = projectionState();
    return state ? state->rotation : 0;
}

// White without a projection, which is not the default colour tested for below, so both reads
// agree in that case.
QColor OutputDisplayBackend::testGridColor() const
{
    const auto state = projectionState();
    return state ? state->testGridColor : QColor::fromRgbF(1.0, 1.0, 1.0, 1.0);
}

// The default is opaque black; the alpha value takes part in the comparison.
bool OutputDisplayBackend::isDefaultTestGridColor() const
{
    const auto state = projectionState();
    return state ? state->testGridColor == QColor(0, 0, 0, 255) : false;
}

// The four keys are present even without a projection, with 0 pixels each, so a reader need not
// test for them.
QVariantMap OutputDisplayBackend::overlapPixelMap() const
{
    const auto state = projectionState();
    auto value = [&state](EdgeSide side) { return state ? int(state->overlaps.at(side)) : 0; };
    QVariantMap map;
    map.insert(QStringLiteral("top"), value(EdgeSide::Top));
    map.insert(QStringLiteral("bottom"), value(EdgeSide::Bottom));
    map.insert(QStringLiteral("right"), value(EdgeSide::Right));
    map.insert(QStringLiteral("left"), value(EdgeSide::Left));
    return map;
}

// Reports whether the warp grid was displayable when the snapshot was taken; false without a
// projection.
bool OutputDisplayBackend::isValid() const
{
    const auto state = projectionState();
    return state ? state->warpingValid : false;
}

// Derived, not stored: gamma correction applies as soon as one side overlaps. With overlaps of 0,
// 0, 0 and 40 pixels it is true, with four zeros false. Whatever changes overlaps therefore has to
// announce this value as well, as setOverlaps does.
bool OutputDisplayBackend::gammaCorrectionEnabled() const
{
    const auto state = projectionState();
    if (!state)
        return false;
    for (EdgeSide side : allEdgeSides) {
        if (state->overlaps.at(side) != 0)
            return true;
    }
    return false;
}

float OutputDisplayBackend::gammaCorrection() const
{
    const auto state = projectionState();
    return state ? state->gammaCorrection : 0.0f;
}

// ----- Plain writes -----

void OutputDisplayBackend::setName(const QString& name)
{
    // The name is held here and not in the projection, so the comparison works without one.
    if (name == m_name)
        return;
    recordUndo();
    m_name = name;
    emit nameChanged();
}

void OutputDisplayBackend::setSoftEdgeToggled(bool on)
{
    if (on == isSoftEdgeToggled())
        return;
    recordUndo();
    if (m_projections)
        m_projections->setEdgeBlendingEnabled(m_projectionID, on);
    emit isSoftEdgeToggledChanged();
}

void OutputDisplayBackend::setBlendingCurveEnabled(EdgeSide side, bool on)
{
    if (on == blendingCurveEnabled(side))
        return;
    recordUndo();
    if (m_projections)
        m_projections->setEdgeBlendingDirectionEnabled(m_projectionID, side, on);
    emitBlendingEnabledChanged(side);
}

void OutputDisplayBackend::setBlendingCurve(EdgeSide side, float curve)
{
    if (sameFloat(curve, blendingCurve(side)))
        return;
    recordUndo();
    if (m_projections)
        m_projections->setEdgeBlendingCurve(m_projectionID, side, curve);
    emitBlendingCurveChanged(side);
}

void OutputDisplayBackend::setTestGridColor(const QColor& color)
{
    // Past this point m_projections is known to be set, which is why it is used below without a
    // test.
    if (!projectionState())
        return;
    // While a blueprint is applied an equal colour is still written, and both signals are sent.
    if (color == testGridColor() && !m_applyingBlueprint)
        return;
    // The colour may be equal here when a blueprint is being applied, and then there is nothing to
    // undo.
    if (color != testGridColor())
        recordUndo();
    m_projections->setTestGridColor(m_projectionID, color);
    emit testGridColorChanged();
    emit isDefaultTestGridColorChanged();
}

void OutputDisplayBackend::setIsDefaultTestGridColor(bool on)
{
    if (on)
        setTestGridColor(QColor(0, 0, 0, 255));
    // Switching off changes no colour, as there is none to go back to. The signal is sent all the
    // same, so that a bound control reads the real value again instead of keeping the one it was
    // clicked to.
    emit isDefaultTestGridColorChanged();
}

void OutputDisplayBackend::setGammaCorrection(float gamma)
{
    if (sameFloat(gamma, gammaCorrection()))
        return;
    recordUndo();
    if (m_projections)
        m_projections->setGammaCorrection(m_projectionID, gamma);
    emit gammaCorrectionChanged();
}

void OutputDisplayBackend::emitOverlappedChanged(EdgeSide side)
{
    switch (side) {
    case EdgeSide::Top: emit isOverlappedTopChanged(); break;
    case EdgeSide::Right: emit isOverlappedRightChanged(); break;
    case EdgeSide::Bottom: emit isOverlappedBottomChanged(); break;
    case EdgeSide::Left: emit isOverlappedLeftChanged(); break;
    }
}

void OutputDisplayBackend::emitBlendingCurveChanged(EdgeSide side)
{
    switch (side) {
    case EdgeSide::Top: emit blendingCurveTopChanged(); break;
    case EdgeSide::Right: emit blendingCurveRightChanged(); break;
    case EdgeSide::Bottom: emit blendingCurveBottomChanged(); break;
    case EdgeSide::Left: emit blendingCurveLeftChanged(); break;
    }
}

void OutputDisplayBackend::emitBlendingEnabledChanged(EdgeSide side)
{
    switch (side) {
    case EdgeSide::Top: emit blendingCurveTopEnabledChanged(); break;
    case EdgeSide::Right: emit blendingCurveRightEnabledChanged(); break;
    case EdgeSide::Bottom: emit blendingCurveBottomEnabledChanged(); break;
    case EdgeSide::Left: emit blendingCurveLeftEnabledChanged(); break;
    }
}

// Writes the sides contained in the map and leaves the others alone. It pushes no undo state of
// its own.
void OutputDisplayBackend::setOverlaps(const EdgeSideMap<int>& overlaps)
{
    const auto state = projectionState();
    if (!state)
        return;
    // Kept from before the writes, since the signals below depend on the difference between old
    // and new.
    const EdgeSideMap<qint32> old = state->overlaps;
    const bool gammaWasEnabled = gammaCorrectionEnabled();
    bool changed = false;
    for (const auto& [side, pixels] : overlaps) {
        m_projections->setOverlap(m_projectionID, side, pixels);
        const int before = old.at(side);
        // The overlapped flag changes only when the count leaves or reaches 0. Going from 40 to 0
        // emits it; going from 40 to 60 merely marks the pixel map as changed.
        if ((before == 0) != (pixels == 0))
            emitOverlappedChanged(side);
        if (before != pixels)
            changed = true;
    }
    if (changed)
        emit overlapPixelMapChanged();
    // Compared after the whole loop, because moving an overlap from one side to another leaves the
    // value as it was.
    if (gammaCorrectionEnabled() != gammaWasEnabled)
        emit gammaCorrectionEnabledChanged();
}

// ----- Geometry and warp grid -----

void OutputDisplayBackend::setGeometry(const QRect& requested, Continuation done)
{
    // Compared with the stored rectangle, which may be larger than the one last asked for because
    // of the minimum below.
    const bool unchanged = requested.x() == m_geometry.x() && requested.y() == m_geometry.y()
                           && requested.width() == m_geometry.width() && requested.height() == m_geometry.height();
    // Applying a blueprint still sends an unchanged rectangle on, since the projection may be a
    // re-created one that does not know it yet. It then leaves at the second test, without a
    // signal.
    if (unchanged && !m_applyingBlueprint) {
        finish(done);
        return;
    }
    recordUndo();
    if (m_projections)
        m_projections->setSourceRect(m_projectionID, requested);
    if (unchanged) {
        finish(done);
        return;
    }
    // The handles' pixel positions refer to the old rectangle, so it is needed after m_geometry
    // has been overwritten.
    const QRect previous = m_geometry;
    // A request of 50 x 300 is stored as 100 x 300, while the projection was given 50 x 300 above.
    m_geometry = requested;
    // The set-up keeps a display at least 100 x 100; the projection shows
    // what was asked.
    if (m_geometry.width() < 100)
        m_geometry.setWidth(100);
    if (m_geometry.height() < 100)
        m_geometry.setHeight(100);
    emit geometryChanged();

    const bool resized = requested.width() != previous.width() || requested.height() != previous.height();
    // An empty old rectangle offers no scale to convert from, and a mere move changes nothing for
    // the handles, whose pixels count from the display's own top-left corner.
    if (!(previous.width() > 0 && previous.height() > 0) || !resized) {
        finish(done);
        return;
    }
    QList<OutputDisplayHandleBackend*> handles = cornerHandleList() + warpingHandleList();
    if (handles.isEmpty()) {
        finish(done);
        return;
    }
    // Synchronisation is off while the handles are moved one after another and returns to its
    // former value when the last has reported. Restoring the old value instead of switching it on
    // lets this run inside a longer operation that has it off already.
    const bool remembered = m_handlesSynchronised;
    setHandlesSynchronised(false);
    QPointer<OutputDisplayBackend> self(this);
    auto all = metaCallback(handles.size(), [self, remembered, done] {
        if (!self)
            return;
        self->setHandlesSynchronised(remembered);
        finish(done);
    });
    // Each handle keeps its relative place: its pixels are normalized against the old rectangle
    // and scaled back up with the new one.
    const QRect now = m_geometry;
    for (OutputDisplayHandleBackend* handle : handles)
        handle->setCoordinates(normalizedToPixel(pixelToNormalized(handle->coordinates(), previous), now), false, all);
}

// Shared by columns (axis 0) and rows. The projection changes its grid first, then the handles are
// switched on or off and placed to match, and only then does the signal go out, so listeners find
// the handles already up to date.
void OutputDisplayBackend::setWarpingDivisions(int axis, int count, Continuation done)
{
    const auto state = projectionState();
    if (mainWindowClosing() || !state) {
        finish(done);
        return;
    }
    // count is in divisions, the state in points: 5 divisions match 6 points.
    const int current = axis == 0 ? state->warpPointsAxis0 : state->warpPointsAxis1;
    if (current == count + 1 && !m_applyingBlueprint) {
        finish(done);
        return;
    }
    recordUndo();
    QPointer<OutputDisplayBackend> self(this);
    m_projections->setWarpingResolution(m_projectionID, axis, count + 1, [self, axis, done] {
        // A display gone meanwhile drops the rest of its own chain.
        if (!self)
            return;
        self->updateWarpingHandlesActiveFlag([self, axis, done] {
            if (!self)
                return;
            if (axis == 0)
                emit self->warpingColumnsNumberChanged();
            else
                emit self->warpingRowsNumberChanged();
            finish(done);
        });
    });
}

void OutputDisplayBackend::setDestination(Destination wanted, Continuation done)
{
    // The owner gets to settle whether the destination is available, and wanted.active steers the
    // rest of the method. Without an owner just "no display" counts as available.
    if (m_owner)
        m_owner->updateDestinationAvailability(wanted);
    else
        wanted.active = wanted.type == Destination::noDisplayType && wanted.id == Destination::noDisplayId();
    // Worked out before m_destination is overwritten. The owner's list is announced when the
    // destination is unavailable, or when it is the same one as before and merely its availability
    // has changed.
    const bool announce =
        !wanted.active || (wanted.id == m_destination.id && wanted.type == m_destination.type);
    if (wanted == m_destination) {
        finish(done);
        return;
    }
    recordUndo();
    // Called while m_destination still holds the old value.
    if (m_owner)
        m_owner->releaseDestination(wanted);
    m_destination = wanted;

    QString name;
    // These stay 0 where the destination gives no size, and the display then keeps its rectangle.
    int w = 0, h = 0;
    std::function<void()> action;
    const OutputProjectionID id = m_projectionID;
    // The actions run later in the chain and do not go through this display, so they guard the
    // projections, and below the screen, by QPointers of their own.
    QPointer<OutputProjections> projections(m_projections);
    auto closeAction = [projections, id] {
        if (projections)
            projections->closeProjection(id);
    };
    if (wanted.active && wanted.type == Destination::normalType) {
        QScreen* screen = m_owner ? m_owner->screenForUniqueName(wanted.id) : nullptr;
        if (screen) {
            // Qt gives the size in logical pixels; a 1280 x 720 screen with a ratio of 1.5 is 1920
            // x 1080 device pixels.
            w = int(screen->size().width() * screen->devicePixelRatio());
            h = int(screen->size().height() * screen->devicePixelRatio());
        }
        name = m_owner ? m_owner->destinationLabelWithoutResolution(wanted) : wanted.id;
        QPointer<QScreen> target(screen);
        action = [projections, id, target] {
            if (projections && target)
                projections->toggleWindowProjectionFullscreen(id, target);
        };
    } else if (wanted.active && wanted.type != Destination::deckLinkType) {
        name = wanted.id;
        action = closeAction;
    } else if (wanted.active) {
        // A default QSize is -1 x -1, which the test for positive sizes further down rejects.
        const QSize mode = m_projections ? m_projections->deckLinkDisplayModeSize(wanted.id) : QSize();
        w = mode.width();
        h = mode.height();
        name = m_owner ? m_owner->destinationLabel(wanted) : wanted.id;
        const QString device = wanted.id;
        action = [projections, id, device] {
            if (projections)
                projections->toggleDeckLinkProjection(id, device);
        };
    } else {
        name = m_owner ? m_owner->destinationLabel(wanted) : QStringLiteral("(disconnected display)");
        action = closeAction;
    }
    // Restoring a saved state must neither open nor close windows, nor replace the saved rectangle
    // by the destination's size. Destination and name are still recorded.
    if (m_applyingBlueprint) {
        action = {};
        w = h = 0;
    }

    std::deque<SequentialStep> steps;
    QPointer<OutputDisplayBackend> self(this);
    if (w > 0 && h > 0) {
        // A display turned by 90 or 270 degrees needs the sides exchanged: 1920 x 1080 becomes
        // 1080 x 1920.
        const bool upright = orientationAngle() % 180 == 0;
        const QRect target(m_geometry.x(), m_geometry.y(), upright ? w : h, upright ? h : w);
        steps.push_back([self, target](std::function<void()> next) {
            if (self)
                self->setGeometry(target, std::move(next));
        });
    }
    // Runs after the resize has finished, so the window is opened or closed with the final
    // rectangle in place. If the display is gone, next is not called and the chain ends there.
    steps.push_back([self, action, name, announce](std::function<void()> next) {
        if (!self)
            return;
        if (action)
            action();
        if (name != self->m_name) {
            self->recordUndo();
            self->m_name = name;
            emit self->nameChanged();
        }
        emit self->destinationChanged();
        if (announce && self->m_owner)
            emit self->m_owner->destinationsChanged();
        next();
    });
    runSequentially(std::move(steps), [done] { finish(done); });
}

void OutputDisplayBackend::setOrientationAngle(int angle, Continuation done)
{
    // Read before setRotation, because afterwards the projection would report the new angle and
    // the difference would be lost.
    const int current = orientationAngle();
    const bool remembered = m_handlesSynchronised;
    if (remembered)
        setHandlesSynchronised(false);
    std::deque<SequentialStep> steps;
    QPointer<OutputDisplayBackend> self(this);
    // A quarter turn exchanges width and height about the centre, a half turn does not: from 0 to
    // 90 the difference leaves a remainder of 90, from 0 to 180 none. A blueprint brings its own
    // rectangle and handle positions, so neither this nor the turning of the handles is done for
    // it.
    if (std::abs(current - angle) % 180 != 0 && !m_applyingBlueprint) {
        QRect swapped(0, 0, m_geometry.height(), m_geometry.width());
        swapped.moveCenter(m_geometry.center());
        steps.push_back([self, swapped](std::function<void()> next) {
            if (self)
                self->setGeometry(swapped, std::move(next));
        });
    }
    if (angle != current || m_applyingBlueprint) {
        recordUndo();
        if (m_projections)
            m_projections->setRotation(m_projectionID, angle);
        emit orientationAngleChanged();
        if (!m_applyingBlueprint) {
            const int delta = angle - current;
            steps.push_back([self, delta](std::function<void()> next) {
                if (self)
                    self->rotateHandles(delta, std::move(next));
            });
        }
    }
    // Synchronisation comes back after the last step; setGeometry found it off inside the chain
    // and left it off.
    runSequentially(std::move(steps), [self, remembered, done] {
        if (!self)
            return;
        self->setHandlesSynchronised(remembered);
        finish(done);
    });
}

// Turns the handles with the display. The turned positions are all computed up front, because the
// steps below move handles and may change the grid. Each position is then given to the handle that
// takes over that place, so a handle keeps its role in the grid.
void OutputDisplayBackend::rotateHandles(int delta, Continuation done)
{
    const auto state = projectionState();
    const int P = state ? state->warpPointsAxis0 : 6;
    const int Q = state ? state->warpPointsAxis1 : 6;
    // Degrees to radians: 90 gives about 1.5708.
    const float theta = float(delta) * 0.017453294f;

    struct Entry
    {
        QPointer<OutputDisplayHandleBackend> handle;
        QVector2D position;
    };
    const QList<OutputDisplayHandleBackend*> warping = warpingHandleList();
    std::vector<QVector2D> W;
    for (OutputDisplayHandleBackend* handle : warping) {
        if (handle->isActive())
            W.push_back(turned(pixelToNormalized(handle->coordinates(), m_geometry), theta));
    }
    // Collected in the order of cornerIds (top-left, top-right, bottom-left, bottom-right), not in
    // that of the corner list, which runs around the display. The index formula in the corner step
    // works on this order.
    std::vector<Entry> C;
    if (state) {
        const QList<OutputDisplayHandleBackend*> corners = cornerHandleList();
        for (HandleID id : state->cornerIds) {
            for (OutputDisplayHandleBackend* handle : corners) {
                if (handle->hid() == id) {
                    C.push_back({handle, turned(pixelToNormalized(handle->coordinates(), m_geometry), theta)});
                    break;
                }
            }
        }
    }
    // The number of quarter turns, with negative ones counted the other way round: -90 gives -1
    // and then 3, and 270 gives 3 as well.
    int k = delta / 90;
    if (k < 0)
        k += 4;

    std::deque<SequentialStep> steps;
    QPointer<OutputDisplayBackend> self(this);
    // After an odd number of quarter turns columns and rows trade places. With 6 points by 4 the
    // grid needs 3 columns and 5 rows afterwards; with equal counts there is nothing to change.
    // This runs before handles are placed, since a changed resolution places them anew.
    if (k % 2 == 1 && P - 1 != Q - 1) {
        steps.push_back([self, Q](std::function<void()> next) {
            if (self)
                self->setWarpingColumnsNumber(Q - 1, std::move(next));
        });
        steps.push_back([self, P](std::function<void()> next) {
            if (self)
                self->setWarpingRowsNumber(P - 1, std::move(next));
        });
    }
    steps.push_back([self, C, k](std::function<void()> next) {
        if (!self)
            return;
        if (C.empty()) {
            next();
            return;
        }
        auto all = metaCallback(int(C.size()), std::move(next));
        for (std::size_t i = 0; i < C.size(); ++i) {
            int j = int(i);
            // One round moves a corner's index by a quarter turn: 0 goes to 2, 2 to 3, 3 to 1 and
            // 1 to 0. Four rounds lead back to the start.
            for (int t = 0; t < k; ++t)
                j = j / 2 - 2 * (j % 2) + 2;
            OutputDisplayHandleBackend* target = std::size_t(j) < C.size() ? C[std::size_t(j)].handle.data() : nullptr;
            // A handle deleted meanwhile still has to be counted, or the next step would not
            // start.
            if (!target) {
                all();
                continue;
            }
            target->setCoordinates(normalizedToPixel(C[i].position, self->m_geometry), true, all);
        }
    });
    steps.push_back([self, W, k, P, Q](std::function<void()> next) {
        if (!self)
            return;
        if (W.empty()) {
            next();
            return;
        }
        const QList<OutputDisplayHandleBackend*> list = self->warpingHandleList();
        auto all = metaCallback(int(W.size()), std::move(next));
        for (std::size_t i = 0; i < W.size(); ++i) {
            int j = int(i), a = P, b = Q;
            for (int t = 0; t < k; ++t) {
                j = j / a + b * (a - (j % a) - 1);
                std::swap(a, b);
            }
            // Calls are counted against the size of W, so an index without a handle reports at
            // once instead of being skipped silently.
            if (j < 0 || j >= list.size()) {
                all();
                continue;
            }
            list.at(j)->setCoordinates(normalizedToPixel(W[i], self->m_geometry), true, all);
        }
    });
    runSequentially(std::move(steps), [done] { finish(done); });
}

// Brings the handles in line with the projection's grid, both which of them are in use and where
// they lie. With nothing to update, or while the main window closes, it just runs the
// continuation.
void OutputDisplayBackend::updateWarpingHandlesActiveFlag(std::function<void()> done)
{
    const auto state = projectionState();
    const QList<OutputDisplayHandleBackend*> list = warpingHandleList();
    if (mainWindowClosing() || !state || list.isEmpty()) {
        finish(done);
        return;
    }
    const int activeCount = state->warpPointsAxis0 * state->warpPointsAxis1;
    auto all = metaCallback(list.size(), [done] { finish(done); });
    for (OutputDisplayHandleBackend* handle : list) {
        // The ids in use stand at the front of handleIds. A grid of 6 by 4 points uses the first
        // 24, so the id at index 23 is active and the one at 24 is not; an unknown id gives -1 and
        // is inactive.
        const int index = indexOf(state->handleIds, handle->hid());
        const bool active = index >= 0 && index < activeCount;
        handle->setActive(active);
        // An unused handle is not moved, so it reports for itself.
        if (!active) {
            all();
            continue;
        }
        const glm::vec2 local =
            state->toLocalCoordinates(m_projections->warpHandlePosition(m_projectionID, handle->hid()));
        handle->setCoordinates(normalizedToPixel(toQt(local), m_geometry), false, all);
    }
}

// Puts the corners back to the display's outer pixels. For 400 x 300 these are (0, 0), (399, 0),
// (399, 299) and (0, 299), in the order in which rebuildHandles lists the corners.
void OutputDisplayBackend::resetCornerHandles()
{
    const QList<OutputDisplayHandleBackend*> corners = cornerHandleList();
    const float w = float(m_geometry.width()), h = float(m_geometry.height());
    const QVector2D places[4] = {QVector2D(0, 0), QVector2D(w - 1, 0), QVector2D(w - 1, h - 1), QVector2D(0, h - 1)};
    QPointer<OutputDisplayBackend> self(this);
    // Once the projection has taken the four corners, the grid's inner
    // points have moved with them.
    auto all = metaCallback(corners.size(), [self] {
        if (self)
            self->updateWarpingHandlesActiveFlag();
    });
    if (corners.isEmpty()) {
        all();
        return;
    }
    for (int k = 0; k < corners.size(); ++k)
        corners.at(k)->setCoordinates(places[std::min(k, 3)], false, all);
}

void OutputDisplayBackend::resetWarpingHandles()
{
    recordUndo();
    QPointer<OutputDisplayBackend> self(this);
    auto then = [self] {
        if (self)
            self->updateWarpingHandlesActiveFlag();
    };
    if (!m_projections) {
        then();
        return;
    }
    // The handles are read again in the completion, because the new positions exist only after the
    // projection has recomputed them.
    m_projections->recomputeWarping(m_projectionID, then);
}

// A zero vector means no pull, which is also the answer without an owner.
QVector2D OutputDisplayBackend::computeMagnetTranslationVector(QVector2D offset, int threshold)
{
    return m_owner ? m_owner->computeMagnetTranslation(this, offset, threshold) : QVector2D();
}

// ----- Handles -----

QList<OutputDisplayHandleBackend*> OutputDisplayBackend::cornerHandleList() const
{
    // The members hold QVariants; this unpacks them into a new list. Loops over it are thus not
    // disturbed when the member itself changes.
    QList<OutputDisplayHandleBackend*> list;
    for (const QVariant& v : m_cornerHandles)
        list << v.value<OutputDisplayHandleBackend*>();
    return list;
}

QList<OutputDisplayHandleBackend*> OutputDisplayBackend::warpingHandleList() const
{
    QList<OutputDisplayHandleBackend*> list;
    for (const QVariant& v : m_warpingHandles)
        list << v.value<OutputDisplayHandleBackend*>();
    return list;
}

void OutputDisplayBackend::forEachHandle(const std::function<void(OutputDisplayHandleBackend*)>& f) const
{
    for (OutputDisplayHandleBackend* handle : cornerHandleList())
        f(handle);
    for (OutputDisplayHandleBackend* handle : warpingHandleList())
        f(handle);
}

void OutputDisplayBackend::setHandlesSynchronised(bool on)
{
    if (on == m_handlesSynchronised)
        return;
    // Handles made later pick the value up in makeHandle, so the flag and the handles stay in
    // step.
    m_handlesSynchronised = on;
    forEachHandle([on](OutputDisplayHandleBackend* handle) { handle->setSyncEnabled(on); });
}

void OutputDisplayBackend::clearHandles()
{
    forEachHandle([](OutputDisplayHandleBackend* handle) {
        // The handle may still be attached to the warp grid: it must not
        // follow it any more, nor reach this display.
        handle->setSyncEnabled(false);
        handle->setDisplay(nullptr);
        // Deletion waits for the event loop, because this may run while a handle's own code is
        // still on the call stack.
        handle->deleteLater();
    });
    m_cornerHandles.clear();
    m_warpingHandles.clear();
}

// The handle gets no parent, so it lives until clearHandles disposes of it. Callers must put it
// into one of the two lists.
OutputDisplayHandleBackend* OutputDisplayBackend::makeHandle(HandleID id, bool warping, bool active)
{
    static const int registered = qRegisterMetaType<OutputDisplayHandleBackend*>("OV2::OutputDisplayHandleBackend*");
    Q_UNUSED(registered)
    auto* handle = new OutputDisplayHandleBackend();
    handle->setOwner(m_owner);
    handle->setDisplay(this);
    handle->setHid(id);
    handle->setIsWarpingHandle(warping);
    handle->setActive(active);
    handle->setSyncEnabled(m_handlesSynchronised);
    return handle;
}

// Replaces the handles by new ones for the projection's present grid, attaches them and places
// them where the grid has its points. Without a projection the old handles are kept, since the
// test comes before clearHandles.
void OutputDisplayBackend::rebuildHandles(Continuation done)
{
    const auto state = projectionState();
    if (!state) {
        finish(done);
        return;
    }
    clearHandles();
    const int activeCount = state->warpPointsAxis0 * state->warpPointsAxis1;
    // The grid holds its corners as top-left, top-right, bottom-left,
    // bottom-right; the dialog lists them around the display.
    const HandleID cornerOrder[4] = {state->cornerIds[0], state->cornerIds[1], state->cornerIds[3],
                                     state->cornerIds[2]};
    for (HandleID id : cornerOrder) {
        OutputDisplayHandleBackend* handle = makeHandle(id, false, true);
        m_cornerHandles.push_back(QVariant::fromValue(handle));
        m_projections->attachWarpHandleView(m_projectionID, id, handle);
    }
    for (std::size_t k = 0; k < state->handleIds.size(); ++k) {
        const HandleID id = state->handleIds[k];
        // Corners already have their handles from the loop above; a second one for the same id
        // would compete with it.
        if (isCornerId(*state, id))
            continue;
        OutputDisplayHandleBackend* handle = makeHandle(id, true, int(k) < activeCount);
        m_warpingHandles.push_back(QVariant::fromValue(handle));
        m_projections->attachWarpHandleView(m_projectionID, id, handle);
    }

    // Tells initializeFromBlueprint that the attaching is done, so that it does not repeat it.
    m_handlesAttached = true;
    // One call per id plus four for the corners. With 36 ids that is 40: 4 corners placed, 32
    // other points placed, and 4 corner ids passed over in the last loop, which report without
    // placing anything.
    auto all = metaCallback(int(state->handleIds.size()) + 4, [done] { finish(done); });
    auto place = [this, &state, &all](OutputDisplayHandleBackend* handle) {
        const glm::vec2 local = state->toLocalCoordinates(m_projections->warpHandlePosition(m_projectionID, handle->hid()));
        // Placing a new handle is no edit, so its undo recording is off until the coordinates have
        // been taken.
        handle->setRecordsUndo(false);
        QPointer<OutputDisplayHandleBackend> guard(handle);
        handle->setCoordinates(normalizedToPixel(toQt(local), m_geometry), true, [guard, all] {
            if (guard)
                guard->setRecordsUndo(true);
            all();
        });
    };
    const QList<OutputDisplayHandleBackend*> corners = cornerHandleList();
    for (int k = 0; k < 4; ++k)
        place(corners.at(k));
    const QList<OutputDisplayHandleBackend*> warping = warpingHandleList();
    int w = 0;
    for (HandleID id : state->handleIds) {
        if (isCornerId(*state, id) || w >= warping.size()) {
            all();
            continue;
        }
        place(warping.at(w++));
    }
}

// ----- Blueprints -----

void OutputDisplayBackend::initializeFromBlueprint(const OutputDisplayBlueprint& blueprint, bool rebuild,
                                                   Continuation done)
{
    // Set before the first setter runs. It silences recordUndo, and makes several setters send
    // values on even when they look unchanged.
    m_applyingBlueprint = true;
    if (m_handlesSynchronised)
        setHandlesSynchronised(false);
    // Must precede the steps, which address the projection by this id.
    setProjectionId(blueprint.projectionID);

    QPointer<OutputDisplayBackend> self(this);
    // The steps may run after this method has returned, so they share a copy.
    // reapplyStoredBlueprint passes m_storedBlueprint itself, which onProjectionSoonDeleted can
    // replace meanwhile.
    const auto b = std::make_shared<const OutputDisplayBlueprint>(blueprint);
    std::deque<SequentialStep> steps;
    // The rectangle comes first, because the handle positions in the last steps are normalized and
    // get their pixels from m_geometry.
    steps.push_back([self, b](std::function<void()> next) {
        if (self)
            self->setGeometry(b->geometry, std::move(next));
    });
    steps.push_back([self, b](std::function<void()> next) {
        if (!self)
            return;
        self->setName(b->name);
        // The active flag is passed as false and left for setDestination to settle.
        self->setDestination(Destination(quint32(b->destinationType), b->destinationUniqueName, false),
                             std::move(next));
    });
    // The resolution has to stand before the handles are placed, since changing it moves them to
    // the grid's own points.
    steps.push_back([self, b](std::function<void()> next) {
        if (self)
            self->setWarpingColumnsNumber(b->warpingColumnsNumber, std::move(next));
    });
    steps.push_back([self, b](std::function<void()> next) {
        if (self)
            self->setWarpingRowsNumber(b->warpingRowsNumber, std::move(next));
    });
    steps.push_back([self, b](std::function<void()> next) {
        if (!self)
            return;
        self->setSoftEdgeToggled(b->softEdgeToggled);
        EdgeSideMap<int> overlaps;
        for (const auto& [side, pixels] : b->overlappingAlongDirs)
            overlaps[side] = pixels;
        self->setOverlaps(overlaps);
        for (const auto& [side, on] : b->blendingEnabledAlongDirs)
            self->setBlendingCurveEnabled(side, on);
        for (EdgeSide side : {EdgeSide::Bottom, EdgeSide::Left, EdgeSide::Top, EdgeSide::Right}) {
            // A side missing from the blueprint keeps its present curve.
            auto it = b->blendingCurvesAlongDirs.find(side);
            if (it != b->blendingCurvesAlongDirs.end())
                self->setBlendingCurve(side, it->second);
        }
        next();
    });
    steps.push_back([self, b](std::function<void()> next) {
        if (self)
            self->setOrientationAngle(b->orientationAngle, std::move(next));
    });
    steps.push_back([self, b](std::function<void()> next) {
        if (!self)
            return;
        self->setTestGridColor(b->testGridColor);
        self->setGammaCorrection(b->gammaCorrection);
        next();
    });
    // Without a rebuild the existing handles are reused and attached again at the end if
    // necessary.
    if (rebuild) {
        steps.push_back([self](std::function<void()> next) {
            if (self)
                self->rebuildHandles(std::move(next));
        });
    }
    // Corners go before the other points, as moving a corner takes the inner points along; the
    // other way round the saved inner positions would be lost.
    steps.push_back([self, b](std::function<void()> next) {
        if (!self)
            return;
        const QList<OutputDisplayHandleBackend*> corners = self->cornerHandleList();
        if (corners.isEmpty()) {
            next();
            return;
        }
        auto all = metaCallback(corners.size(), std::move(next));
        for (int k = 0; k < corners.size(); ++k)
            corners.at(k)->setCoordinates(normalizedToPixel(toQt(b->cornerHandles[std::size_t(std::min(k, 3))]),
                                                            self->m_geometry),
                                          true, all);
    });
    steps.push_back([self, b](std::function<void()> next) {
        if (!self)
            return;
        const QList<OutputDisplayHandleBackend*> warping = self->warpingHandleList();
        // The saved list and the present one may differ in length; they are matched by position as
        // far as both reach.
        const int count = std::min(warping.size(), int(b->warpingHandles.size()));
        if (count == 0) {
            next();
            return;
        }
        auto all = metaCallback(count, std::move(next));
        for (int k = 0; k < count; ++k)
            warping.at(k)->setCoordinates(normalizedToPixel(toQt(b->warpingHandles[std::size_t(k)]), self->m_geometry),
                                          true, all);
    });
    runSequentially(std::move(steps), [self, done] {
        if (!self)
            return;
        // True for a new projection id, or after onProjectionSoonDeleted cleared the flag, as long
        // as no rebuild has attached the handles.
        if (self->m_projections && !self->m_handlesAttached) {
            self->forEachHandle([&self](OutputDisplayHandleBackend* handle) {
                self->m_projections->attachWarpHandleView(self->m_projectionID, handle->hid(), handle);
            });
            self->m_handlesAttached = true;
        }
        self->setHandlesSynchronised(true);
        // Cleared before the signal and the continuation, so that edits made from there are
        // recorded for undo again.
        self->m_applyingBlueprint = false;
        emit self->finishInitializingFromBlueprint();
        finish(done);
    });
}

// Without a projection the result is a default blueprint, with even the name and rectangle left
// out. Handle positions are saved normalized, so they fit whatever rectangle is restored with
// them.
OutputDisplayBlueprint OutputDisplayBackend::toBlueprint() const
{
    const auto state = projectionState();
    if (!state)
        return OutputDisplayBlueprint();
    OutputDisplayBlueprint b;
    b.projectionID = m_projectionID;
    b.geometry = m_geometry;
    b.name = m_name;
    b.destinationType = qint32(m_destination.type);
    b.destinationUniqueName = m_destination.id;
    // Saved as divisions, the unit that the restoring steps expect: 6 points are stored as 5.
    b.warpingColumnsNumber = state->warpPointsAxis0 - 1;
    b.warpingRowsNumber = state->warpPointsAxis1 - 1;
    b.softEdgeToggled = state->edgeBlendingEnabled;
    b.overlappingAlongDirs = state->overlaps;
    b.blendingEnabledAlongDirs = state->blendingDirections;
    b.blendingCurvesAlongDirs = state->blendingCurves;
    b.orientationAngle = state->rotation;
    b.testGridColor = state->testGridColor;
    b.gammaCorrection = state->gammaCorrection;
    const QList<OutputDisplayHandleBackend*> corners = cornerHandleList();
    for (int k = 0; k < std::min(4, corners.size()); ++k)
        b.cornerHandles[std::size_t(k)] = toGlm(pixelToNormalized(corners.at(k)->coordinates(), m_geometry));
    // Unused handles are saved too, which keeps the positions in step with the handle list when
    // they are read back by index.
    for (OutputDisplayHandleBackend* handle : warpingHandleList())
        b.warpingHandles.push_back(toGlm(pixelToNormalized(handle->coordinates(), m_geometry)));
    return b;
}

// Runs while the projection can still be read, which toBlueprint needs for most of its values. The
// signal comes for any projection, hence the test for our own id.
void OutputDisplayBackend::onProjectionSoonDeleted(ProjectionID projectionID)
{
    if (projectionID.value() != m_projectionID)
        return;
    m_handlesAttached = false;
    m_storedBlueprint = std::make_unique<OutputDisplayBlueprint>(toBlueprint());
}

// Restores what onProjectionSoonDeleted saved, keeping the existing handles; the cleared
// m_handlesAttached has them attached to the projection again. It does nothing while this display
// or its owner is applying a blueprint, so two restoring chains do not mix.
void OutputDisplayBackend::reapplyStoredBlueprint()
{
    if (!m_storedBlueprint || m_applyingBlueprint || (m_owner && m_owner->isApplyingBlueprint()))
        return;
    initializeFromBlueprint(*m_storedBlueprint, false, {});
}

} // namespace OV2
