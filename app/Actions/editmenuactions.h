#pragma once

// The menu entries of the edits made on the selection of the edited
// sequence's map (mirror, quarter turns, use as mask or shape) and of the
// reset of the current group's effects. Each entry pushes one undoable
// action on the undo stack, and nothing when there is nothing to edit.

class QMenu;
class QObject;

namespace OV2 {

// Adds "Mirror Up", "Mirror Right", "Mirror Down", "Mirror Left",
// "Rotate 90° Clockwise", "Rotate 90° Counterclockwise", "Use as Mask" and
// "Use as Shape" to menu; context owns the connections.
void addShapeEditActions(QMenu* menu, QObject* context);
// Adds "Reset Group Effects" for the current group of the edited sequence.
void addGroupEffectsResetAction(QMenu* menu, QObject* context);

} // namespace OV2
