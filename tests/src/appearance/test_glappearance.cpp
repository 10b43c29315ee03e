// Looks built from the same shader files share one program on a context,
// yet each draws with its own values: its clients' (a colour) and the ones
// it sets itself (a projection), whichever look drew last, and values set
// while another look holds the program wait for the look's next draw.

#include "src/appearance/plaincolorappearance.h"
#include "src/core/coreresources.h"
#include "src/core/glprogramcache.h"
#include "src/core/sceneglobject.h"
#include "support/offscreencontexttest.h"
#include "support/testsupport.h"
#include "support/testmesh.h"

#include <QColor>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec4.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace OV2;

namespace {

constexpr int kFrame = 16;
constexpr int kLooks = 40;

class SharedLookPrograms : public test::OffscreenContextTest
{
protected:
    void SetUp() override
    {
        OffscreenContextTest::SetUp();
        if (HasFatalFailure())
            return;
        fbo = std::make_unique<QOpenGLFramebufferObject>(kFrame, kFrame);
        buildsBefore = GLProgramCache::builds();
        for (int k = 0; k < kLooks; ++k) {
            auto mesh = std::make_unique<TestMesh>();
            mesh->setId(GeoObjectID(quint32(81000 + k)));
            mesh->setTessellation({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {0, 1, 2, 0, 2, 3});
            auto object = std::make_unique<SceneGLObject>(mesh.get());
            auto* look = new PlainColorAppearance();
            object->addAppearance(look);
            object->initializeGL(&context, &surface);
            look->clients().setValue("plainColor", AnyValue(colourOf(k)));
            meshes.push_back(std::move(mesh));
            objects.push_back(std::move(object));
            looks.push_back(look);
        }
    }
    void TearDown() override
    {
        objects.clear();
        fbo.reset();
        OffscreenContextTest::TearDown();
    }

    // A colour of its own for each look.
    static glm::vec4 colourOf(int k)
    {
        return glm::vec4(float(k % 5) / 4.0f, float(k / 5 % 8) / 7.0f, float(k % 3) / 2.0f, 1.0f);
    }
    static QColor expected(const glm::vec4& c)
    {
        return QColor(qRound(c.r * 255.0f), qRound(c.g * 255.0f), qRound(c.b * 255.0f), qRound(c.a * 255.0f));
    }

    QColor drawCentre(int k)
    {
        context.makeCurrent(&surface);
        fbo->bind();
        f->glViewport(0, 0, kFrame, kFrame);
        f->glClearColor(0, 0, 0, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        f->glDisable(GL_BLEND);
        looks[std::size_t(k)]->draw(f);
        unsigned char rgba[4] = {0, 0, 0, 0};
        f->glReadPixels(kFrame / 2, kFrame / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    void expectColour(int k, const QColor& want)
    {
        const QColor got = drawCentre(k);
        for (const auto& [g, w] : {std::pair{got.red(), want.red()}, std::pair{got.green(), want.green()},
                                   std::pair{got.blue(), want.blue()}, std::pair{got.alpha(), want.alpha()}})
            EXPECT_NEAR(g, w, 1) << "look " << k << " drew " << got.name(QColor::HexArgb).toStdString()
                                 << " instead of " << want.name(QColor::HexArgb).toStdString();
    }

    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::size_t buildsBefore = 0;
    std::vector<std::unique_ptr<TestMesh>> meshes;
    std::vector<std::unique_ptr<SceneGLObject>> objects;
    std::vector<PlainColorAppearance*> looks;
};

} // namespace

TEST_F(SharedLookPrograms, LooksOfOneKindBuildOneProgramAndDrawTheirOwnValues)
{
    // The looks' program, their scene objects' default look's and the
    // fill batch's, which the looks hold so that no frame builds it.
    EXPECT_EQ(GLProgramCache::builds() - buildsBefore, 3u);
    EXPECT_EQ(GLProgramCache::programCount(&context), 3u);
    for (PlainColorAppearance* look : looks) {
        ASSERT_NE(look->program(), nullptr);
        EXPECT_EQ(look->program(), looks.front()->program());
    }
    // In order, backwards and skipping about: each its own colour.
    for (int k = 0; k < kLooks; ++k)
        expectColour(k, expected(colourOf(k)));
    for (int k = kLooks - 1; k >= 0; --k)
        expectColour(k, expected(colourOf(k)));
    for (int k : {3, 17, 3, 3, 29, 0, 17})
        expectColour(k, expected(colourOf(k)));
}

TEST_F(SharedLookPrograms, ValuesSetWhileAnotherLookHoldsTheProgramWaitForTheirOwnDraw)
{
    expectColour(5, expected(colourOf(5)));
    expectColour(7, expected(colourOf(7)));
    // Look 5's client and its own projection change while 7 holds the
    // program: 7 draws as before, 5 draws with both.
    looks[5]->clients().setValue("plainColor", AnyValue(glm::vec4(1, 1, 1, 1)));
    objects[7]->setProjection(glm::mat4(1.0f));
    objects[5]->setProjection(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.0f, 0.0f)));
    expectColour(7, expected(colourOf(7)));
    // Moved right by a quarter of the frame: it still covers the centre.
    expectColour(5, QColor(255, 255, 255, 255));
    // Moved off the frame: 5 covers nothing, the others stay in place.
    objects[5]->setProjection(glm::translate(glm::mat4(1.0f), glm::vec3(4.0f, 0.0f, 0.0f)));
    expectColour(7, expected(colourOf(7)));
    expectColour(5, QColor(0, 0, 0, 0));
    expectColour(6, expected(colourOf(6)));
    expectColour(5, QColor(0, 0, 0, 0));

    // The program goes with its last look.
    objects.resize(1);
    EXPECT_EQ(GLProgramCache::programCount(&context), 3u);
    expectColour(0, expected(colourOf(0)));
    objects.clear();
    EXPECT_EQ(GLProgramCache::programCount(&context), 0u);
}
