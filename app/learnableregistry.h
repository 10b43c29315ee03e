#pragma once

// What the widget library asks of the learn registration: its controls
// become commands that controllers (MIDI, keyboard, OSC, Art-Net) can bind.
// The registration of the binding model implements it; the shell installs
// it. Without one installed, learnableRegistry() answers with a registry
// that binds nothing: inputs handed to it are deleted, and a control works
// by hand only. GUI thread.

#include "src/core/base/ids.h"
#include "src/ressource/controllerprotocols.h"
#include "src/ressource/osccatalogue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QObject;

namespace OV2 {

class LearnablePushButton;
class Ressource;
class RessourceClient;
template<class List>
class LearnableImpl;
using LearnableControl = LearnableImpl<ControllerProtocolList>;

// Called on the GUI thread with the address captures and the value.
using LearnableOscHandler = std::function<void(const QStringList& captures, float value)>;
// The messages that feed a new value back (address: the plain path).
using LearnableOscFeedback = std::function<std::vector<OSCCatalogue::FeedbackArgs>(float value)>;
// A page's connection request: connects the input it was given, then runs
// the continuation with it.
using LearnableConnectionRequest = std::function<void(std::function<void(RessourceID)>)>;

// ---- Destruction flags.
using DestructionFlag = std::shared_ptr<bool>;
// Set when the object is destroyed; a control without a QObject gets a flag
// that stays false, with a warning.
DestructionFlag watchDestruction(QObject* object);
DestructionFlag watchDestruction(LearnableControl* control);

struct WatchedButton
{
    QAbstractButton* button = nullptr;
    DestructionFlag destroyed;
};
struct WatchedToggle
{
    QAbstractButton* button = nullptr;
    DestructionFlag destroyed;
    QAbstractButton* control = nullptr;
};

class LearnableRegistry
{
public:
    virtual ~LearnableRegistry();

    // The installed registry, or nullptr.
    static LearnableRegistry* existing();
    // Makes registry the one learnableRegistry() gives; nullptr removes it.
    static void install(LearnableRegistry* registry);

    // Records the control's name and input with the protocol's page of the
    // bindings dialog (which then owns input and client) and returns the
    // page's connection request; none for a protocol outside the list.
    virtual LearnableConnectionRequest registerInput(LearnProtocol protocol, Ressource* input, RessourceClient* client,
                                                     const QString& name, LearnableControl* control) = 0;
    // The OSC command at path, named commandName; the owner's commands go
    // when it is destroyed.
    virtual void addOscCommand(const QString& path, const QString& commandName, LearnableOscHandler handler,
                               LearnableOscFeedback feedback, const QObject* owner) = 0;
    // A button as a trigger (each controller press one visible click), in
    // all four protocols, then the binding a loaded project kept.
    virtual void registerCommand(LearnableControl* control, const WatchedButton& button, int valueType,
                                 const QString& name) = 0;
    // The same button at the name's OSC address: any value clicks it.
    virtual void registerOscCommand(const WatchedButton& button, const QString& name) = 0;
    // Each controller press flips the button.
    virtual void registerToggle(LearnableControl* control, QAbstractButton* button, const QString& name,
                                bool withOsc) = 0;
    // A checkable button registers as a toggle, another one as a trigger.
    virtual void registerButton(LearnablePushButton* button, const QString& name, bool withOsc) = 0;
    // The control as a trigger of act, in all four protocols: each controller
    // value runs act while the control lives; then the binding a loaded
    // project kept for the name.
    virtual void registerTrigger(LearnableControl* control, std::function<void()> act, const QString& name) = 0;
    // Runs changed each time learn mode goes on or off in the protocols, while
    // receiver lives (whether any protocol learns: LearnModeSwitch).
    virtual void onLearningChanged(QObject* receiver, std::function<void()> changed) = 0;
    // Names an owner's controls before they exist; make builds them when a
    // binding asks for one of the names. Forgetting drops the owner's names.
    virtual void deferCommands(const QStringList& names, QObject* owner, std::function<void()> make) = 0;
    virtual void forgetDeferred(const QObject* owner) = 0;

protected:
    LearnableRegistry() = default;
};

// The installed registry, or the one that binds nothing.
LearnableRegistry& learnableRegistry();

} // namespace OV2
