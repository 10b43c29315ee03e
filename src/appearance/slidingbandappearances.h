#pragma once

// Structure looks whose band vertices slide toward a partner vertex: each
// vertex also carries its partner's position, normal and sinth. Wireframe:
// the partner is one segment ahead, so the outline runs along itself.
// Strokes: one dash per Bezier segment, flipping over the segment's end
// onto the next segment; the partner is the mirrored sample there.

#include "src/appearance/structureappearances.h"

namespace OV2 {

class SlidingBandBackend : public BandBackend
{
public:
    static constexpr std::uint64_t kStride = 44;

    SlidingBandBackend(GeoObject* geometry, int typeId) : BandBackend(geometry, typeId) {}

    VertexLayout vertexLayout() const override { return {0, kStride, m_vertexCount}; }
    void updateVertexRange(int first, int last) override;
    // The outline point whose data vertex j of a ring carries as its next
    // fields.
    virtual int partner(int j, int points) const = 0;

protected:
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;
    void onTranslated(const Coordinates& delta) override;
    void onRotated(const Coordinates& centre, float angle) override;
    void onScaled(const Coordinates& centre, float sx, float sy, float angle) override;
    // Whether the quad from point j to point j + 1 is drawn.
    virtual bool drawsQuad(int j) const = 0;
    // How far behind a point the vertices whose partner it is may lie.
    virtual int partnerReach() const = 0;

private:
    void fillRange(int first, int last);

    std::vector<Coordinates> m_points;
    std::vector<Coordinates> m_normals;
    std::vector<float> m_sinth;
};

class WireFrameAppearanceBackend : public SlidingBandBackend
{
    Q_OBJECT

public:
    explicit WireFrameAppearanceBackend(GeoObject* g) : SlidingBandBackend(g, WireFrame) {}
    bool usesPolygonReduction() const override { return true; }
    int partner(int j, int points) const override { return (j + curveResolution()) % points; }

signals:
    void vertCountChanged();

protected:
    void vertCountUpdated() override { emit vertCountChanged(); }
    bool drawsQuad(int) const override { return true; }
    int partnerReach() const override { return curveResolution(); }
};

class StrokesAppearanceBackend : public SlidingBandBackend
{
    Q_OBJECT

public:
    explicit StrokesAppearanceBackend(GeoObject* g) : SlidingBandBackend(g, Strokes) {}
    // Always the full outline: 32 samples per segment, polygons too.
    bool usesPolygonReduction() const override { return false; }
    // Sample s of segment q lands on sample 32 - s of segment q + 1.
    int partner(int j, int points) const override;

signals:
    void vertCountChanged();

protected:
    void vertCountUpdated() override { emit vertCountChanged(); }
    bool drawsQuad(int j) const override;
    int partnerReach() const override { return 2 * 32; }
};

class WireFrameAppearance : public WaveStrokeLook
{
public:
    WireFrameAppearance();

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
};

class StrokesAppearance : public WaveStrokeLook
{
public:
    StrokesAppearance();

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
};

} // namespace OV2
