#pragma once

// The geometric object of a curve shape: a closed outline of cubic Bezier
// segments. Every anchor and each of its two tangents is a handle; one more
// handle, the centre handle (always last in the handle order), carries the
// shape's custom centre, which two ressource clients can animate.
//
// The curve keeps two sample sets: 32 samples per segment with inward
// normals and a fan over them (the base's vertices and triangles), and, for
// polygon curves (every tangent on its anchor), 2 samples per segment with
// an ear-clipping triangulation. A handle move resamples only the two
// segments around its anchor.
//
// Lives on the "Graphics Thread"; every edit takes the geometry lock (then
// the handle lock where handles are added or removed).

#include "src/geometry/tangentsymmetrymode.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/outlineindex.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OV2 {

class RessourceClient;

class Curve : public GeoObject
{
    Q_OBJECT

public:
    static constexpr int samplesPerSegment = 32;
    static constexpr int polygonSamplesPerSegment = 2;

    // How the two tangents of an anchor follow each other.

    struct CubicBezierPoint
    {
        Coordinates coordinates{0.0f, 0.0f};
        HandleID handleId;
        bool isTangent = false;
        std::int32_t tangentSymmetryMode = MIRRORED;
    };

    // The handles of one anchor, in outline order.
    struct HandleTriple
    {
        HandleID tangentIn;
        HandleID point;
        HandleID tangentOut;
    };

    // A polygon through the given points (at least one; an empty list gives
    // one anchor at the origin and an ov_verify). Without identifiers the
    // control points get 1, 2, ..., 3n in list order.
    explicit Curve(const std::vector<Coordinates>& points, const std::vector<HandleID>& handleIds = {});
    ~Curve() override;

    // Raw data: three entries per anchor, Pk, Tk out, Tk+1 in (the last entry
    // is P0's incoming tangent). Data that is empty or whose size is not a
    // multiple of 3 (it can come from a file) is refused: ov_verify, null
    // result, and the reason in *error when given.
    static std::unique_ptr<Curve> fromRawBezierPoints(const std::vector<Coordinates>& raw,
                                                      std::optional<Coordinates> customCenter = std::nullopt,
                                                      const std::vector<HandleID>& handleIds = {},
                                                      QString* error = nullptr);
    static bool isValidRawBezierData(const std::vector<Coordinates>& raw, QString* error = nullptr);
    // The most anchors a curve holds: its outline is triangulated whole.
    static constexpr std::size_t maxAnchors = 32767;

    // --- editing (GL-manager tasks on the "Graphics Thread") -------------
    // Inserts an anchor at position, with both tangents on it, after the
    // given anchor's outgoing tangent. Returns the identifiers used: the
    // given ones, or fresh ones when none are given or a given one is null,
    // repeated or already used (reported). All null when refused: the
    // handle is no anchor of this curve, or the curve is full.
    HandleTriple insertPoint(HandleID after, const Coordinates& position,
                             std::optional<HandleTriple> handleIds = std::nullopt);
    // Removes an anchor and its two tangents; refused (false) below three
    // anchors or for a handle that is no anchor of this curve.
    bool removePoint(HandleID anchor);
    // Places the anchor's tangents at P -/+ (Pnext - Pprev) / 4.
    void makeDefaultTangents(HandleID anchor);
    // Stores mode (0 decorrelated, 1 mirrored, 2 colinear) on an anchor and
    // its tangents (handle may be any of the three) and re-aligns the
    // outgoing tangent.
    void setTangentsSymmetry(HandleID handle, int mode);
    // Re-orients every segment (curveSet) and tells the backends.
    void refreshSegments(bool reinitialiseBackends, bool curveSet);

    // --- queries ---------------------------------------------------------
    bool isTangent(HandleID handle) const;
    // The anchor that owns a tangent (an anchor gives itself); null for a
    // handle that is not a control point of this curve.
    HandleID pointOfTangent(HandleID handle) const;
    // Outgoing tangent of the previous anchor, incoming and outgoing tangent
    // of this anchor, incoming tangent of the next one.
    std::array<HandleID, 4> surroundingTangents(HandleID anchor) const;
    int tangentsSymmetry(HandleID handle) const;
    // Whether Pk's squared distance to one of its tangents exceeds 1e-4.
    bool hasActiveTangents(int anchorNumber) const;
    const Coordinates& customCenterRef() const { return m_customCenter; }
    HandleID centerHandle() const;
    HandleID nextHandleId() const { return m_nextHandleId; }
    // Calls action(tangentIn, anchor, tangentOut, stop) for each anchor in
    // order until it sets stop. An empty action throws bad_function_call.
    void forEachCubicBezierPoint(
        const std::function<void(CubicBezierPoint&, CubicBezierPoint&, CubicBezierPoint&, bool&)>& action);
    const std::list<CubicBezierPoint>& cubicBezierPoints() const { return m_points; }
    int anchorCount() const { return int(m_points.size() / 3); }

    bool isPolygon() const { return m_isPolygon; }
    bool isClockwise() const { return m_isClockwise; }
    const std::vector<Coordinates>& samples() const { return m_samples; }
    const std::vector<Coordinates>& sampleNormals() const { return m_sampleNormals; }
    const std::vector<Coordinates*>& segmentMiddles() const { return m_segmentMiddles; }
    const std::vector<Coordinates>& polygonVertices() const { return m_polygonVertices; }
    const Triangles& polygonTriangles() const { return m_polygonTriangles; }
    const std::vector<Coordinates>& polygonNormals() const { return m_polygonNormals; }
    const std::vector<Coordinates>& polygonSamples() const { return m_polygonSamples; }

    RessourceClient* centerXClient() const { return m_centerXClient.get(); }
    RessourceClient* centerYClient() const { return m_centerYClient.get(); }
    // A centre of the user's own: it stays where it is set, whatever the
    // outline does afterwards.
    void setCustomCenter(const Coordinates& centre);
    // Puts the centre back on the centroid, which it then follows through
    // every later edit of the outline.
    void resetCenterToCentroid();
    // Whether the centre follows the centroid: true from construction and
    // after a reset, or when the centre handle is moved onto the centroid;
    // false once a centre of its own is set or the handle is moved elsewhere.
    // A curve read with a centre is custom unless that centre is its centroid.
    bool centerFollowsCentroid() const { return m_centerFollowsCentroid; }
    // True while a move of the following centre onto the centroid waits.
    bool isRecenterPending() const { return m_recenterPending; }

    // --- tessellation ----------------------------------------------------
    void tessellate(bool curveMode);
    void sampleSegment(int segment, bool curveMode);
    void orientSegmentNormals(int segment, bool reinitialiseBackends, bool curveMode);
    void smoothPointNormals();
    void rebuildTriangles(bool curveMode);
    void rebuildTessellation();
    void rebuildPolygonSet();
    // After a move of one anchor of a polygon: resamples the polygon set
    // around it and keeps its triangles when they still cut the moved
    // outline; false when the set must be rebuilt whole.
    bool resamplePolygonAround(int anchor);
    void indexPolygonTriangles();

    // --- overrides of the geometric object -------------------------------
    const std::vector<Coordinates>& outline() const override { return m_samples; }
    const std::vector<Coordinates>& outlineNormals() const override { return m_sampleNormals; }
    // A curve maps no texture: none (texture looks go on warp grids).
    const std::vector<Coordinates>& textureCoordinates() const override;
    bool contains(const Coordinates& point) const override;
    std::pair<std::int32_t, std::int32_t> vertexRange(HandleID handle) const override;
    void destroy() override;
    void updateBackends(const HandleID& handle) override;
    void retessellateAroundHandle(const HandleID& handle) override;
    // True for the centre handle while a ressource drives one of its axes.
    bool isHandleDriven(HandleID handle) const override;

signals:
    void isPolygonChanged(bool isPolygon);
    void soonDeleted();

protected:
    void translateShape(const Coordinates& delta) override;
    void rotateShape(const Coordinates& centre, float angle) override;
    void scaleShape(const Coordinates& centre, float sx, float sy, float angle) override;
    void onHandleMoved(const HandleID& handle, const Coordinates& delta) override;
    void onHandleViewAdded(HandleID handle, HandleView* view) override;
    void registerHandles() override;
    std::vector<Coordinates> extraBoundingPoints() const override;
    // From the outline index's running sums.
    Coordinates outlineCentroid() const override;

private:
    struct Located
    {
        int index = -1;                  // list index, -1 when not a control point
        CubicBezierPoint* point = nullptr;
    };

    Curve();
    void buildFromRawBezierPoints(const std::vector<Coordinates>& raw, const std::vector<HandleID>& handleIds);
    void createCenterClients();
    void advanceNextHandleId();
    bool handleInUse(HandleID handle) const;
    bool computeIsClockwise();
    // Re-reads the activity of one anchor (or of all, anchor < 0) and stores
    // the polygon state; true when it changed.
    bool updateIsPolygon(int anchor = -1);
    void scheduleRecenter();
    void scheduleOrientationRefresh();
    void updateSegmentMiddles();
    void resizeSampleSets();
    void sendCustomCenter();
    // Stores a new custom centre (the centre handle's position) and keeps
    // the boxes in step; an animation step (every frame) refreshes only the
    // handle box.
    void moveCustomCenter(const Coordinates& centre, bool animationStep = false);
    // Stores a new position of a control point that is not the handle being
    // set, and keeps the boxes in step.
    void moveControlPoint(CubicBezierPoint& point, const Coordinates& position);

    // Indexing of the control point list, rebuilt after every change of
    // topology so that lookups by handle and by anchor cost O(1).
    void reindex();
    Located locate(HandleID handle) const;
    CubicBezierPoint& at(int listIndex) const { return *m_byIndex[std::size_t(listIndex)]; }
    // Control point i of segment k: 0 anchor k, 1 its outgoing tangent, 2 the
    // next anchor's incoming tangent, 3 the next anchor.
    const Coordinates& segmentPoint(int segment, int i) const;
    double clockwiseTerm(int segment) const;
    bool anchorIsActive(int anchor) const;

    // Writes the samples of one segment without touching the outline index
    // (the callers refresh it once for all the segments they resample).
    void sampleSegmentPoints(int segment, bool curveMode);
    bool probeOutside(int sample, std::uint64_t& edgesTested) const;
    // The index in step with the samples: the one held, or, when it was
    // dropped at the present sample count, one made now from them; null
    // when the samples were resized since it was made or dropped.
    OutlineIndex* outlineIndexInStep() const;
    // A new index from the samples, held from now on.
    OutlineIndex& rebuildOutlineIndex();
    // Frees the index and keeps the samples' box in its place.
    void dropOutlineIndex();
    // Whether even-odd, the samples' outline certainly leaves point out:
    // its height is beyond every sample's, or it lies past every sample
    // sideways by more than the rounding of an edge crossing.
    bool sampleBoxExcludes(const Coordinates& point) const;
    // The fan over vertexCount (at least 2) vertices, one list for every
    // curve of this thread with that many.
    static std::shared_ptr<const Triangles> fanTriangles(std::size_t vertexCount);
    void orientSample(int sample, std::uint64_t& edgesTested);
    void smoothAnchorNormal(int anchor);
    void refreshCentroid();

    bool m_isPolygon = false;
    std::vector<Coordinates> m_polygonVertices;
    Triangles m_polygonTriangles;
    std::vector<Coordinates> m_polygonNormals;
    std::vector<Coordinates> m_polygonSamples;
    bool m_isClockwise = true;
    // The orientation the polygon normals were last sampled with, all at once.
    bool m_polygonNormalsClockwise = true;
    // The polygon triangles around each polygon vertex (offsets into a flat
    // list, one run per vertex), so that a moved vertex's triangles are
    // checked without walking all of them.
    std::vector<std::uint32_t> m_polygonTriangleOffsets;
    std::vector<std::uint32_t> m_polygonTrianglesAround;
    double m_polygonTriangleSide = 1.0;
    std::list<CubicBezierPoint> m_points;
    std::vector<Coordinates> m_samples;
    std::vector<Coordinates> m_sampleNormals;
    std::vector<Coordinates*> m_segmentMiddles;
    Coordinates m_customCenter{0.0f, 0.0f};
    std::unique_ptr<RessourceClient> m_centerXClient;
    std::unique_ptr<RessourceClient> m_centerYClient;
    bool m_constructing = true;
    HandleID m_nextHandleId;

    std::vector<CubicBezierPoint*> m_byIndex;
    std::unordered_map<HandleID, int> m_indexOf;
    // Per segment: its share of twice the signed area of the anchor and
    // middle polygon that decides the orientation, and their sum.
    std::vector<double> m_clockwiseTerms;
    double m_clockwiseSum = 0.0;
    // Per anchor: whether a tangent lies more than 1e-4 from it.
    std::vector<char> m_activeAnchors;
    int m_activeAnchorCount = 0;
    // The outline index answers the hit tests and the normals' probes. It
    // is made when one of them or a local resampling first needs it, and
    // dropped once the curve is built and after a whole-shape transform: the
    // samples hold every point it would copy, so one made again from them is
    // the index a rebuild would have kept, and a shape at rest holds none.
    // Meanwhile a hit test outside the samples' box answers without one.
    mutable std::unique_ptr<OutlineIndex> m_outlineIndex;
    // While it is dropped: the sample count it was dropped at (samples
    // resized since are out of step, as they would be with a held index) and
    // the box of the samples.
    std::size_t m_droppedIndexSize = 0;
    struct SampleBox
    {
        Coordinates min{0.0f, 0.0f};
        Coordinates max{0.0f, 0.0f};
        Coordinates margin{0.0f, 0.0f};
        // False when a sample is not finite: then the box answers nothing.
        bool usable = false;
    };
    SampleBox m_sampleBox;
    std::size_t m_fanVertexCount = 0;
    bool m_centerFollowsCentroid = true;
    bool m_recenterPending = false;
    bool m_refreshPending = false;
    bool m_reorientedSinceMove = false;
};

} // namespace OV2
