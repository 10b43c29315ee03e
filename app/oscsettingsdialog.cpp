/*
 * Checks OSC settings, hands them to the render side and shows them in a dialog that applies valid
 * edits as they are made. An edit runs from a widget's signal to apply(), which reads the widgets
 * with shown(), asks oscInputProblem() and only then stores and posts. The render side's answer
 * returns to the GUI thread and reaches the status line through showListening(). m_filling mutes
 * the signals while load() fills the widgets, m_bumping marks a port change made by the dialog
 * itself, and m_applied tells a current answer from an outdated one.
 */
#include "app/oscsettingsdialog.h"

#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/Interface/ov_widgets/lineedit.h"
#include "app/controllerdialoglabels.h"
#include "app/oscsettings.h"
#include "app/settings.h"
#include "src/core/glmanager.h"
#include "src/ressource/oscmanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

namespace OV2 {

namespace {

// Parsing and dot count must both agree for IPv4: "10.1" parses but has one dot, so it is refused.
// "::1" passes only when ipv4Only is false.
bool isAddress(const QString& text, bool ipv4Only)
{
    const QString trimmed = text.trimmed();
    QHostAddress address;
    // QHostAddress also takes "1" or "1.2" as IPv4.
    const bool dotted = trimmed.count(QLatin1Char('.')) == 3;
    if (!address.setAddress(trimmed))
        return false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return dotted;
    return !ipv4Only && address.protocol() == QAbstractSocket::IPv6Protocol;
}

} // namespace

// The checks run in order and the first one that fails gives the text, so one problem is reported
// at a time.
QString oscInputProblem(const OscSettings& input)
{
    const auto inRange = [](int port) { return port >= OscSettings::portMin && port <= OscSettings::portMax; };
    if (!inRange(input.inputPort) || !inRange(input.outputPort))
        return QStringLiteral("Ports lie between %1 and %2.").arg(OscSettings::portMin).arg(OscSettings::portMax);
    if (input.inputPort == input.outputPort)
        return QStringLiteral("The input port and the feedback port must differ.");
    if (!isAddress(input.listenAddress, true))
        return QStringLiteral("Listen at an IPv4 address of this computer, 127.0.0.1 or 0.0.0.0.");
    // An empty feedback address is valid and means no feedback. IPv6 is accepted here, unlike for
    // the listen address.
    if (!input.outputIp.trimmed().isEmpty() && !isAddress(input.outputIp, false))
        return QStringLiteral("The feedback address must be an IP address, such as 192.168.1.20.");
    return QString();
}

void applyOscInput(GLManager& manager, const OscSettings& input, std::function<void(bool)> done)
{
    // input and done are captured by value, because the caller's references may be gone when the
    // render side runs this.
    manager.post([input, done] {
        OSCManager& osc = OSCManager::instance();
        // OSC is off while the address and ports change, so it never starts with the in-between
        // port values set below.
        osc.setEnabled(false);
        osc.setListenAddress(QHostAddress(input.listenAddress.trimmed()));
        // The manager refuses a port equal to the other one: when the new
        // output port is the input port now (the two swap), the input steps
        // aside to a port neither uses, while stopped.
        if (input.outputPort == osc.inputPort()) {
            // To swap 7000/7001 into 7001/7000, 7000 and 7001 are both taken, so the input waits
            // at 7002. At most three ports are ruled out, so the search ends at 7003 at the
            // latest.
            int spare = OscSettings::portMin;
            while (spare == input.inputPort || spare == input.outputPort || spare == osc.outputPort())
                ++spare;
            osc.setInputPort(spare);
        }
        // The output port goes first: the input has just left that number if it held it. The input
        // port can then follow, as valid settings have two different ports.
        osc.setOutputPort(input.outputPort);
        osc.setInputPort(input.inputPort);
        osc.setOutputIp(input.outputIp.trimmed());
        // With OSC off the right side is not evaluated, so it stays stopped and listening is
        // false.
        const bool listening = input.enabled && osc.setEnabled(true);
        // startUp() passes no callback, and calling an empty std::function would throw.
        if (done)
            GLManager::postToGui([done, listening] { done(listening); });
    }, false);
}

void OscSettingsDialog::startUp(GLManager& manager)
{
    applyOscInput(manager, OscSettings::read(currentSettings()));
}

// Builds the widgets, connects them and calls load() last, since load() writes to nearly all of
// them and relies on the handlers to respect m_filling.
OscSettingsDialog::OscSettingsDialog(GLManager* manager, QWidget* parent) : QDialog(parent), m_manager(manager)
{
    setWindowTitle(QStringLiteral("OSC Settings"));
    setObjectName(QLatin1String(names.dialogName));
    preparePlainDialog(this);

    m_enabled = new QCheckBox(QStringLiteral("Receive OSC messages"), this);
    m_enabled->setObjectName(QStringLiteral("oscEnabled"));
    m_listen = new QComboBox(this);
    m_listen->setObjectName(QStringLiteral("oscListenAddress"));
    m_listen->setEditable(true);
    m_listen->setToolTip(QStringLiteral("127.0.0.1: this computer only. 0.0.0.0: every network interface."));
    const auto portBox = [this](const char* name) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(OscSettings::portMin, OscSettings::portMax);
        // Typed digits apply once the number is complete.
        box->setKeyboardTracking(false);
        return box;
    };
    m_inputPort = portBox("oscInputPort");
    m_outputIp = new OV2::LineEdit(this);
    m_outputIp->setObjectName(QStringLiteral("oscOutputIp"));
    m_outputIp->setPlaceholderText(QStringLiteral("Empty: no feedback"));
    m_outputIp->setToolTip(QStringLiteral("The address of the OSC surface that shows Orvane's values"));
    m_outputPort = portBox("oscOutputPort");
    m_lastMessage = makeLastMessageLabel(this, ControllerMonitor::Protocol::Osc);
    m_status = makeStatusLabel(this, QStringLiteral("status"));
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("invalidValue"));
    m_notice->setWordWrap(true);
    m_notice->hide();

    auto* form = new QFormLayout;
    form->addRow(m_enabled);
    form->addRow(QStringLiteral("Listen at"), m_listen);
    form->addRow(QStringLiteral("Input port"), m_inputPort);
    form->addRow(QStringLiteral("Feedback address"), m_outputIp);
    form->addRow(QStringLiteral("Feedback port"), m_outputPort);
    form->addRow(QStringLiteral("Last message"), m_lastMessage);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_notice);
    layout->addWidget(m_status);
    addDialogCloseButton(this, layout);

    const auto edited = [this] {
        if (!m_filling)
            apply();
    };
    connect(m_enabled, &QCheckBox::toggled, this, [this, edited] {
        updateEnabled();
        edited();
    });
    // A pick from the list and a typed address arrive by different signals, so both are connected.
    connect(m_listen, QOverload<int>::of(&QComboBox::activated), this, edited);
    connect(m_listen->lineEdit(), &QLineEdit::editingFinished, this, edited);
    // A port made equal to the other one is refused: the edited field steps
    // one up (one down at the top of the range) and that value applies.
    const auto portEdited = [this](QSpinBox* edited, QSpinBox* other) {
        // Filling sets the ports one after the other, so they may be equal for a moment: going
        // from 7000/7001 to 7001/7002, the input meets the old 7001. Without this return it would
        // be bumped to 7002.
        if (m_filling)
            return;
        if (edited->value() == other->value()) {
            m_notice->setText(QStringLiteral("Invalid value: input and output OSC ports must have different values "
                                             "to avoid infinite feedback loops."));
            m_notice->show();
            // With the other port at 7001, an edit to 7001 becomes 7002. At 10000 it becomes 9999,
            // as 10001 is outside the range.
            const int refused = edited->value();
            // setValue() emits valueChanged at once, so this handler runs again inside the call,
            // finds two different ports and applies them. The flag makes that inner run leave the
            // notice visible, and the outer run returns without applying a second time.
            m_bumping = true;
            edited->setValue(refused < OscSettings::portMax ? refused + 1 : refused - 1);
            m_bumping = false;
            return;
        }
        if (!m_bumping)
            m_notice->hide();
        apply();
    };
    connect(m_inputPort, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this, portEdited] { portEdited(m_inputPort, m_outputPort); });
    connect(m_outputPort, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this, portEdited] { portEdited(m_outputPort, m_inputPort); });
    connect(m_outputIp, &QLineEdit::editingFinished, this, edited);

    load();
}

void OscSettingsDialog::load()
{
    const OscSettings input = OscSettings::read(currentSettings());
    // Set before the first widget changes, so that half-filled settings are neither stored nor
    // applied.
    m_filling = true;
    m_listen->clear();
    QStringList addresses{QStringLiteral("127.0.0.1"), QStringLiteral("0.0.0.0")};
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !addresses.contains(address.toString()))
            addresses << address.toString();
    }
    // A stored address that the machine no longer has is still listed, so opening the dialog does
    // not replace it.
    if (!addresses.contains(input.listenAddress))
        addresses.prepend(input.listenAddress);
    m_listen->addItems(addresses);
    m_listen->setCurrentText(input.listenAddress);
    m_enabled->setChecked(input.enabled);
    m_inputPort->setValue(input.inputPort);
    m_outputIp->setText(input.outputIp);
    m_outputPort->setValue(input.outputPort);
    m_filling = false;
    updateEnabled();
    setStatus(input.enabled ? QString() : QStringLiteral("OSC is off."));
    if (!m_manager || !input.enabled)
        return;
    // Whether the stored settings listen now.
    const int attempt = m_applied;
    // The dialog may be deleted before the answer comes; the guarded pointer is then null. The
    // counter is only read here, not raised: an apply() made meanwhile moves it on, and this
    // answer is dropped.
    const QPointer<OscSettingsDialog> self(this);
    m_manager->post([self, input, attempt] {
        const bool listening = OSCManager::instance().isListening();
        GLManager::postToGui([self, input, attempt, listening] {
            if (self && attempt == self->m_applied)
                self->showListening(input, listening);
        });
    }, false);
}

// A false listening has two meanings, and input.enabled tells a failed start from OSC being
// switched off.
void OscSettingsDialog::showListening(const OscSettings& input, bool listening)
{
    if (listening)
        setStatus(QStringLiteral("Listening at %1, port %2.").arg(input.listenAddress).arg(input.inputPort));
    else if (input.enabled)
        setStatus(QStringLiteral("Cannot listen at %1, port %2: another program may use it.")
                      .arg(input.listenAddress)
                      .arg(input.inputPort));
    else
        setStatus(QStringLiteral("OSC is off."));
}

// Addresses are trimmed here, so the stored text carries no stray spaces. Nothing is brought into
// range, which leaves oscInputProblem() to judge what was entered.
OscSettings OscSettingsDialog::shown() const
{
    OscSettings input;
    input.enabled = m_enabled->isChecked();
    input.listenAddress = m_listen->currentText().trimmed();
    input.inputPort = m_inputPort->value();
    input.outputIp = m_outputIp->text().trimmed();
    input.outputPort = m_outputPort->value();
    return input;
}

bool OscSettingsDialog::apply()
{
    const OscSettings input = shown();
    const QString problem = oscInputProblem(input);
    if (!problem.isEmpty()) {
        setStatus(problem);
        return false;
    }
    // Stored before the render side answers, so the settings are kept even when listening then
    // fails.
    OscSettings::write(currentSettings(), input);
    if (!m_manager) {
        setStatus(QString());
        return true;
    }
    setStatus(input.enabled ? QStringLiteral("Starting...") : QStringLiteral("OSC is off."));
    // Two quick edits take attempts 1 and 2. When the answer to 1 arrives m_applied is already 2,
    // so it is ignored and applied() is emitted for the second only.
    const int attempt = ++m_applied;
    const QPointer<OscSettingsDialog> self(this);
    applyOscInput(*m_manager, input, [self, input, attempt](bool listening) {
        // self must be tested first, since m_applied is read through it.
        if (!self || attempt != self->m_applied)
            return;
        self->showListening(input, listening);
        emit self->applied(listening);
    });
    return true;
}

QString OscSettingsDialog::status() const
{
    return m_status->text();
}

QString OscSettingsDialog::notice() const
{
    // isHidden() reports the label's own state, so the notice can be read even while the dialog is
    // not on screen. The label keeps its old text after hiding, hence the empty string.
    return m_notice->isHidden() ? QString() : m_notice->text();
}

QString OscSettingsDialog::lastMessage() const
{
    return m_lastMessage->text();
}

void OscSettingsDialog::setStatus(const QString& text)
{
    showStatus(m_status, text);
}

// Disabled fields keep their values, and shown() still reads them, so switching OSC off loses
// nothing.
void OscSettingsDialog::updateEnabled()
{
    const bool on = m_enabled->isChecked();
    // The casts give the list one element type, which the loop needs to deduce it.
    for (QWidget* field : {static_cast<QWidget*>(m_listen), static_cast<QWidget*>(m_inputPort),
                           static_cast<QWidget*>(m_outputIp), static_cast<QWidget*>(m_outputPort)})
        field->setEnabled(on);
}

} // namespace OV2
