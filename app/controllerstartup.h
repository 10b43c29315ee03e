#pragma once

// Brings the controllers up as the operator last set them: MIDI, OSC and
// Art-Net from the stored settings, and the application's key filters (the
// keyboard bindings, and Backspace/Delete that clear or stop learning); and
// the Controllers menu's settings dialogs.

class QMenu;
class QObject;
class QWidget;

namespace OV2 {

class GLManager;

// MIDI, OSC and Art-Net from the stored settings, with their observers
// recording what they receive in the controller monitor.
void startControllers(GLManager& manager);
// The protocol managers' observers record every message received in the
// controller monitor (made here, on the GUI thread, when it is not yet).
void installControllerObservers(GLManager& manager);
// A sequence's Play and Edit state goes to the MIDI pads bound to them
// (LED values) and to their OSC addresses (0/1), through the binding
// controller.
void installSequenceFeedback();
// The OSC commands of learnable controls go into the OSC catalogue.
void installLearnableOscCommands();
// The main window closes: MIDI drops what comes in, no key is handled.
void stopControllers();

// The keyboard filter handles keys while a text-input witness says no text
// field has the keyboard (the witness is made in the controllers' fabric
// when there is none); the Backspace/Delete listener reaches the MIDI, OSC
// and Art-Net learning on the render side while context lives.
void installKeyFilters(GLManager& manager, QObject* context);

// "MIDI Settings...", "OSC Settings..." and "Art-Net Input Settings...":
// each shows its protocol's page of the Controls window, where the settings
// are; without a Controls window, its own dialog over window (one of each,
// shown again).
void addControllerSettingsActions(QMenu* menu, QWidget* window, GLManager* manager);

} // namespace OV2
