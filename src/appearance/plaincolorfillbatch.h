#pragma once

// The renderer's batch of even-odd fills: plain colour looks that do not
// turn, on shapes whose default look draws the same mesh, with the same
// projection, are drawn together, their meshes in one vertex buffer with
// each look's colour and turning centre as vertex attributes, by one
// program made of the plain colour look's own fragment shader. Drawing the
// batch gives the pixels each look gives alone. Owned by the renderer, on
// its thread.

#include "src/appearance/lookbatchgl.h"
#include "src/core/scenelook.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace OV2 {

class SharedGLProgram;

class PlainColorFillBatch : public SceneFillBatch
{
public:
    PlainColorFillBatch();
    ~PlainColorFillBatch() override;

    void clear() override;
    bool empty() const override { return m_looks == 0; }
    bool takes(const SceneLook* look) const override;
    bool add(const SceneLook* look, const float bounds[4], const float over[4], const float mark[4]) override;
    void draw(QOpenGLFunctions_3_3_Core* f, Pass pass) override;
    void releaseGL(QOpenGLFunctions_3_3_Core* f) override;

    int looks() const { return m_looks; }
    // How many times draw() wrote the buffers.
    int uploads() const { return m_gl.uploads(); }

    // Installs the factory that gives the renderer this batch.
    static void install();
    // The batch's program on the current context, from the program cache:
    // the plain colour looks hold it from their set-up on, so that the
    // first frame that batches them compiles nothing.
    static std::shared_ptr<SharedGLProgram> acquireProgram(QOpenGLFunctions_3_3_Core* f);

private:
    glm::mat4 m_projection{1.0f};
    int m_looks = 0;
    // Position, turning centre, colour.
    std::vector<float> m_vertices;
    // Every triangle, then the ones of the pass over earlier looks, then
    // the ones of the coverage mark.
    std::vector<std::uint32_t> m_all;
    std::vector<std::uint32_t> m_over;
    std::vector<std::uint32_t> m_mark;
    LookBatchGL m_gl;
};

} // namespace OV2
