#pragma once

// Turns the buttons of the widget panels into controller-bindable commands:
// each registered control gets an input ressource and a client per protocol
// (handed to its page of the bindings dialog), optionally an OSC command at
// the address derived from its name, and the binding a loaded project kept
// for that name. Every callback that reaches a control first tests the
// control's destruction flag, so a control deleted while its inputs or OSC
// commands live on is simply ignored. GUI thread.

#include "app/learnableregistry.h"
#include "src/core/base/ids.h"
#include "src/ressource/binding.h"
#include "src/ressource/osccatalogue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QObject;

namespace OV2 {

// The controls, inputs and destruction flags are declared with the registry.
class GLManager;
class LearnableBase;

// ---- OSC commands of learnable controls, added to the OSC catalogue
// through the adder the controllers' start-up installs.
// owner: what the command belongs to (its control), for its removal.
using LearnableOscCommandAdder =
    std::function<void(QString addressPattern, QString commandNamePattern, LearnableOscHandler handler,
                       LearnableOscFeedback feedback, const void* owner)>;
using LearnableOscCommandRemover = std::function<void(const void* owner)>;
void setLearnableOscCommandAdder(LearnableOscCommandAdder adder);
void setLearnableOscCommandRemover(LearnableOscCommandRemover remover);
// Adds the command at path, named commandName; both patterns are handed on
// escaped, so that no character of a name means more than itself. Without an
// adder nothing is added. The owner's commands go when it is destroyed.
void addLearnableOscCommand(const QString& path, const QString& commandName, LearnableOscHandler handler,
                            LearnableOscFeedback feedback, const QObject* owner = nullptr);

// ---- Registration with the pages of the bindings dialog. Each records the
// control's name and input (given two copies of the control's range, which
// then normalises the control's feedback), follows the control's renames
// and removal, and returns the page's connection request. The page owns
// the ressource and the client from then on.
LearnableConnectionRequest registerKeyboardLearnable(Ressource* input, RessourceClient* client, const QString& name,
                                                     LearnableControl* control);
LearnableConnectionRequest registerMidiLearnable(Ressource* input, RessourceClient* client, const QString& name,
                                                 LearnableControl* control);
LearnableConnectionRequest registerOscLearnable(Ressource* input, RessourceClient* client, const QString& name,
                                                LearnableControl* control);
LearnableConnectionRequest registerArtnetLearnable(Ressource* input, RessourceClient* client, const QString& name,
                                                   LearnableControl* control);

// A button as a trigger (each controller press one visible click of 100
// ms) or a toggle (each press flips it), under the name, in all four
// protocols; then the binding a loaded project kept for the name.
void registerLearnableCommand(LearnableControl* control, const WatchedButton& button, int valueType,
                              const QString& name);
void registerLearnableToggleCommand(LearnableControl* control, const WatchedToggle& toggle, int valueType,
                                    const QString& name);
// The control as a trigger of act, under the name, in all four protocols:
// each controller value runs act on the GUI thread while the control lives;
// then the binding a loaded project kept for the name.
void registerLearnableTrigger(LearnableControl* control, std::function<void()> act, const QString& name);
// The same button at the name's OSC address: any value clicks it; as a
// toggle a value above 0.5 checks it.
void registerLearnableOscCommand(const WatchedButton& button, const QString& name);
void registerLearnableOscToggleCommand(const WatchedButton& button, const QString& name);
void registerLearnableToggle(LearnableControl* control, QAbstractButton* button, const QString& name, bool withOsc);
// A checkable button registers as a toggle, another one as a trigger.
void registerLearnableButton(LearnablePushButton* button, const QString& name, bool withOsc);

// ---- Controls made when first needed. An owner that makes some of its
// controls late names them here before they exist; the names are
// registered when the owner makes the controls. A binding a project brings
// for one of the names has the owner make them first, at once when the
// project is loaded already. The names go once made or with the owner.
void deferLearnableCommands(const QStringList& names, QObject* owner, std::function<void()> make);
// Runs the maker that waits on the name, then any the made controls name it
// to in turn; false when none waits.
bool makeDeferredLearnable(const QString& name);
// The owner made its controls or renames them: its names are dropped.
void forgetDeferredLearnables(const QObject* owner);

// A saved binding applied to the inputs of its learnable command, every
// part on its page (the command's rows made anew); done runs once, when
// all parts are in place or could not be.
void applyLearnableBinding(const Binding& binding, std::function<void()> done);

// The learnables reach the binding controller and the project's pending
// bindings; the main window calls it once its GL manager exists.
void installLearnableHooks(GLManager* manager);

// The widget library's road to the functions above: installed from its
// construction to its destruction.
class LearnableRegistration final : public LearnableRegistry
{
public:
    LearnableRegistration();
    ~LearnableRegistration() override;
    LearnableRegistration(const LearnableRegistration&) = delete;
    LearnableRegistration& operator=(const LearnableRegistration&) = delete;

    LearnableConnectionRequest registerInput(LearnProtocol protocol, Ressource* input, RessourceClient* client,
                                             const QString& name, LearnableControl* control) override;
    void addOscCommand(const QString& path, const QString& commandName, LearnableOscHandler handler,
                       LearnableOscFeedback feedback, const QObject* owner) override;
    void registerCommand(LearnableControl* control, const WatchedButton& button, int valueType,
                         const QString& name) override;
    void registerOscCommand(const WatchedButton& button, const QString& name) override;
    void registerToggle(LearnableControl* control, QAbstractButton* button, const QString& name,
                        bool withOsc) override;
    void registerButton(LearnablePushButton* button, const QString& name, bool withOsc) override;
    void registerTrigger(LearnableControl* control, std::function<void()> act, const QString& name) override;
    void onLearningChanged(QObject* receiver, std::function<void()> changed) override;
    void deferCommands(const QStringList& names, QObject* owner, std::function<void()> make) override;
    void forgetDeferred(const QObject* owner) override;
};

} // namespace OV2
