#pragma once

// "Fendral Sync Session": where the network session is set up. It switches
// the session on and off, chooses its interface (this computer alone, over
// loopback, or one of the computer's IPv4 networks) and its session key,
// which it can make as a short code to type on the other computers, and
// says what the session is and which computers are in it. The interface
// and the key are kept in the settings ("fendralSyncInterface",
// "fendralSyncSessionKey") and take effect at once: a session that is on
// starts again with them. GUI thread.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace OV2 {

class NetSession;
class Settings;

class NetSessionDialog : public QDialog
{
    Q_OBJECT

public:
    NetSessionDialog(NetSession& session, Settings& settings, QWidget* parent = nullptr);

    // A fresh key of eight letters and digits in two groups ("K7QM-4XTP"),
    // without the ones that read alike (0 and O, 1 and I).
    static QString makeSessionKey();

    QCheckBox* sessionSwitch() const { return m_switch; }
    QComboBox* interfaceList() const { return m_interfaces; }
    QLineEdit* keyField() const { return m_key; }
    QPushButton* makeKeyButton() const { return m_makeKey; }
    QLabel* statusText() const { return m_status; }
    QListWidget* computerList() const { return m_computers; }

private:
    void fillInterfaces();
    // Keeps the chosen interface and key and hands them to the session.
    void apply();
    void refresh();

    NetSession& m_session;
    Settings& m_settings;
    QCheckBox* m_switch = nullptr;
    QComboBox* m_interfaces = nullptr;
    QLineEdit* m_key = nullptr;
    QPushButton* m_makeKey = nullptr;
    QLabel* m_status = nullptr;
    QListWidget* m_computers = nullptr;
};

} // namespace OV2
