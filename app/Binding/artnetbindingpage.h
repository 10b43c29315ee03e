#pragma once

// The DMX / Art-Net page of the bindings dialog and its rows: the
// network interface, the sub-net and the universe, and the Art-Net bindings.

#include "app/Binding/bindinginterface.h"
#include "app/artnetsettingsdialog.h"

class QComboBox;
class QKeyEvent;

namespace OV2 {

class ArtnetInterface;
class EnhancedComboBox;
class OV_CustomSpinBox;

// The Art-Net row's channel column: a box showing the DMX channel 1 to 512.
class ArtnetProtocolWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ArtnetProtocolWidget(QWidget* parent = nullptr);
    // channel counted from 0; the box shows channel + 1. Quiet.
    void setChannel(int channel);
    // Counted from 0, held to the DMX universe.
    int channel() const;
    OV_CustomSpinBox* spinBox() const { return m_channel; }

signals:
    // A channel typed by the operator (counted from 0).
    void channelChanged(int channel);

private:
    OV_CustomSpinBox* m_channel = nullptr;
    bool m_filling = false;
};

class ArtnetBindingWidget : public RecordBindingWidget<binding::Artnet>
{
    Q_OBJECT
public:
    ArtnetBindingWidget(const QString& command, const RangedSettings* range, const binding::Artnet* record,
                        QWidget* parent = nullptr);

    QString dataText() const override;
    int channel() const override;
    OV_CustomSpinBox* channelBox() const override;
    // edited runs, in context, at each channel typed in the row.
    template<class F>
    void onProtocolEdited(QObject* context, F&& edited)
    {
        connect(this, &ArtnetBindingWidget::channelChanged, context, std::forward<F>(edited));
    }

signals:
    // The channel typed in the row (counted from 0).
    void channelChanged(int channel);

protected:
    void showRecord(const binding::Artnet& record) override;
    void keepEdits(binding::Artnet& record) const override;

private:
    ArtnetProtocolWidget* m_protocol = nullptr;
};

template<>
struct BindingPageRow<binding::Artnet>
{
    using Page = ArtnetInterface;
    using Row = ArtnetBindingWidget;
    using SettingsDialog = ArtnetSettingsDialog;
    static constexpr BindingPageNames names = {"DMX / Art-net", "Edit DMX Assignments", "actionEditDmxAssignments",
                                               "DMX / Art-Net", "pb_artnet", 200, "widget_artnet"};
    static PageForm form()
    {
        return {"Art-Net Learning Mode", 170, "label_assignments", 121,
                {{"label_command", "Command", 390}, {"label_channel", "Channel", 190}, {"label_settings", "Settings", 0}}};
    }
};

// The page's protocol half, by the name the page answers to (qt_metacast).
using ArtnetBindingInterface = BindingInterface<binding::Artnet>;

// The DMX / Art-Net page: the network interface ("(none)" or one of the
// machine's, stored under "artnet/networkIp"), the sub-net and the universe
// the receiver listens to, and the Art-Net bindings.
class ArtnetInterface : public QWidget, public ArtnetBindingInterface
{
    Q_OBJECT
public:
    // Shows the stored settings, which start-up has handed to the receiver.
    explicit ArtnetInterface(const BindingPageServices& services, QWidget* parent = nullptr);
    // Art-Net learn mode on or off (the dialog keeps one protocol learning).
    void toggleArtnetLearningMode(bool on);
    // The list again: "(none)" and the machine's interfaces as they are now;
    // the entry shown before is chosen again (and the receiver set up again
    // for it) when it is still there, else "(none)" shows and nothing
    // changes. Runs each time the list is opened.
    void refreshNetworkList();
    // The receiver could not listen on the interface of that entry: the
    // "Artnet/DMX Error" box once the main window is initialised (nothing
    // before), then "(none)".
    void showNetworkError(int index, const QString& error);

    QComboBox* networkBox() const;
    OV_CustomSpinBox* subnetBox() const { return m_subnet; }
    OV_CustomSpinBox* universeBox() const { return m_universe; }

signals:
    void learningModeToggled(bool toggled);

private slots:
    void onSettingsSectionClicked();
    void onControlsSectionClicked();
    // The interface chosen by its index in the list (0: none): stored, and
    // the receiver listens on it or closes.
    void onNetworkChanged(int index);
    void onSubnetChanged(int subnet);
    void onUniverseChanged(int universe);
    void onDeleteAssignmentsRequested();

protected:
    void announceLearningMode(bool on) override;
    // Escape goes on to the dialog; other keys stop at the page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeSettingsSection();

    EnhancedComboBox* m_network = nullptr;
    OV_CustomSpinBox* m_subnet = nullptr;
    OV_CustomSpinBox* m_universe = nullptr;
};

} // namespace OV2
