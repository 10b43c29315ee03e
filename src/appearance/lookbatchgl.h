#pragma once

// The GL side of a batch of looks: the batch's program from the program
// cache, a vertex array over one vertex buffer of interleaved floats and
// one index buffer holding the batch's index lists one after another. The
// buffers are written only when the batch's vertices or indices differ from
// what they hold, so a batch made again of the same looks, as every frame
// makes it, is drawn without writing them. Owned by its batch, on the
// renderer's thread; the GL objects go through release() with the
// renderer's context current.

#include <glm/mat4x4.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class SharedGLProgram;

class LookBatchGL
{
public:
    using AcquireProgram = std::shared_ptr<SharedGLProgram> (*)(QOpenGLFunctions_3_3_Core*);

    // `attributes` are the sizes, in floats, of the vertex attributes 0, 1,
    // … packed in this order in each vertex.
    LookBatchGL(AcquireProgram acquire, std::initializer_list<int> attributes);
    ~LookBatchGL();

    // The program and vertex array on the current context, made on the
    // first call; false while the program does not build (it is not asked
    // for again until release()). `made` tells whether this call made them.
    bool prepare(QOpenGLFunctions_3_3_Core* f, bool* made = nullptr);
    // The batch's vertices or indices have changed since the last bindAndUpload().
    void changed() { m_uploaded = false; }
    // Binds the vertex array and writes `vertices` and the index `lists`
    // unless the buffers hold them already.
    void bindAndUpload(QOpenGLFunctions_3_3_Core* f, const std::vector<float>& vertices,
                       std::initializer_list<const std::vector<std::uint32_t>*> lists);
    // Draws `count` indices from index `first` of the buffer as triangles
    // with the program bound and its "P" set to `projection`; `uniforms(f)`
    // sets the rest with the program bound.
    template<class Uniforms>
    void drawTriangles(QOpenGLFunctions_3_3_Core* f, const glm::mat4& projection, std::size_t first,
                       std::size_t count, Uniforms&& uniforms);
    void unbind(QOpenGLFunctions_3_3_Core* f);
    void release(QOpenGLFunctions_3_3_Core* f);

    SharedGLProgram* program() const { return m_program.get(); }
    // How many times bindAndUpload() wrote the buffers.
    int uploads() const { return m_uploads; }

private:
    bool bindProgram(QOpenGLFunctions_3_3_Core* f, const glm::mat4& projection);
    void drawElements(QOpenGLFunctions_3_3_Core* f, std::size_t first, std::size_t count);

    AcquireProgram m_acquire;
    std::vector<int> m_attributes;
    std::shared_ptr<SharedGLProgram> m_program;
    bool m_failed = false;
    int m_projectionLocation = -1;
    unsigned m_vertexArray = 0;
    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    std::size_t m_vertexCapacity = 0;
    std::size_t m_indexCapacity = 0;
    bool m_uploaded = false;
    // What the buffers hold.
    std::vector<float> m_bufferVertices;
    std::vector<std::vector<std::uint32_t>> m_bufferLists;
    int m_uploads = 0;
};

template<class Uniforms>
void LookBatchGL::drawTriangles(QOpenGLFunctions_3_3_Core* f, const glm::mat4& projection, std::size_t first,
                                std::size_t count, Uniforms&& uniforms)
{
    if (count == 0 || !bindProgram(f, projection))
        return;
    uniforms(f);
    drawElements(f, first, count);
}

} // namespace OV2
