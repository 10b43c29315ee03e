/*
 * Holds the GL objects of one batch and skips buffer writes whose content is already there.
 * prepare() must succeed first, then bindAndUpload() binds the vertex array, the header's
 * drawTriangles() draws from it, and unbind() ends the pass. CPU copies of the last written
 * vertices and index lists decide whether a write is needed. release() returns the object to its
 * initial state, from which prepare() can build it again.
 */
#include "src/appearance/lookbatchgl.h"

#include "src/core/sharedglprogram.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <numeric>

namespace OV2 {

LookBatchGL::LookBatchGL(AcquireProgram acquire, std::initializer_list<int> attributes)
    : m_acquire(acquire), m_attributes(attributes)
{
}

// Deletes no GL objects; release() has to run before, while the context is current.
LookBatchGL::~LookBatchGL() = default;

bool LookBatchGL::prepare(QOpenGLFunctions_3_3_Core* f, bool* made)
{
    if (made)
        *made = false;
    if (m_program)
        return m_program->program() != nullptr;
    if (m_failed)
        return false;
    m_program = m_acquire(f);
    // The failure is remembered, so a program that does not build is not requested again on each
    // call.
    if (!m_program || !m_program->program()) {
        m_failed = true;
        return false;
    }
    m_projectionLocation = m_program->uniformLocation("P");
    f->glGenVertexArrays(1, &m_vertexArray);
    f->glGenBuffers(1, &m_vertexBuffer);
    f->glGenBuffers(1, &m_indexBuffer);
    f->glBindVertexArray(m_vertexArray);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // The element buffer binding is stored in the vertex array, so it is made while the array is
    // bound and is not undone before the array is unbound.
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    const int floats = std::accumulate(m_attributes.begin(), m_attributes.end(), 0);
    // Sizes {2, 2, 1} give a stride of 20 bytes and offsets 0, 8 and 16.
    const GLsizei stride = GLsizei(floats * sizeof(float));
    std::size_t offset = 0;
    for (std::size_t a = 0; a < m_attributes.size(); ++a) {
        f->glEnableVertexAttribArray(GLuint(a));
        f->glVertexAttribPointer(GLuint(a), m_attributes[a], GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += std::size_t(m_attributes[a]);
    }
    f->glBindVertexArray(0);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (made)
        *made = true;
    return true;
}

void LookBatchGL::bindAndUpload(QOpenGLFunctions_3_3_Core* f, const std::vector<float>& vertices,
                                std::initializer_list<const std::vector<std::uint32_t>*> lists)
{
    f->glBindVertexArray(m_vertexArray);
    // changed() only asks for this comparison; equal content still skips the write. While
    // m_uploaded is true the arguments are not looked at, so a caller with new data must call
    // changed() first. The equal list counts keep the index into m_bufferLists in range.
    if (!m_uploaded && vertices == m_bufferVertices && lists.size() == m_bufferLists.size()) {
        m_uploaded = true;
        std::size_t k = 0;
        for (const std::vector<std::uint32_t>* list : lists)
            m_uploaded = m_uploaded && *list == m_bufferLists[k++];
    }
    if (m_uploaded)
        return;
    // Storage grows to the largest batch and is then only rewritten.
    const std::size_t vertexBytes = vertices.size() * sizeof(float);
    std::size_t indexBytes = 0;
    for (const std::vector<std::uint32_t>* list : lists)
        indexBytes += list->size() * sizeof(std::uint32_t);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    if (vertexBytes > m_vertexCapacity) {
        m_vertexCapacity = vertexBytes;
        f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), vertices.data(), GL_STREAM_DRAW);
    } else {
        f->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), vertices.data());
    }
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (indexBytes > m_indexCapacity) {
        m_indexCapacity = indexBytes;
        // New storage drops the old content, which is fine because all lists are written below.
        f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), nullptr, GL_STREAM_DRAW);
    }
    std::size_t offset = 0;
    for (const std::vector<std::uint32_t>* list : lists) {
        if (!list->empty())
            f->glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(offset),
                               GLsizeiptr(list->size() * sizeof(std::uint32_t)), list->data());
        // Lists of 6 and 12 indices start at bytes 0 and 24, so the second one is drawn with first
        // = 6.
        offset += list->size() * sizeof(std::uint32_t);
    }
    m_uploaded = true;
    ++m_uploads;
    // Kept for the next comparison, as the caller's vectors may change afterwards.
    m_bufferVertices = vertices;
    m_bufferLists.clear();
    for (const std::vector<std::uint32_t>* list : lists)
        m_bufferLists.push_back(*list);
}

bool LookBatchGL::bindProgram(QOpenGLFunctions_3_3_Core* f, const glm::mat4& projection)
{
    QOpenGLShaderProgram* program = m_program ? m_program->program() : nullptr;
    if (!program)
        return false;
    program->bind();
    // The location is -1 when the program has no active "P". glm stores columns first, as GL
    // expects, so nothing is transposed.
    if (m_projectionLocation >= 0)
        f->glUniformMatrix4fv(m_projectionLocation, 1, GL_FALSE, &projection[0][0]);
    return true;
}

void LookBatchGL::drawElements(QOpenGLFunctions_3_3_Core* f, std::size_t first, std::size_t count)
{
    // GL takes a byte offset into the bound element buffer: first = 6 becomes 24. The vertex array
    // must still be bound from bindAndUpload().
    f->glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                      reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    m_program->program()->release();
}

void LookBatchGL::unbind(QOpenGLFunctions_3_3_Core* f)
{
    f->glBindVertexArray(0);
}

void LookBatchGL::release(QOpenGLFunctions_3_3_Core* f)
{
    if (m_vertexArray)
        f->glDeleteVertexArrays(1, &m_vertexArray);
    if (m_vertexBuffer)
        f->glDeleteBuffers(1, &m_vertexBuffer);
    if (m_indexBuffer)
        f->glDeleteBuffers(1, &m_indexBuffer);
    m_vertexArray = m_vertexBuffer = m_indexBuffer = 0;
    // Capacities and copies are cleared with the buffers; otherwise a new, empty buffer would pass
    // for one that already holds the batch.
    m_vertexCapacity = m_indexCapacity = 0;
    m_bufferVertices.clear();
    m_bufferLists.clear();
    m_uploaded = false;
    m_program.reset();
    // Lets prepare() request the program again after an earlier failure.
    m_failed = false;
}

} // namespace OV2
