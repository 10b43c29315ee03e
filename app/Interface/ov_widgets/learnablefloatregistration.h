#pragma once

// Makes a learnable control answer controllers under a command name: one
// float input ressource and client per protocol (MIDI, keyboard, OSC,
// Art-Net) handed to that protocol's page of the bindings dialog,
// optionally an OSC address derived from the name, then the binding a
// loaded project kept for the name. A controller's value (0..1) reaches the
// control on the GUI thread in two deferred steps: the first places it on
// the control's range, the second applies it; each first tests the
// destruction flag of the learnable part and of the widget, and drops the
// value once either is gone. Values of another type than float are dropped
// with a log line. GUI thread.

#include "src/ressource/controllerprotocols.h"

#include <QString>

#include <functional>

class QWidget;

namespace OV2 {

class RessourceClient;

class LearnableComboBox;
template<class List>
class LearnableImpl;
using LearnableControl = LearnableImpl<ControllerProtocolList>;

// apply gets the value placed on the control's range (its rangedSettings).
// Returns what the OSC command runs: a controller value (0..1) for the
// control, taken on the GUI thread, so that another address can feed it.
std::function<void(float)> registerLearnableFloatControl(LearnableControl* control, QWidget* widget,
                                                         const QString& command, bool withOscAddress,
                                                         std::function<void(float)> apply);

// A controller's 0..1 selects an item (0 the first, 1 the last); the box's
// currentIndexChanged follows, never an edit of its owner.
std::function<void(float)> registerLearnableComboBox(LearnableComboBox* comboBox, const QString& command,
                                                     bool withOscAddress);

// The first GUI-thread step of a controller value x for the control, as
// the OSC command runs it.
void deliverLearnableValue(LearnableControl* control, QWidget* widget, float x, std::function<void(float)> apply);
// A client of the float type whose values, pushed on any thread, take the
// two steps to the control; the registration makes one per protocol.
RessourceClient* makeLearnableFloatClient(LearnableControl* control, QWidget* widget, const QString& command,
                                          std::function<void(float)> apply);

} // namespace OV2
