// A source's saved state as its media reports it: a timed source's
// blueprint takes its duration from its media. (Videos: test_sourceplayers,
// where the render side runs.)

#include "support_mediacontrollerfixture.h"

#include "src/media/mediablueprint.h"

#include <gtest/gtest.h>

using namespace OV2;
using namespace OV2::test;

namespace {
class SourceMediaBlueprint : public MediaControllerTest
{
protected:
    MediaBlueprint mediaBlueprint(MediaID id)
    {
        MediaBlueprint bp;
        withMedia(id, [&](Media* m) {
            ASSERT_NE(m, nullptr);
            m->fillBlueprint(bp);
        });
        return bp;
    }
};
} // namespace

TEST_P(SourceMediaBlueprint, ATimedSourcesBlueprintTakesItsDurationFromTheMedia)
{
    OV_Source* text = addText();
    ASSERT_NE(text, nullptr);
    text->setDuration(2500, false);
    text->setUsesBeatDuration(true, false);
    SourceBlueprint bp;
    applyMediaBlueprint(bp, mediaBlueprint(text->mediaId()));
    EXPECT_EQ(bp.duration, 2500);
    EXPECT_EQ(bp.usesBeatDuration, true);
    ASSERT_TRUE(bp.beatDuration);
    EXPECT_EQ(*bp.beatDuration, (Beats{4, 1}));
    EXPECT_TRUE(bp.text);
    EXPECT_FALSE(bp.filePath);
    EXPECT_FALSE(bp.playbackSpeed);
}

INSTANTIATE_TEST_SUITE_P(Threads, SourceMediaBlueprint, ::testing::Bool());
