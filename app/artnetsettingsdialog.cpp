/*
 * Lets the operator choose how DMX comes in over Art-Net and passes that choice to the render
 * side. Stored settings travel through load() into the widgets, through shown() back into an
 * ArtnetSettings value, and from there through apply() to the store and to applyArtnetInput, which
 * start-up calls as well. A failure to listen comes back later: it is queued from the render
 * thread to the GUI thread, where the error box and the dialog's status line show it. m_loading
 * and m_applied keep filled-in values and repeated signals from being applied again.
 */
#include "app/artnetsettingsdialog.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/artnetsettings.h"
#include "app/controllerdialoglabels.h"
#include "app/windowservices.h"
#include "app/usermessages.h"
#include "src/core/glmanager.h"
#include "src/ressource/artnetmanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QNetworkInterface>
#include <QPushButton>
#include <QPointer>
#include <QSpinBox>

#include <utility>
#include <QVBoxLayout>

#include <algorithm>

namespace OV2 {

bool isListenableArtnetAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    QHostAddress address;
    // QHostAddress also takes "1" or "1.2" as IPv4; an interface is chosen
    // by its full dotted address.
    return trimmed.count(QLatin1Char('.')) == 3 && address.setAddress(trimmed)
           && address.protocol() == QAbstractSocket::IPv4Protocol;
}

namespace {

// The static inside the function is made at the first call, whatever the start-up order of other
// statics; the returned reference lets the setter replace what the reader calls.
std::function<QStringList()>& interfaceLister()
{
    static std::function<QStringList()> lister;
    return lister;
}

} // namespace

// Takes every IPv4 address of an interface, where artnetNetworkEntries stops at the first. An
// installed lister replaces the whole search, so its list comes back unfiltered.
QStringList artnetInterfaceAddresses()
{
    if (interfaceLister())
        return interfaceLister()();
    QStringList addresses;
    for (const QNetworkInterface& entry : QNetworkInterface::allInterfaces()) {
        if (!entry.flags().testFlag(QNetworkInterface::IsUp) || !entry.flags().testFlag(QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry& address : entry.addressEntries()) {
            const QHostAddress ip = address.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && ip.toIPv4Address() != 0
                && !addresses.contains(ip.toString()))
                addresses << ip.toString();
        }
    }
    return addresses;
}

void setArtnetInterfaceLister(std::function<QStringList()> lister)
{
    interfaceLister() = std::move(lister);
}

namespace {

std::function<std::vector<ArtnetNetworkEntry>()>& networkLister()
{
    static std::function<std::vector<ArtnetNetworkEntry>()> lister;
    return lister;
}

} // namespace

// Skips an interface that can neither broadcast nor multicast, a condition
// artnetInterfaceAddresses does not have, so the two lists can differ on the same machine.
std::vector<ArtnetNetworkEntry> artnetNetworkEntries()
{
    if (networkLister())
        return networkLister()();
    std::vector<ArtnetNetworkEntry> entries;
    const QMetaEnum types = QMetaEnum::fromType<QNetworkInterface::InterfaceType>();
    for (const QNetworkInterface& entry : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = entry.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || !(flags.testFlag(QNetworkInterface::CanBroadcast) || flags.testFlag(QNetworkInterface::CanMulticast)))
            continue;
        for (const QNetworkAddressEntry& address : entry.addressEntries()) {
            // The conversion sets ipv4 to false for a true IPv6 address but accepts an IPv4
            // address mapped into IPv6. The text is therefore rebuilt from the number, which gives
            // the plain dotted form in both cases.
            bool ipv4 = false;
            if (address.ip().toIPv4Address(&ipv4) == 0 || !ipv4)
                continue;
            const QString dotted = QHostAddress(address.ip().toIPv4Address()).toString();
            entries.push_back({QStringLiteral("%1 %2")
                                   .arg(QString::fromLatin1(types.valueToKey(entry.type())).toUpper(), dotted),
                               dotted});
            // One entry per interface: the first usable address ends the search, and an interface
            // without one adds nothing.
            break;
        }
    }
    return entries;
}

void setArtnetNetworkLister(std::function<std::vector<ArtnetNetworkEntry>()> lister)
{
    networkLister() = std::move(lister);
}

// The order matters: the all-interfaces choice and the port address are handed over before the
// socket is asked for, so that listening starts with the new values. They are handed over for a
// disabled input as well.
void applyArtnetInput(GLManager& manager, const ArtnetSettings& input,
                      std::function<void(const QString&)> onError)
{
    // Broadcast ArtDmx reaches a socket bound to every interface only; the
    // operator's setting says whether that is wanted.
    const bool everyInterface = currentSettings().value(ArtnetSettings::listenOnAllInterfacesKey).toBool();
    // This key is no member of ArtnetSettings, so it is read afresh at each call, and comparing
    // two ArtnetSettings values does not show that it changed.
    manager.post([everyInterface] { ArtnetManager::instance().setListenOnAllInterfaces(everyInterface); }, false);
    manager.setArtnetNet(input.net);
    manager.setArtnetSubnet(input.subnet);
    manager.setArtnetUniverse(input.universe);
    // An input that is off closes the socket silently; one that is on without a usable address
    // closes it too, but leaves a warning in the log.
    if (!input.enabled || !isListenableArtnetAddress(input.networkIp)) {
        if (input.enabled)
            qWarning().noquote() << "Art-Net input: no network interface address to listen on:" << input.networkIp;
        manager.disconnectArtnet();
        return;
    }
    // The check above ignores surrounding spaces, so they are removed here before the address is
    // used for the socket.
    const QString address = input.networkIp.trimmed();
    // The error comes on the render thread; the caller hears of it on the
    // GUI thread (the application object outlives every caller).
    manager.setArtnetNetwork(address, [address, onError = std::move(onError)](const QString& error) {
        qWarning().noquote() << "Art-Net input: cannot listen on" << address << "port 6454:" << error;
        // onError may be empty, as it is by default. The queued call carries its own copies of the
        // function and the text, because this lambda's arguments are gone by the time the GUI
        // thread runs it.
        if (onError)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [onError, error] { onError(error); },
                                      Qt::QueuedConnection);
    });
}

void reportArtnetListenFailure(const QString& address, const QString& error)
{
    OV2::WindowServices* window = OV2::WindowServices::existing();
    if (!window)
        return;
    // Address and error are captured by value, since the box may open long after this function has
    // returned.
    window->runWhenInitialized([address, error] {
        DialogChoiceParameters box(QStringLiteral("Artnet/DMX Error"),
                                   QStringLiteral("There was an error connecting to the network interface %1.\n"
                                                  "Error: %2.\nPlease also check that port 6454 is available.")
                                       .arg(address, error));
        showDialogChoice(box);
    });
}

void ArtnetSettingsDialog::startUp(GLManager& manager)
{
    const ArtnetSettings artnet = ArtnetSettings::read(currentSettings());
    // The callback receives only the error text, so the address that was tried is kept with it for
    // the message.
    applyArtnetInput(manager, artnet, [address = artnet.networkIp](const QString& error) {
        reportArtnetListenFailure(address, error);
    });
}

ArtnetSettingsDialog::ArtnetSettingsDialog(GLManager* manager, QWidget* parent)
    : QDialog(parent), m_manager(manager)
{
    setWindowTitle(QStringLiteral("Art-Net Input"));
    setObjectName(QLatin1String(names.dialogName));
    preparePlainDialog(this);

    m_enabled = new QCheckBox(QStringLiteral("Receive DMX over Art-Net"), this);
    m_interface = new QComboBox(this);
    m_interface->setEditable(true);
    m_interface->setToolTip(QStringLiteral("Packets are taken from senders in this interface's network"));
    const auto numberBox = [this](const Settings::ControllerKey& key) {
        auto* box = new QSpinBox(this);
        // The range must be set before load() fills in a value: a new spin box goes from 0 to 99
        // and would cut a stored Net of 120 down to 99.
        box->setRange(key.range.lowest, key.range.highest);
        return box;
    };
    m_net = numberBox(ArtnetSettings::netKey);
    m_subnet = numberBox(ArtnetSettings::subnetKey);
    m_universe = numberBox(ArtnetSettings::universeKey);
    m_lastMessage = makeLastMessageLabel(this, ControllerMonitor::Protocol::Artnet);
    m_status = makeStatusLabel(this, QString());

    auto* form = new QFormLayout;
    form->addRow(m_enabled);
    form->addRow(QStringLiteral("Network interface"), m_interface);
    form->addRow(QStringLiteral("Net"), m_net);
    form->addRow(QStringLiteral("Sub-net"), m_subnet);
    form->addRow(QStringLiteral("Universe"), m_universe);
    form->addRow(QStringLiteral("Last change"), m_lastMessage);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel,
                                         this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ArtnetSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ArtnetSettingsDialog::reject);
    // The result of apply() is not needed here: the dialog stays open either way, and the status
    // line tells the operator how it went.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { apply(); });
    connect(m_enabled, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    // The failure arrives after apply() has already written "Listening on ...", and replaces that
    // text.
    connect(this, &ArtnetSettingsDialog::listenFailed, this, [this](const QString& error) {
        setStatus(QStringLiteral("Cannot listen on this interface: ") + error);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(buttons);

    // Comes last, because it fills the widgets made above and relies on the status label.
    load();
}

QString ArtnetSettingsDialog::lastMessage() const
{
    return m_lastMessage->text();
}

void ArtnetSettingsDialog::load()
{
    const ArtnetSettings input = ArtnetSettings::read(currentSettings());
    // Setting the widgets below emits their change signals one by one. Once applyEachChange has
    // connected them, the flag stops applyIfChanged from storing a half-filled mixture, such as
    // the new switch with the old universe.
    m_loading = true;
    m_applied = input;
    m_interface->clear();
    QStringList addresses = artnetInterfaceAddresses();
    // The loopback address is added when the list lacks it, so the box has at least one entry and
    // index 0 exists.
    if (!addresses.contains(QStringLiteral("127.0.0.1")))
        addresses << QStringLiteral("127.0.0.1");
    for (const QString& address : addresses)
        m_interface->addItem(address, address);
    // The stored interface is gone (unplugged, down): it stays the choice,
    // marked, so that the operator sees why nothing arrives.
    if (!input.networkIp.isEmpty() && !addresses.contains(input.networkIp))
        m_interface->insertItem(0, input.networkIp + QStringLiteral(" (inactive)"), input.networkIp);
    m_interface->setCurrentIndex(input.networkIp.isEmpty() ? 0 : std::max(0, m_interface->findData(input.networkIp)));
    m_enabled->setChecked(input.enabled);
    m_net->setValue(input.net);
    m_subnet->setValue(input.subnet);
    m_universe->setValue(input.universe);
    // Called directly because toggled is emitted only on a change: a box that was unchecked and
    // stays so would leave the other fields enabled.
    updateEnabled();
    setStatus(QString());
    m_loading = false;
}

ArtnetSettings ArtnetSettingsDialog::shown() const
{
    ArtnetSettings input;
    input.enabled = m_enabled->isChecked();
    // A listed entry stands for its address; typed text is the address.
    const int entry = m_interface->currentIndex();
    input.networkIp = entry >= 0 && m_interface->itemText(entry) == m_interface->currentText()
                          ? m_interface->itemData(entry).toString()
                          : m_interface->currentText().trimmed();
    input.net = m_net->value();
    input.subnet = m_subnet->value();
    input.universe = m_universe->value();
    return input;
}

bool ArtnetSettingsDialog::apply()
{
    const ArtnetSettings input = shown();
    // Checked before anything is stored, so a refused choice leaves both the settings and
    // m_applied as they were. With the input off, an unusable address is accepted and stored.
    if (input.enabled && !isListenableArtnetAddress(input.networkIp)) {
        setStatus(QStringLiteral("Choose the IPv4 address of a network interface."));
        return false;
    }
    ArtnetSettings::write(currentSettings(), input);
    m_applied = input;
    // Written before the hand-over, as the expected outcome; a queued failure can then only come
    // after it and overwrite it.
    setStatus(input.enabled ? QStringLiteral("Listening on ") + input.networkIp + QStringLiteral(", port 6454.")
                            : QStringLiteral("Art-Net input is off."));
    if (m_manager) {
        // The dialog may be closed and deleted before a failure arrives. The guarded pointer is
        // then null and only the error box appears.
        const QPointer<ArtnetSettingsDialog> self(this);
        applyArtnetInput(*m_manager, input, [self, address = input.networkIp](const QString& error) {
            reportArtnetListenFailure(address, error);
            if (self)
                emit self->listenFailed(error);
        });
    }
    return true;
}

QString ArtnetSettingsDialog::status() const
{
    return m_status->text();
}

void ArtnetSettingsDialog::accept()
{
    // A refused address keeps the dialog open, with the reason in its status line.
    if (apply())
        QDialog::accept();
}

void ArtnetSettingsDialog::applyEachChange()
{
    for (QDialogButtonBox* box : findChildren<QDialogButtonBox*>())
        if (QPushButton* button = box->button(QDialogButtonBox::Apply))
            button->hide();
    connect(m_enabled, &QCheckBox::toggled, this, &ArtnetSettingsDialog::applyIfChanged);
    // activated comes from the operator's choice in the list, not from setCurrentIndex, and
    // editingFinished comes when typing ends, so an address is not applied digit by digit. If both
    // arrive for one choice, the second finds nothing changed.
    connect(m_interface, QOverload<int>::of(&QComboBox::activated), this, &ArtnetSettingsDialog::applyIfChanged);
    if (QLineEdit* typed = m_interface->lineEdit())
        connect(typed, &QLineEdit::editingFinished, this, &ArtnetSettingsDialog::applyIfChanged);
    // valueChanged is also emitted when the program sets a value, which is why load() needs
    // m_loading.
    for (QSpinBox* box : {m_net, m_subnet, m_universe})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &ArtnetSettingsDialog::applyIfChanged);
}

void ArtnetSettingsDialog::applyIfChanged()
{
    // After a refusal m_applied still holds the earlier settings, so the next signal tries again.
    if (m_loading || shown() == m_applied)
        return;
    apply();
}

void ArtnetSettingsDialog::setStatus(const QString& text)
{
    showStatus(m_status, text);
}

void ArtnetSettingsDialog::updateEnabled()
{
    // Disabled fields keep their contents and shown() still reads them, so switching the input off
    // and on loses neither address nor numbers.
    const bool on = m_enabled->isChecked();
    m_interface->setEnabled(on);
    m_net->setEnabled(on);
    m_subnet->setEnabled(on);
    m_universe->setEnabled(on);
}

} // namespace OV2
