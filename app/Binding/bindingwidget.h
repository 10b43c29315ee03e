#pragma once

// One row of a protocol page of the bindings dialog: the command, the
// binding's range in the bound control's units, its force-toggle, the
// protocol's data (the protocol's row class shows it) and a context menu
// with "Delete assignment". A pending
// row belongs to a saved binding whose control does not exist yet; it is
// drawn in red (by the Controls window's style sheet).

#include "src/ressource/controllerprotocols.h"
#include "src/ressource/rangedsettings.h"

#include <QWidget>

#include <functional>
#include <memory>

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
    // The row's command text whole, as its tooltip has it: "(missing
    // media) " before a pending command. The label shows it elided in the
    // middle to 0.85 of its width.
    QString commandText() const;
    // The protocol data as the row shows it: its data label's text, or what
    // the protocol's own widget in its place shows.
    virtual QString dataText() const;
    // The channel of a row whose protocol edits one in the row, counted
    // from 0 (-1 for other rows).
    virtual int channel() const { return -1; }
    // That row's channel box; null for other rows.
    virtual OV_CustomSpinBox* channelBox() const { return nullptr; }
    // The binding's range, normalised in the control's, and force-toggle.
    float minimum() const;
    float maximum() const;
    bool forceToggle() const;
    bool isPending() const { return m_pending; }
    void setPending(bool pending);
    // The range boxes, in the control's units; each bounds the other.
    QDoubleSpinBox* minimumBox() const { return m_minimum; }
    QDoubleSpinBox* maximumBox() const { return m_maximum; }
    // The context menu ("Delete assignment"); the row is highlighted while
    // it is open.
    QMenu* menu() const { return m_menu; }
    bool isHighlighted() const;

    // The row takes the command's new name; the rename listener hears of it.
    void setCommand(const QString& command);
    // Told (old name, new name) at every rename: the page's index of its rows
    // follows it.
    void setRenameListener(std::function<void(const QString&, const QString&)> listener);
    // Re-emits the settings, normalised by the control's range.
    void onSettingsEdited();
    // What the context menu's "Delete assignment" does.
    void askReset();

signals:
    void resetCommandAsked(QString command);
    void minimumRangeChanged(float min);
    void maximumRangeChanged(float max);
    void forceToggleChanged(bool forceToggle);

public slots:
    // Range boxes follow the control's range again.
    void updateRangeSpinBoxMinMax();

protected:
    // The record's fields, shown (dataText: the data label's text).
    void showFields(float minimum, float maximum, bool forceToggle, const QString& dataText);
    // The protocol's own widget in place of the data label.
    void addProtocolWidget(QWidget* widget);
    void setForceToggleVisible(bool visible);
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
    QMenu* m_menu = nullptr;
    QAction* m_deleteAction = nullptr;
    std::function<void(const QString&, const QString&)> m_renamed;
    bool m_pending = false;
    bool m_filling = false;
};

// The row of one protocol, over that protocol's record; no meta-object of
// its own (each protocol's row class has one).
template<class T>
class RecordBindingWidget : public BindingWidget
{
public:
    RecordBindingWidget(const QString& command, const RangedSettings* range, QWidget* parent = nullptr)
        : BindingWidget(command, range, parent)
    {
    }
    // The record shown: its range, force-toggle and protocol data.
    void setRecord(const T& record)
    {
        m_record = record;
        showRecord(record);
    }
    // The record as the input last gave it, its range unrounded by the
    // boxes.
    const T& boundRecord() const { return m_record; }
    // edited runs, in context, at each edit of the row's own protocol
    // widget beyond the range and the force-toggle; a row with such a
    // widget hides this with its own.
    template<class F>
    void onProtocolEdited(QObject* /*context*/, F&& /*edited*/)
    {
    }
    // The record with the row's own range and force-toggle.
    T record() const
    {
        T out = m_record;
        out.min = minimum();
        out.max = maximum();
        out.forceToggle = forceToggle();
        keepEdits(out);
        return out;
    }

protected:
    virtual void showRecord(const T& record)
    {
        showFields(record.min, record.max, record.forceToggle, record.text());
    }
    // What the row's own protocol widget edits, into the record.
    virtual void keepEdits(T&) const {}

private:
    T m_record;
};

} // namespace OV2
