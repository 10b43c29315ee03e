// The texture look's triangles: a warp grid flat on the affine map of its
// corners draws its two corner triangles, any other grid its whole mesh; a
// look whose grid is warped, or flattened again, changes its triangles with
// it, and the flat grid shows the picture its whole mesh shows. A flat
// grid's vertex data holds its four corners only, a warped one's every
// vertex.

#include "src/appearance/textureappearance.h"
#include "src/appearance/textureappearancebackend.h"
#include "src/core/coreresources.h"
#include "src/core/sceneglobject.h"
#include "src/core/texturecreation.h"
#include "src/geometry/bilinearpatch.h"
#include "support/offscreencontexttest.h"
#include "support/testsupport.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

using Triangles = std::vector<std::uint32_t>;

// A 3 x 3 grid of control points and 12 vertex steps across.
std::unique_ptr<BilinearPatch> grid(Coordinates tl, Coordinates tr, Coordinates bl, Coordinates br)
{
    return std::make_unique<BilinearPatch>(tl, tr, bl, br, 3, 3, 12);
}

// The centre control point: record 4 of a 3 x 3 grid, handle 5.
constexpr quint32 kCentreHandle = 5;

Triangles corners(const BilinearPatch& g)
{
    const std::uint32_t c = g.vertexColumns(), r = g.vertexRows();
    return {0, c - 1, r * c - 1, 0, r * c - 1, (r - 1) * c};
}

} // namespace

TEST(TextureLookTriangles, FlatGridsDrawTheirCornersAndOthersTheirMesh)
{
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<BilinearPatch>()> make;
        bool flat;
    };
    const std::vector<Case> cases = {
        {"a rectangle", [] { return grid({-1, 1}, {1, 1}, {-1, -1}, {1, -1}); }, true},
        {"a sheared parallelogram", [] { return grid({-0.6f, 0.8f}, {1.2f, 0.8f}, {-1.2f, -0.4f}, {0.6f, -0.4f}); },
         true},
        {"a rectangle showing part of its texture",
         [] {
             auto g = grid({-1, 1}, {1, 1}, {-1, -1}, {1, -1});
             g->setTextureRect(QRectF(0.25, 0.1, 0.5, 0.6));
             return g;
         },
         true},
        {"a trapezoid (a perspective)", [] { return grid({-0.5f, 1}, {0.5f, 1}, {-1, -1}, {1, -1}); }, false},
        {"a rectangle whose centre point moved less than the warp mark's 0.01",
         [] {
             auto g = grid({-1, 1}, {1, 1}, {-1, -1}, {1, -1});
             g->setHandleCoordinates(HandleID(kCentreHandle), Coordinates(0.004f, 0.003f));
             return g;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<BilinearPatch> g = c.make();
        ASSERT_GT(g->triangles().size(), 6u);
        const Triangles drawn = TextureAppearanceBackend::drawnTriangles(*g);
        if (c.flat)
            EXPECT_EQ(drawn, corners(*g));
        else
            EXPECT_EQ(drawn, g->triangles());
    }
    // A grid of one cell has only its corners already.
    const BilinearPatch single({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, 2, 2, 1);
    EXPECT_EQ(TextureAppearanceBackend::drawnTriangles(single), single.triangles());
}

namespace {

constexpr int kSize = 64;

class FlatTextureLook : public test::OffscreenContextTest
{
protected:
    void SetUp() override
    {
        OffscreenContextTest::SetUp();
        if (HasFatalFailure())
            return;
        TextureAppearance::installRendererTable();
        // A 16 x 16 image of texel-sized colour steps: a texture coordinate
        // off by a texel shows.
        std::vector<unsigned char> pixels(16 * 16 * 4);
        for (int i = 0; i < 16 * 16; ++i) {
            pixels[std::size_t(i) * 4 + 0] = (unsigned char)(16 * (i % 16));
            pixels[std::size_t(i) * 4 + 1] = (unsigned char)(16 * (i / 16));
            pixels[std::size_t(i) * 4 + 2] = (unsigned char)(i * 7 % 256);
            pixels[std::size_t(i) * 4 + 3] = 255;
        }
        TextureDescription description;
        description.width = 16;
        description.height = 16;
        description.data = pixels.data();
        createTexture(image, description, f);
        ASSERT_NE(image, 0u);
    }
    void TearDown() override
    {
        object.reset();
        patch.reset();
        if (image)
            f->glDeleteTextures(1, &image);
        OffscreenContextTest::TearDown();
    }
    void make(Coordinates tl, Coordinates tr, Coordinates bl, Coordinates br)
    {
        patch = grid(tl, tr, bl, br);
        object = std::make_unique<SceneGLObject>(patch.get());
        look = new TextureAppearance();
        object->addAppearance(look);
        object->initializeGL(&context, &surface);
        look->setTexture(image);
    }
    const TextureAppearanceBackend* backend() const
    {
        return dynamic_cast<const TextureAppearanceBackend*>(look->backend());
    }
    // The vertex data as (position, texture coordinate) pairs.
    std::vector<std::pair<Coordinates, Coordinates>> copied() const
    {
        std::vector<std::pair<Coordinates, Coordinates>> out(backend()->vertexCount());
        EXPECT_EQ(backend()->vertexData().size(), out.size() * 2 * sizeof(Coordinates));
        for (std::size_t i = 0; i < out.size(); ++i) {
            std::memcpy(&out[i].first, backend()->vertexData().data() + i * 2 * sizeof(Coordinates), sizeof(Coordinates));
            std::memcpy(&out[i].second, backend()->vertexData().data() + (i * 2 + 1) * sizeof(Coordinates),
                        sizeof(Coordinates));
        }
        return out;
    }
    // The grid's vertices named by indices, in that order.
    std::vector<std::pair<Coordinates, Coordinates>> gridVertices(const Triangles& indices) const
    {
        std::vector<std::pair<Coordinates, Coordinates>> out;
        for (std::uint32_t i : indices)
            out.emplace_back(patch->vertices()[i], patch->textureCoordinates()[i]);
        return out;
    }
    // A flat grid's look: its two corner triangles over a copy of the four
    // corners; a warped grid's: the whole mesh over every vertex.
    void expectCopyOfCorners()
    {
        const Triangles c = corners(*patch);
        EXPECT_EQ(backend()->triangles(), Triangles({0, 1, 2, 0, 2, 3}));
        EXPECT_EQ(backend()->indexCount(), 6);
        EXPECT_EQ(copied(), gridVertices({c[0], c[1], c[2], c[5]}));
    }
    void expectCopyOfMesh()
    {
        EXPECT_EQ(backend()->triangles(), patch->triangles());
        Triangles all(patch->vertices().size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = std::uint32_t(i);
        EXPECT_EQ(copied(), gridVertices(all));
    }
    QImage draw()
    {
        QOpenGLFramebufferObject fbo(kSize, kSize);
        fbo.bind();
        f->glViewport(0, 0, kSize, kSize);
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
        look->draw(f);
        f->glFinish();
        fbo.release();
        return fbo.toImage();
    }

    GLuint image = 0;
    std::unique_ptr<BilinearPatch> patch;
    std::unique_ptr<SceneGLObject> object;
    TextureAppearance* look = nullptr;
};

} // namespace

TEST_F(FlatTextureLook, AWarpedGridDrawsItsMeshAndAFlatOneItsCornersWithTheSamePicture)
{
    make({-0.8f, 0.9f}, {0.8f, 0.9f}, {-0.8f, -0.9f}, {0.8f, -0.9f});
    ASSERT_TRUE(look->isInitialized());
    ASSERT_NE(backend(), nullptr);
    expectCopyOfCorners();
    const QImage flat = draw();

    // A moved control point bends the mesh: every triangle draws.
    patch->setHandleCoordinates(HandleID(kCentreHandle), Coordinates(0.3f, 0.2f));
    expectCopyOfMesh();
    const QImage bent = draw();
    EXPECT_NE(bent, flat) << "the warp shows";

    // Back on the perspective grid the mesh is flat again. Its two corner
    // triangles show the picture of its whole mesh: that of a grid a hair's
    // breadth from flat, past the flatness tolerance, draws every triangle.
    patch->resetWarping();
    patch->setHandleCoordinates(HandleID(kCentreHandle), Coordinates(0.0f, 0.0f));
    expectCopyOfCorners();
    EXPECT_EQ(draw(), flat);
    // Moved while flat, the four corners follow.
    patch->translate(Coordinates(0.05f, -0.1f));
    expectCopyOfCorners();
    const QImage moved = draw();
    EXPECT_NE(moved, flat) << "the move shows";
    patch->translate(Coordinates(-0.05f, 0.1f));
    expectCopyOfCorners();
    patch->setHandleCoordinates(HandleID(kCentreHandle), Coordinates(0.0f, 1e-4f));
    ASSERT_EQ(backend()->triangles(), patch->triangles());
    expectCopyOfMesh();
    const QImage mesh = draw();
    // The texture steps 16 levels a texel: a pixel off by a texel would
    // differ by 16; rounding moves a channel by a level or two.
    int worst = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const QColor a = mesh.pixelColor(x, y), b = flat.pixelColor(x, y);
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
        }
    EXPECT_LE(worst, 2);
}
