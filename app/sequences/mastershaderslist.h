#pragma once

// The master post-shader list: the shaders the renderer applies over
// whatever sequence is displayed. It is a post-shader list like those of
// groups and players, built over the GL manager's master shader-effect
// stack, with names that begin with "Master".

#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"

#include <QString>

#include <memory>

namespace OV2 {

class AssignableAction;
class GLManager;

class MasterShadersList
{
public:
    // 16 characters, the last one a blank.
    static const QString namePrefix; // "Master / Shader "

    // The list over the GL manager of the map side (mappingGLManager), read
    // at each call; finder finds the list again for its undoable actions.
    static std::unique_ptr<PostshaderListBackend> create(PostshaderListBackend::Finder finder);

    // Names of the shader at a 0-based position of the master stack.
    static QString shaderName(unsigned position);
    static QString shaderToggleName(unsigned position);
    // The list's ActivateAll action: every "Shader" of the prefix becomes
    // "AllShaders", then "/ Toggle" ("Master / AllShaders / Toggle").
    static QString allShadersToggleName(const QString& prefix = namePrefix);

    // Re-emits the action's name whenever the master stack changes, on the
    // action's thread.
    static void refreshNameOnChanges(AssignableAction* action);
};

} // namespace OV2
