/*
 * Turns a shape's mesh into bytes in memory and GL buffer contents, and keeps the two equal as the
 * shape is edited. A build runs from initializeBuffers, which copies the mesh and records the
 * attribute layout, to uploadBuffers, which allocates and fills the buffer. Edits change
 * m_vertexData first and then send the changed bytes through writeVertexBuffer. Draws call
 * bindVertexArray, which compares this backend with a record kept per context and shared by the
 * backends drawing in it. initialize has to come first, and with deferred buffers prepareBuffers
 * has to run before bindVertexArray binds anything.
 */
#include "src/appearance/glappearancebackend.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace OV2 {

namespace {

// Handed with __LINE__ to the context guards, so that a failed switch of context can be traced to
// its call.
constexpr const char* unit = "src/appearance/glappearancebackend";

// The vertex array the backends of one context draw through, and what it
// is pointed at now, so that consecutive draws of one backend set nothing
// again. A vertex array is not shared between contexts.
struct ContextVertexArray
{
    // 0 until the first bindVertexArray in this context generates it.
    GLuint name = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    std::uint64_t sizes = 0;
    int stride = 0;
    // Attributes 0 to enabled - 1 are switched on in the vertex array. bindVertexArray relies on
    // them being contiguous to enable or disable only the difference.
    int enabled = 0;
};

// By context, each entry dropped as its context goes (a later context at
// the same address starts again). The lock is a leaf: nothing is called
// while it is held.
std::mutex& vertexArraysLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_map<const QOpenGLContext*, ContextVertexArray>& vertexArrays()
{
    static std::unordered_map<const QOpenGLContext*, ContextVertexArray> arrays;
    return arrays;
}

// Finds or creates the record of a context. The reference outlives the lock because an
// unordered_map does not move its elements when others are added or erased; it ends when the
// context is destroyed.
ContextVertexArray& vertexArrayOf(QOpenGLContext* context)
{
    bool added = false;
    ContextVertexArray* array = nullptr;
    {
        std::lock_guard<std::mutex> guard(vertexArraysLock());
        auto [it, inserted] = vertexArrays().try_emplace(context);
        added = inserted;
        array = &it->second;
    }
    // Connected only for a new entry, so each entry has one handler, and connected after the lock
    // is released. The handler uses the pointer as a key and never dereferences it, as the context
    // is already being destroyed by then.
    if (added)
        QObject::connect(context, &QObject::destroyed, [context] {
            std::lock_guard<std::mutex> guard(vertexArraysLock());
            vertexArrays().erase(context);
        });
    return *array;
}

// A backend's buffer is going: the context's vertex array must not be
// taken for pointed at it when its name is given out again.
void forgetBuffer(QOpenGLContext* context, GLuint buffer)
{
    std::lock_guard<std::mutex> guard(vertexArraysLock());
    const auto it = vertexArrays().find(context);
    if (it == vertexArrays().end())
        return;
    if (it->second.vertexBuffer == buffer || it->second.indexBuffer == buffer) {
        // Clearing both names makes the next bindVertexArray set the pointers and the index
        // binding again. The enabled count stays, because it describes the vertex array and not
        // the buffer.
        it->second.vertexBuffer = 0;
        it->second.indexBuffer = 0;
    }
}

// Address of the vec2 of vertex i: with stride 20 and offset 8, vertex 3 has it at byte 68.
// Nothing is checked here; moveAttribute checks the whole range before it calls this.
Coordinates* at(std::vector<unsigned char>& data, std::uint64_t offset, std::uint64_t stride, std::uint64_t i)
{
    return reinterpret_cast<Coordinates*>(data.data() + i * stride + offset);
}

} // namespace

GLAppearanceBackend::GLAppearanceBackend(GeoObject* geometry, int typeId) : m_geometry(geometry), m_typeId(typeId) {}

GLAppearanceBackend::~GLAppearanceBackend()
{
    // A context that is already gone took its objects with it.
    if (!m_initialized || !m_context)
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Report, unit, __LINE__);
    // Without the context current no GL call may be made, so the buffer is left undeleted.
    if (!guard.ok())
        return;
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    // The name is still 0 if the buffers were never built; glDeleteBuffers ignores 0.
    forgetBuffer(m_context, m_vertexBufferName);
    f->glDeleteBuffers(1, &m_vertexBufferName);
}

GeoObjectID GLAppearanceBackend::geoObjectID() const
{
    return m_geometry ? m_geometry->id() : GeoObjectID();
}

void GLAppearanceBackend::initialize(QOpenGLContext* context, QSurface* surface, Buffers buffers)
{
    // A second call changes nothing, not even the stored context and surface.
    if (m_initialized || !m_geometry)
        return;
    m_context = context;
    m_surface = surface;
    // Initialised and built are separate states: with OnFirstDraw the backend stays initialised
    // but unbuilt until prepareBuffers, and the edit methods test for that state.
    m_initialized = true;
    if (buffers == Buffers::OnFirstDraw)
        return;
    GLContextGuard guard(context, surface, GLContextGuard::OnFailure::Fatal, unit, __LINE__);
    initializeBuffers(guard.functions());
    m_buffersBuilt = true;
}

void GLAppearanceBackend::prepareBuffers(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_initialized || m_buffersBuilt || !m_geometry || !f)
        return;
    initializeBuffers(f);
    m_buffersBuilt = true;
}

void GLAppearanceBackend::reinitialize()
{
    if (!m_initialized || !m_context)
        return;
    // Buffers not built yet are built from the shape as it is at their
    // first draw.
    if (m_buffersBuilt) {
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, unit, __LINE__);
        initializeBuffers(guard.functions());
    }
    // Sent even when nothing was rebuilt here, so listeners cannot take it to mean that buffers
    // exist.
    emit reinitialized();
}

bool GLAppearanceBackend::isPolygonCurve() const
{
    // qobject_cast gives null for a null pointer, so a backend without a shape answers false. The
    // static_casts to Curve below rest on this test.
    const auto* curve = qobject_cast<const Curve*>(m_geometry);
    return curve && curve->isPolygon();
}

const Curve* GLAppearanceBackend::curveOrReport(const char* message)
{
    const auto* curve = qobject_cast<const Curve*>(m_geometry);
    if (!curve && !m_reportedNotACurve) {
        m_reportedNotACurve = true;
        ov_verify(false, QString::fromLatin1(message));
    }
    return curve;
}

bool GLAppearanceBackend::fillLookUsesStencil() const
{
    return m_geometry && (m_geometry->accurateRendering() || !isPolygonCurve());
}

// Needs a shape: past the polygon case m_geometry is dereferenced unchecked. The result is a
// reference into the shape, so hold the shape's lock while reading it.
const std::vector<Coordinates>& GLAppearanceBackend::outlineVertices() const
{
    if (usesPolygonReduction() && isPolygonCurve())
        return static_cast<const Curve*>(m_geometry)->polygonVertices();
    // The outline alone: a curve's fill mesh ends with its centroid.
    return m_geometry->outline();
}

const std::vector<Coordinates>& GLAppearanceBackend::outlineNormals() const
{
    if (usesPolygonReduction() && isPolygonCurve())
        return static_cast<const Curve*>(m_geometry)->polygonNormals();
    return m_geometry->outlineNormals();
}

void GLAppearanceBackend::rotateDirections(std::uint64_t offset, std::uint64_t stride, std::uint64_t count, float angle)
{
    // A direction has no position, so it turns about the origin whatever centre the vertices turn
    // about.
    rotateAttribute(offset, stride, count, Coordinates(0.0f, 0.0f), angle);
}

// The target buffer must already be bound to GL_ARRAY_BUFFER, as it is inside a writeVertexBuffer
// callback, and m_vertexData must already hold the new values.
void GLAppearanceBackend::uploadRingSpan(QOpenGLFunctions_3_3_Core* f, std::uint32_t ringStart, int ringSize, int first,
                                         int last)
{
    if (ringSize <= 0 || last <= first || m_vertexCount == 0)
        return;
    // Bytes per vertex follow from the data, so this works for any interleaved format: 1600 bytes
    // for 100 vertices give 20 - 4 = 16. The m_vertexCount test above prevents a division by zero.
    const std::size_t stride = m_vertexData.size() / m_vertexCount;
    auto put = [&](int a, int b) {
        const std::size_t offset = (std::size_t(ringStart) + std::size_t(a)) * stride;
        const std::size_t size = std::size_t(b - a) * stride;
        // Refused, never written past the buffer.
        if (!ov_verify(offset < m_vertexData.size(), QStringLiteral("GLAppearanceBackend::uploadRingSpan Bad offset")))
            return;
        if (!ov_verify(offset + size <= m_vertexData.size(),
                       QStringLiteral("GLAppearanceBackend::uploadRingSpan Bad size")))
            return;
        f->glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), m_vertexData.data() + offset);
    };
    if (last - first >= ringSize) {
        put(0, ringSize);
        return;
    }
    // The remainder of a negative number is negative in C++, hence the added ringSize. For a ring
    // of 10 with first -3 and last 2, a is 7 and end is 12, so vertices 7 to 9 and then 0 to 1 are
    // sent.
    const int a = ((first % ringSize) + ringSize) % ringSize;
    const int end = a + (last - first);
    if (end <= ringSize) {
        put(a, end);
    } else {
        put(a, ringSize);
        put(0, end - ringSize);
    }
}

int GLAppearanceBackend::curveResolution() const
{
    return isPolygonCurve() && usesPolygonReduction() ? 2 : 32;
}

const std::vector<Coordinates>& GLAppearanceBackend::meshVertices() const
{
    if (usesPolygonReduction() && isPolygonCurve())
        return static_cast<const Curve*>(m_geometry)->polygonVertices();
    return m_geometry->vertices();
}

const std::vector<std::uint32_t>& GLAppearanceBackend::meshTriangles() const
{
    if (usesPolygonReduction() && isPolygonCurve())
        return static_cast<const Curve*>(m_geometry)->polygonTriangles();
    return m_geometry->triangles();
}

void GLAppearanceBackend::uploadBuffers(QOpenGLFunctions_3_3_Core* f, const std::vector<std::uint32_t>& triangles)
{
    m_storedIndexCount = static_cast<int>(triangles.size());
    if (m_vertexBufferName == 0)
        f->glGenBuffers(1, &m_vertexBufferName);
    const std::uint64_t vertexBytes = m_vertexData.size();
    const std::uint64_t indexBytes = triangles.size() * sizeof(std::uint32_t);
    // Rounds up to a multiple of four bytes, since indices must start on their own alignment: 10
    // vertex bytes put them at 12, while 16 stay at 16.
    m_indexOffset = (vertexBytes + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t) * sizeof(std::uint32_t);
    // Written through a target no vertex array holds, so that whatever
    // vertex array is bound keeps its buffers.
    f->glBindBuffer(GL_COPY_WRITE_BUFFER, m_vertexBufferName);
    // Allocates new storage under the same buffer name, so the old contents are lost and both
    // parts must be written again. Keeping the name lets vertex arrays that point at it stay
    // valid.
    f->glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(m_indexOffset + indexBytes), nullptr, GL_DYNAMIC_DRAW);
    if (vertexBytes > 0)
        f->glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(vertexBytes), m_vertexData.data());
    if (indexBytes > 0)
        f->glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(m_indexOffset), GLsizeiptr(indexBytes), triangles.data());
    f->glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// Makes no GL call; bindVertexArray unpacks the layout at the next draw. Sizes {2, 4} pack as 2 +
// (2 << 4) + (4 << 8) = 1058.
void GLAppearanceBackend::setFloatAttributes(int stride, std::initializer_list<int> sizes)
{
    std::uint64_t packed = 0;
    int count = 0;
    for (int size : sizes) {
        // Fifteen sizes and the count fill the 64 bits exactly, and a sixteenth would shift by 64.
        // A bad size ends the list, keeping the attributes before it.
        if (!ov_verify(count < 15 && size >= 1 && size <= 4,
                       QStringLiteral("GLAppearanceBackend::setFloatAttributes Bad layout")))
            break;
        packed |= std::uint64_t(size) << (4 * (count + 1));
        ++count;
    }
    m_attributeSizes = packed | std::uint64_t(count);
    m_attributeStride = stride;
}

void GLAppearanceBackend::bindVertexArray(QOpenGLFunctions_3_3_Core* f) const
{
    if (!m_buffersBuilt || m_vertexBufferName == 0 || !m_context)
        return;
    ContextVertexArray& array = vertexArrayOf(m_context);
    if (array.name == 0)
        f->glGenVertexArrays(1, &array.name);
    f->glBindVertexArray(array.name);
    // The index buffer binding is part of the vertex array's state, so it must be set after
    // glBindVertexArray and is remembered apart from the attributes.
    if (array.indexBuffer != m_vertexBufferName) {
        f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_vertexBufferName);
        array.indexBuffer = m_vertexBufferName;
    }
    // The same buffer with the same layout needs no new pointers. A rebuild that keeps all three
    // values also ends here, as the buffer name survives it.
    if (array.vertexBuffer == m_vertexBufferName && array.sizes == m_attributeSizes
        && array.stride == m_attributeStride)
        return;
    const int count = int(m_attributeSizes & 0xF);
    // glVertexAttribPointer records the buffer bound at the time of the call, so this must precede
    // the loop, and unbinding afterwards does no harm.
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBufferName);
    std::size_t offset = 0;
    for (int index = 0; index < count; ++index) {
        // Reverses the packing in setFloatAttributes: 1058 gives sizes 2 and 4, at byte offsets 0
        // and 8.
        const int size = int((m_attributeSizes >> (4 * (index + 1))) & 0xF);
        if (index >= array.enabled)
            f->glEnableVertexAttribArray(GLuint(index));
        f->glVertexAttribPointer(GLuint(index), size, GL_FLOAT, GL_FALSE, m_attributeStride,
                                 reinterpret_cast<void*>(offset));
        offset += std::size_t(size) * sizeof(float);
    }
    // Switches off what a wider layout left on: going from three attributes to one disables 1 and
    // 2. Left enabled, they would still read through pointers into another backend's buffer.
    for (int index = count; index < array.enabled; ++index)
        f->glDisableVertexAttribArray(GLuint(index));
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    array.enabled = count;
    array.vertexBuffer = m_vertexBufferName;
    array.sizes = m_attributeSizes;
    array.stride = m_attributeStride;
}

void GLAppearanceBackend::appendRingBandQuad(std::vector<std::uint32_t>& triangles, int n, int j)
{
    // The remainder closes the ring. For n = 4 and j = 3, a is 3, b is 0 and outer is 4, giving
    // triangles 3, 0, 7 and 7, 0, 4.
    const std::uint32_t a = std::uint32_t(j), b = std::uint32_t((j + 1) % n), outer = std::uint32_t(n);
    triangles.insert(triangles.end(), {a, b, outer + a, outer + a, b, outer + b});
}

void GLAppearanceBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    // updateVertexRange already holds this lock when it calls here, so the lock must allow nesting
    // on one thread.
    auto lock = m_geometry->lock();
    const std::vector<Coordinates>& vertices = meshVertices();
    const GeoObject::Triangles& triangles = meshTriangles();
    m_vertexCount = static_cast<std::uint32_t>(vertices.size());
    m_vertexData.resize(vertices.size() * sizeof(Coordinates));
    if (!vertices.empty())
        std::memcpy(m_vertexData.data(), vertices.data(), m_vertexData.size());
    // A list the shape shares does not change: holding it is the snapshot.
    if (const std::shared_ptr<const GeoObject::Triangles>& shared = m_geometry->sharedTriangles();
        shared && shared.get() == &triangles) {
        // Taken only when the mesh list is the very object the shape shares; a polygon curve's
        // reduced triangles are another list and get copied.
        m_sharedFlatTriangles = shared;
        // Assigning a fresh vector gives up the old copy's storage, which clear() would keep.
        m_flatTriangles = GeoObject::Triangles();
    } else {
        m_sharedFlatTriangles.reset();
        m_flatTriangles = triangles;
    }

    uploadBuffers(f, triangles);
    setFloatAttributes(int(sizeof(Coordinates)), {2});
}

VertexLayout GLAppearanceBackend::vertexLayout() const
{
    return {0, sizeof(Coordinates), m_vertexCount};
}

// The cheap path, for shapes that are not curves and whose vertex count is unchanged. The other
// cases fall back to a full rebuild.
void GLAppearanceBackend::updateVertexRange(int first, int last)
{
    if (!m_initialized || !m_buffersBuilt || !m_geometry || !m_context)
        return;
    auto lock = m_geometry->lock();
    // A curve's fill is re-triangulated as its outline moves, so its index
    // data changes with the vertices: rebuild both.
    if (qobject_cast<const Curve*>(m_geometry)) {
        // Unlike reinitialize, this rebuild emits no signal.
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, unit, __LINE__);
        initializeBuffers(guard.functions());
        return;
    }
    const std::vector<Coordinates>& vertices = meshVertices();
    const int n = static_cast<int>(vertices.size());
    // A changed vertex count needs new buffers, not a partial copy.
    if (n != static_cast<int>(m_vertexCount)) {
        reinitialize();
        return;
    }
    if (n == 0)
        return;
    if (first == last) {
        first = 0;
        last = n;
    }
    // Split a wrapping range into at most two contiguous runs.
    std::vector<std::pair<int, int>> runs;
    // With n = 10, first -3 and last 2 give runs 7 to 10 and 0 to 2, ends excluded. A negative
    // last is clamped to 0, leaving the second run empty and the first reaching n.
    if (first < 0) {
        runs.emplace_back(std::max(0, first + n), n);
        runs.emplace_back(0, std::min(std::max(last, 0), n));
    } else if (last > n) {
        // The wrap past the end: with n = 10, first 8 and last 13 give runs 8 to 10 and 0 to 3.
        runs.emplace_back(std::min(first, n), n);
        runs.emplace_back(0, std::min(last - n, n));
    } else {
        runs.emplace_back(first, last);
    }
    writeVertexBuffer(unit, __LINE__, [&](QOpenGLFunctions_3_3_Core* f) {
        for (const auto& run : runs) {
            // Skips empty or reversed runs, whose negative length would become a huge size_t
            // below.
            if (run.second <= run.first)
                continue;
            const std::size_t offset = std::size_t(run.first) * sizeof(Coordinates);
            const std::size_t size = std::size_t(run.second - run.first) * sizeof(Coordinates);
            // The CPU copy is updated before the upload reads from it, so later transforms start
            // from the same values the buffer holds.
            std::memcpy(m_vertexData.data() + offset, vertices.data() + run.first, size);
            f->glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), m_vertexData.data() + offset);
        }
    });
}

// Overwrites the vertex part without reallocating. m_vertexData must have the size it had at the
// last uploadBuffers, or the write would run into the indices behind it.
void GLAppearanceBackend::uploadVertices()
{
    if (!m_initialized || !m_buffersBuilt || !m_context || m_vertexData.empty())
        return;
    writeVertexBuffer(unit, __LINE__, [this](QOpenGLFunctions_3_3_Core* f) {
        f->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_vertexData.size()), m_vertexData.data());
    });
}

// The untemplated half of writeVertexBuffer. data points at the caller's callable, which is alive
// because write runs before this returns. The parameter unit hides the constant of that name, so a
// failure names the caller.
void GLAppearanceBackend::writeVertexBuffer(const char* unit, int line,
                                            void (*write)(QOpenGLFunctions_3_3_Core*, void*), void* data)
{
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, unit, line);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBufferName);
    write(f, data);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// On a backend not yet initialised apply still runs on the CPU copy, and uploadVertices then
// returns without touching GL.
template<class Apply>
void GLAppearanceBackend::transformVertices(Apply&& apply)
{
    // Buffers still to be built read the shape as it is then.
    if (m_initialized && !m_buffersBuilt)
        return;
    apply(vertexLayout());
    uploadVertices();
}

void GLAppearanceBackend::translate(const Coordinates& delta)
{
    transformVertices([&](const VertexLayout& layout) {
        translateAttribute(layout.offset, layout.stride, layout.count, delta);
        // The hook runs before the upload, so whatever a derived look changes in m_vertexData is
        // sent along with the positions.
        onTranslated(delta);
    });
}

void GLAppearanceBackend::rotate(const Coordinates& centre, float angle)
{
    transformVertices([&](const VertexLayout& layout) {
        rotateAttribute(layout.offset, layout.stride, layout.count, centre, angle);
        onRotated(centre, angle);
    });
}

void GLAppearanceBackend::scale(const Coordinates& centre, float scaleX, float scaleY, float angle)
{
    transformVertices([&](const VertexLayout& layout) {
        scaleAttribute(layout.offset, layout.stride, layout.count, centre, scaleX, scaleY, angle);
        onScaled(centre, scaleX, scaleY, angle);
    });
}

template<class Move>
void GLAppearanceBackend::moveAttribute(std::uint64_t offset, std::uint64_t stride, std::uint64_t count, Move&& move)
{
    // Tests the end of the last vertex's vec2 and refuses the whole move if it lies outside. The
    // count of 0 is handled first because count - 1 is unsigned and would wrap.
    if (!ov_assert((count == 0 || (count - 1) * stride + offset + sizeof(Coordinates) <= m_vertexData.size()),
                   OV_CHECK_MSG("src/appearance/glappearancebackend", QStringLiteral("Out of bounds"))))
        return;
    for (std::uint64_t i = 0; i < count; ++i) {
        Coordinates& p = *at(m_vertexData, offset, stride, i);
        p = move(p);
    }
}

void GLAppearanceBackend::translateAttribute(std::uint64_t offset, std::uint64_t stride, std::uint64_t count,
                                             const Coordinates& delta)
{
    moveAttribute(offset, stride, count, [&](const Coordinates& p) { return p + delta; });
}

void GLAppearanceBackend::rotateAttribute(std::uint64_t offset, std::uint64_t stride, std::uint64_t count,
                                          const Coordinates& centre, float angle)
{
    // Sine and cosine are computed once for all vertices. About the origin, a quarter turn takes
    // (1, 0) to (0, -1) and (0, 1) to (1, 0).
    const float s = std::sin(angle);
    const float k = std::cos(angle);
    moveAttribute(offset, stride, count, [&](const Coordinates& p) {
        const Coordinates d = p - centre;
        return Coordinates(centre.x + d.x * k + d.y * s, centre.y - d.x * s + d.y * k);
    });
}

void GLAppearanceBackend::scaleAttribute(std::uint64_t offset, std::uint64_t stride, std::uint64_t count,
                                         const Coordinates& centre, float scaleX, float scaleY, float angle)
{
    const float s = std::sin(angle);
    const float k = std::cos(angle);
    moveAttribute(offset, stride, count, [&](const Coordinates& p) {
        const Coordinates d = p - centre;
        // u and v are the distances along axes turned by angle, scaled there; the return line
        // turns them back. With a quarter turn, scaleX 2 and scaleY 1, an offset of (0, 1) gives u
        // = -2 and v = 0 and comes out as (0, 2).
        const float u = scaleX * (d.x * k - d.y * s);
        const float v = scaleY * (d.x * s + d.y * k);
        return Coordinates(centre.x + u * k + v * s, centre.y - u * s + v * k);
    });
}

bool changedOutside(const std::vector<Coordinates>& before, const std::vector<Coordinates>& after, int first,
                    int last)
{
    const int n = int(after.size());
    // Samples cannot be paired when the counts differ, so that counts as a change.
    if (int(before.size()) != n)
        return true;
    // A span as long as the ring leaves no sample outside it.
    if (n == 0 || last - first >= n)
        return false;
    // Marks the samples of the range by their wrapped index: with n = 10, first -2 and last 3 mark
    // 8, 9, 0, 1 and 2.
    std::vector<bool> inside(std::size_t(n), false);
    for (int i = first; i < last; ++i)
        inside[std::size_t(((i % n) + n) % n)] = true;
    for (int i = 0; i < n; ++i)
        if (!inside[std::size_t(i)] && before[std::size_t(i)] != after[std::size_t(i)])
            return true;
    return false;
}

// For n = 10, 12 becomes 2 and -3 becomes 7. Only one n is added to a negative index, so i must be
// at least -n.
int wrapIndex(int i, int n)
{
    if (i >= n)
        return i % n;
    if (i < 0)
        return i + n;
    return i;
}

int wrapIndexFrom(int i, int n, int low)
{
    if (i >= n)
        return i % n;
    // Stepping below low re-enters at the end of the ring: with n = 10 and low = 2, index 1
    // becomes 9.
    if (i < low)
        return n + i - low;
    return i;
}

} // namespace OV2
