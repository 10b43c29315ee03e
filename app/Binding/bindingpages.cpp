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
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace OV2 {

namespace {

// How long a received MIDI message stays in the read-out once no other
// follows it.
constexpr int midiMessageDisplayMs = 300;

// A key no control of the page took: Escape travels on to the dialog (which
// closes, or leaves learn mode), any other key stops at the page.
bool stopsAtPage(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return false;
    event->accept();
    return true;
}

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

void KeyboardInterface::keyPressEvent(QKeyEvent* event)
{
    if (!stopsAtPage(event))
        QWidget::keyPressEvent(event);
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

void MidiInterface::keyPressEvent(QKeyEvent* event)
{
    if (!stopsAtPage(event))
        QWidget::keyPressEvent(event);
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
    // The operator's edits of the settings go through the page.
    const QPointer<OscInterface> self(this);
    OscSettingsDialog::EditHandlers handlers;
    handlers.enabled = [self](bool on) {
        if (self)
            self->on_pb_OSCActivate_toggled(on);
    };
    handlers.inputPort = [self](int port) {
        if (self)
            self->onInputPortChanged(port);
    };
    handlers.outputPort = [self](int port) {
        if (self)
            self->onOutputPortChanged(port);
    };
    handlers.outputAddress = [self] {
        if (self)
            self->onOutputIpAddressChanged();
    };
    settings->leaveEditsTo(std::move(handlers));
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
    if (!m_settingsPanel)
        return;
    // Set by the program, the box hands the change back here through its
    // own signal.
    if (m_settingsPanel->enabledBox()->isChecked() != checked) {
        m_settingsPanel->enabledBox()->setChecked(checked);
        return;
    }
    m_settingsPanel->apply();
}

void OscInterface::on_pb_learn_toggled(bool checked)
{
    toggleOscLearningMode(checked);
}

void OscInterface::onInputPortChanged(int inputPort)
{
    if (!m_settingsPanel)
        return;
    // A value set here comes back through the box, which refuses a port
    // equal to the other one.
    if (m_settingsPanel->inputPortBox()->value() != inputPort) {
        m_settingsPanel->inputPortBox()->setValue(inputPort);
        return;
    }
    m_settingsPanel->apply();
}

void OscInterface::onOutputPortChanged(int outputPort)
{
    if (!m_settingsPanel)
        return;
    if (m_settingsPanel->outputPortBox()->value() != outputPort) {
        m_settingsPanel->outputPortBox()->setValue(outputPort);
        return;
    }
    m_settingsPanel->apply();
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

void OscInterface::keyPressEvent(QKeyEvent* event)
{
    if (!stopsAtPage(event))
        QWidget::keyPressEvent(event);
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
    // The operator's choices of interface, sub-net and universe go through
    // the page.
    const QPointer<ArtnetInterface> self(this);
    ArtnetSettingsDialog::EditHandlers handlers;
    handlers.network = [self](int index) {
        if (self)
            self->onNetworkChanged(index);
    };
    handlers.subnet = [self](int subnet) {
        if (self)
            self->onSubnetChanged(subnet);
    };
    handlers.universe = [self](int universe) {
        if (self)
            self->onUniverseChanged(universe);
    };
    settings->leaveEditsTo(std::move(handlers));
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

void ArtnetInterface::keyPressEvent(QKeyEvent* event)
{
    if (!stopsAtPage(event))
        QWidget::keyPressEvent(event);
}

} // namespace OV2
