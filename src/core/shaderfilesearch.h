#pragma once

// The search for a shader file whose stored path no longer exists: by its
// file name, in the installation's shader folders, the project's and the
// user's library.

#include <QString>

#include <functional>

namespace OV2 {

// Folders searched for a shader file whose stored path no longer exists.
struct ShaderSearchRoots
{
    QString installShaders; // application folder + "/data/Shaders/"
    QString projectFolder;  // folder of the open project file; empty when none
    QString userLibrary;    // user data folder + "/ShadersLibrary/"
};

// The roots the one-argument search uses: the installation and the user
// library by default; the application sets a provider that adds the project.
ShaderSearchRoots shaderSearchRoots();
void setShaderSearchRootsProvider(std::function<ShaderSearchRoots()> provider);

bool locateShaderFile(QString& path);
bool locateShaderFile(QString& path, const ShaderSearchRoots& roots);

} // namespace OV2
