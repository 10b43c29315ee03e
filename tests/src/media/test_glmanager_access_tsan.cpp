// Synchronous lookups on the GUI thread against removals on the render
// thread: a media, a scene and a ressource read through the GL manager stay
// alive while the reader's guard lives. Meant to run under ThreadSanitizer
// too, where a read of a deleted object shows up as a race.

#include "src/core/glmanager.h"
#include "src/core/scene.h"
#include "src/media/media.h"
#include "src/ressource/ressource.h"

#include "support/glmanagerfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace OV2;
using test::Reply;

namespace {

class GLManagerAccessRace : public test::GLManagerTest
{
protected:
    GLManagerAccessRace() : GLManagerTest(Options::withRenderer()) {}

    // Reads through lookup until done says the removal has run; returns how
    // many reads found the object.
    template<class Lookup>
    int readUntil(const std::function<bool()>& done, Lookup lookup)
    {
        int found = 0;
        while (!done()) {
            ThreadAwareLocker guard;
            if (lookup(guard)) {
                EXPECT_TRUE(guard.holds());
                ++found;
            }
        }
        return found;
    }
};

TEST_P(GLManagerAccessRace, MediaReadWhileItIsRemoved)
{
    test::MessageCapture capture;
    for (int round = 0; round < 20; ++round) {
        Reply<OpaqueMediaID> made;
        manager->addTextMedia(made.fn());
        ASSERT_TRUE(made.wait());
        const MediaID id(quint32(made.value >> 32));
        std::atomic<bool> removed{false};
        manager->removeMedia(id);
        manager->post([&] { removed = true; }, false);
        readUntil([&] { return removed.load(); }, [&](ThreadAwareLocker& guard) {
            // Checked first so that reads after the removal report nothing.
            if (!manager->hasMedia(id))
                return false;
            Media* media = manager->media(id, guard);
            // The field a removal destroys: read under the guard only.
            return media && media->mediaId() == id;
        });
        ThreadAwareLocker guard;
        EXPECT_EQ(manager->media(id, guard), nullptr);
        EXPECT_FALSE(guard.holds());
    }
}

TEST_P(GLManagerAccessRace, SceneReadWhileItIsRemoved)
{
    test::MessageCapture capture;
    for (int round = 0; round < 20; ++round) {
        const SceneID id = addScene();
        std::atomic<bool> removed{false};
        manager->removeScene(id);
        manager->post([&] { removed = true; }, false);
        readUntil([&] { return removed.load(); }, [&](ThreadAwareLocker& guard) {
            Scene* scene = manager->scene(id, guard);
            return scene && scene->id() == id;
        });
        ThreadAwareLocker guard;
        EXPECT_EQ(manager->scene(id, guard), nullptr);
    }
}

TEST_P(GLManagerAccessRace, RessourceReadWhileItIsRemoved)
{
    for (int round = 0; round < 20; ++round) {
        Reply<OpaqueMediaID> made;
        manager->addTextMedia(made.fn());
        ASSERT_TRUE(made.wait());
        const RessourceID texture(quint32(made.value & 0xffffffffu));
        std::atomic<bool> removed{false};
        // The media's texture goes with it.
        manager->removeMedia(MediaID(quint32(made.value >> 32)));
        manager->post([&] { removed = true; }, false);
        readUntil([&] { return removed.load(); }, [&](ThreadAwareLocker& guard) {
            Ressource* ressource = manager->ressource(texture, guard);
            return ressource && ressource->id() == texture;
        });
        ThreadAwareLocker guard;
        EXPECT_EQ(manager->ressource(texture, guard), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, GLManagerAccessRace, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "singleThreaded" : "renderThread";
                         });

} // namespace
