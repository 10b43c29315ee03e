#include "app/Binding/oscbindingpage.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Help/weblinks.h"
#include "app/Interface/ov_widgets/lineedit.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/oscsettings.h"
#include "app/settings.h"
#include "app/usermessages.h"
#include "app/windowservices.h"
#include "src/core/glmanager.h"
#include "src/ressource/oscmanager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace OV2 {

OscBindingWidget::OscBindingWidget(const QString& command, const RangedSettings* range, const binding::OSC* record,
                                   QWidget* parent)
    : RecordBindingWidget(command, range, parent)
{
    if (record)
        setRecord(*record);
}

// ---- OscInterface.

OscInterface::OscInterface(const BindingPageServices& services, QWidget* parent)
    : QWidget(parent), OSCBindingInterface(this, QStringLiteral("OSC"), services)
{
    setSettingsPanel(makeSettingsSection());
    connect(m_activate, &QPushButton::toggled, this, &OscInterface::on_pb_OSCActivate_toggled);
    connect(learnButton(), &QPushButton::toggled, this, &OscInterface::on_pb_learn_toggled);

    // The fields start at the manager's own defaults; a stored value that
    // differs reaches it through its field's handler.
    m_inputPort->setValue(float(OscSettings::portMin));
    m_outputPort->setValue(float(OscSettings::portMin + 1));
    Settings& settings = currentSettings();
    m_activate->setChecked(settings.value(OscSettings::enabledKey).toBool());
    const auto storedPort = [&settings](const Settings::ControllerKey& key) {
        return qBound(OscSettings::portMin, settings.value(key).toInt(), OscSettings::portMax);
    };
    const int in = storedPort(OscSettings::inputPortKey);
    const int out = storedPort(OscSettings::outputPortKey);
    connect(m_inputPort, &OV_CustomSpinBox::valueChanged_int, this, &OscInterface::onInputPortChanged);
    m_inputPort->setValue(float(in));
    connect(m_outputPort, &OV_CustomSpinBox::valueChanged_int, this, &OscInterface::onOutputPortChanged);
    // Equal stored ports: the output moves next to the input, without a
    // warning.
    m_outputPort->setValue(float(out != in ? out : in < OscSettings::portMax ? in + 1 : in - 1));
    // A shown port equal to the field's start ran no handler: one that is
    // not the stored value (out of range, or moved off the input) is stored
    // here. The manager starts at the same defaults, so it has it already.
    for (const auto& [field, key] : {std::pair{m_inputPort, OscSettings::inputPortKey},
                                     std::pair{m_outputPort, OscSettings::outputPortKey}}) {
        const int shown = int(field->value());
        if (settings.value(key).toInt() != shown)
            settings.setValue(key, unsigned(shown));
    }
    // The stored feedback address always reaches the manager.
    connect(m_outputIp, &QLineEdit::editingFinished, this, &OscInterface::onOutputIpAddressChanged);
    m_outputIp->setText(settings.value(OscSettings::outputIpKey).toString());
    emit m_outputIp->editingFinished();

    connect(deleteAllButton(), &QPushButton::clicked, this, &OscInterface::onResetClicked);
    settingsSectionBar()->setObjectName(QStringLiteral("widget_titleBarSettings"));
    controlsSectionBar()->setObjectName(QStringLiteral("widget_titleBarControls"));
    connect(settingsSectionBar(), SIGNAL(TitleBarClicked()), this, SLOT(hideOrShowSettings()));
    connect(controlsSectionBar(), SIGNAL(TitleBarClicked()), this, SLOT(hideOrShowControls()));
    updateLearnButton();
    m_starting = false;
    if (m_reportWhenStarted)
        if (GLManager* gl = renderSide())
            reportListening(*gl, true);
}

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
    const auto portField = [section](const char* name) {
        auto* field = new OV_CustomSpinBox(section);
        field->setObjectName(QLatin1String(name));
        field->setFixedSize(60, 20);
        field->setMinimum(float(OscSettings::portMin));
        field->setMaximum(float(OscSettings::portMax));
        return field;
    };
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
    grid->addWidget(info, 1, 2, 2, 1, Qt::AlignVCenter);
    auto* infoText = new QLabel(
        QStringLiteral("Define OSC ports between %1 and %2.").arg(OscSettings::portMin).arg(OscSettings::portMax),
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
    linkText->setText(QStringLiteral("Visit the <a href=\"oscaddresses\" style=\"color: #ffb11b; text-decoration: "
                                     "underline;\">help center</a> to get the index of all default addresses and "
                                     "arguments in the Orvane OSC API."));
    // The address is the deployment's, read when the link is followed.
    connect(linkText, &QLabel::linkActivated, this, [] { openConfiguredWebLink(WebLink::OscControl); });
    linkRow->addWidget(linkInfo);
    linkRow->addWidget(linkText, 1);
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
    currentSettings().setValue(OscSettings::enabledKey, checked);
    m_activate->setText(QStringLiteral("OSC Control %1").arg(checked ? QStringLiteral("ON") : QStringLiteral("OFF")));
    if (GLManager* gl = renderSide()) {
        gl->setOSCEnabled(checked);
        if (checked)
            reportIfNotListening(*gl);
    }
}

void OscInterface::on_pb_learn_toggled(bool checked)
{
    toggleOscLearningMode(checked);
}

void OscInterface::refusePort(OV_CustomSpinBox* field, int port)
{
    DialogChoiceParameters box(QStringLiteral("Invalid value"),
                               QStringLiteral("Input and output OSC ports must have different values to avoid "
                                              "infinite feedback loops."));
    showDialogChoice(box);
    field->setValue(float(port < OscSettings::portMax ? port + 1 : port - 1));
}

void OscInterface::onInputPortChanged(int inputPort)
{
    if (float(inputPort) == m_outputPort->value()) {
        refusePort(m_inputPort, inputPort);
        return;
    }
    currentSettings().setValue(OscSettings::inputPortKey, unsigned(inputPort));
    if (GLManager* gl = renderSide()) {
        gl->setOSCInputPort(inputPort);
        reportIfNotListening(*gl);
    }
}

void OscInterface::reportIfNotListening(GLManager& gl)
{
    if (m_starting) {
        m_reportWhenStarted = true;
        return;
    }
    reportListening(gl, false);
}

void OscInterface::reportListening(GLManager& gl, bool stored)
{
    QPointer<OscInterface> self(this);
    // Queued after the setting, so the manager has tried to listen.
    gl.post([self, stored] {
        OSCManager& osc = OSCManager::instance();
        if (!osc.isEnabled() || osc.isListening())
            return;
        const int port = osc.inputPort();
        const QString error = osc.listenError();
        GLManager::postToGui([self, stored, port, error] {
            if (!self)
                return;
            const auto show = [port, error] {
                DialogChoiceParameters box(QStringLiteral("OSC Error"),
                                           QStringLiteral("OSC messages cannot be received on port %1.\n"
                                                          "Error: %2.\nPlease choose another incoming port.")
                                               .arg(port)
                                               .arg(error));
                showDialogChoice(box);
            };
            WindowServices* window = WindowServices::existing();
            if (window)
                window->runWhenInitialized(show);
            else if (!stored)
                show();
        });
    }, false);
}

void OscInterface::onOutputPortChanged(int outputPort)
{
    if (float(outputPort) == m_inputPort->value()) {
        refusePort(m_outputPort, outputPort);
        return;
    }
    currentSettings().setValue(OscSettings::outputPortKey, unsigned(outputPort));
    if (GLManager* gl = renderSide())
        gl->setOSCOutputPort(outputPort);
}

void OscInterface::onOutputIpAddressChanged()
{
    const QString address = m_outputIp->text();
    currentSettings().setValue(OscSettings::outputIpKey, address);
    if (GLManager* gl = renderSide())
        gl->setOSCOutputIp(address);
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
    if (!keyStopsAtPage(event))
        QWidget::keyPressEvent(event);
}

} // namespace OV2
