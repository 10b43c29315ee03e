// The four protocol pages of the bindings dialog: each the page template
// over its protocol's record, with its learn switch, its delete-all button,
// and, for MIDI, OSC and Art-Net, the protocol's device settings in a
// folding "Settings" section.

#include "app/Binding/bindinginterface.h"

#include "app/Help/weblinks.h"
#include "app/artnetsettingsdialog.h"
#include "app/controllermonitor.h"
#include "app/midisettingsdialog.h"
#include "app/oscsettingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace OV2 {

namespace {

// How long a received MIDI message stays in the read-out once no other
// follows it.
constexpr int midiMessageDisplayMs = 300;

} // namespace

// ---- KeyboardInterface.

KeyboardInterface::KeyboardInterface(const BindingPageServices& services, QWidget* parent)
    : QWidget(parent), KeyboardBindingInterface(this, QStringLiteral("Keyboard"), services)
{
    connect(deleteAllButton(), &QPushButton::clicked, this, &KeyboardInterface::onResetButtonClicked);
    connect(learnButton(), &QPushButton::toggled, this, &KeyboardInterface::onLearningToggled);
    updateLearnButton();
}

void KeyboardInterface::toggleKeyboardLearningMode(bool checked)
{
    switchLearning(checked);
}

void KeyboardInterface::onLearningToggled(bool checked)
{
    toggleKeyboardLearningMode(checked);
}

void KeyboardInterface::onResetButtonClicked()
{
    confirmDeleteAllAssignments();
}

void KeyboardInterface::announceLearningMode(bool on)
{
    emit learningModeToggled(on);
}

// ---- MidiInterface.

MidiInterface::MidiInterface(const BindingPageServices& services, QWidget* parent)
    : QWidget(parent), MidiBindingInterface(this, QStringLiteral("MIDI"), services)
{
    connect(deleteAllButton(), &QPushButton::clicked, this, &MidiInterface::onResetClicked);
    connect(learnButton(), &QPushButton::clicked, this, &MidiInterface::on_pb_learn_clicked);
    // Every message shows for a while; the read-out clears once none came
    // for that long.
    connect(&ControllerMonitor::instance(), &ControllerMonitor::received, this,
            [this](ControllerMonitor::Protocol protocol) {
                if (protocol != ControllerMonitor::Protocol::Midi)
                    return;
                ++m_pendingMessages;
                QTimer::singleShot(midiMessageDisplayMs, this, &MidiInterface::onMidiMessageTimeout);
            });
    updateLearnButton();
}

void MidiInterface::hostSettings(MidiSettingsDialog* settings)
{
    m_settingsPanel = settings;
    if (!settings)
        return;
    connect(settingsSectionBar(), &QPushButton::released, this, &MidiInterface::hideOrShowSettings);
    connect(controlsSectionBar(), &QPushButton::released, this, &MidiInterface::hideOrShowControls);
    // The operator's device and feedback choices go through the page.
    settings->leaveChoicesTo([this](const QString& device) { onMidiDeviceSelected(device); },
                             [this](bool enable) { onEnableFeedbackToggled(enable); });
    connect(settings, &MidiSettingsDialog::deviceChosen, this, &MidiInterface::updateFeedbackEnabledCheckBox);
}

void MidiInterface::hideOrShowSettings()
{
    toggleSettingsSection();
}

void MidiInterface::hideOrShowControls()
{
    toggleControlsSection();
}

void MidiInterface::on_pb_learn_clicked(bool checked)
{
    toggleMIDILearningMode(checked);
}

void MidiInterface::toggleMIDILearningMode(bool checked)
{
    switchLearning(checked);
}

void MidiInterface::onResetClicked()
{
    confirmDeleteAllAssignments();
}

void MidiInterface::onMidiMessageTimeout()
{
    if (m_pendingMessages == 0)
        return;
    if (--m_pendingMessages == 0 && m_settingsPanel)
        m_settingsPanel->clearLastMessage();
}

void MidiInterface::onMidiDeviceSelected(QString arg)
{
    if (!m_settingsPanel)
        return;
    m_settingsPanel->chooseDevice(arg == QLatin1String("NO DEVICE") ? QString() : arg);
}

void MidiInterface::onEnableFeedbackToggled(bool enable)
{
    if (m_settingsPanel)
        m_settingsPanel->setFeedbackEnabled(enable);
}

void MidiInterface::updateFeedbackEnabledCheckBox()
{
    if (m_settingsPanel)
        m_settingsPanel->showFeedback();
}

void MidiInterface::announceLearningMode(bool on)
{
    emit learningModeToggled(on);
}

// ---- OscInterface.

OscInterface::OscInterface(const BindingPageServices& services, QWidget* parent)
    : QWidget(parent), OSCBindingInterface(this, QStringLiteral("OSC"), services)
{
    connect(deleteAllButton(), &QPushButton::clicked, this, &OscInterface::onResetClicked);
    connect(learnButton(), &QPushButton::toggled, this, &OscInterface::on_pb_learn_toggled);
    updateLearnButton();
}

void OscInterface::hostSettings(OscSettingsDialog* settings)
{
    m_settingsPanel = settings;
    if (!settings)
        return;
    connect(settingsSectionBar(), &QPushButton::released, this, &OscInterface::hideOrShowSettings);
    connect(controlsSectionBar(), &QPushButton::released, this, &OscInterface::hideOrShowControls);
}

void OscInterface::toggleOscLearningMode(bool checked)
{
    switchLearning(checked);
}

void OscInterface::openLinkTutorial()
{
    openConfiguredWebLink(WebLink::OscControl);
}

void OscInterface::on_pb_OSCActivate_toggled(bool checked)
{
    // The settings' own switch applies the change.
    if (m_settingsPanel)
        m_settingsPanel->enabledBox()->setChecked(checked);
}

void OscInterface::on_pb_learn_toggled(bool checked)
{
    toggleOscLearningMode(checked);
}

void OscInterface::onInputPortChanged(int inputPort)
{
    // The settings refuse a port equal to the other one.
    if (m_settingsPanel)
        m_settingsPanel->inputPortBox()->setValue(inputPort);
}

void OscInterface::onOutputPortChanged(int outputPort)
{
    if (m_settingsPanel)
        m_settingsPanel->outputPortBox()->setValue(outputPort);
}

void OscInterface::onOutputIpAddressChanged()
{
    if (m_settingsPanel)
        m_settingsPanel->apply();
}

void OscInterface::onResetClicked()
{
    confirmDeleteAllAssignments();
}

void OscInterface::hideOrShowSettings()
{
    toggleSettingsSection();
}

void OscInterface::hideOrShowControls()
{
    toggleControlsSection();
}

void OscInterface::announceLearningMode(bool on)
{
    emit learningModeToggled(on);
}

// ---- ArtnetInterface.

ArtnetInterface::ArtnetInterface(const BindingPageServices& services, QWidget* parent)
    : QWidget(parent), ArtnetBindingInterface(this, QStringLiteral("DMX"), services)
{
    connect(deleteAllButton(), &QPushButton::clicked, this, &ArtnetInterface::onDeleteAssignmentsRequested);
    connect(learnButton(), &QPushButton::clicked, this, &ArtnetInterface::toggleArtnetLearningMode);
    updateLearnButton();
}

void ArtnetInterface::hostSettings(ArtnetSettingsDialog* settings)
{
    m_settingsPanel = settings;
    if (!settings)
        return;
    connect(settingsSectionBar(), &QPushButton::released, this, &ArtnetInterface::onSettingsSectionClicked);
    connect(controlsSectionBar(), &QPushButton::released, this, &ArtnetInterface::onControlsSectionClicked);
}

void ArtnetInterface::toggleArtnetLearningMode(bool on)
{
    switchLearning(on);
}

void ArtnetInterface::onSettingsSectionClicked()
{
    toggleSettingsSection();
}

void ArtnetInterface::onControlsSectionClicked()
{
    toggleControlsSection();
}

void ArtnetInterface::onNetworkChanged(int index)
{
    if (index < 0 || !m_settingsPanel || index >= m_settingsPanel->interfaceBox()->count())
        return;
    m_settingsPanel->interfaceBox()->setCurrentIndex(index);
    m_settingsPanel->applyIfChanged();
}

void ArtnetInterface::onSubnetChanged(int subnet)
{
    if (!m_settingsPanel)
        return;
    m_settingsPanel->subnetBox()->setValue(subnet);
    m_settingsPanel->applyIfChanged();
}

void ArtnetInterface::onUniverseChanged(int universe)
{
    if (!m_settingsPanel)
        return;
    m_settingsPanel->universeBox()->setValue(universe);
    m_settingsPanel->applyIfChanged();
}

void ArtnetInterface::onDeleteAssignmentsRequested()
{
    confirmDeleteAllAssignments();
}

void ArtnetInterface::announceLearningMode(bool on)
{
    emit learningModeToggled(on);
}

} // namespace OV2
