#pragma once

// The triangles an output draws its warp grid with, built from the grid's
// fine vertex lattice. Each cell of the grid is drawn with as few quads as
// put every lattice vertex (a point of the image) within a fifth of a pixel
// of where the lattice has it: one quad for a cell the warp leaves affine,
// a few for one it bends gently, every small quad of the lattice only where
// it bends hard. With soft edges on, the triangles come in two runs: those
// wholly outside every blend band first, to be drawn without the fade; then
// those that reach into a band, cut along lines of the image across each
// axis. Along an axis the fade (the smaller of its two sides' ramps, raised
// to the inverse gamma) is a cubic between two neighbouring lines, within a
// fraction of an 8-bit level: the lines are chosen for the actual ratios,
// curves and gamma, few where the ramp is smooth, more where it turns
// steeply (a low exponent under a strong gamma rises like a cube root at
// its edge). Each piece between the lines carries its two cubics in the
// fade stream (fadeVertices), so that the fade at a pixel is the smaller of
// two polynomials, corners and overlapping bands included. Bands are cut
// from the rest along lattice lines.
//
// Neighbouring pieces share every vertex along their common edges: where
// a cell meets a bent one, the quads along that edge are drawn as fans
// around their centres through every lattice vertex of the edge, on both
// sides, so that no vertex of one triangle lies in the middle of another's
// edge (such a junction can leave pixels uncovered). The same holds for the
// lines across the bands: every piece with such a line through one of its
// edges has a vertex there, placed by the same interpolation of the lattice.
//
// Plain data, built on whichever thread holds the patch's lock.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OV2 {

class BilinearPatch;

class ProjectionMesh
{
public:
    // The shape of the soft edges along one axis of the image: the side at
    // its start (0) and the one at its end (1), each with its band (a
    // fraction of the output, 0 for none) and its curve exponent, and the
    // gamma the smaller of the two is raised to the inverse of.
    struct AxisFade
    {
        float lowBand = 0.0f, highBand = 0.0f;
        float lowExponent = 1.0f, highExponent = 1.0f;
        float gamma = 1.0f;
        // The fade at x (0..1 along the axis).
        double at(double x) const;
    };
    // Between two neighbouring lines of an axis, the fade as a cubic in the
    // position s between them (0 at `from`, 1 at `to`):
    // c[0] + s (c[1] + s (c[2] + s c[3])).
    struct Segment
    {
        float from = 0.0f, to = 1.0f;
        float c[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        double at(double x) const;
    };
    // Segments of [0, 1] that keep the fade within FadeTolerance of its
    // formula, the lines lying on float values of the axis; false when the
    // shape needs more than MaxSegments (or is not a number), and then only
    // the bands' own ends.
    static bool fit(const AxisFade& fade, std::vector<Segment>& out);
    static constexpr int MaxSegments = 96;
    static constexpr double MinWidth = 1e-6;

    // Bands, in fractions of the output from each edge (bottom, left, top,
    // right); 0 for a side without a band. Exponents, packed alike, and the
    // gamma shape the fade the lines are chosen for.
    // pixelsPerUnit: device pixels per unit of normalised device
    // coordinates along x and y (half the viewport size).
    // The patch's lock is held by the caller.
    void build(const BilinearPatch& patch, const glm::vec4& bands, glm::vec2 pixelsPerUnit,
               const glm::vec4& exponents = glm::vec4(1.0f), float gamma = 1.0f);

    // Interleaved position and texture coordinate, 4 floats a vertex: the
    // patch's lattice in its order, then the centres of fanned quads and
    // the vertices of the pieces in the bands.
    const std::vector<float>& vertices() const { return m_vertices; }
    // Triangles of the pieces outside every band, then those reaching into
    // one.
    const std::vector<std::uint32_t>& indices() const { return m_indices; }
    std::size_t interiorIndexCount() const { return m_interiorIndexCount; }
    std::size_t rampIndexCount() const { return m_rampIndexCount; }

    // The triangles of the bands once more, three vertices each, with what
    // their piece's fade needs: position (2), texture coordinate (2), the
    // cubic across u (4) and down v (4), and where each axis's segment
    // starts and the inverse of its width (u, v: 4). The cubics are the
    // fitted ones only while fitted().
    static constexpr int FadeVertexFloats = 16;
    const std::vector<float>& fadeVertices() const { return m_fadeVertices; }
    // Whether both axes fitted, so that the stream holds the fade.
    bool fitted() const { return m_fitted; }
    // The segments of u (axis 0) and of v (axis 1).
    const std::vector<Segment>& segments(int axis) const { return axis == 0 ? m_segmentsU : m_segmentsV; }

    // The fade on one side at t as the outputs draw it: the S-shaped ramp
    // of exponent k raised to 1 / gamma.
    static double ramp(double t, double k, double gamma);
    // How far a segment's cubic may stray from the fade.
    static constexpr double FadeTolerance = 0.6 / 255.0;
    std::size_t triangleCount() const { return m_indices.size() / 3; }
    int bentCells() const { return m_bentCells; }
    int cells() const { return m_cells; }

    // Whether the patch's lattice, the bands or the fade's shape differ from
    // what the mesh was built from (lock held).
    bool isStale(const BilinearPatch& patch, const glm::vec4& bands, glm::vec2 pixelsPerUnit,
                 const glm::vec4& exponents = glm::vec4(1.0f), float gamma = 1.0f) const;

    // How far, in device pixels, the drawn triangles may put a lattice
    // vertex (a point of the image) from where the lattice has it.
    static constexpr float TolerancePixels = 0.2f;

private:
    struct Lattice;
    // Whether the quads between those lattice lines, two triangles each,
    // put every lattice vertex they cover within the tolerance.
    bool approximates(const Lattice& l, const std::vector<unsigned>& down, const std::vector<unsigned>& across) const;
    // A piece outside every band.
    void addQuad(const Lattice& l, unsigned ia, unsigned ib, unsigned ja, unsigned jb, const bool stitch[4]);
    // A piece that reaches into a band, its outline through every lattice
    // vertex of its stitched edges and every band line crossing it.
    void addBandQuad(const Lattice& l, unsigned ia, unsigned ib, unsigned ja, unsigned jb, const bool stitch[4]);
    // Adds the vertex at (u, v) of the image, where the lattice puts it.
    std::uint32_t vertexAt(const Lattice& l, float u, float v);
    // A fan around the centre of a closed outline of image points.
    void addFan(const Lattice& l, const std::vector<std::pair<float, float>>& outline, std::vector<std::uint32_t>& out);

    std::vector<float> m_vertices;
    std::vector<std::uint32_t> m_interior;
    std::vector<std::uint32_t> m_ramp;
    // For each triangle of m_ramp, its piece's segment of u and of v.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_rampSegments;
    // The lines across the bands, in the image's u and v.
    std::vector<float> m_fadeU;
    std::vector<float> m_fadeV;
    std::vector<Segment> m_segmentsU;
    std::vector<Segment> m_segmentsV;
    std::vector<float> m_fadeVertices;
    bool m_fitted = false;
    // The vertices added off the lattice, by their image point's bits.
    std::unordered_map<std::uint64_t, std::uint32_t> m_added;
    std::vector<std::uint32_t> m_indices;
    std::size_t m_interiorIndexCount = 0;
    std::size_t m_rampIndexCount = 0;
    int m_bentCells = 0;
    int m_cells = 0;

    // What the mesh was built from.
    std::vector<float> m_source;
    glm::vec4 m_bands{-1.0f};
    glm::vec4 m_exponents{0.0f};
    float m_gamma = 0.0f;
    glm::vec2 m_pixelsPerUnit{0.0f};
    unsigned m_latticeColumns = 0;
};

} // namespace OV2
