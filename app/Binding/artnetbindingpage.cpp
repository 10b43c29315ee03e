/*
 * Builds the Art-Net rows and page of the bindings dialog and passes the operator's choices to the
 * settings and the render side. A row edits one channel, counted from 0 in the record and from 1
 * on screen. The page writes network, subnet and universe to the settings first and then hands
 * them to the GLManager, if there is one. While rows and page are being filled, a flag or signal
 * blockers keep the values from being taken for operator input. A listening error is posted from
 * the render thread to the GUI thread and shown there.
 */
#include "app/Binding/artnetbindingpage.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Interface/ov_widgets/enhancedcombobox.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/artnetsettings.h"
#include "app/artnetsettingsdialog.h"
#include "app/settings.h"
#include "app/usermessages.h"
#include "app/windowservices.h"
#include "src/core/glmanager.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>

namespace OV2 {

ArtnetProtocolWidget::ArtnetProtocolWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ArtnetProtocolWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(6, 0, 0, 0);
    m_channel = new OV_CustomSpinBox(this);
    m_channel->setObjectName(QStringLiteral("spinBox_channel"));
    m_channel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_channel->setFixedSize(44, 20);
    m_channel->setFocusPolicy(Qt::ClickFocus);
    m_channel->setDecimals(0);
    m_channel->setMinimum(1);
    m_channel->setMaximum(512);
    m_channel->setToolTip(QStringLiteral("The DMX channel"));
    layout->addWidget(m_channel, 0, Qt::AlignLeft);
    // A channel typed by the operator; the ones set here stay quiet.
    connect(m_channel, &OV_CustomSpinBox::valueChanged, m_channel, [this](float value) {
        // A box showing 1 sends channel 0, and one showing 512 sends 511.
        if (!m_filling)
            emit channelChanged(std::clamp(int(value) - 1, 0, 511));
    });
}

void ArtnetProtocolWidget::setChannel(int channel)
{
    // The flag has to span setValue, since valueChanged is delivered within that call. A channel
    // of 600 is held to 511 and shows as 512.
    m_filling = true;
    m_channel->setValue(float(std::clamp(channel, 0, 511) + 1));
    m_filling = false;
}

int ArtnetProtocolWidget::channel() const
{
    // Held to the DMX universe whatever the box was given.
    return std::clamp(int(m_channel->value()) - 1, 0, 511);
}

ArtnetBindingWidget::ArtnetBindingWidget(const QString& command, const RangedSettings* range,
                                         const binding::Artnet* record, QWidget* parent)
    : RecordBindingWidget(command, range, parent), m_protocol(new ArtnetProtocolWidget)
{
    addProtocolWidget(m_protocol);
    // Signal to signal: the row repeats what its box reports, so onProtocolEdited can connect to
    // the row alone.
    connect(m_protocol, &ArtnetProtocolWidget::channelChanged, this, &ArtnetBindingWidget::channelChanged);
    // Art-Net rows have no force-toggle: a channel's level is the value.
    setForceToggleVisible(false);
    // Without a record the row keeps the channel its box was built with.
    if (record)
        setRecord(*record);
}

// Counted from 1 like the box, so channel 0 reads "1".
QString ArtnetBindingWidget::dataText() const
{
    return QString::number(channel() + 1);
}

int ArtnetBindingWidget::channel() const
{
    return m_protocol->channel();
}

OV_CustomSpinBox* ArtnetBindingWidget::channelBox() const
{
    return m_protocol->spinBox();
}

void ArtnetBindingWidget::showRecord(const binding::Artnet& record)
{
    showFields(record.min, record.max, record.forceToggle, QString());
    m_protocol->setChannel(record.channel);
}

// Writes the channel alone; the record's other fields stay as the caller filled them.
void ArtnetBindingWidget::keepEdits(binding::Artnet& record) const
{
    record.channel = channel();
}

// ---- ArtnetInterface.

ArtnetInterface::ArtnetInterface(const BindingPageServices& services, QWidget* parent)
    : QWidget(parent), ArtnetBindingInterface(this, QStringLiteral("DMX"), services)
{
    // Comes first because makeSettingsSection creates m_network, m_subnet and m_universe, which
    // the connections below need.
    setSettingsPanel(makeSettingsSection());
    connect(settingsSectionBar(), SIGNAL(TitleBarClicked()), this, SLOT(onSettingsSectionClicked()));
    connect(controlsSectionBar(), SIGNAL(TitleBarClicked()), this, SLOT(onControlsSectionClicked()));
    connect(learnButton(), &QPushButton::clicked, this, &ArtnetInterface::toggleArtnetLearningMode);
    connect(m_network, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ArtnetInterface::onNetworkChanged);
    m_network->mousePressCallback = [this] { refreshNetworkList(); };
    connect(m_subnet, &OV_CustomSpinBox::valueChanged, this, [this](float value) { onSubnetChanged(int(value)); });
    connect(m_universe, &OV_CustomSpinBox::valueChanged, this, [this](float value) { onUniverseChanged(int(value)); });
    connect(deleteAllButton(), &QPushButton::clicked, this, &ArtnetInterface::onDeleteAssignmentsRequested);

    // Start-up handed the stored settings to the receiver already: they are
    // shown here without being sent again.
    const ArtnetSettings stored = ArtnetSettings::read(currentSettings());
    {
        // Both boxes are connected by now: unblocked, setValue would run onSubnetChanged and
        // onUniverseChanged, which store and send the values.
        const QSignalBlocker quietSubnet(m_subnet), quietUniverse(m_universe);
        m_subnet->setValue(float(stored.subnet));
        m_universe->setValue(float(stored.universe));
    }
    // The list is still empty here, so there is no earlier entry to choose again and this just
    // fills it.
    refreshNetworkList();
    // An interface chosen while the input was switched off is no choice.
    const QString address = stored.enabled ? stored.networkIp : QString();
    const QSignalBlocker quietNetwork(m_network);
    // Entry 0 carries the empty address. It stays chosen when the input is switched off, and also
    // when the stored interface is no longer among the machine's.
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
    // The limits come from the settings key, so the box and the stored value share one range.
    const auto numberField = [frame](const char* name, const Settings::ControllerKey& key) {
        auto* field = new OV_CustomSpinBox(frame);
        field->setObjectName(QLatin1String(name));
        field->setMinimum(float(key.range.lowest));
        field->setMaximum(float(key.range.highest));
        field->setValue(0);
        return field;
    };
    grid->addWidget(caption("label", "Network"), 0, 0);
    m_network = new EnhancedComboBox(frame);
    m_network->setObjectName(QStringLiteral("cb_network"));
    m_network->setFixedWidth(200);
    if (QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"))) {
        // setStyle takes no ownership, so the style is parented to the combo box and goes with it.
        // If the factory has no such style, the box keeps the application's.
        windows->setParent(m_network);
        m_network->setStyle(windows);
    }
    grid->addWidget(m_network, 0, 1);
    grid->addWidget(caption("label_subnet", "Subnet"), 1, 0);
    m_subnet = numberField("sb_subnet", ArtnetSettings::subnetKey);
    m_subnet->setFixedWidth(60);
    grid->addWidget(m_subnet, 1, 1);
    grid->addWidget(caption("label_universe", "Universe"), 2, 0);
    m_universe = numberField("sb_universe", ArtnetSettings::universeKey);
    m_universe->setMaximumWidth(60);
    grid->addWidget(m_universe, 2, 1, Qt::AlignTop);
    // The empty third column takes the spare width and keeps captions and boxes to the left.
    grid->setColumnStretch(2, 1);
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
    // Remembered by text, as positions can shift between two fillings: an interface at index 2 may
    // come back at index 1.
    const QString shown = m_network->currentText();
    {
        // QComboBox makes the first item added to an empty list current. Unblocked, that would run
        // onNetworkChanged(0), which clears the stored address and disconnects the receiver.
        const QSignalBlocker quiet(m_network);
        m_network->clear();
        m_network->addItem(QStringLiteral("(none)"), QString());
        for (const ArtnetNetworkEntry& entry : artnetNetworkEntries())
            m_network->addItem(entry.text, entry.address);
    }
    // The entry shown before, found again, sets the receiver up again.
    const int again = m_network->findText(shown);
    // The blocker has ended and the refill left index 0 current, so any higher index is a real
    // change and reaches onNetworkChanged. An entry that is gone gives -1 and changes nothing.
    if (again > 0)
        m_network->setCurrentIndex(again);
}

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
    // Unless "(none)" is current already, this runs onNetworkChanged(0): the stored address is
    // emptied, the enabled setting goes off and the receiver is disconnected.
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
    // QComboBox reports -1 when nothing is current; there is no address to store then.
    if (index < 0 || index >= m_network->count())
        return;
    const QString address = m_network->itemData(index).toString();
    // The switch the start-up reads follows the choice.
    Settings& settings = currentSettings();
    // Stored before the render side is looked up, so the choice is kept even when there is none.
    // The enabled switch is derived from the address: "(none)" has an empty one and stores false.
    settings.setValue(ArtnetSettings::networkIpKey, address);
    settings.setValue(ArtnetSettings::enabledKey, !address.isEmpty());
    GLManager* gl = renderSide();
    if (!gl)
        return;
    if (index == 0) {
        gl->disconnectArtnet();
        return;
    }
    // Called on the render thread; the report goes to the GUI thread.
    const QPointer<ArtnetInterface> self(this);
    gl->setArtnetNetwork(address, [self, index, address](const QString& error) {
        qWarning().noquote() << "Art-Net input: cannot listen on" << address << "port 6454:" << error;
        // The page may be gone by the time this runs. The QPointer is therefore tested on the GUI
        // thread, right before it is used.
        GLManager::postToGui([self, index, error] {
            if (self)
                self->showNetworkError(index, error);
        });
    });
}

// The setting is written even without a render side; onUniverseChanged follows the same order.
void ArtnetInterface::onSubnetChanged(int subnet)
{
    currentSettings().setValue(ArtnetSettings::subnetKey, subnet);
    if (GLManager* gl = renderSide())
        gl->setArtnetSubnet(subnet);
}

void ArtnetInterface::onUniverseChanged(int universe)
{
    currentSettings().setValue(ArtnetSettings::universeKey, universe);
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
    // QWidget's own handler ignores the event, which lets it travel on to the parent. A key that
    // stops at the page must not reach it.
    if (!keyStopsAtPage(event))
        QWidget::keyPressEvent(event);
}

} // namespace OV2
