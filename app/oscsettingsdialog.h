#pragma once

// The OSC settings: whether Orvane receives OSC, the address and port it
// listens at, and where feedback goes, with the last message received. A
// change takes effect at once and is stored when it is valid; the main
// window applies the stored settings at start-up.

#include "app/controllermonitor.h"
#include "app/controllersettingsrow.h"
#include "app/oscsettings.h"
#include "app/settings.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace OV2 {

class GLManager;

// Hands the settings to the render side: OSC stops, takes the listen
// address, the ports and the feedback address, and starts again when on.
// done(listening) comes on the GUI thread (listening is false when off).
void applyOscInput(GLManager& manager, const OscSettings& input, std::function<void(bool)> done = {});

// What is wrong with the settings, or an empty text when they can be used.
QString oscInputProblem(const OscSettings& input);

class OscSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr ControllerSettingsNames names = {"OSC Settings...", "actionOscSettings", "oscSettingsDialog"};
    // The stored settings applied (applyOscInput).
    static void startUp(GLManager& manager);

    // The settings go through manager; a null manager only stores them.
    explicit OscSettingsDialog(GLManager* manager, QWidget* parent = nullptr);

    // Shows the stored settings, with the machine's addresses to listen at.
    void load();
    // What the dialog shows.
    OscSettings shown() const;
    // Stores and applies what the dialog shows; false, with the reason in
    // the status line, when it cannot be used (nothing is stored then).
    bool apply();

    QString status() const;
    // Why the last edit was refused ("Invalid value: ..."); empty when not.
    QString notice() const;
    QString lastMessage() const;
    QCheckBox* enabledBox() const { return m_enabled; }
    QComboBox* listenBox() const { return m_listen; }
    QSpinBox* inputPortBox() const { return m_inputPort; }
    QLineEdit* outputIpEdit() const { return m_outputIp; }
    QSpinBox* outputPortBox() const { return m_outputPort; }


signals:
    // The render side took the settings applied last.
    void applied(bool listening);

private:
    void setStatus(const QString& text);
    void showListening(const OscSettings& input, bool listening);
    void updateEnabled();

    GLManager* m_manager = nullptr;
    QCheckBox* m_enabled = nullptr;
    QComboBox* m_listen = nullptr;
    QSpinBox* m_inputPort = nullptr;
    QLineEdit* m_outputIp = nullptr;
    QSpinBox* m_outputPort = nullptr;
    QLabel* m_lastMessage = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_notice = nullptr;
    bool m_filling = false;
    bool m_bumping = false;
    // Answers of earlier applies that arrive late are not shown.
    int m_applied = 0;
};

} // namespace OV2
