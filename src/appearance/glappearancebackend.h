#pragma once

// Vertex data of one look on one shape: a CPU copy of the vertex data, one
// GL buffer holding the vertices and after them the indices, built from the
// shape's mesh, and the layout of its float attributes (a driver's buffer
// object costs about a kilobyte besides its data). The backends of a context draw through one
// vertex array of that context, which a draw points at the backend's buffers
// (a vertex array per look per shape costs the driver kilobytes each). Created by its look's appearance, owned and shared by the backend
// registry, which keeps it in step with the shape: range updates, full
// rebuilds, and translate / rotate / scale applied to the CPU copy. Every GL
// operation runs with the context given at initialisation made current.
//
// This base builds the flat vertex format (one vec2 position per vertex,
// attribute 0) that the plain looks use; other looks override the build
// and the range update. Used on the thread of the shared context only.

#include "src/core/base/ids.h"
#include "src/core/base/coordinates.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurface;

namespace OV2 {

class Curve;
class GeoObject;

// Where the positions lie in the CPU copy: byte offset of the vec2 inside
// one vertex, bytes per vertex, number of vertices.
struct VertexLayout
{
    std::uint64_t offset = 0;
    std::uint64_t stride = 0;
    std::uint64_t count = 0;
};

class GLAppearanceBackend : public QObject
{
    Q_OBJECT

public:
    // Look type numbers; a scene object draws larger numbers first.
    enum TypeId {
        Lines = 1, Border, RadialGlow, WireFrame, RoundTrip, Strokes, Origami, Elastic, Mosaic, Hypno,
        Stripes, DoubleStripes, Corners, Stairs, Inside, Outside, Swipe, Gradient, Texture, PlainColor, Blank
    };

    explicit GLAppearanceBackend(GeoObject* geometry = nullptr, int typeId = Blank);
    // Deletes the GL objects (with the stored context made current).
    ~GLAppearanceBackend() override;

    virtual int typeId() const { return m_typeId; }
    GeoObject* geometry() const { return m_geometry; }
    void setGeoObject(GeoObject* geometry) { m_geometry = geometry; }
    GeoObjectID geoObjectID() const;

    // When the CPU copy and the GL buffers are built: at initialisation, or
    // by the first draw that needs them (a look that many shapes hold and
    // few frames draw). Until then the backend holds no vertex data and its
    // edits (ranges, rebuilds, transforms) are left to that build, which
    // reads the shape as it is then.
    enum class Buffers { Now, OnFirstDraw };
    // First build; stores the context for every later GL operation. Nothing
    // when already initialised or without a shape.
    void initialize(QOpenGLContext* context, QSurface* surface, Buffers buffers = Buffers::Now);
    // Builds the buffers of a backend initialised with OnFirstDraw; nothing
    // once they exist. The stored context is current (a draw's).
    void prepareBuffers(QOpenGLFunctions_3_3_Core* f);
    bool hasBuffers() const { return m_buffersBuilt; }
    // Full rebuild after the shape's topology changed; emits reinitialized.
    void reinitialize();
    bool isInitialized() const { return m_initialized; }

    // Re-reads outline samples first .. last-1 (first may be negative: the
    // range wraps past the start); first == last means everything.
    virtual void updateVertexRange(int first, int last);
    void translate(const Coordinates& delta);
    void rotate(const Coordinates& centre, float angle);
    void scale(const Coordinates& centre, float scaleX, float scaleY, float angle);
    // Uploads the whole CPU copy.
    void uploadVertices();

    virtual int indexCount() const { return m_storedIndexCount; }
    virtual VertexLayout vertexLayout() const;
    // Binds the context's vertex array with this backend's buffers and
    // attribute layout, for a draw (the stored context is current). Nothing
    // bound while the buffers are still to be built.
    void bindVertexArray(QOpenGLFunctions_3_3_Core* f) const;
    // The GL buffer of the vertices and the indices, 0 until it is built.
    unsigned vertexBuffer() const { return m_vertexBufferName; }
    // Where the indices start in that buffer, in bytes (the vertex data
    // rounded up to whole indices): the offset a draw of the bound vertex
    // array passes.
    std::uint64_t indexOffset() const { return m_indexOffset; }
    virtual unsigned primitiveType() const { return 0x0004; } // GL_TRIANGLES
    // Whether the renderer limits the look to the shape's even-odd inside
    // through the stencil. A look's own vertex data (fans and bands toward
    // a centre, copies that move, grow or fold) is not bounded by a concave
    // outline, so every look is limited unless it draws a mesh that is the
    // inside exactly: the looks that draw the fill mesh follow
    // fillLookUsesStencil, the texture look draws its warp grid's cells and
    // the default look draws the stencil itself.
    virtual bool usesStencilFill() const { return true; }
    // Whether a polygon curve is drawn from its reduced data.
    virtual bool usesPolygonReduction() const { return false; }
    // Outline samples per Bezier segment in the data this backend draws:
    // 2 for a polygon curve drawn from its reduced data, else 32.
    int curveResolution() const;
    // The shape is a curve made of straight segments only.
    bool isPolygonCurve() const;
    // The rule of the looks that draw the shape's fill mesh: the stencil
    // fill unless the shape is a polygon curve drawn without accurate
    // rendering, whose triangulated fill is its inside exactly (a curve's
    // fan covers a concave outline correctly only even-odd).
    bool fillLookUsesStencil() const;
    // The outline samples this backend builds from (reduced for a polygon
    // curve when the look uses the reduction), and their normals.
    const std::vector<Coordinates>& outlineVertices() const;
    const std::vector<Coordinates>& outlineNormals() const;

    const std::vector<unsigned char>& vertexData() const { return m_vertexData; }
    std::uint32_t vertexCount() const { return m_vertexCount; }
    // The triangles of the flat format as this base built them (empty for
    // a backend that builds its own format); the shape's own list when the
    // shape shares it with others (a warp grid), else a copy.
    const std::vector<std::uint32_t>& flatTriangles() const
    {
        return m_sharedFlatTriangles ? *m_sharedFlatTriangles : m_flatTriangles;
    }

signals:
    void reinitialized();

protected:
    // Builds the CPU copy and the index data from the shape and fills the
    // buffers (names generated when 0, reused otherwise). The context is
    // current and the shape's lock is held.
    virtual void initializeBuffers(QOpenGLFunctions_3_3_Core* f);
    // Makes the buffer when missing and fills it with the vertex data and
    // then the triangles, whose count becomes the drawn index count. Leaves
    // nothing bound.
    void uploadBuffers(QOpenGLFunctions_3_3_Core* f, const std::vector<std::uint32_t>& triangles);
    // The attribute layout of interleaved floats: attribute i has sizes[i]
    // floats (1 to 4), packed one after the other in a vertex of stride
    // bytes; at most 15 attributes.
    void setFloatAttributes(int stride, std::initializer_list<int> sizes);
    // The two triangles of band quad j of a ring of n vertices whose outer
    // copy starts at vertex n.
    static void appendRingBandQuad(std::vector<std::uint32_t>& triangles, int n, int j);
    // The shape as a curve, for the looks that follow its Bezier segments or
    // its outline normals; null for another shape, which the look does not
    // draw: the first time for this backend, `message` says so through
    // ov_verify.
    const Curve* curveOrReport(const char* message);
    virtual void onTranslated(const Coordinates&) {}
    virtual void onRotated(const Coordinates&, float) {}
    virtual void onScaled(const Coordinates&, float, float, float) {}

    // Transforms of one vec2 attribute of every vertex of the CPU copy.
    void translateAttribute(std::uint64_t offset, std::uint64_t stride, std::uint64_t count, const Coordinates& delta);
    void rotateAttribute(std::uint64_t offset, std::uint64_t stride, std::uint64_t count, const Coordinates& centre,
                         float angle);
    void rotateDirections(std::uint64_t offset, std::uint64_t stride, std::uint64_t count, float angle);
    // Uploads vertices [first, last) of a ring of ringSize vertices that
    // starts at vertex ringStart, wrapping past its end (first may be
    // negative, last beyond the ring); a span of a whole ring or more
    // uploads the ring once. Never writes outside the ring.
    void uploadRingSpan(QOpenGLFunctions_3_3_Core* f, std::uint32_t ringStart, int ringSize, int first, int last);
    // Makes the context current (a failure is fatal, reported as unit and
    // line), binds the vertex buffer, runs write(f) to upload into
    // GL_ARRAY_BUFFER, then unbinds it. No vertex array is bound: the
    // indices are written through GL_COPY_WRITE_BUFFER at indexOffset.
    template<class Write>
    void writeVertexBuffer(const char* unit, int line, Write&& write)
    {
        using W = std::remove_reference_t<Write>;
        writeVertexBuffer(unit, line, [](QOpenGLFunctions_3_3_Core* f, void* w) { (*static_cast<W*>(w))(f); },
                          const_cast<void*>(static_cast<const void*>(&write)));
    }
    void writeVertexBuffer(const char* unit, int line, void (*write)(QOpenGLFunctions_3_3_Core*, void*), void* data);
    void scaleAttribute(std::uint64_t offset, std::uint64_t stride, std::uint64_t count, const Coordinates& centre,
                        float scaleX, float scaleY, float angle);

    QPointer<QOpenGLContext> m_context;
    QSurface* m_surface = nullptr;
    bool m_initialized = false;
    bool m_buffersBuilt = false;
    GeoObject* m_geometry = nullptr;
    unsigned m_vertexBufferName = 0;
    std::uint64_t m_indexOffset = 0;
    std::vector<unsigned char> m_vertexData;
    std::uint32_t m_vertexCount = 0;
    int m_storedIndexCount = 0;
    std::vector<std::uint32_t> m_flatTriangles;
    std::shared_ptr<const std::vector<std::uint32_t>> m_sharedFlatTriangles;

    // The mesh this backend builds from: a polygon curve's reduced mesh
    // when the look uses it, else the shape's own.
    const std::vector<Coordinates>& meshVertices() const;
    const std::vector<std::uint32_t>& meshTriangles() const;

private:
    // translate / rotate / scale: apply(layout) moves the CPU copy, then
    // the copy is uploaded; nothing while the buffers are still to be built.
    template<class Apply>
    void transformVertices(Apply&& apply);
    // Every vertex's vec2 at offset becomes move(it), after a bounds check.
    template<class Move>
    void moveAttribute(std::uint64_t offset, std::uint64_t stride, std::uint64_t count, Move&& move);

    int m_typeId = Blank;
    bool m_reportedNotACurve = false;
    // The float attributes: their count in the lowest four bits, then four
    // bits per attribute with its size; the vertex stride in bytes.
    std::uint64_t m_attributeSizes = 0;
    int m_attributeStride = 0;
};

// Vertex loops run in parallel from this many vertices written on (a loop
// writing several per iteration counts them all). Below it a thread team
// costs more than it saves: its fork, and then its threads waiting for the
// next loop, which on a software rasteriser takes the cores the frame is
// drawn on. A shape's usual few hundred vertices stay on the calling thread.
constexpr int kParallelFrom = 16384;

// Ring index helpers for ranges over closed outlines.
int wrapIndex(int i, int n);
// Whether two outline copies of one size differ at a sample outside
// [first, last) (wrapping; first may be negative). The geometry reports the
// samples a move changes, but a curve may also re-orient or re-smooth its
// normals elsewhere: a range update widens to the whole outline then.
bool changedOutside(const std::vector<Coordinates>& before, const std::vector<Coordinates>& after, int first,
                    int last);
int wrapIndexFrom(int i, int n, int low);

} // namespace OV2
