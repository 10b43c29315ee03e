#pragma once

// The triangles an output draws its warp grid with, built from the grid's
// fine vertex lattice. Each cell of the grid is drawn with as few quads as
// put every lattice vertex (a point of the image) within a fifth of a pixel
// of where the lattice has it: one quad for a cell the warp leaves affine,
// a few for one it bends gently, every small quad of the lattice only where
// it bends hard. With soft edges on, the triangles come in three runs: those
// wholly outside every blend band first, to be drawn without the fade; then
// those that reach into one band only, cut across the band along lines of
// the image (fadeSteps) close enough that the fade, computed at their
// vertices and interpolated between, stays within a fraction of an 8-bit
// level of the fade computed at each pixel; then those where bands meet
// (corners, bands that overlap), to be faded per pixel. Bands are cut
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
    // Bands, in fractions of the output from each edge (bottom, left, top,
    // right); 0 for a side without a band.
    // pixelsPerUnit: device pixels per unit of normalised device
    // coordinates along x and y (half the viewport size).
    // The patch's lock is held by the caller.
    void build(const BilinearPatch& patch, const glm::vec4& bands, glm::vec2 pixelsPerUnit);

    // Interleaved position and texture coordinate, 4 floats a vertex: the
    // patch's lattice in its order, then the centres of fanned quads and
    // the vertices of the pieces in the bands.
    const std::vector<float>& vertices() const { return m_vertices; }
    // Triangles of the pieces outside every band, then those in one band
    // only, then those where bands meet.
    const std::vector<std::uint32_t>& indices() const { return m_indices; }
    std::size_t interiorIndexCount() const { return m_interiorIndexCount; }
    std::size_t rampIndexCount() const { return m_rampIndexCount; }

    // Where the lines across a band lie, as fractions t of its width from
    // its outer edge (0 excluded, 1 included). Between two neighbours the
    // ramp, for every curve exponent from 1 to MaxCurveExponent and every
    // gamma from 1 to MaxGamma, strays from its chord by under
    // FadeTolerance; the ramp lies flat beyond 1.
    static const std::vector<float>& fadeSteps();
    // The fade on one side at t as the outputs draw it: the S-shaped ramp
    // of exponent k raised to 1 / gamma.
    static double ramp(double t, double k, double gamma);
    static constexpr float MaxCurveExponent = 7.0f;
    static constexpr float MaxGamma = 3.0f;
    static constexpr double FadeTolerance = 0.9 / 255.0;
    std::size_t triangleCount() const { return m_indices.size() / 3; }
    int bentCells() const { return m_bentCells; }
    int cells() const { return m_cells; }

    // Whether the patch's lattice or the bands differ from what the mesh was
    // built from (lock held).
    bool isStale(const BilinearPatch& patch, const glm::vec4& bands, glm::vec2 pixelsPerUnit) const;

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
    void addBandQuad(const Lattice& l, unsigned ia, unsigned ib, unsigned ja, unsigned jb, const bool stitch[4],
                     int bandsReached);
    // Adds the vertex at (u, v) of the image, where the lattice puts it.
    std::uint32_t vertexAt(const Lattice& l, float u, float v);
    // A fan around the centre of a closed outline of image points.
    void addFan(const Lattice& l, const std::vector<std::pair<float, float>>& outline, std::vector<std::uint32_t>& out);

    std::vector<float> m_vertices;
    std::vector<std::uint32_t> m_interior;
    std::vector<std::uint32_t> m_ramp;
    std::vector<std::uint32_t> m_band;
    // The lines across the bands, in the image's u and v.
    std::vector<float> m_fadeU;
    std::vector<float> m_fadeV;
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
    glm::vec2 m_pixelsPerUnit{0.0f};
    unsigned m_latticeColumns = 0;
};

} // namespace OV2
