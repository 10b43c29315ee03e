/*
 * Builds the session page and carries its choices to the running session. A choice of network or
 * key goes through apply(), which writes it to the settings, derives a new configuration from them
 * and restarts a session that is on. The session's signals come back through refresh(), which
 * redraws the switch, the status and the list of computers from the session's state. The session
 * and the settings are held by reference and must outlive the dialog.
 */
#include "app/sequences/netsessiondialog.h"

#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/sequences/netsession.h"
#include "app/sequences/netsessionaction.h"
#include "app/sequences/netsynchronizer.h"
#include "app/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace OV2 {

namespace {
// Both the first entry's data and the default for a missing setting, so that findData() finds the
// loopback entry when nothing is stored.
const QString loopbackText = QStringLiteral("127.0.0.1");
} // namespace

NetSessionDialog::NetSessionDialog(NetSession& session, Settings& settings, QWidget* parent)
    : QDialog(parent), m_session(session), m_settings(settings)
{
    setWindowTitle(QStringLiteral("Fendral Sync Session"));
    setObjectName(QStringLiteral("netSessionDialog"));
    preparePlainDialog(this);
    resize(460, 360);
    auto* layout = new QVBoxLayout(this);
    m_switch = new QCheckBox(QStringLiteral("Play in step with the session"), this);
    m_switch->setObjectName(QStringLiteral("sessionSwitch"));
    layout->addWidget(m_switch);

    auto* form = new QFormLayout;
    m_interfaces = new QComboBox(this);
    m_interfaces->setObjectName(QStringLiteral("interfaceList"));
    form->addRow(QStringLiteral("Network"), m_interfaces);
    auto* keyRow = new QHBoxLayout;
    m_key = new QLineEdit(this);
    m_key->setObjectName(QStringLiteral("keyField"));
    m_key->setPlaceholderText(QStringLiteral("the same on every computer"));
    m_makeKey = new QPushButton(QStringLiteral("Make a key"), this);
    m_makeKey->setObjectName(QStringLiteral("makeKeyButton"));
    keyRow->addWidget(m_key, 1);
    keyRow->addWidget(m_makeKey);
    form->addRow(QStringLiteral("Session key"), keyRow);
    layout->addLayout(form);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    layout->addWidget(new QLabel(QStringLiteral("Computers in the session"), this));
    m_computers = new QListWidget(this);
    m_computers->setObjectName(QStringLiteral("computerList"));
    layout->addWidget(m_computers, 1);
    addDialogCloseButton(this, layout);

    fillInterfaces();
    m_key->setText(settings.store().value(QLatin1String(NetSynchronizer::sessionKeyKey)).toString());

    // The activated signal comes from the user's choice alone, so setCurrentIndex() in
    // fillInterfaces() does not store anything or restart the session.
    connect(m_interfaces, qOverload<int>(&QComboBox::activated), this, [this](int) { apply(); });
    connect(m_key, &QLineEdit::editingFinished, this, [this] {
        // Leaving the field also ends editing. Without this comparison, merely tabbing through it
        // would restart a session that is on.
        if (m_key->text().trimmed() != m_settings.store().value(QLatin1String(NetSynchronizer::sessionKeyKey)).toString())
            apply();
    });
    connect(m_makeKey, &QPushButton::clicked, this, [this] {
        // Setting the text in code does not emit editingFinished, hence the explicit apply().
        m_key->setText(makeSessionKey());
        apply();
    });
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_session.isEnabled())
            m_session.setSynchronizationEnabled(on);
        // A refused switch on leaves the session off; this puts the check mark back.
        refresh();
    });
    // These two signals share one signature, bool, and so fit in one braced list; the signals
    // below differ and are connected one by one.
    for (auto signal : {&NetSession::synchronizationToggled, &NetSession::leaderChanged})
        connect(&session, signal, this, &NetSessionDialog::refresh);
    connect(&session, &NetSession::numberOfComputersInSessionChanged, this, &NetSessionDialog::refresh);
    connect(&session, &NetSession::failedToBindToPort, this, &NetSessionDialog::refresh);
    connect(&session, &NetSession::sessionKeyRequired, this, &NetSessionDialog::refresh);
    refresh();
}

QString NetSessionDialog::makeSessionKey()
{
    static const char alphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    QString key;
    for (int i = 0; i < 8; ++i) {
        if (i == 4)
            key += QLatin1Char('-');
        // The array's size is 33 with its terminating null, so bounded(32) yields 0 to 31 and the
        // null is never drawn. Eight draws plus the hyphen before the fifth make nine characters,
        // and the hyphen is stored as part of the key.
        key += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    }
    return key;
}

void NetSessionDialog::fillInterfaces()
{
    const QString chosen =
        m_settings.store().value(QLatin1String(NetSynchronizer::interfaceKey), loopbackText).toString().trimmed();
    m_interfaces->clear();
    m_interfaces->addItem(QStringLiteral("This computer only (loopback)"), loopbackText);
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (!(iface.flags() & QNetworkInterface::IsUp) || (iface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        // The broadcast address is required because configFromSettings() listens on it and falls
        // back to loopback without one. An interface with two such IPv4 addresses gets two
        // entries.
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.broadcast().isNull())
                m_interfaces->addItem(QStringLiteral("%1 (%2)").arg(iface.humanReadableName(), entry.ip().toString()),
                                      entry.ip().toString());
    }
    // A chosen address that no interface has now stays listed, as chosen.
    int index = m_interfaces->findData(chosen);
    // With index -1 nothing would be selected, and the next apply(), even one for a new key only,
    // would overwrite the stored address with an empty text.
    if (index < 0) {
        m_interfaces->addItem(QStringLiteral("%1 (not on this computer now)").arg(chosen), chosen);
        index = m_interfaces->count() - 1;
    }
    m_interfaces->setCurrentIndex(index);
}

// The order matters: configFromSettings() reads what was just stored, and setConfig() counts from
// the next switch on, so the restart comes last.
void NetSessionDialog::apply()
{
    QSettings& store = m_settings.store();
    store.setValue(QLatin1String(NetSynchronizer::interfaceKey), m_interfaces->currentData().toString());
    store.setValue(QLatin1String(NetSynchronizer::sessionKeyKey), m_key->text().trimmed());
    m_session.setConfig(NetSynchronizer::configFromSettings(m_settings));
    // If the new choice is a network other than loopback and the key is empty, the switch on is
    // refused and the session stays off.
    if (m_session.isEnabled()) {
        m_session.setSynchronizationEnabled(false);
        m_session.setSynchronizationEnabled(true);
    }
    refresh();
}

void NetSessionDialog::refresh()
{
    {
        // Otherwise a changed check mark would run the toggled handler, which calls refresh()
        // again from within itself.
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(m_session.isEnabled());
    }
    const netsync::Config config = m_session.synchronizer().config();
    const bool portInUse = m_session.isPortInUse();
    QString status = NetSessionAction::toolTipFor(config, portInUse);
    if (m_session.isEnabled())
        status += m_session.isLeader() ? QStringLiteral(" This computer leads the session.")
                                       : QStringLiteral(" This computer is in the session.");
    else
        status += QStringLiteral(" The session is off.");
    m_status->setText(status);
    m_computers->clear();
    for (const QString& id : m_session.computersInSession()) {
        // Computers are known by a braced identifier made at each start:
        // its first eight digits tell them apart.
        const bool braced = id.startsWith(QLatin1Char('{')) && id.size() > 9;
        // For example, "{1a2b3c4d-..." is shown as "Computer 1a2b3c4d"; an identifier of another
        // form is shown whole.
        QString text = QStringLiteral("Computer %1").arg(braced ? id.mid(1, 8) : id);
        QStringList notes;
        if (id == m_session.instanceId())
            notes << QStringLiteral("this computer");
        if (id == m_session.leaderId())
            notes << QStringLiteral("leads");
        if (!notes.isEmpty())
            text += QStringLiteral(" (%1)").arg(notes.join(QStringLiteral(", ")));
        // The item adds itself to the list given as its parent, which then owns it; clear() above
        // deletes the items of the previous round.
        auto* item = new QListWidgetItem(text, m_computers);
        item->setToolTip(id);
    }
}

} // namespace OV2
