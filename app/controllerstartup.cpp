#include "app/controllerstartup.h"

#include "app/Help/ov_helperfunction.h"
#include "app/artnetsettingsdialog.h"
#include "app/controllersfabric.h"
#include "app/midisettingsdialog.h"
#include "app/oscsettingsdialog.h"
#include "app/settings.h"
#include "app/textinputwitness.h"
#include "src/core/glmanager.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/keylistener.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscmanager.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace OV2 {

void startControllers(GLManager& manager)
{
    const Settings& settings = currentSettings();
    applyMidiInput(manager, settings.midiInput());
    applyOscInput(manager, settings.oscInput());
    applyArtnetInput(manager, settings.artnetInput());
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
    GLManager* gl = &manager;
    QObject::connect(&KeyListener::instance(), &KeyListener::deleteKeyPressed, context, [gl] {
        gl->post([] {
            MidiManager::instance().onDeleteKeyPressed();
            OSCManager::instance().onDeleteKeyPressed();
            ArtnetManager::instance().onDeleteKeyPressed();
        }, false);
    });
}

void removeKeyFilters()
{
    if (KeyboardManager* keys = KeyboardManager::existingInstance())
        keys->setTextInputCheck({});
}

namespace {

// Opens the window's one dialog of that kind, made on first use.
template<class Dialog>
void addDialogAction(QMenu* menu, const char* text, const char* actionName, const char* dialogName, QWidget* window,
                     GLManager* manager)
{
    QAction* action = menu->addAction(QLatin1String(text));
    action->setObjectName(QLatin1String(actionName));
    const QString name = QLatin1String(dialogName);
    QObject::connect(action, &QAction::triggered, window, [window, manager, name] {
        auto* dialog = window->findChild<Dialog*>(name);
        if (!dialog)
            dialog = new Dialog(manager, window);
        else
            dialog->load();
        dialog->show();
        dialog->raise();
    });
}

} // namespace

void addControllerSettingsActions(QMenu* menu, QWidget* window, GLManager* manager)
{
    addDialogAction<MidiSettingsDialog>(menu, "MIDI Settings...", "actionMidiSettings", "midiSettingsDialog", window,
                                        manager);
    addDialogAction<OscSettingsDialog>(menu, "OSC Settings...", "actionOscSettings", "oscSettingsDialog", window,
                                       manager);
    addDialogAction<ArtnetSettingsDialog>(menu, "Art-Net Input Settings...", "actionArtnetSettings",
                                          "artnetSettingsDialog", window, manager);
}

} // namespace OV2
