#pragma once

// What the projection manager and the output set-up ask of one output of the
// rendered show (a window on a screen or a video card), whatever presents it.
// GUI thread, except where said.

#include "src/core/base/ids.h"
#include "src/interface/edgeside.h"
#include "src/interface/projectionid.h"

#include <glm/vec2.hpp>

#include <QColor>
#include <QRect>

#include <functional>

class QObject;

namespace OV2 {

class BilinearPatch;
class ProjectionBlitter;
class RessourceClient;

class AbstractProjectionBase
{
public:
    using Completion = std::function<void()>;

    virtual ~AbstractProjectionBase() = default;

    virtual void setProjectionId(ProjectionID id) = 0;
    // The warp grid of the output (control points in the output's -1..1 space).
    virtual BilinearPatch* warpGeometry() = 0;
    virtual ProjectionBlitter* blitter() = 0;
    // Size of the rendered texture; an empty source rectangle becomes the
    // whole texture.
    virtual void setResolution(int width, int height) = 0;
    // The part of the rendered texture shown by this output, in its pixels.
    virtual void setSourceRect(QRect rect) = 0;
    // Pixels shared with the neighbouring output on that edge. A side outside
    // the four throws std::out_of_range, as do the two soft-edge setters.
    virtual void setOverlap(EdgeSide side, int pixels) = 0;
    virtual void setEdgeBlendingDirectionEnabled(EdgeSide side, bool enabled) = 0;
    virtual void setEdgeBlendingCurve(EdgeSide side, float curve) = 0;
    virtual void setEdgeBlendingEnabled(bool enabled) = 0;
    virtual void setTestCardEnabled(bool enabled) = 0;
    // 0 detaches the output: it then shows transparent black.
    virtual void setScene(SceneID id) = 0;
    // Warp edits run on the "Graphics Thread" at the output's next frame (at
    // once while the output is not up); the completion then runs on the GUI
    // thread.
    virtual void setWarpingResolutionAxis0(int count, Completion completion) = 0;
    virtual void setWarpingResolutionAxis1(int count, Completion completion) = 0;
    // position in the blitter's local -1..1 space.
    virtual void moveWarpHandle(HandleID handle, glm::vec2 position, Completion completion) = 0;
    virtual void recomputeWarping(Completion completion) = 0;
    virtual void setRotation(int degrees) = 0;
    virtual void setTestGridColor(QColor color) = 0;
    // view is a HandleView; it is synchronised with the handle at once.
    virtual void attachWarpHandleView(HandleID handle, QObject* view) = 0;
    virtual void setAimEnabled(bool enabled) = 0;
    virtual void setShowGeometry(bool show) = 0;
    virtual void setHighlightSelection(bool highlight) = 0;
    virtual const QColor& testGridColor() const = 0;
    virtual void setGammaCorrection(float gamma) = 0;
    virtual float gammaCorrection() const = 0;
    virtual void detachScene() = 0;
    virtual RessourceClient* sceneTextureClient() = 0;
    virtual const ProjectionID& projectionId() const = 0;
    virtual const EdgeSideMap<int>& overlaps() const = 0;
    virtual const EdgeSideMap<bool>& edgeBlendingDirections() const = 0;
    virtual const EdgeSideMap<float>& edgeBlendingCurves() const = 0;
    // As last set; the blitter takes it at its next frame.
    virtual bool isEdgeBlendingEnabled() const = 0;
    virtual int rotation() const = 0;
    // 0 (false) without an output device.
    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;
    virtual bool isOutputVisible() const = 0;
    virtual bool isWarpingValid() const = 0;
};

} // namespace OV2
