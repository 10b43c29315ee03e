#pragma once

// The menu entries of the edits made on the selection of the edited
// sequence's map (mirror, quarter turns, use as mask or shape) and of the
// reset of the current group's effects. Each entry pushes one undoable
// action on the undo stack, and nothing when there is nothing to edit.

#include "src/core/base/ids.h"

#include <QtGlobal>

class QMenu;
class QObject;

namespace OV2 {

// The edits on the selected shapes of the edited sequence's map; each pushes
// one undoable action, and nothing without a map or a selection to edit.
// Mirror directions: 0 up, 1 right, 2 down, 3 left.
void mirrorEditedSelection(unsigned direction);
// Turns the unlocked selected shapes by the angle (radians, as the rotate
// action counts it) around the centre of the box around them.
void rotateEditedSelection(float angle);
void useEditedSelectionAs(bool asShape);
// Puts the centre of that face of the edited sequence's map back on its
// centroid, one undoable step; refused quietly for a face without a centre
// of its own or whose centre is shared with another face.
bool resetEditedShapeCentre(MappingGeoObjectID shape);
// Resets every effect of the group of the edited sequence (nothing for a
// group it does not have); with all, every group's in one undo step.
void resetEditedGroupEffects(quint32 groupId);
void resetAllEditedGroupsEffects();

// Adds "Mirror Up", "Mirror Right", "Mirror Down", "Mirror Left",
// "Rotate 90° Clockwise", "Rotate 90° Counterclockwise", "Use as Mask" and
// "Use as Shape" to menu; context owns the connections.
void addShapeEditActions(QMenu* menu, QObject* context);
// Adds "Reset Group Effects" for the current group of the edited sequence.
void addGroupEffectsResetAction(QMenu* menu, QObject* context);

} // namespace OV2
