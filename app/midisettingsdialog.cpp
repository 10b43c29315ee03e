#include "app/midisettingsdialog.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/controllerdialoglabels.h"
#include "app/midisettings.h"
#include "app/usermessages.h"
#include "src/core/glmanager.h"
#include "src/ressource/midimanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace OV2 {

namespace {

const char* const noDevice = "NO DEVICE";

} // namespace

void applyMidiInput(GLManager& manager, const MidiSettings& input, std::function<void(bool)> done)
{
    manager.setMidiFeedbackEnabled(input.feedbackEnabled);
    if (input.lastUsedDevice.isEmpty()) {
        manager.closeMidiDevices();
        if (done)
            GLManager::postToGui([done] { done(false); });
        return;
    }
    manager.switchToMidiDevice(input.lastUsedDevice.toStdString(), [done](bool opened) {
        if (done)
            GLManager::postToGui([done, opened] { done(opened); });
    });
}

void MidiSettingsDialog::startUp(GLManager& manager)
{
    ControllerMonitor* context = &ControllerMonitor::instance();
    manager.setMidiFeedbackEnabled(MidiSettings::read(currentSettings()).feedbackEnabled);
    manager.post([context] {
        MidiManager& midi = MidiManager::instance();
        QObject::connect(&midi, &MidiManager::switchedToDevice, context, [](const QString& device) {
            MidiSettings input = MidiSettings::read(currentSettings());
            input.lastUsedDevice = device;
            MidiSettings::write(currentSettings(), input);
        }, Qt::UniqueConnection);
    }, false);
}

MidiSettingsDialog::MidiSettingsDialog(GLManager* manager, QWidget* parent) : QDialog(parent), m_manager(manager)
{
    setWindowTitle(QStringLiteral("MIDI Settings"));
    setObjectName(QLatin1String(names.dialogName));
    preparePlainDialog(this);

    m_device = new QComboBox(this);
    m_device->setObjectName(QStringLiteral("midiDevice"));
    m_device->setMinimumContentsLength(24);
    m_device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_device->setToolTip(QStringLiteral("The MIDI controller Orvane listens to"));
    m_refresh = new QPushButton(QStringLiteral("Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("midiRefresh"));
    m_refresh->setAutoDefault(false);
    m_refresh->setToolTip(QStringLiteral("List the connected devices again"));
    m_feedback = new QCheckBox(QStringLiteral("Light the device's pads and LEDs (feedback)"), this);
    m_feedback->setObjectName(QStringLiteral("midiFeedback"));
    m_lastMessage = makeLastMessageLabel(this, ControllerMonitor::Protocol::Midi);
    m_status = makeStatusLabel(this, QStringLiteral("status"));

    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(m_device, 1);
    deviceRow->addWidget(m_refresh);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Device"), deviceRow);
    form->addRow(QString(), m_feedback);
    form->addRow(QStringLiteral("Last message"), m_lastMessage);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    addDialogCloseButton(this, layout);

    connect(m_refresh, &QPushButton::clicked, this, &MidiSettingsDialog::refreshDevices);
    connect(m_device, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        const QString name = m_device->itemData(index).toString();
        if (m_deviceChoice)
            m_deviceChoice(name);
        else
            chooseDevice(name);
    });
    connect(m_feedback, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        if (m_feedbackChoice)
            m_feedbackChoice(on);
        else
            setFeedbackEnabled(on);
    });

    load();
}

void MidiSettingsDialog::load()
{
    const MidiSettings input = MidiSettings::read(currentSettings());
    m_filling = true;
    m_feedback->setChecked(input.feedbackEnabled);
    m_filling = false;
    showDevices({}, input.lastUsedDevice);
    refreshDevices();
}

void MidiSettingsDialog::refreshDevices()
{
    if (!m_manager) {
        emit devicesListed({});
        return;
    }
    setStatus(QStringLiteral("Looking for MIDI devices..."));
    const QPointer<MidiSettingsDialog> self(this);
    m_manager->post([self] {
        MidiManager& midi = MidiManager::instance();
        QStringList devices;
        for (const std::string& name : midi.inputDevices())
            devices << QString::fromStdString(name);
        const QString current = QString::fromStdString(midi.currentDevice());
        const QString service = QString::fromStdString(midi.serviceName());
        GLManager::postToGui([self, devices, current, service] {
            if (!self)
                return;
            self->showDevices(devices, current.isEmpty() ? MidiSettings::read(currentSettings()).lastUsedDevice : current);
            self->showListening(current);
            if (service.isEmpty())
                self->setStatus(QStringLiteral("No MIDI service on this computer (ALSA or JACK)."));
            else if (devices.isEmpty())
                self->setStatus(QStringLiteral("No MIDI device found. Connect one, then press Refresh."));
            else if (current.isEmpty())
                self->setStatus(QStringLiteral("Choose the device to listen to."));
            emit self->devicesListed(devices);
        });
    }, false);
}

void MidiSettingsDialog::showDevices(const QStringList& devices, const QString& current)
{
    m_device->clear();
    m_device->addItem(QLatin1String(noDevice), QString());
    for (const QString& name : devices)
        m_device->addItem(name, name);
    // A stored device that is not connected now stays shown as the choice.
    if (!current.isEmpty() && m_device->findData(current) < 0)
        m_device->addItem(current + QStringLiteral(" (not connected)"), current);
    m_device->setCurrentIndex(std::max(0, m_device->findData(current)));
}

void MidiSettingsDialog::chooseDevice(const QString& name)
{
    MidiSettings input = MidiSettings::read(currentSettings());
    input.lastUsedDevice = name;
    MidiSettings::write(currentSettings(), input);
    m_device->setCurrentIndex(std::max(0, m_device->findData(name)));
    if (!m_manager)
        return;
    setStatus(name.isEmpty() ? QStringLiteral("Not listening to any MIDI device.")
                             : QStringLiteral("Opening ") + name + QStringLiteral("..."));
    const QPointer<MidiSettingsDialog> self(this);
    applyMidiInput(*m_manager, input, [self, name](bool opened) {
        if (!self)
            return;
        self->showListening(opened ? name : QString());
        if (!name.isEmpty() && !opened) {
            // The list goes back to no device, and every device closes;
            // the stored choice stays for the next start.
            self->m_device->setCurrentIndex(0);
            if (self->m_manager)
                self->m_manager->closeMidiDevices();
            self->setStatus(QStringLiteral("MIDI Error: there was an error connecting %1 to Orvane. Please make sure "
                                           "that it is correctly plugged in and that it is not already in use in "
                                           "another app.")
                                .arg(name));
            DialogChoiceParameters box(
                QStringLiteral("MIDI Error"),
                QStringLiteral("There was an error connecting your device to Orvane.\nPlease make sure that it is "
                               "correctly plugged in and that it is not already in use in another app."));
            showDialogChoice(box);
        }
        emit self->deviceChosen(name, opened);
    });
}

void MidiSettingsDialog::showListening(const QString& device)
{
    // Some ports have no lights to drive (a loop-back or pass-through port).
    const bool lights = !device.isEmpty() && MidiManager::supportsFeedback(device);
    m_feedback->setEnabled(lights);
    if (device.isEmpty())
        setStatus(QStringLiteral("Not listening to any MIDI device."));
    else
        setStatus(QStringLiteral("Listening to ") + device + QLatin1Char('.'));
}

void MidiSettingsDialog::setFeedbackEnabled(bool on)
{
    MidiSettings input = MidiSettings::read(currentSettings());
    input.feedbackEnabled = on;
    MidiSettings::write(currentSettings(), input);
    if (m_manager)
        m_manager->setMidiFeedbackEnabled(on);
}

void MidiSettingsDialog::showFeedback()
{
    if (!m_manager)
        return;
    const QPointer<MidiSettingsDialog> self(this);
    m_manager->post([self] {
        const MidiManager& midi = MidiManager::instance();
        const bool enabled = midi.isFeedbackEnabled();
        const QString device = QString::fromStdString(midi.currentDevice());
        GLManager::postToGui([self, enabled, device] {
            if (!self)
                return;
            self->m_filling = true;
            self->m_feedback->setChecked(enabled);
            self->m_filling = false;
            self->m_feedback->setEnabled(!device.isEmpty() && MidiManager::supportsFeedback(device));
        });
    }, false);
}

void MidiSettingsDialog::leaveChoicesTo(std::function<void(const QString&)> device, std::function<void(bool)> feedback)
{
    m_deviceChoice = std::move(device);
    m_feedbackChoice = std::move(feedback);
}

void MidiSettingsDialog::clearLastMessage()
{
    m_lastMessage->clear();
}

QString MidiSettingsDialog::status() const
{
    return m_status->text();
}

QString MidiSettingsDialog::lastMessage() const
{
    return m_lastMessage->text();
}

void MidiSettingsDialog::setStatus(const QString& text)
{
    showStatus(m_status, text);
}

} // namespace OV2
