#pragma once

// The OSC page of the bindings dialog and its rows: the OSC switch, the
// ports and the feedback address, and the OSC bindings.

#include "app/Binding/bindinginterface.h"
#include "app/oscsettingsdialog.h"

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace OV2 {

class OV_CustomSpinBox;
class OscInterface;

class OscBindingWidget : public RecordBindingWidget<binding::OSC>
{
    Q_OBJECT
public:
    OscBindingWidget(const QString& command, const RangedSettings* range, const binding::OSC* record,
                     QWidget* parent = nullptr);
};

template<>
struct BindingPageRow<binding::OSC>
{
    using Page = OscInterface;
    using Row = OscBindingWidget;
    using SettingsDialog = OscSettingsDialog;
    static constexpr BindingPageNames names = {"OSC", "Edit OSC Assignments", "actionEditOscAssignments", "OSC",
                                               "pb_osc", 0, "widget_osc"};
    static PageForm form()
    {
        return {"OSC learning mode", 140, "label_assignments", 115,
                {{"label_command", "Command", 390}, {"label_control", "Control", 190}, {"label_settings", "Settings", 0}}};
    }
};

// The page's protocol half, by the name the page answers to (qt_metacast).
using OSCBindingInterface = BindingInterface<binding::OSC>;

// The OSC page: the OSC switch, the incoming and outgoing ports and the
// feedback address in its "Settings" section, stored under "osc/enabled",
// "osc/inputPort", "osc/outputPort" and "osc/outputIp" and handed to the
// OSC manager as they change; and the OSC bindings.
class OscInterface : public QWidget, public OSCBindingInterface
{
    Q_OBJECT
public:
    // Shows the stored settings; those that differ from what the fields
    // start with (7000, 7001, off) and the feedback address reach the OSC
    // manager through the slots below.
    explicit OscInterface(const BindingPageServices& services, QWidget* parent = nullptr);

    QPushButton* activateButton() const { return m_activate; }
    OV_CustomSpinBox* inputPortBox() const { return m_inputPort; }
    OV_CustomSpinBox* outputPortBox() const { return m_outputPort; }
    QLineEdit* outputAddressEdit() const { return m_outputIp; }

signals:
    // Kept for the page's callers; the page itself never cancels.
    void cancel();
    void learningModeToggled(bool toggled);

public slots:
    void toggleOscLearningMode(bool checked);

private slots:
    // The OSC documentation in the desktop's browser.
    void openLinkTutorial();
    // OSC received or not: stored, shown as "OSC Control ON" or "OFF", and
    // the manager binds or closes its socket.
    void on_pb_OSCActivate_toggled(bool checked);
    // The learn button toggled: as toggleOscLearningMode.
    void on_pb_learn_toggled(bool checked);
    // A port equal to the other field's is refused with the "Invalid value"
    // box and the field steps past it; any other is stored and sent.
    void onInputPortChanged(int inputPort);
    void onOutputPortChanged(int outputPort);
    // The feedback address as typed: stored and sent, unchecked.
    void onOutputIpAddressChanged();
    void onResetClicked();
    void hideOrShowSettings();
    void hideOrShowControls();

protected:
    void announceLearningMode(bool on) override;
    // Escape goes on to the dialog; other keys stop at the page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeSettingsSection();
    // The refused port: the box, then the field one step past it (one below
    // at the top of the range, which the field cannot pass).
    void refusePort(OV_CustomSpinBox* field, int port);
    // Once the manager has taken the switch or the port: when it is on but
    // cannot listen (the port taken by another program), the "OSC Error"
    // box names the port and the socket's reason, so the operator does not
    // take "OSC Control ON" for a working input. The stored settings the
    // page starts with reach the manager through several handlers (the
    // switch, the port); they are reported once, after the last of them,
    // when the main window is up. A page without a main window reports only
    // the operator's own edits.
    void reportIfNotListening(GLManager& gl);
    void reportListening(GLManager& gl, bool stored);

    QPushButton* m_activate = nullptr;
    OV_CustomSpinBox* m_inputPort = nullptr;
    OV_CustomSpinBox* m_outputPort = nullptr;
    QLineEdit* m_outputIp = nullptr;
    // True while the constructor applies the stored settings.
    bool m_starting = true;
    // A handler asked for the report while the stored settings were applied.
    bool m_reportWhenStarted = false;
};

} // namespace OV2
