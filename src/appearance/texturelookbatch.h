#pragma once

// The renderer's batch of texture looks: plain texture looks (not the
// projection ones) that show the same image with the same settings and the
// same projection are drawn together, their warp grids in one vertex
// buffer with each look's depth as a vertex attribute, by one program made
// of the texture look's own fragment shader. Drawing the batch gives the
// pixels each look gives alone. Owned by the renderer, on its thread.

#include "src/appearance/lookbatchgl.h"
#include "src/core/scenelook.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace OV2 {

class SharedGLProgram;

class TextureLookBatch : public SceneLookBatch
{
public:
    TextureLookBatch();
    ~TextureLookBatch() override;

    void clear() override;
    bool empty() const override { return m_looks == 0; }
    bool add(const SceneLook* look, float depth, const float over[4]) override;
    void draw(QOpenGLFunctions_3_3_Core* f, bool second) override;
    void releaseGL(QOpenGLFunctions_3_3_Core* f) override;

    int looks() const { return m_looks; }
    // How many times draw() wrote the buffers.
    int uploads() const { return m_gl.uploads(); }

    // Installs the factory that gives the renderer this batch.
    static void install();
    // The batch's program on the current context, from the program cache:
    // the texture looks hold it from their set-up on, so that the first
    // frame that batches them compiles nothing.
    static std::shared_ptr<SharedGLProgram> acquireProgram(QOpenGLFunctions_3_3_Core* f);

private:
    // What every look of the batch shares.
    unsigned m_texture = 0;
    bool m_discard = true;
    glm::mat4 m_projection{1.0f};
    int m_looks = 0;
    // Position, texture coordinate, depth.
    std::vector<float> m_vertices;
    // The first pass's indices, then the second pass's.
    std::vector<std::uint32_t> m_first;
    std::vector<std::uint32_t> m_second;
    // Scratch of add(): the look's vertices taken, its indices among them.
    std::vector<std::uint32_t> m_picked;
    std::vector<std::uint32_t> m_local;
    LookBatchGL m_gl;
    int m_discardLocation = -1;
};

} // namespace OV2
