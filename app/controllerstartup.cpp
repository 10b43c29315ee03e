#include "app/controllerstartup.h"

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingpagelist.h"
#include "app/Binding/learnableregistration.h"
#include "app/Binding/osctemplatemanager.h"
#include "app/controllersettingsdialogs.h"
#include "app/controllersfabric.h"
#include "app/controllermonitor.h"
#include "app/sequences/sequenceactions.h"
#include "app/settings.h"
#include "app/textinputwitness.h"
#include "src/core/glmanager.h"
#include "src/ressource/controllerprotocolinputs.h"
#include "src/ressource/keylistener.h"
#include "src/ressource/learnmodeswitch.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace OV2 {

void startControllers(GLManager& manager)
{
    MidiManager::setClosing(false);
    // Each protocol's stored device settings, then the observers.
    startControllerSettings<ControllerProtocolList>(manager);
    installControllerObservers(manager);

    // The binding controller hears the managers' learning once they exist
    // (made on the render thread here, but for the keyboard manager, which
    // filters the application's events and is made on this thread first),
    // and each learn-mode switch stops its protocol's learning on this
    // render side.
    KeyboardManager::instance();
    manager.post([] {
        ControllerProtocolList::forEach([](auto tag) { ProtocolRow<typename decltype(tag)::type>::Manager::instance(); });
        // The fixed OSC addresses; the entries controls added before stay.
        OSCManager::instance().setCatalogue(std::make_unique<OSCTemplateManager>());
        GLManager::postToGui([] { BindingController::instance().connectProtocolManagers(); });
    }, false);
    GLManager* gl = &manager;
    ControllerProtocolList::forEach([gl](auto tag) {
        using Record = typename decltype(tag)::type;
        LearnModeSwitch::of(ProtocolRow<Record>::protocol).setLearningStopped([gl] {
            gl->stopControllerLearning<Record>();
        });
    });
    installSequenceFeedback();
    installLearnableOscCommands();
    BindingController::instance().setShuttingDown(false);
}

void installLearnableOscCommands()
{
    // The patterns come escaped; the feedback gives the control's own path.
    // A destroyed control's commands leave the catalogue: none of their
    // handlers runs after that.
    setLearnableOscCommandAdder([](QString address, QString name, LearnableOscHandler handler,
                                   LearnableOscFeedback feedback, const void* owner) {
        OSCCatalogue::CommandTemplate entry(
            address, std::move(handler), name,
            [feedback = std::move(feedback)](const QStringList&, float v) {
                return feedback ? feedback(v) : std::vector<OSCCatalogue::FeedbackArgs>();
            });
        entry.owner = owner;
        entry.patternsKnownValid = true;
        OSCManager::instance().addTemplate(std::move(entry));
    });
    setLearnableOscCommandRemover([](const void* owner) { OSCManager::instance().removeTemplatesOf(owner); });
}

void installSequenceFeedback()
{
    SequenceActions::setFeedbackSenders(
        [](int actionId, int ledValue) { BindingController::instance().ledFeedback(actionId, ledValue); },
        [](int actionId, const QString&, float value) {
            BindingController::instance().oscFeedback(actionId, QVariant(value));
        });
}

void installControllerObservers(GLManager& manager)
{
    ControllerMonitor& monitor = ControllerMonitor::instance();
    manager.post([&monitor] { monitor.observeProtocols(); }, false);
}

void installKeyFilters(GLManager& manager, QObject* context)
{
    if (ControllersFabric::exists() && !TextInputWitness::exists())
        ControllersFabric::instance()->create<TextInputWitness>();
    KeyboardManager::instance().setTextInputCheck([] {
        if (!TextInputWitness::exists())
            return true;
        const TextInputWitness* witness = TextInputWitness::instance();
        return !witness->isInitialized() || witness->isTextInputActive();
    });
    // Each protocol manager clears or stops its learning on its own slot, on
    // the render thread it lives on: the managers are made there first, then
    // the GUI thread, where the key listener lives, connects them once.
    QPointer<QObject> alive(context);
    manager.post([alive] {
        // The managers that have the slot (the keyboard manager reports the
        // key itself).
        std::vector<QObject*> managers;
        ControllerProtocolList::forEach([&managers](auto tag) {
            QObject* protocol = &ProtocolRow<typename decltype(tag)::type>::Manager::instance();
            if (protocol->metaObject()->indexOfSlot("onDeleteKeyPressed()") >= 0)
                managers.push_back(protocol);
        });
        GLManager::postToGui([alive, managers] {
            if (!alive)
                return;
            for (QObject* protocol : managers)
                QObject::connect(&KeyListener::instance(), SIGNAL(deleteKeyPressed()), protocol,
                                 SLOT(onDeleteKeyPressed()), Qt::UniqueConnection);
        });
    }, false);
}

void stopControllers()
{
    // MIDI messages arriving from now on are dropped, and bound actions
    // drop controller values.
    MidiManager::setClosing(true);
    BindingController::instance().setShuttingDown(true);
    if (KeyboardManager* keys = KeyboardManager::existingInstance())
        keys->setTextInputCheck({});
}

void addControllerSettingsActions(QMenu* menu, QWidget* window, GLManager* manager)
{
    addControllerSettingsActions<ControllerProtocolList>(menu, window, manager);
}

} // namespace OV2
