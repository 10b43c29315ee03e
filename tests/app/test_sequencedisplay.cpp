#include "app/Help/ov_helperfunction.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencebackend.h"
#include "src/core/glmanager.h"
#include "src/core/scenemanager.h"
#include "support_mainwindowfixture.h"

using namespace OV2;
using namespace OV2::test;

namespace {

class SequenceDisplayTest : public MainWindowTest
{
protected:
    SceneID renderedScene(GLManager& manager)
    {
        SceneID id;
        manager.post([&] { id = manager.displayedSceneId(); }, true);
        return id;
    }
};

} // namespace

// The window's engine drives the renderer: a displayed sequence's scene is
// the one the outputs show, and a sequence that goes leaves nothing shown.
TEST_F(SequenceDisplayTest, TheDisplayedSequenceIsTheRenderedScene)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    SequenceDisplayerPrivate* engine = window->playbackEngine();
    ASSERT_NE(engine, nullptr);
    GLManager& manager = *window->glManager();
    SceneID scene;
    manager.post([&] { scene = manager.sceneManager()->addScene(SceneID()); }, true);
    ASSERT_FALSE(scene.isNull());

    auto owned = std::make_unique<SequenceBackend>(scene);
    SequenceBackend* seq = owned.get();
    bool shown = false;
    engine->requestDisplay(seq, Beats {4, 1}, [&](bool ok) { shown = ok; });
    EXPECT_TRUE(shown); // Link is off: at once
    EXPECT_TRUE(spinUntil([&] { return renderedScene(manager) == scene; }));

    // The private slot, reached as the manager's signal reaches it.
    ASSERT_TRUE(QMetaObject::invokeMethod(engine, "onSequenceAboutToBeDestroyed", Qt::DirectConnection,
                                          Q_ARG(const OV2::SequenceBackend*, seq)));
    owned.reset();
    EXPECT_EQ(engine->displayedSequence(), nullptr);
    EXPECT_TRUE(spinUntil([&] { return renderedScene(manager).isNull(); }));
}
