// The names of the master post-shaders and of their actions.
#include "app/sequences/mastershaderslist.h"
#include "app/sequences/callbackassignableaction.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mappinghandle.h"

#include "support/maprenderside.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace OV2;

TEST(MasterShadersList, Names)
{
    struct Case
    {
        unsigned position;
        const char* shader;
        const char* toggle;
    };
    for (const Case& c : {Case {0, "Master / Shader 1", "Master / Shader 1 / Toggle"},
                          Case {9, "Master / Shader 10", "Master / Shader 10 / Toggle"}}) {
        EXPECT_EQ(MasterShadersList::shaderName(c.position), QLatin1String(c.shader));
        EXPECT_EQ(MasterShadersList::shaderToggleName(c.position), QLatin1String(c.toggle));
    }
    EXPECT_EQ(MasterShadersList::namePrefix.size(), 16);
    EXPECT_EQ(MasterShadersList::allShadersToggleName(), "Master / AllShaders / Toggle");
}

TEST(MasterShadersList, ActionsAreRenamedWhenTheMasterStackChanges)
{
    auto gl = test::startMapRenderSide(false);
    GLManager* previous = mappingGLManager();
    setMappingGLManager(gl.get());
    {
        auto list = MasterShadersList::create([] { return nullptr; });
        EXPECT_EQ(list->learnablePrefix(), "Master / Shader ");
        EXPECT_FALSE(list->forRenderGroups());
        // A shader not yet on the stack is named after the stack's length.
        EXPECT_EQ(list->position(GLShaderEffectId(4242)), 0u);
        int position = 0;
        CallbackAssignableAction action([&] { return MasterShadersList::shaderToggleName(unsigned(position)); }, {});
        MasterShadersList::refreshNameOnChanges(&action);
        QSignalSpy renamed(&action, &AssignableAction::nameChanged);
        position = 1;
        emit gl->masterShaderEffectsListChanged();
        ASSERT_TRUE(renamed.count() == 1 || renamed.wait(5000));
        EXPECT_EQ(renamed.at(0).at(0).toString(), "Master / Shader 2 / Toggle");
    }
    setMappingGLManager(previous);
}
