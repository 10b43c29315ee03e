#include "src/appearance/texturelookbatch.h"

#include "src/appearance/textureappearance.h"
#include "src/appearance/textureappearancebackend.h"
#include "src/core/base/coordinates.h"
#include "src/core/base/glutils.h"
#include "src/core/glprogramcache.h"
#include "src/core/sharedglprogram.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <algorithm>
#include <any>
#include <cstring>

namespace OV2 {

namespace {

constexpr const char* kLookBatchUnit = "src/appearance/texturelookbatch";
constexpr int kFloatsPerVertex = 5;
// Up to this many indices a look brings only the vertices they name.
constexpr std::size_t kFewIndices = 24;

} // namespace

TextureLookBatch::TextureLookBatch() = default;

// The GL objects go through releaseGL, with the renderer's context current.
TextureLookBatch::~TextureLookBatch() = default;

void TextureLookBatch::install()
{
    setSceneLookBatchFactory([] { return std::make_unique<TextureLookBatch>(); });
}

std::shared_ptr<SharedGLProgram> TextureLookBatch::acquireProgram(QOpenGLFunctions_3_3_Core* f)
{
    return GLProgramCache::acquire(ShaderInput::File, QStringLiteral(":/shaders/appearances/core/texturebatch.vert"),
                                   QStringLiteral(":/shaders/appearances/core/texture.frag"), f, kLookBatchUnit);
}

void TextureLookBatch::clear()
{
    m_looks = 0;
    m_vertices.clear();
    m_first.clear();
    m_second.clear();
    m_uploaded = false;
}

bool TextureLookBatch::add(const SceneLook* look, float depth, const float over[4])
{
    const auto* texture = dynamic_cast<const TextureAppearance*>(look);
    if (!texture || texture->isProjection() || !texture->isInitialized() || !texture->program()
        || texture->instancesNumber() != 1 || texture->texture() == 0 || texture->hasActiveShaderEffects())
        return false;
    const auto* backend = dynamic_cast<const TextureAppearanceBackend*>(texture->backend());
    if (!backend || backend->indexCount() == 0)
        return false;
    const AnyValue discardValue = texture->clientCurrentValue("allowedToDiscardIfTransparent");
    const bool* discard = std::any_cast<bool>(&discardValue);
    if (!discard)
        return false;
    if (m_looks > 0
        && (texture->texture() != m_texture || *discard != m_discard || texture->projection() != m_projection))
        return false;
    const std::vector<unsigned char>& data = backend->vertexData();
    const std::vector<std::uint32_t>& triangles = backend->triangles();
    const std::size_t count = backend->vertexCount();
    constexpr std::size_t stride = 2 * sizeof(Coordinates);
    if (data.size() < count * stride || triangles.size() % 3 != 0)
        return false;
    for (std::uint32_t index : triangles)
        if (index >= count)
            return false;

    if (m_looks == 0) {
        m_texture = texture->texture();
        m_discard = *discard;
        m_projection = texture->projection();
    }
    const std::uint32_t base = std::uint32_t(m_vertices.size() / kFloatsPerVertex);
    const std::size_t start = m_vertices.size();
    // The look's triangles in the batch's vertices. A look that draws a few
    // of its vertices (a flat warp grid: 4 of thousands) brings only those;
    // any other brings them all, its indices unchanged.
    m_picked.clear();
    m_local.clear();
    const bool few = triangles.size() <= kFewIndices && triangles.size() < count;
    if (few) {
        for (std::uint32_t index : triangles) {
            const auto at = std::find(m_picked.begin(), m_picked.end(), index);
            m_local.push_back(std::uint32_t(at - m_picked.begin()));
            if (at == m_picked.end())
                m_picked.push_back(index);
        }
    }
    const std::vector<std::uint32_t>& local = few ? m_local : triangles;
    const std::size_t taken = few ? m_picked.size() : count;
    m_vertices.resize(start + taken * kFloatsPerVertex);
    float* out = m_vertices.data() + start;
    for (std::size_t k = 0; k < taken; ++k, out += kFloatsPerVertex) {
        const std::size_t from = few ? std::size_t(m_picked[k]) : k;
        std::memcpy(out, data.data() + from * stride, 4 * sizeof(float));
        out[4] = depth;
    }
    for (std::uint32_t index : local)
        m_first.push_back(base + index);
    const bool second = over && over[2] > over[0] && over[3] > over[1];
    if (second) {
        // A triangle outside the area cannot draw in the second pass:
        // there it finds no earlier look under it.
        const float* v = m_vertices.data() + start;
        for (std::size_t t = 0; t < local.size(); t += 3) {
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (std::size_t c = 0; c < 3; ++c) {
                const float* p = v + std::size_t(local[t + c]) * kFloatsPerVertex;
                x0 = std::min(x0, p[0]);
                x1 = std::max(x1, p[0]);
                y0 = std::min(y0, p[1]);
                y1 = std::max(y1, p[1]);
            }
            if (x1 >= over[0] && x0 <= over[2] && y1 >= over[1] && y0 <= over[3])
                for (std::size_t c = 0; c < 3; ++c)
                    m_second.push_back(base + local[t + c]);
        }
    }
    ++m_looks;
    m_uploaded = false;
    return true;
}

bool TextureLookBatch::createGL(QOpenGLFunctions_3_3_Core* f)
{
    if (m_program)
        return m_program->program() != nullptr;
    if (m_glFailed)
        return false;
    m_program = acquireProgram(f);
    if (!m_program || !m_program->program()) {
        m_glFailed = true;
        return false;
    }
    m_projectionLocation = m_program->uniformLocation("P");
    m_discardLocation = m_program->uniformLocation("allowedToDiscardIfTransparent");
    m_program->program()->bind();
    m_program->program()->setUniformValue("processedImage", 0);
    m_program->program()->release();
    f->glGenVertexArrays(1, &m_vertexArray);
    f->glGenBuffers(1, &m_vertexBuffer);
    f->glGenBuffers(1, &m_indexBuffer);
    f->glBindVertexArray(m_vertexArray);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    const GLsizei stride = GLsizei(kFloatsPerVertex * sizeof(float));
    f->glEnableVertexAttribArray(0);
    f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    f->glEnableVertexAttribArray(1);
    f->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
    f->glEnableVertexAttribArray(2);
    f->glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
    f->glBindVertexArray(0);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void TextureLookBatch::draw(QOpenGLFunctions_3_3_Core* f, bool second)
{
    if (m_looks == 0 || !createGL(f))
        return;
    f->glBindVertexArray(m_vertexArray);
    if (!m_uploaded && m_vertices == m_bufferVertices && m_first == m_bufferFirst && m_second == m_bufferSecond)
        m_uploaded = true;
    if (!m_uploaded) {
        // Storage grows to the largest batch and is then only rewritten.
        const std::size_t vertexBytes = m_vertices.size() * sizeof(float);
        const std::size_t indexBytes = (m_first.size() + m_second.size()) * sizeof(std::uint32_t);
        f->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
        if (vertexBytes > m_vertexCapacity) {
            m_vertexCapacity = vertexBytes;
            f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), m_vertices.data(), GL_STREAM_DRAW);
        } else {
            f->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), m_vertices.data());
        }
        f->glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (indexBytes > m_indexCapacity) {
            m_indexCapacity = indexBytes;
            f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), nullptr, GL_STREAM_DRAW);
        }
        f->glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(m_first.size() * sizeof(std::uint32_t)),
                           m_first.data());
        if (!m_second.empty())
            f->glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(m_first.size() * sizeof(std::uint32_t)),
                               GLsizeiptr(m_second.size() * sizeof(std::uint32_t)), m_second.data());
        m_uploaded = true;
        ++m_uploads;
        m_bufferVertices = m_vertices;
        m_bufferFirst = m_first;
        m_bufferSecond = m_second;
    }
    const std::vector<std::uint32_t>& indices = second ? m_second : m_first;
    if (!indices.empty()) {
        QOpenGLShaderProgram* program = m_program->program();
        program->bind();
        if (m_projectionLocation >= 0)
            f->glUniformMatrix4fv(m_projectionLocation, 1, GL_FALSE, &m_projection[0][0]);
        if (m_discardLocation >= 0)
            f->glUniform1i(m_discardLocation, m_discard ? 1 : 0);
        f->glActiveTexture(GL_TEXTURE0);
        f->glBindTexture(GL_TEXTURE_2D, m_texture);
        const std::size_t offset = second ? m_first.size() * sizeof(std::uint32_t) : 0;
        f->glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT,
                          reinterpret_cast<const void*>(offset));
        program->release();
    }
    f->glBindVertexArray(0);
}

void TextureLookBatch::releaseGL(QOpenGLFunctions_3_3_Core* f)
{
    if (m_vertexArray)
        f->glDeleteVertexArrays(1, &m_vertexArray);
    if (m_vertexBuffer)
        f->glDeleteBuffers(1, &m_vertexBuffer);
    if (m_indexBuffer)
        f->glDeleteBuffers(1, &m_indexBuffer);
    m_vertexArray = m_vertexBuffer = m_indexBuffer = 0;
    m_vertexCapacity = m_indexCapacity = 0;
    m_bufferVertices.clear();
    m_bufferFirst.clear();
    m_bufferSecond.clear();
    m_program.reset();
    m_glFailed = false;
    clear();
}

} // namespace OV2
