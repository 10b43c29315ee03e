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
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <iterator>
#include <utility>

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
                const ControllerMonitor::Message last = ControllerMonitor::instance().last(protocol);
                displayMidiMessage(0, unsigned(last.channel), unsigned(last.control), int(last.value));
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
    // The last message's read-out: a caption and its value in one rounded
    // box each, under the device settings.
    auto* readOut = new QWidget(this);
    readOut->setObjectName(QStringLiteral("widget_device"));
    // The page's height is the dialog's: the boxes keep theirs.
    readOut->setFixedHeight(28);
    readOut->setStyleSheet(QStringLiteral(
        "QLabel#label_channel, QLabel#label_control, QLabel#label_value { background: #3d3d3d;"
        " border: 1px solid #111111; border-top-right-radius: 3px; border-bottom-right-radius: 3px; font-size: 11px; }"
        "QLabel#label_text_channel, QLabel#label_text_control, QLabel#label_text_value { background: #3d3d3d;"
        " border: 1px solid #111111; border-right: none; border-top-left-radius: 3px;"
        " border-bottom-left-radius: 3px; font-size: 11px; }"));
    auto* readOutRow = new QHBoxLayout(readOut);
    readOutRow->setContentsMargins(9, 0, 0, 0);
    readOutRow->setSpacing(9);
    const std::pair<const char*, const char*> boxes[] = {
        {"channel", "Channel"}, {"control", "Control"}, {"value", "Value"}};
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        auto* box = new QWidget(readOut);
        box->setObjectName(QStringLiteral("widget_") + QLatin1String(boxes[i].first));
        auto* boxRow = new QHBoxLayout(box);
        boxRow->setSpacing(0);
        boxRow->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(QLatin1String(boxes[i].second), box);
        caption->setObjectName(QStringLiteral("label_text_") + QLatin1String(boxes[i].first));
        caption->setFixedSize(55, 20);
        caption->setAlignment(Qt::AlignCenter);
        m_readOut[i] = new QLabel(box);
        m_readOut[i]->setObjectName(QStringLiteral("label_") + QLatin1String(boxes[i].first));
        m_readOut[i]->setFixedSize(35, 20);
        m_readOut[i]->setAlignment(Qt::AlignCenter);
        boxRow->addWidget(caption);
        boxRow->addWidget(m_readOut[i]);
        readOutRow->addWidget(box);
    }
    readOutRow->addStretch(1);
    // Below the settings, in their section: it folds with them.
    if (auto* pageLayout = qobject_cast<QBoxLayout*>(layout())) {
        const int at = pageLayout->indexOf(settings);
        readOut->setParent(this);
        pageLayout->insertWidget(at < 0 ? pageLayout->count() : at + 1, readOut);
    }
    m_readOutRow = readOut;
    // The operator's device and feedback choices go through the page.
    settings->leaveChoicesTo([this](const QString& device) { onMidiDeviceSelected(device); },
                             [this](bool enable) { onEnableFeedbackToggled(enable); });
    connect(settings, &MidiSettingsDialog::deviceChosen, this, &MidiInterface::updateFeedbackEnabledCheckBox);
}

void MidiInterface::hideOrShowSettings()
{
    toggleSettingsSection();
    if (m_readOutRow && settingsPanel())
        m_readOutRow->setVisible(!settingsPanel()->isHidden());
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
    if (--m_pendingMessages != 0)
        return;
    if (m_settingsPanel)
        m_settingsPanel->clearLastMessage();
    for (QLabel* box : m_readOut)
        if (box)
            box->clear();
}

void MidiInterface::displayMidiMessage(unsigned type, unsigned channel, unsigned control, int value)
{
    Q_UNUSED(type)
    if (!m_readOut[0])
        return;
    m_readOut[0]->setText(QString::number(channel));
    m_readOut[1]->setText(QStringLiteral("CC") + QString::number(control));
    m_readOut[2]->setText(QString::number(value));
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
