#pragma once

// What the scene tree and the renderer read of a shape's mesh: its
// vertices and texture coordinates (bounds, whether it covers the frame),
// whether it is a warp grid and whether it can be shown. The meshes live
// above the render core and implement this; a scene object registers with
// its shape so that the shape can tell it about edits.

#include "src/core/base/coordinates.h"

#include <vector>

namespace OV2 {

class SceneGLObject;

class SceneGeometry
{
public:
    virtual ~SceneGeometry() = default;

    virtual const std::vector<Coordinates>& vertices() const = 0;
    // One texture coordinate per vertex.
    virtual const std::vector<Coordinates>& textureCoordinates() const = 0;
    // A warp grid marks the group's clip region with its scene objects and
    // follows its displayable state.
    virtual bool isWarpGrid() const { return false; }
    // A warp grid whose corners are crossed or folded is not displayable.
    virtual bool isDisplayable() const { return true; }

    virtual void attachSceneObject(SceneGLObject* object) = 0;
    virtual void detachSceneObject(SceneGLObject* object) = 0;
};

} // namespace OV2
