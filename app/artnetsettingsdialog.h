#pragma once

// The Art-Net input's settings: whether the program listens, the network
// interface it listens on and the port address (Net, sub-net, universe)
// that a DMX packet must carry. Stored in the settings, applied at start-up
// by the main window and whenever the operator confirms this dialog.

#include "app/artnetsettings.h"
#include "app/controllersettingsrow.h"
#include "app/settings.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace OV2 {

class GLManager;

// Hands the settings to the render side: the port address first, then the
// socket is bound to the interface (or closed when off or without an
// address). A failure to listen is logged; onError then receives the
// socket's error text on the GUI thread.
void applyArtnetInput(GLManager& manager, const ArtnetSettings& input,
                      std::function<void(const QString&)> onError = {});

// The "Artnet/DMX Error" box for a failure to listen on address, shown once
// the main window is initialised (at once when it is); without a main
// window the log line is all.
void reportArtnetListenFailure(const QString& address, const QString& error);

// The IPv4 addresses of the machine's running interfaces, in their order.
QStringList artnetInterfaceAddresses();
// Where artnetInterfaceAddresses takes its list from; empty: the machine.
void setArtnetInterfaceLister(std::function<QStringList()> lister);

// An interface the Controls window's Art-Net page offers: "TYPE address"
// ("ETHERNET 192.168.1.10") and the address.
struct ArtnetNetworkEntry
{
    QString text;
    QString address;
};
// The machine's interfaces that are up and running and can broadcast or
// multicast, in their order, each with its first non-zero IPv4 address
// (one without is left out).
std::vector<ArtnetNetworkEntry> artnetNetworkEntries();
// Where artnetNetworkEntries takes its list from; empty: the machine.
void setArtnetNetworkLister(std::function<std::vector<ArtnetNetworkEntry>()> lister);

// Whether text is an address the input can listen on (a dotted IPv4 one).
bool isListenableArtnetAddress(const QString& text);

class ArtnetSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr ControllerSettingsNames names = {"Art-Net Input Settings...", "actionArtnetSettings",
                                                      "artnetSettingsDialog"};
    // The stored settings applied (applyArtnetInput); a failure to listen is
    // reported (reportArtnetListenFailure).
    static void startUp(GLManager& manager);

    // The settings go through manager; a null manager only stores them.
    explicit ArtnetSettingsDialog(GLManager* manager, QWidget* parent = nullptr);

    // Shows the stored settings, with the machine's interfaces to choose.
    void load();
    // What the dialog shows.
    ArtnetSettings shown() const;
    // Stores and applies what the dialog shows. False, with the reason in
    // the status line, when the input is on without a usable address.
    bool apply();
    QString status() const;
    // The last channel that changed, as the dialog shows it.
    QString lastMessage() const;

    void accept() override;
    // From now on every real change of what the dialog shows is stored and
    // applied at once, and the Apply button goes. Showing the stored settings
    // again applies nothing.
    void applyEachChange();
    // Stores and applies what the dialog shows when it differs from what
    // the render side was last given.
    void applyIfChanged();

    QCheckBox* enabledBox() const { return m_enabled; }
    QComboBox* interfaceBox() const { return m_interface; }
    QSpinBox* netBox() const { return m_net; }
    QSpinBox* subnetBox() const { return m_subnet; }
    QSpinBox* universeBox() const { return m_universe; }


signals:
    // The render side could not listen on the chosen interface.
    void listenFailed(const QString& error);

private:
    void setStatus(const QString& text);
    void updateEnabled();

    GLManager* m_manager = nullptr;
    QCheckBox* m_enabled = nullptr;
    QComboBox* m_interface = nullptr;
    QSpinBox* m_net = nullptr;
    QSpinBox* m_subnet = nullptr;
    QSpinBox* m_universe = nullptr;
    QLabel* m_lastMessage = nullptr;
    QLabel* m_status = nullptr;
    // What the render side was last given, or the stored settings as load
    // found them (the main window applies those at start-up).
    ArtnetSettings m_applied;
    bool m_loading = false;
};

} // namespace OV2
