#pragma once

// One row of a protocol page of the bindings dialog: the command, the
// binding's range in the bound control's units, its force-toggle, the
// protocol data (a key, a MIDI channel and control, an OSC address, an
// Art-Net channel) and a context menu with "Delete assignment". A pending
// row belongs to a saved binding whose control does not exist yet; it is
// drawn in red (by the Controls window's style sheet).

#include "src/ressource/bindingartnet.h"
#include "src/ressource/bindingkey.h"
#include "src/ressource/bindingmidi.h"
#include "src/ressource/bindingosc.h"
#include "src/ressource/rangedsettings.h"

#include <QWidget>

#include <memory>
#include <type_traits>

namespace OV2 {
class OV_CustomSpinBox;
}
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QAction;

namespace OV2 {

class BindingWidget : public QWidget
{
    Q_OBJECT
public:
    // range: the bound control's, copied (null: the binding's 0..1 itself).
    BindingWidget(const QString& command, const RangedSettings* range, QWidget* parent = nullptr);
    ~BindingWidget() override;

    QString command() const { return m_command; }
    // As the row shows it: "(missing media) " before a pending command.
    QString commandText() const;
    QString dataText() const;
    // An Art-Net row's DMX channel, counted from 0 (-1 for other rows); the
    // row shows and edits it 1 to 512.
    int channel() const;
    OV_CustomSpinBox* channelBox() const { return m_channel; }
    // The binding's range, normalised in the control's, and force-toggle.
    float minimum() const;
    float maximum() const;
    bool forceToggle() const;
    bool isPending() const { return m_pending; }
    void setPending(bool pending);
    // Range boxes follow the control's range again.
    void updateRangeSpinBoxMinMax();
    // The range boxes, in the control's units; each bounds the other.
    QDoubleSpinBox* minimumBox() const { return m_minimum; }
    QDoubleSpinBox* maximumBox() const { return m_maximum; }
    // The context menu ("Delete assignment"); the row is highlighted while
    // it is open.
    QMenu* menu() const { return m_menu; }
    bool isHighlighted() const;

public slots:
    void setCommand(const QString& command);
    // Re-emits the settings, normalised by the control's range.
    void onSettingsEdited();
    // What the context menu's "Delete assignment" does.
    void askReset();

signals:
    void minimumRangeChanged(float minimum);
    void maximumRangeChanged(float maximum);
    void forceToggleChanged(bool forceToggle);
    void resetCommandAsked(QString command);
    // An Art-Net row's channel typed (counted from 0).
    void channelChanged(int channel);
    void commandChanged(QString oldCommand, QString newCommand);

protected:
    // The record's fields, shown.
    void showFields(float minimum, float maximum, bool forceToggle, const QString& dataText);
    // The channel box in place of the data text, showing channel + 1.
    void showChannel(int channel);
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void boundBoxes();
    void showCommand();
    void setHighlighted(bool on);
    float toUnits(float normalised) const;
    float fromUnits(float units) const;

    QString m_command;
    std::unique_ptr<RangedSettings> m_range;
    QLabel* m_commandLabel = nullptr;
    QDoubleSpinBox* m_minimum = nullptr;
    QDoubleSpinBox* m_maximum = nullptr;
    QCheckBox* m_forceToggle = nullptr;
    QLabel* m_data = nullptr;
    OV_CustomSpinBox* m_channel = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_deleteAction = nullptr;
    bool m_pending = false;
    bool m_filling = false;
};

// The row of one protocol: takes that protocol's record.
template<class T>
class RecordBindingWidget : public BindingWidget
{
public:
    RecordBindingWidget(const QString& command, const RangedSettings* range, const T* record,
                        QWidget* parent = nullptr)
        : BindingWidget(command, range, parent)
    {
        if (record)
            setRecord(*record);
    }
    void setRecord(const T& record)
    {
        m_record = record;
        if constexpr (std::is_same_v<T, binding::Artnet>) {
            showFields(record.min, record.max, record.forceToggle, QString());
            showChannel(record.channel);
        } else {
            showFields(record.min, record.max, record.forceToggle, record.text());
        }
    }
    // The record as the input last gave it, its range unrounded by the
    // boxes.
    const T& boundRecord() const { return m_record; }
    // The record with the row's own range and force-toggle.
    T record() const
    {
        T out = m_record;
        out.min = minimum();
        out.max = maximum();
        out.forceToggle = forceToggle();
        if constexpr (std::is_same_v<T, binding::Artnet>)
            out.channel = channel();
        return out;
    }

private:
    T m_record;
};

using KeyboardBindingWidget = RecordBindingWidget<binding::Key>;
using MidiBindingWidget = RecordBindingWidget<binding::MIDI>;
using OscBindingWidget = RecordBindingWidget<binding::OSC>;
using ArtnetBindingWidget = RecordBindingWidget<binding::Artnet>;

} // namespace OV2
