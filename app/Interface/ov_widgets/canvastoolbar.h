#pragma once

// The main window's tool bar of the canvas: the shape buttons to drag onto
// the canvas ("square", "triangle", "ellipse"), the add-player button, the
// pen tools, the magnet, show-all-centers and cursor switches of the canvas
// and the master opacity box.

class OV_CanvasDrawWidget;
class QMainWindow;
class QToolBar;

namespace OV2 {

class ProjectionManager;

// Adds the bar (object name "canvasToolBar") to the window, its buttons
// acting on canvas and its opacity box on projections. The window joins the
// cursor button ("b_aim") to its own slot by name and disables the shape,
// pen, magnet and cursor buttons while the canvas asks (an edit that must
// not be interrupted by a new shape).
QToolBar* addCanvasToolBar(QMainWindow& window, OV_CanvasDrawWidget* canvas, ProjectionManager* projections);

} // namespace OV2
