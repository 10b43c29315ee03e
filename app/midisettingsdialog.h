#pragma once

// The MIDI input's settings: the device Orvane listens to and whether the
// device's lights follow the bound values, with the last message the device
// sent. A choice takes effect at once and is stored; the main window applies
// the stored settings at start-up.

#include "app/controllermonitor.h"
#include "app/controllersettingsrow.h"
#include "app/midisettings.h"
#include "app/settings.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace OV2 {

class GLManager;

// Hands the settings to the render side: the feedback switch, then the
// device (none closes every device). done(opened) comes on the GUI thread.
void applyMidiInput(GLManager& manager, const MidiSettings& input, std::function<void(bool)> done = {});

class MidiSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr ControllerSettingsNames names = {"MIDI Settings...", "actionMidiSettings",
                                                      "midiSettingsDialog"};
    // The stored feedback switch goes to the render side (the MIDI manager
    // opens the device last used itself), and a device it opens later
    // (another one chosen, the same one plugged in again) is stored under
    // the name it now has.
    static void startUp(GLManager& manager);

    // The settings go through manager; a null manager only stores them.
    explicit MidiSettingsDialog(GLManager* manager, QWidget* parent = nullptr);

    // Shows the stored settings and asks the render side for the devices.
    void load();
    // Lists the devices again, keeping the chosen one.
    void refreshDevices();
    // Listens to the device (an empty name: none) and stores the choice.
    void chooseDevice(const QString& name);

    // The feedback switch stored and handed to the render side.
    void setFeedbackEnabled(bool on);
    // The feedback box shows the render side's switch and whether the open
    // device takes feedback.
    void showFeedback();
    // From now on the operator's choice of a device (its name, empty for
    // none) and of feedback go to these instead: the settings as a page's.
    void leaveChoicesTo(std::function<void(const QString&)> device, std::function<void(bool)> feedback);

    QString status() const;
    QString lastMessage() const;
    void clearLastMessage();
    QComboBox* deviceBox() const { return m_device; }
    QCheckBox* feedbackBox() const { return m_feedback; }

signals:
    // The device list arrived from the render side.
    void devicesListed(const QStringList& devices);
    // A device was opened (or not) after a choice.
    void deviceChosen(const QString& name, bool opened);

private:
    void showDevices(const QStringList& devices, const QString& current);
    // The device open now (empty: none) and whether its lights can follow.
    void showListening(const QString& device);
    void setStatus(const QString& text);

    GLManager* m_manager = nullptr;
    QComboBox* m_device = nullptr;
    QPushButton* m_refresh = nullptr;
    QCheckBox* m_feedback = nullptr;
    QLabel* m_lastMessage = nullptr;
    QLabel* m_status = nullptr;
    bool m_filling = false;
    std::function<void(const QString&)> m_deviceChoice;
    std::function<void(bool)> m_feedbackChoice;
};

} // namespace OV2
