#pragma once

// The structure looks drawn as copies of the outline band, one copy per
// instance, arranged as waves of strokes: the radial glow (copies growing
// from the centre to the outline) and the round trip (copies travelling to
// the centre and back, tilting and spinning). They share the ring band: two
// rings of one vertex per outline sample, the outer ring pushed along the
// normals by the shader. They need a curve's normals: on another shape they
// draw nothing and say so once.

#include "src/appearance/namedlook.h"

namespace OV2 {

// A band of two rings of vertices whose count the look's shader reads
// ("vertCount": the outer ring starts at half of it). The backends of the
// four band looks declare vertCountChanged, emitted after every fill.
class BandBackend : public GLAppearanceBackend
{
public:
    using GLAppearanceBackend::GLAppearanceBackend;
    int vertCount() const { return int(m_vertexCount); }

protected:
    // Runs after the band's vertices were written.
    virtual void vertCountUpdated() {}
};

class RingBandBackend : public BandBackend
{
public:
    static constexpr std::uint64_t kStride = 24;

    RingBandBackend(GeoObject* geometry, int typeId) : BandBackend(geometry, typeId) {}

    bool usesPolygonReduction() const override { return true; }
    VertexLayout vertexLayout() const override { return {0, kStride, m_vertexCount}; }
    void updateVertexRange(int first, int last) override;

protected:
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;
    void onRotated(const Coordinates&, float angle) override;

private:
    // Outline points [first, last) of both rings (wrapping).
    void fillRange(int first, int last);

    std::vector<Coordinates> m_points;
    std::vector<Coordinates> m_normals;
};

class RadialGlowAppearanceBackend : public RingBandBackend
{
    Q_OBJECT

public:
    explicit RadialGlowAppearanceBackend(GeoObject* g) : RingBandBackend(g, RadialGlow) {}

signals:
    void vertCountChanged();

protected:
    void vertCountUpdated() override { emit vertCountChanged(); }
};

class RoundTripAppearanceBackend : public RingBandBackend
{
    Q_OBJECT

public:
    explicit RoundTripAppearanceBackend(GeoObject* g) : RingBandBackend(g, RoundTrip) {}

signals:
    void vertCountChanged();

protected:
    void vertCountUpdated() override { emit vertCountChanged(); }
};

// Strokes times waves instances, each count kept to 1..50, and a speed whose
// changes keep every copy's phase.
class WaveStrokeLook : public NamedLook
{
public:
    WaveStrokeLook(const char* name, int typeId);

    void resetContinuityOffsets() override;
    float continuityOffset() const { return m_continuityOffset; }
    float scaledSpeed() const { return m_scaledSpeed; }

protected:
    void updateGeometryUniforms() override;
    std::vector<ParameterSetter> parameterSetters() override;
    // Sets "vertCount" from the band now.
    void uploadVertCount();
    // Once the backend is acquired, each vertCountChanged of a backend of
    // that class uploads the new count.
    template<class Backend>
    void followVertCount()
    {
        connect(this, &GLAppearance::backendInitialized, this, [this] {
            if (auto* b = dynamic_cast<Backend*>(backend()))
                connect(b, &Backend::vertCountChanged, this, [this] { uploadVertCount(); });
        });
    }

private:
    int m_strokes = 1;
    int m_waves = 1;
    float m_continuityOffset = 0.0f;
    float m_phaseOffset = 0.0f;
    float m_scaledSpeed = 0.0f;
};

// Up to 50 x 50 copies: drawn in one instanced call.
class RadialGlowAppearance : public WaveStrokeLook
{
public:
    RadialGlowAppearance();

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    bool drawsInstanced() const override { return true; }
};

class RoundTripAppearance : public WaveStrokeLook
{
    Q_OBJECT

public:
    RoundTripAppearance();

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;

private slots:
    void updateVertCountUniform();
    // Follows the new backend's vertex count.
    void onBackendInitialized();
};

// A count of instances a look parameter asks for, kept to 1..50.
int clampedCount(int count);

} // namespace OV2
