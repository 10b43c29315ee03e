#pragma once

// One editable point of a map: a curve vertex or warp-grid corner, a tangent
// of a vertex, a shape's custom centre, or an inner warp-grid handle. Shapes
// that meet share the point, which then holds one mapping handle per shape.
// The point is the GUI-side view of those handles: the geometric objects on
// the "Graphics Thread" tell it where it is. Its X and Y animable parameters
// give its position in pixels of the rendered output; a centre's can be
// animated, and the curves that use it then follow the animating ressource.
// GUI thread only.

#include "src/core/base/ids.h"
#include "src/core/base/coordinates.h"
#include "src/geometry/handleview.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/ressource/animableparameterblueprint.h"

#include <QMetaObject>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace OV2 {

class AnimableParameterBase;
class AnimableParameterClientWrapper;
class Mapping;
class MappingPointQmlBackend;

class MappingPoint : public HandleView
{
    Q_OBJECT

public:
    // What a point asks of its map. The map installs these; without them a
    // point has no map identifier (0), an empty name and announces nothing.
    struct MapAccess
    {
        std::function<void(Mapping*)> emitMappingStateChanged;
        std::function<MappingID(const Mapping*)> mappingId;
        std::function<QString(const Mapping*)> mappingName;
        std::function<QString(const Mapping*, MappingGeoObjectID)> shapeName;
    };
    static void setMapAccess(MapAccess access);
    static const MapAccess& mapAccess();

    // Connects a receiver to the changes of the rendered texture size (old
    // size, new size). The projection side installs it; without one nothing
    // is connected.
    using RenderedSizeConnector =
        std::function<QMetaObject::Connection(QObject* receiver, std::function<void(QSize, QSize)> slot)>;
    static void setRenderedSizeConnector(RenderedSizeConnector connector);
    static QMetaObject::Connection connectRenderedSizeChanges(QObject* receiver,
                                                              std::function<void(QSize, QSize)> slot);
    // The rendered texture size the pixel values refer to.
    static QSize renderedTextureSize();

    // The pixel space of the rendered output, read once for a batch of
    // conversions (a drag of thousands of points reads it once, not per
    // point); the arithmetic of the canvas coordinate space.
    struct PixelFrame
    {
        int width = 1920;
        int height = 1080;
        // The current rendering resolution; every read is counted.
        static PixelFrame current();
        static quint64 lookups();
        float toPixel(float value, int axis) const;
        float toGl(float value, int axis) const;
    };

    MappingPoint(Mapping* mapping, Coordinates coordinates, MappingPointKind kind);
    ~MappingPoint() override;

    Mapping* mapping() const { return m_mapping; }
    MappingID mappingId() const;
    // The point's key in its map's point list; the map sets it right after insertion.
    HandleID handleId;

    const Coordinates& coordinates() const { return m_coordinates; }
    MappingPointKind kind() const { return m_kind; }
    bool isKind(MappingPointKind kind) const { return m_kind == kind; }

    bool selected = false;
    // A locked point cannot be picked on the canvas nor merged.
    bool locked = false;
    // Bookkeeping of the map's operations: the pass that last visited the
    // point, and the latest move that placed it (0 for none pending).
    quint64 visitMark = 0;
    quint64 moveGeneration = 0;

    bool isActive() const { return m_active; }
    void setActive(bool active);
    // 0 decorrelated, 1 mirrored, 2 colinear.
    int tangentSymmetryMode() const { return m_tangentSymmetryMode; }
    void setTangentSymmetryMode(int mode);

    // Handles, one per shape.
    const std::list<MappingHandle>& handles() const { return m_handles; }
    void addHandle(const MappingHandle& handle);
    bool removeHandle(const MappingHandle& handle);
    bool hasHandleForMappingGeoObject(MappingGeoObjectID shape) const;
    bool hasHandleInShape(MappingGeoObjectID shape) const { return hasHandleForMappingGeoObject(shape); }
    MappingHandle& handleForMappingGeoObject(MappingGeoObjectID shape);
    std::vector<MappingGeoObjectID> mappingGeoObjectIDs() const;
    std::vector<GeoObjectID> geoObjectIDs() const;

    // Tangents of a vertex; a tangent's anchor is its vertex.
    const std::list<MappingPoint*>& tangents() const { return m_tangents; }
    void addTangent(MappingPoint* tangent);
    bool removeTangent(MappingPoint* tangent);
    // Checked: only for a tangent that is attached to its vertex.
    MappingPoint* anchorPoint() const;
    // The vertex of a tangent, or null.
    MappingPoint* anchor() const { return m_anchor; }
    MappingPoint* parentPoint() const { return anchorPoint(); }
    std::list<MappingPoint*> tangentsOfSameShape() const;
    bool areAllTangentsActive() const;
    bool isAnyTangentActive() const;

    // Whether this point may be welded onto the other: two unlocked vertices,
    // or two unlocked centres, that no shape holds both of.
    bool canMergeWith(const MappingPoint& other) const;
    bool isConnectibleTo(const MappingPoint& other) const { return canMergeWith(other); }

    // Animation; axis 0 is X, 1 is Y. Each accessor first writes what a
    // translation left for later (see translateWithRange); the first one
    // makes the parameters of a point that is not a centre.
    AnimableParameterClientWrapper* xParameter() const override;
    AnimableParameterClientWrapper* yParameter() const override;
    AnimableParameterClientWrapper* parameter(int axis) const;
    bool isAnimated() const;
    void setAnimPhase(int axis, float phase);
    void setAnimSpeed(int axis, float speed);
    void setAnimTempoMultiplier(int axis, float multiplier);
    void setAnimTimeMode(int axis, int mode);
    void setAnimType(int axis, int type, std::function<void()> completion);
    void setLeftAnimValue(int axis, float pixels);
    void setRightAnimValue(int axis, float pixels);
    void setAnimInvert(int axis, bool invert);
    // Both axes, in pixels; each axis takes its two ends in one write, so
    // its minimum never passes its maximum on the way.
    void setAnimationRange(Coordinates left, Coordinates right);
    void applyAnimation(int axis, const AnimableParameterBlueprint& blueprint, std::function<void()> completion);
    void copyAnimationFrom(const AnimableParameterBase& source, int axis, std::function<void()> completion);

    // Sets the X and Y values to the position in pixels; their value push
    // then moves the point. No geometry command.
    void pushCoordinatesToParameters(Coordinates coordinates);
    void pushCoordinatesToParameters(Coordinates coordinates, const PixelFrame& frame);
    void setCoordinates(Coordinates coordinates) { pushCoordinatesToParameters(coordinates); }
    void translateParameters(Coordinates delta);
    void moveBy(Coordinates delta) { translateParameters(delta); }
    void translateAnimationRange(Coordinates delta);
    void translateAnimationRange(Coordinates delta, const PixelFrame& frame);
    void shiftAnimationRange(Coordinates delta) { translateAnimationRange(delta); }
    // Both of the above for one step of a drag: the point goes to `to` and
    // its animation range moves by `delta`. A fixed point that is not a
    // centre leaves its X and Y writes to the next reader of its parameters
    // (a drag moves thousands of points on every mouse move, and nothing
    // reads their parameters meanwhile) and announces nothing: the map
    // announces the whole step once. An animated point, or one whose
    // animation is being made, writes its parameters now. A centre, whose
    // parameters the panels, the controller actions and the render side read
    // directly, writes its value and range now in one quiet write per axis:
    // no signal per point, the map announces the step and the parameters
    // tell the panels that show them (AnimableParameterBase::writeFloatQuietly).
    void translateWithRange(Coordinates to, Coordinates delta, const PixelFrame& frame);
    // Whether writes wait for the next reader.
    bool hasParametersBehind() const { return m_parametersBehind; }

    // Whether the point holds nothing but its place: no parameters or QML
    // face made, not selected, one handle. A warp point outside the grid
    // shown then goes back to a plain record of its map.
    bool holdsOnlyItsPlace() const;
    // The ends of the animation range in pixels while the parameters are
    // not made (what a drag left for later is written first).
    void fixedRange(float left[2], float right[2]) const;
    void setFixedRange(const float left[2], const float right[2]);

    // The point's QML face; null until the point has had a handle. A
    // centre's, whose position editors offer their actions to controllers,
    // is made with its first handle; another point's at the first call (a
    // map of thousands of points shows one at a time in the panel).
    MappingPointQmlBackend* qmlBackend() const;

    // Centre points: keeps the X and Y values and ranges on the same
    // normalised place when the rendered size changes.
    void onRenderedTextureSizeChanged(QSize oldSize, QSize newSize);

signals:
    void coordinatesChanged(OV2::Coordinates coords);
    void tangentSymmetryModeChanged();
    void activeChanged();
    // A vertex's: one of its tangents changed its active flag (the tangent
    // announces it to its anchor right after its own activeChanged).
    void tangentsActiveChanged();

private:
    // The base's slot: the position the geometry reports.
    void onSyncWithCoordinates(OV2::Coordinates coord) override;

    void onParameterValue(int axis, const AnyValue& value);
    void bindRessourceToHandles(int axis, RessourceID ressource);
    void setAxisRange(AnimableParameterBase& parameter, float left, float right);
    // Writes the position and the range shift left for later, if any.
    void catchUpParameters() const
    {
        if (m_parametersBehind)
            const_cast<MappingPoint*>(this)->writeParametersBehind();
    }
    void writeParametersBehind();
    // An accessor hands the parameters out: their state may change.
    void forgetKnownFixed() const
    {
        catchUpParameters();
        makeParameters();
        if (m_kind != MappingPointKind::Center)
            m_knownFixed = false;
    }
    void writeRangeShift(Coordinates delta, const PixelFrame& frame);
    void writeCentreStep(Coordinates to, Coordinates delta, const PixelFrame& frame);
    void writePosition(Coordinates coordinates, const PixelFrame& frame);

    Mapping* m_mapping = nullptr;
    std::list<MappingHandle> m_handles;
    Coordinates m_coordinates;
    MappingPointKind m_kind = MappingPointKind::Vertex;
    bool m_active = true;
    int m_tangentSymmetryMode = 1;
    std::list<MappingPoint*> m_tangents;
    MappingPoint* m_anchor = nullptr;
    // Made with the point for a centre, else by the first reader that needs
    // them (an accessor, the QML face, an animation or range write): a map
    // holds thousands of warp-grid handles, vertices and tangents that are
    // never animated. Until then m_fixed holds what they would hold.
    void makeParameters() const;
    mutable std::unique_ptr<AnimableParameterClientWrapper> m_xParameter;
    mutable std::unique_ptr<AnimableParameterClientWrapper> m_yParameter;
    // The X and Y values and animation ranges in pixels while the
    // parameters are not made ([0] X, [1] Y).
    struct FixedAxes
    {
        float value[2] = {0.0f, 0.0f};
        float left[2] = {0.0f, 0.0f};
        float right[2] = {0.0f, 0.0f};
    };
    FixedAxes m_fixed;
    mutable std::unique_ptr<MappingPointQmlBackend> m_qmlBackend;
    bool m_hadHandle = false;
    // Set while pushCoordinatesToParameters runs.
    bool m_pushing = false;
    Coordinates m_pushTarget;
    // What translateWithRange left for the next reader: the position is
    // m_coordinates, the range moves by m_rangeShiftBehind, both in the pixel
    // space of m_frameBehind. Only ever set for fixed points that are not
    // centres (the render side reads the parameters of centres).
    bool m_parametersBehind = false;
    // Both parameters fixed, as last read by a drag step; cleared by every
    // accessor.
    mutable bool m_knownFixed = false;
    Coordinates m_rangeShiftBehind{0.0f, 0.0f};
    PixelFrame m_frameBehind;
};

} // namespace OV2
