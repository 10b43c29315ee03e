#pragma once

// The MIDI page of the bindings dialog and its rows: the device and
// feedback settings with the last message received, and the MIDI bindings.

#include "app/Binding/bindinginterface.h"
#include "app/midisettingsdialog.h"

class QKeyEvent;
class QLabel;

namespace OV2 {

class MidiInterface;
class OV_CustomSpinBox;

// The MIDI row's protocol column: the channel under the header's
// "Channel", the controller as "CC<number>" under its "Control".
class MidiProtocolWidget : public QWidget
{
public:
    explicit MidiProtocolWidget(QWidget* parent = nullptr);
    void setChannel(unsigned channel);
    void setControl(unsigned control);
    QLabel* channelLabel() const { return m_channel; }
    QLabel* controlLabel() const { return m_control; }

private:
    QLabel* m_channel = nullptr;
    QLabel* m_control = nullptr;
};

class MidiBindingWidget : public RecordBindingWidget<binding::MIDI>
{
    Q_OBJECT
public:
    MidiBindingWidget(const QString& command, const RangedSettings* range, const binding::MIDI* record,
                      QWidget* parent = nullptr);

protected:
    void showRecord(const binding::MIDI& record) override;

private:
    MidiProtocolWidget* m_protocol = nullptr;
};

template<>
struct BindingPageRow<binding::MIDI>
{
    using Page = MidiInterface;
    using Row = MidiBindingWidget;
    using SettingsDialog = MidiSettingsDialog;
    static constexpr BindingPageNames names = {"MIDI", "Edit MIDI Assignments", "actionEditMidiAssignments", "MIDI",
                                               "pb_midi", 0, "widget_midi"};
    static PageForm form()
    {
        return {"MIDI learning mode", 150, "label_preset", 80,
                {{"label_command", "Command", 390},
                 {"label_channel_2", "Channel", 95},
                 {"label_control_2", "Control", 94},
                 {"label_settings", "Settings", 0}}};
    }
};

// The page's protocol half, by the name the page answers to (qt_metacast).
using MidiBindingInterface = BindingInterface<binding::MIDI>;

// The MIDI page: the device and feedback settings with the last message
// received, and the MIDI bindings.
class MidiInterface : public QWidget, public MidiBindingInterface
{
    Q_OBJECT
public:
    explicit MidiInterface(const BindingPageServices& services, QWidget* parent = nullptr);
    // The device settings the page shows in its "Settings" section.
    void hostSettings(MidiSettingsDialog* settings);
    MidiSettingsDialog* settings() const { return m_settingsPanel; }
    // Messages received whose 300 ms in the read-out have not run out.
    int pendingMessageDisplays() const { return m_pendingMessages; }
    // A received message in the read-out's "Channel", "Control" (as
    // "CC<number>", notes too) and "Value" boxes; the type is not shown.
    void displayMidiMessage(unsigned type, unsigned channel, unsigned control, int value);
    // The read-out's channel, control and value boxes (null before the
    // settings are hosted).
    QLabel* readOutChannel() const { return m_readOut[0]; }
    QLabel* readOutControl() const { return m_readOut[1]; }
    QLabel* readOutValue() const { return m_readOut[2]; }

signals:
    void learningModeToggled(bool toggled);

public slots:
    // The "Settings" and "Controls" sections folded or unfolded.
    void hideOrShowSettings();
    void hideOrShowControls();
    // The learn button clicked: as toggleMIDILearningMode.
    void on_pb_learn_clicked(bool checked);
    void toggleMIDILearningMode(bool checked);

private slots:
    void onResetClicked();
    // 300 ms after a message: the read-out is cleared once none came since.
    void onMidiMessageTimeout();
    // The device chosen by name ("NO DEVICE" or empty: none).
    void onMidiDeviceSelected(QString arg);
    void onEnableFeedbackToggled(bool enable);
    // The feedback box shows the render side's switch and whether the open
    // device can take feedback.
    void updateFeedbackEnabledCheckBox();

protected:
    void announceLearningMode(bool on) override;
    // Escape goes on to the dialog; other keys stop at the page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    MidiSettingsDialog* m_settingsPanel = nullptr;
    int m_pendingMessages = 0;
    QLabel* m_readOut[3] = {nullptr, nullptr, nullptr};
    QWidget* m_readOutRow = nullptr;
};

} // namespace OV2
