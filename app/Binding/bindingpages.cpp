// The four protocol pages of the bindings dialog: each the page template
// over its protocol's record, with its learn switch, its delete-all button,
// and, for MIDI, OSC and Art-Net, the protocol's device settings in a
// folding "Settings" section.

#include "app/Binding/bindinginterface.h"

#include "app/Help/weblinks.h"
#include "app/Interface/ov_widgets/enhancedcombobox.h"
#include "app/artnetsettingsdialog.h"
#include "app/windowservices.h"
#include "app/controllermonitor.h"
#include "app/midisettingsdialog.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Interface/ov_widgets/lineedit.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/settings.h"
#include "app/usermessages.h"
#include "src/core/glmanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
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
    // Returning false makes the caller hand the event to QWidget::keyPressEvent(), which ignores
    // it, and Qt then offers an ignored key to the parent widget.
    if (event->key() == Qt::Key_Escape)
        return false;
    // An accepted event is not passed to the parent. The caller must also skip the QWidget handler
    // when this returns true, since that handler would ignore the event again.
    event->accept();
    return true;
}

} // namespace

// ---- KeyboardInterface.

KeyboardInterface::KeyboardInterface(const BindingPageServices& services, QWidget* parent)
    : QWidget(parent), KeyboardBindingInterface(this, QStringLiteral("Keyboard"), services)
{
    // The buttons come from the binding base, which is constructed before this body runs. The
    // learn switch uses toggled(), so a state set from code reaches the handler as well as a click
    // does.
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

// Qt calls this for keys that the focused child widget left unhandled. Escape goes on to the
// parent through the QWidget handler, and other keys end here.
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
    // clicked() fires for the user's click but not for setChecked(), so changing this button from
    // code does not run the handler. The keyboard and OSC pages use toggled(), which does fire
    // then.
    connect(learnButton(), &QPushButton::clicked, this, &MidiInterface::on_pb_learn_clicked);
    // Every message shows for a while; the read-out clears once none came
    // for that long.
    connect(&ControllerMonitor::instance(), &ControllerMonitor::received, this,
            [this](ControllerMonitor::Protocol protocol) {
                // The monitor reports messages of other protocols through the same signal. Without
                // this test they would overwrite the MIDI read-out and keep it from clearing.
                if (protocol != ControllerMonitor::Protocol::Midi)
                    return;
                // The signal carries just the protocol, so the message itself is fetched from the
                // monitor.
                const ControllerMonitor::Message last = ControllerMonitor::instance().last(protocol);
                displayMidiMessage(0, unsigned(last.channel), unsigned(last.control), int(last.value));
                // Each message adds one to the count and starts its own timer, which takes one off
                // again. Messages at 0 ms and 200 ms make the count 2: the timer at 300 ms lowers
                // it to 1 and leaves the text, and the one at 500 ms reaches 0 and clears it.
                ++m_pendingMessages;
                // Passing the page as the timer's receiver drops the call if the page is destroyed
                // before the time is up.
                QTimer::singleShot(midiMessageDisplayMs, this, &MidiInterface::onMidiMessageTimeout);
            });
    updateLearnButton();
}

// Takes the device settings panel and builds the read-out under it. A null panel is stored and
// nothing else is built, which is why the other methods test the panel and the boxes before use.
// Each call with a panel builds another read-out and makes the connections again, so it should run
// once per page.
void MidiInterface::hostSettings(MidiSettingsDialog* settings)
{
    m_settingsPanel = settings;
    if (!settings)
        return;
    settingsSectionBar()->setObjectName(QStringLiteral("widget_titleBarSettings"));
    controlsSectionBar()->setObjectName(QStringLiteral("widget_titleBarControls"));
    // These string-based connections are resolved by name at run time. Renaming the signal or the
    // slot still compiles, but then the title bar no longer folds its section, with just a warning
    // in the log.
    connect(settingsSectionBar(), SIGNAL(TitleBarClicked()), this, SLOT(hideOrShowSettings()));
    connect(controlsSectionBar(), SIGNAL(TitleBarClicked()), this, SLOT(hideOrShowControls()));
    // The last message's read-out: a caption and its value in one rounded
    // box each, under the device settings.
    auto* readOut = new QWidget(this);
    readOut->setObjectName(QStringLiteral("widget_device"));
    // The page's height is the dialog's: the boxes keep theirs.
    readOut->setFixedHeight(28);
    // The selectors have to match the object names put together in the loop below: "channel" gives
    // label_text_channel for the caption and label_channel for the value. The caption has no right
    // border and rounds its left corners, the value rounds its right ones, so the pair looks like
    // one box.
    readOut->setStyleSheet(QStringLiteral(
        "QLabel#label_channel, QLabel#label_control, QLabel#label_value { background: #3d3d3d;"
        " border: 1px solid #111111; border-top-right-radius: 3px; border-bottom-right-radius: 3px; font-size: 11px; }"
        "QLabel#label_text_channel, QLabel#label_text_control, QLabel#label_text_value { background: #3d3d3d;"
        " border: 1px solid #111111; border-right: none; border-top-left-radius: 3px;"
        " border-bottom-left-radius: 3px; font-size: 11px; }"));
    auto* readOutRow = new QHBoxLayout(readOut);
    readOutRow->setContentsMargins(9, 0, 0, 0);
    readOutRow->setSpacing(9);
    // The order fixes the indexes of m_readOut: 0 is the channel, 1 the control and 2 the value.
    // displayMidiMessage() writes by these indexes, so both must change together.
    const std::pair<const char*, const char*> boxes[] = {
        {"channel", "Channel"}, {"control", "Control"}, {"value", "Value"}};
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        auto* box = new QWidget(readOut);
        box->setObjectName(QStringLiteral("widget_") + QLatin1String(boxes[i].first));
        auto* boxRow = new QHBoxLayout(box);
        // No gap and no margins, so that the caption and its value touch and their borders join.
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
        // indexOf() gives -1 when the panel is not directly in the page's layout, and the read-out
        // then goes to the end. A panel at index 1 puts the read-out at index 2, right below it.
        const int at = pageLayout->indexOf(settings);
        readOut->setParent(this);
        pageLayout->insertWidget(at < 0 ? pageLayout->count() : at + 1, readOut);
    }
    m_readOutRow = readOut;
    // The operator's device and feedback choices go through the page.
    settings->leaveChoicesTo([this](const QString& device) { onMidiDeviceSelected(device); },
                             [this](bool enable) { onEnableFeedbackToggled(enable); });
    // When the panel reports a chosen device, the feedback check box is refreshed through
    // showFeedback().
    connect(settings, &MidiSettingsDialog::deviceChosen, this, &MidiInterface::updateFeedbackEnabledCheckBox);
}

void MidiInterface::hideOrShowSettings()
{
    // The section is toggled first, because the read-out then copies the panel's new state. The
    // read-out is a separate widget in the page's layout and would otherwise stay behind when the
    // panel folds.
    toggleSettingsSection();
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false while
    // the whole page is not on screen, and the read-out would then be hidden by mistake.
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

// Runs once for each message, midiMessageDisplayMs after it arrived. Just the call that brings the
// count to zero clears the display, so a steady stream of messages never makes it flicker.
void MidiInterface::onMidiMessageTimeout()
{
    // Keeps the count from dropping below zero, which would upset the count for later messages.
    if (m_pendingMessages == 0)
        return;
    if (--m_pendingMessages != 0)
        return;
    if (m_settingsPanel)
        m_settingsPanel->clearLastMessage();
    // The boxes are null until hostSettings() has been given a panel, while messages are counted
    // from construction on. Hence the test for each box.
    for (QLabel* box : m_readOut)
        if (box)
            box->clear();
}

// Writes one message into the three boxes, with the control number prefixed: channel 1, control 7,
// value 64 reads "1", "CC7", "64". Testing the first box is enough, as hostSettings() creates all
// three in one loop.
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
    // The entry "NO DEVICE" is a display text and not a device name, so it is turned into a null
    // string before it reaches the panel.
    m_settingsPanel->chooseDevice(arg == QLatin1String("NO DEVICE") ? QString() : arg);
}

// Reached through the callback that hostSettings() gives to the panel. The panel applies the
// choice, and without a panel nothing happens.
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
    // The learn handlers do not emit this signal themselves. They pass the wanted state to
    // switchLearning(), and the announcement is made here.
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
    // This has to come first: makeSettingsSection() creates the activate button, the port fields
    // and the address field that the lines below connect and fill.
    setSettingsPanel(makeSettingsSection());
    // Connected before the stored state is applied, so a stored "on" runs the handler, which sets
    // the text and tells the manager. A stored "off" equals the button's first state and runs
    // nothing, and the button already reads "OSC Control OFF".
    connect(m_activate, &QPushButton::toggled, this, &OscInterface::on_pb_OSCActivate_toggled);
    connect(learnButton(), &QPushButton::toggled, this, &OscInterface::on_pb_learn_toggled);

    // The fields start at the manager's own defaults; a stored value that
    // differs reaches it through its field's handler.
    m_inputPort->setValue(float(Settings::oscPortMin));
    // The two fields start one apart, because the port handlers refuse equal values. Neither field
    // is connected yet, so these first values are not stored.
    m_outputPort->setValue(float(Settings::oscPortMin + 1));
    Settings& settings = currentSettings();
    m_activate->setChecked(settings.value(Settings::ControllerKey::OscEnabled).toBool());
    // A stored port outside the allowed range is brought to the nearest limit, the same limits
    // that the fields have.
    const auto storedPort = [&settings](Settings::ControllerKey key) {
        return qBound(Settings::oscPortMin, settings.value(key).toInt(), Settings::oscPortMax);
    };
    const int in = storedPort(Settings::ControllerKey::OscInputPort);
    const int out = storedPort(Settings::ControllerKey::OscOutputPort);
    connect(m_inputPort, &OV_CustomSpinBox::valueChanged_int, this, &OscInterface::onInputPortChanged);
    m_inputPort->setValue(float(in));
    // Connected after the input field has its stored value, so the handler compares the output
    // with the final input. If both stored ports equal oscPortMax, the choice below takes one
    // less, since one more would leave the range.
    connect(m_outputPort, &OV_CustomSpinBox::valueChanged_int, this, &OscInterface::onOutputPortChanged);
    // Equal stored ports: the output moves next to the input, without a
    // warning.
    m_outputPort->setValue(float(out != in ? out : in < Settings::oscPortMax ? in + 1 : in - 1));
    // A shown port equal to the field's start ran no handler: one that is
    // not the stored value (out of range, or moved off the input) is stored
    // here. The manager starts at the same defaults, so it has it already.
    for (const auto& [field, key] : {std::pair{m_inputPort, Settings::ControllerKey::OscInputPort},
                                     std::pair{m_outputPort, Settings::ControllerKey::OscOutputPort}}) {
        // The field holds a float, which represents whole numbers of this size exactly, so the
        // cast gives back the same port.
        const int shown = int(field->value());
        if (settings.value(key).toInt() != shown)
            settings.setValue(key, unsigned(shown));
    }
    // The stored feedback address always reaches the manager.
    connect(m_outputIp, &QLineEdit::editingFinished, this, &OscInterface::onOutputIpAddressChanged);
    // setText() does not emit editingFinished(), so the signal is emitted by hand on the next
    // line. The connection has to exist by then.
    m_outputIp->setText(settings.value(Settings::ControllerKey::OscOutputIp).toString());
    emit m_outputIp->editingFinished();

    connect(deleteAllButton(), &QPushButton::clicked, this, &OscInterface::onResetClicked);
    settingsSectionBar()->setObjectName(QStringLiteral("widget_titleBarSettings"));
    controlsSectionBar()->setObjectName(QStringLiteral("widget_titleBarControls"));
    connect(settingsSectionBar(), SIGNAL(TitleBarClicked()), this, SLOT(hideOrShowSettings()));
    connect(controlsSectionBar(), SIGNAL(TitleBarClicked()), this, SLOT(hideOrShowControls()));
    updateLearnButton();
}

// Builds the settings grid and sets the members for its controls. The caller places the returned
// widget with setSettingsPanel(). The help link is added to the controls section instead, so that
// section must already exist.
QWidget* OscInterface::makeSettingsSection()
{
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("widget_settings"));
    section->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(section);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(9);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto caption = [section](const char* name, const char* text) {
        auto* label = new QLabel(QLatin1String(text), section);
        label->setObjectName(QLatin1String(name));
        // At least the drawn width: a wider font widens the column.
        label->setMinimumWidth(115);
        label->setFixedHeight(20);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    };
    // The limits are the ones used to bound the stored ports in the constructor. If they differed,
    // the field could change a stored port that the constructor had accepted.
    const auto portField = [section](const char* name) {
        auto* field = new OV_CustomSpinBox(section);
        field->setObjectName(QLatin1String(name));
        field->setFixedSize(60, 20);
        field->setMinimum(float(Settings::oscPortMin));
        field->setMaximum(float(Settings::oscPortMax));
        return field;
    };
    // The placeholder takes the button's object name, so each button gets a selector of its own.
    // The buttons are 20 pixels wide and high, and a 3 pixel margin on each side leaves 14, so the
    // radius of 7 draws a circle.
    const QString infoStyle = QStringLiteral(
        "QPushButton#%1 { background: #bbbbbb; border: none; margin: 3px; border-radius: 7px; color: #232323;"
        " font-weight: bold; font-family: Roboto; }");
    grid->addWidget(caption("label_OSCControl", "OSC control"), 0, 0);
    m_activate = new QPushButton(QStringLiteral("OSC Control OFF"), section);
    m_activate->setObjectName(QStringLiteral("pb_OSCActivate"));
    m_activate->setCheckable(true);
    m_activate->setFixedSize(140, 20);
    grid->addWidget(m_activate, 0, 1, 1, 4);

    grid->addWidget(caption("label_incomingPort", "Incoming port "), 1, 0);
    m_inputPort = portField("sb_inputPort");
    grid->addWidget(m_inputPort, 1, 1);
    auto* info = new QPushButton(QStringLiteral("i"), section);
    info->setObjectName(QStringLiteral("pb_info"));
    info->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    info->setFixedSize(20, 20);
    info->setIconSize(QSize(12, 12));
    info->setStyleSheet(infoStyle.arg(QStringLiteral("pb_info")));
    // The button and the note beside it span rows 1 and 2, because they apply to both ports.
    grid->addWidget(info, 1, 2, 2, 1, Qt::AlignVCenter);
    auto* infoText = new QLabel(
        QStringLiteral("Define OSC ports between %1 and %2.").arg(Settings::oscPortMin).arg(Settings::oscPortMax),
        section);
    infoText->setObjectName(QStringLiteral("label_info"));
    infoText->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    infoText->setMinimumSize(300, 20);
    grid->addWidget(infoText, 1, 3, 2, 2);

    grid->addWidget(caption("label_outgoingPort", "Outgoing port"), 2, 0);
    m_outputPort = portField("sb_outputPort");
    grid->addWidget(m_outputPort, 2, 1);

    grid->addWidget(caption("label_outputIp", "Output IP address"), 3, 0);
    m_outputIp = new LineEdit(section);
    m_outputIp->setObjectName(QStringLiteral("textbox_ipAddress"));
    m_outputIp->setFixedSize(140, 20);
    m_outputIp->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_outputIp, 3, 1, 1, 4);
    // The fields keep to the captions; the room left goes to the note's end.
    grid->setColumnStretch(4, 1);

    // Below the table: where the default OSC addresses are listed.
    auto* link = new QWidget(controlsSection());
    link->setObjectName(QStringLiteral("widget_oscTemplateLink"));
    link->setMinimumHeight(30);
    auto* linkRow = new QHBoxLayout(link);
    linkRow->setSpacing(10);
    linkRow->setContentsMargins(0, 0, 0, 0);
    auto* linkInfo = new QPushButton(QStringLiteral("i"), link);
    linkInfo->setObjectName(QStringLiteral("pb_info_2"));
    linkInfo->setFixedSize(20, 20);
    linkInfo->setIconSize(QSize(12, 12));
    linkInfo->setStyleSheet(infoStyle.arg(QStringLiteral("pb_info_2")));
    auto* linkText = new QLabel(link);
    linkText->setObjectName(QStringLiteral("label_2"));
    linkText->setTextFormat(Qt::RichText);
    // The link target is just a mark that makes the text clickable. The label does not open links
    // by itself unless told to, and the handler below ignores the target and opens the configured
    // page.
    linkText->setText(QStringLiteral("Visit the <a href=\"oscaddresses\" style=\"color: #ffb11b; text-decoration: "
                                     "underline;\">help center</a> to get the index of all default addresses and "
                                     "arguments in the Orvane OSC API."));
    // The address is the deployment's, read when the link is followed.
    connect(linkText, &QLabel::linkActivated, this, [] { openConfiguredWebLink(WebLink::OscControl); });
    linkRow->addWidget(linkInfo);
    linkRow->addWidget(linkText, 1);
    // The link goes to the end of the controls section if that has a box layout. It is a child of
    // that section, so it folds along with it.
    if (auto* controls = qobject_cast<QBoxLayout*>(controlsSection()->layout()))
        controls->addWidget(link);
    return section;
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
    // The choice is stored whether or not there is a render side. With none, the manager is simply
    // not told.
    currentSettings().setValue(Settings::ControllerKey::OscEnabled, checked);
    m_activate->setText(QStringLiteral("OSC Control %1").arg(checked ? QStringLiteral("ON") : QStringLiteral("OFF")));
    if (GLManager* gl = renderSide())
        gl->setOSCEnabled(checked);
}

void OscInterface::on_pb_learn_toggled(bool checked)
{
    toggleOscLearningMode(checked);
}

// Warns, then moves the field to the next port, or to the one before it at the upper limit. If
// 8000 is refused below that limit, the field goes to 8001. The other field still holds 8000, so
// the result cannot clash again.
void OscInterface::refusePort(OV_CustomSpinBox* field, int port)
{
    DialogChoiceParameters box(QStringLiteral("Invalid value"),
                               QStringLiteral("Input and output OSC ports must have different values to avoid "
                                              "infinite feedback loops."));
    showDialogChoice(box);
    // Setting the field runs its change handler again, nested in the refused call. That inner call
    // stores the new port and passes it to the manager.
    field->setValue(float(port < Settings::oscPortMax ? port + 1 : port - 1));
}

void OscInterface::onInputPortChanged(int inputPort)
{
    // Compared as floats because the field's value is one. Port numbers are exact in a float, so
    // equality is reliable here.
    if (float(inputPort) == m_outputPort->value()) {
        refusePort(m_inputPort, inputPort);
        // The nested call has already stored the replacement port. Going on would overwrite it
        // with the refused one.
        return;
    }
    currentSettings().setValue(Settings::ControllerKey::OscInputPort, unsigned(inputPort));
    if (GLManager* gl = renderSide())
        gl->setOSCInputPort(inputPort);
}

// Mirrors onInputPortChanged(): the new output port is checked against the input field, and a
// clash moves the output, not the input.
void OscInterface::onOutputPortChanged(int outputPort)
{
    if (float(outputPort) == m_inputPort->value()) {
        refusePort(m_outputPort, outputPort);
        return;
    }
    currentSettings().setValue(Settings::ControllerKey::OscOutputPort, unsigned(outputPort));
    if (GLManager* gl = renderSide())
        gl->setOSCOutputPort(outputPort);
}

// Runs when editing ends, with Return or on leaving the field, so half-typed addresses do not
// reach the manager. The constructor triggers it once by hand.
void OscInterface::onOutputIpAddressChanged()
{
    const QString address = m_outputIp->text();
    currentSettings().setValue(Settings::ControllerKey::OscOutputIp, address);
    if (GLManager* gl = renderSide())
        gl->setOSCOutputIp(address);
}

void OscInterface::onResetClicked()
{
    confirmDeleteAllAssignments();
}

void OscInterface::hideOrShowSettings()
{
    // The folding section is the whole panel here, so no separate row has to follow it as on the
    // MIDI page.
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
    // Has to come first, as it creates the network box and the two number fields used below.
    setSettingsPanel(makeSettingsSection());
    connect(settingsSectionBar(), SIGNAL(TitleBarClicked()), this, SLOT(onSettingsSectionClicked()));
    connect(controlsSectionBar(), SIGNAL(TitleBarClicked()), this, SLOT(onControlsSectionClicked()));
    connect(learnButton(), &QPushButton::clicked, this, &ArtnetInterface::toggleArtnetLearningMode);
    connect(m_network, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ArtnetInterface::onNetworkChanged);
    // The list is read anew when the box is pressed, so that interfaces which came or went since
    // the last time are shown correctly.
    m_network->mousePressCallback = [this] { refreshNetworkList(); };
    connect(m_subnet, &OV_CustomSpinBox::valueChanged, this, [this](float value) { onSubnetChanged(int(value)); });
    connect(m_universe, &OV_CustomSpinBox::valueChanged, this, [this](float value) { onUniverseChanged(int(value)); });
    connect(deleteAllButton(), &QPushButton::clicked, this, &ArtnetInterface::onDeleteAssignmentsRequested);

    // Start-up handed the stored settings to the receiver already: they are
    // shown here without being sent again.
    const Settings::ArtnetInput stored = currentSettings().artnetInput();
    {
        // The change handlers are already connected. Unblocked, each setValue() that changes a
        // field would store the value and send it to the receiver again. The blockers end with
        // this scope, so later edits by the user get through.
        const QSignalBlocker quietSubnet(m_subnet), quietUniverse(m_universe);
        m_subnet->setValue(float(stored.subnet));
        m_universe->setValue(float(stored.universe));
    }
    refreshNetworkList();
    // An interface chosen while the input was switched off is no choice.
    const QString address = stored.enabled ? stored.networkIp : QString();
    // Blocked up to the end of the constructor, because selecting an entry would otherwise run
    // onNetworkChanged(), which writes the settings and sets up or disconnects the receiver.
    const QSignalBlocker quietNetwork(m_network);
    // The first entry, "(none)", is the fallback: it stays selected if no entry of the list has
    // the stored address.
    m_network->setCurrentIndex(0);
    for (int i = 0; i < m_network->count(); ++i)
        if (m_network->itemData(i).toString() == address)
            m_network->setCurrentIndex(i);
    updateLearnButton();
}

QWidget* ArtnetInterface::makeSettingsSection()
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame_subUni"));
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(frame);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(9);
    grid->setContentsMargins(8, 0, 0, 0);
    const auto caption = [frame](const char* name, const char* text) {
        auto* label = new QLabel(QLatin1String(text), frame);
        label->setObjectName(QLatin1String(name));
        label->setMinimumWidth(121);
        return label;
    };
    const auto numberField = [frame](const char* name) {
        auto* field = new OV_CustomSpinBox(frame);
        field->setObjectName(QLatin1String(name));
        // Subnet and universe are four-bit numbers in Art-Net, so both fields run from 0 to 15.
        field->setMinimum(0);
        field->setMaximum(15);
        field->setValue(0);
        return field;
    };
    grid->addWidget(caption("label", "Network"), 0, 0);
    m_network = new EnhancedComboBox(frame);
    m_network->setObjectName(QStringLiteral("cb_network"));
    m_network->setFixedWidth(200);
    // create() returns null if the style is not available, and the box then keeps its normal
    // style. setStyle() does not take ownership, so the style is made a child of the box and is
    // deleted with it.
    if (QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"))) {
        windows->setParent(m_network);
        m_network->setStyle(windows);
    }
    grid->addWidget(m_network, 0, 1);
    grid->addWidget(caption("label_subnet", "Subnet"), 1, 0);
    m_subnet = numberField("sb_subnet");
    m_subnet->setFixedWidth(60);
    grid->addWidget(m_subnet, 1, 1);
    grid->addWidget(caption("label_universe", "Universe"), 2, 0);
    m_universe = numberField("sb_universe");
    m_universe->setMaximumWidth(60);
    grid->addWidget(m_universe, 2, 1, Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    // Both calls are needed for the chain: Tab goes from network to subnet and then to universe.
    setTabOrder(m_network, m_subnet);
    setTabOrder(m_subnet, m_universe);
    return frame;
}

QComboBox* ArtnetInterface::networkBox() const
{
    return m_network;
}

void ArtnetInterface::refreshNetworkList()
{
    // Read before clear(), which empties the box. The entry is found again by its shown text, not
    // by its address.
    const QString shown = m_network->currentText();
    {
        // clear() sets the index to -1 and the first added entry sets it to 0. Unblocked, that
        // would run onNetworkChanged(0), which stores an empty choice and disconnects the receiver
        // each time the list is opened.
        const QSignalBlocker quiet(m_network);
        m_network->clear();
        m_network->addItem(QStringLiteral("(none)"), QString());
        for (const ArtnetNetworkEntry& entry : artnetNetworkEntries())
            m_network->addItem(entry.text, entry.address);
    }
    // The entry shown before, found again, sets the receiver up again.
    const int again = m_network->findText(shown);
    // The blocker is gone by now, so the move from entry 0 runs onNetworkChanged(). The test
    // leaves out -1, not found, and 0, "(none)", which is already selected.
    if (again > 0)
        m_network->setCurrentIndex(again);
}

// Runs on the GUI thread, posted there by the error callback in onNetworkChanged(). Without an
// initialized window it shows nothing and leaves the selection as it is.
void ArtnetInterface::showNetworkError(int index, const QString& error)
{
    const WindowServices* window = WindowServices::existing();
    if (!window || !window->isInitialized())
        return;
    DialogChoiceParameters box(QStringLiteral("Artnet/DMX Error"),
                               QStringLiteral("There was an error connecting to the network interface %1.\n"
                                              "Error: %2.\nPlease also check that port 6454 is available.")
                                   .arg(m_network->itemText(index), error));
    showDialogChoice(box);
    // Going back to "(none)" runs onNetworkChanged(0), which also stores the input as switched off
    // and disconnects the receiver. A failed interface is thus not kept as the choice.
    m_network->setCurrentIndex(0);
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
    // An emptied combo box reports index -1, which has no address to store.
    if (index < 0 || index >= m_network->count())
        return;
    const QString address = m_network->itemData(index).toString();
    // The switch the start-up reads follows the choice.
    Settings& settings = currentSettings();
    settings.setValue(Settings::ControllerKey::ArtnetNetworkIp, address);
    // Address and switch are written together: "(none)" carries an empty address and so turns the
    // input off, and an entry with an address turns it on.
    settings.setValue(Settings::ControllerKey::ArtnetEnabled, !address.isEmpty());
    GLManager* gl = renderSide();
    if (!gl)
        return;
    // "(none)" has no interface to listen on, so the receiver is disconnected rather than given an
    // address.
    if (index == 0) {
        gl->disconnectArtnet();
        return;
    }
    // Called on the render thread; the report goes to the GUI thread.
    const QPointer<ArtnetInterface> self(this);
    // The callback may run after this method has returned, so it captures copies and no
    // references. It holds the page through a QPointer, which does not keep the page alive.
    gl->setArtnetNetwork(address, [self, index, address](const QString& error) {
        qWarning().noquote() << "Art-Net input: cannot listen on" << address << "port 6454:" << error;
        // The page is tested inside the posted function and not before posting. Widgets live on
        // the GUI thread, so there the page cannot be deleted between the test and the call,
        // whereas it may well go while the report is waiting.
        GLManager::postToGui([self, index, error] {
            if (self)
                self->showNetworkError(index, error);
        });
    });
}

void ArtnetInterface::onSubnetChanged(int subnet)
{
    // Stored first, so the value is kept even if there is no render side to receive it now.
    currentSettings().setValue(Settings::ControllerKey::ArtnetSubnet, subnet);
    if (GLManager* gl = renderSide())
        gl->setArtnetSubnet(subnet);
}

// Follows onSubnetChanged() for the other number field. The constructor blocks both fields while
// it fills them, so this runs for later changes.
void ArtnetInterface::onUniverseChanged(int universe)
{
    currentSettings().setValue(Settings::ControllerKey::ArtnetUniverse, universe);
    if (GLManager* gl = renderSide())
        gl->setArtnetUniverse(universe);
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
