#pragma once

// Conversions between the normalised canvas space (origin at the centre, y up,
// one unit = half the smaller side) and pixels of the rendering area (origin
// top-left, y down). Geometry is stored normalised so a map keeps its shape
// when the rendering resolution changes.

#include <QSize>

#include <glm/vec2.hpp>

namespace OV2 {

// The current rendering resolution, 1920 x 1080 until set. Safe from any thread.
QSize renderingResolution();
void setRenderingResolution(const QSize& size);

float pixelToGl(float value, bool isY);
glm::vec2 pixelToGl(const glm::vec2& point);
glm::vec2 pixelToGl(const glm::vec2& point, int w, int h);

float glToPixel(float value, bool isY);
glm::vec2 glToPixel(const glm::vec2& point);
glm::vec2 glToPixel(const glm::vec2& point, int w, int h);

} // namespace OV2
