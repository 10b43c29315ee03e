#include "app/Binding/midibindingpage.h"

#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/controllermonitor.h"
#include "app/midisettingsdialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace OV2 {

namespace {

// How long a received MIDI message stays in the read-out once no other
// follows it.
constexpr int midiMessageDisplayMs = 300;

} // namespace

MidiProtocolWidget::MidiProtocolWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MidiProtocolWidget"));
    setFixedWidth(190);
    setMinimumHeight(25);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_channel = new QLabel(this);
    m_channel->setObjectName(QStringLiteral("label_channel"));
    m_channel->setFixedWidth(95);
    m_channel->setMargin(6);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(1);
    m_control = new QLabel(this);
    m_control->setObjectName(QStringLiteral("label_cc"));
    m_control->setFixedWidth(94);
    m_control->setMargin(6);
    layout->addWidget(m_channel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(line);
    layout->addWidget(m_control, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

void MidiProtocolWidget::setChannel(unsigned channel)
{
    m_channel->setText(QString::number(channel));
}

void MidiProtocolWidget::setControl(unsigned control)
{
    // A note's number too.
    m_control->setText(QStringLiteral("CC") + QString::number(control));
}

MidiBindingWidget::MidiBindingWidget(const QString& command, const RangedSettings* range,
                                     const binding::MIDI* record, QWidget* parent)
    : RecordBindingWidget(command, range, parent), m_protocol(new MidiProtocolWidget)
{
    addProtocolWidget(m_protocol);
    if (record)
        setRecord(*record);
}

void MidiBindingWidget::showRecord(const binding::MIDI& record)
{
    RecordBindingWidget::showRecord(record);
    m_protocol->setChannel(unsigned(record.info.channel));
    m_protocol->setControl(unsigned(record.info.control));
    // A press can toggle only from keys and pads: notes (on, off) and the
    // record without a type; a knob or fader follows its value.
    const unsigned type = record.info.msgType;
    setForceToggleVisible(type == 0 || type == 0x80 || type == 0x90);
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
    settingsSectionBar()->setObjectName(QStringLiteral("widget_titleBarSettings"));
    controlsSectionBar()->setObjectName(QStringLiteral("widget_titleBarControls"));
    connect(settingsSectionBar(), SIGNAL(TitleBarClicked()), this, SLOT(hideOrShowSettings()));
    connect(controlsSectionBar(), SIGNAL(TitleBarClicked()), this, SLOT(hideOrShowControls()));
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
    if (!keyStopsAtPage(event))
        QWidget::keyPressEvent(event);
}

} // namespace OV2
