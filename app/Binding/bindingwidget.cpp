/*
 * Shows one binding as a row of widgets and reports what the user changes in it: values come in
 * normalised, are displayed in the control's units and go out normalised again. showFields() fills
 * the row, opening both range boxes to the whole range first and tying them to each other
 * afterwards through boundBoxes(). An edit runs the handler connected in the constructor, which
 * ties the boxes again and then has onSettingsEdited() emit the settings. m_filling is set while
 * this code changes the boxes itself, which keeps those changes out of the signals.
 */
#include "app/Binding/bindingwidget.h"

#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"


#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace OV2 {

BindingWidget::BindingWidget(const QString& command, const RangedSettings* range, QWidget* parent)
    : QWidget(parent), m_command(command), m_range(range ? range->clone() : nullptr)
{
    setObjectName(QStringLiteral("bindingRow"));
    m_commandLabel = new QLabel(this);
    m_commandLabel->setObjectName(QStringLiteral("command"));
    // The columns line up with the page's table header.
    m_commandLabel->setFixedWidth(390);
    m_commandLabel->setMargin(6);
    // Needs the fixed width set above, since the text is elided against the label's width: 0.85 of
    // 390 leaves 331 pixels.
    showCommand();
    m_minimum = new QDoubleSpinBox(this);
    m_minimum->setObjectName(QStringLiteral("minimum"));
    m_minimum->setToolTip(QStringLiteral("The control's value at the controller's lowest"));
    m_maximum = new QDoubleSpinBox(this);
    m_maximum->setObjectName(QStringLiteral("maximum"));
    m_maximum->setToolTip(QStringLiteral("The control's value at the controller's highest"));
    m_forceToggle = new QCheckBox(QStringLiteral("Toggle"), this);
    m_forceToggle->setObjectName(QStringLiteral("forceToggle"));
    m_forceToggle->setToolTip(QStringLiteral("A press switches on, the next one off"));
    m_data = new QLabel(this);
    m_data->setObjectName(QStringLiteral("data"));
    m_data->setFixedWidth(190);
    m_data->setMargin(6);

    // The row's background comes from the window's style sheet, lighter
    // while its menu is open ("highlight").
    setAttribute(Qt::WA_StyledBackground, true);
    m_menu = new QMenu(this);
    m_menu->setStyleSheet(menuStyleSheet());
    m_deleteAction = m_menu->addAction(QStringLiteral("Delete assignment"));
    connect(m_menu, &QMenu::aboutToShow, this, [this] { setHighlighted(true); });
    connect(m_menu, &QMenu::aboutToHide, this, [this] { setHighlighted(false); });
    connect(m_deleteAction, &QAction::triggered, this, &BindingWidget::askReset);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The command and protocol columns sit under the header's, whose
    // separators are 1 pixel wide; the settings column holds the toggle
    // over the range.
    layout->setSpacing(0);
    layout->addWidget(m_commandLabel);
    layout->addSpacing(1);
    layout->addWidget(m_data);
    layout->addSpacing(1);
    auto* settings = new QWidget(this);
    settings->setObjectName(QStringLiteral("frame_settings"));
    settings->setMinimumWidth(185);
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setSpacing(6);
    settingsLayout->setContentsMargins(4, 2, 0, 2);
    m_forceToggle->setParent(settings);
    m_forceToggle->setMinimumHeight(20);
    settingsLayout->addWidget(m_forceToggle, 0, Qt::AlignLeft);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->setSpacing(4);
    rangeRow->setContentsMargins(4, 0, 0, 0);
    for (auto [text, box] : {std::pair{"min", m_minimum}, std::pair{"max", m_maximum}}) {
        auto* name = new QLabel(QLatin1String(text), settings);
        name->setObjectName(QStringLiteral("label_") + QLatin1String(text));
        name->setBuddy(box);
        box->setParent(settings);
        box->setFixedSize(44, 22);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        rangeRow->addWidget(name, 0, Qt::AlignLeft | Qt::AlignVCenter);
        rangeRow->addWidget(box, 0, Qt::AlignLeft);
    }
    rangeRow->addStretch(1);
    settingsLayout->addLayout(rangeRow);
    // The labels are fixed at 390 and 190 pixels, so with the two separators this column starts at
    // 582 and its stretch takes the width left over.
    layout->addWidget(settings, 1);
    updateRangeSpinBoxMinMax();

    // Shared by both boxes and the toggle. The boxes are tied before the signals go out, so
    // listeners read a range whose minimum is not above its maximum.
    const auto edited = [this] {
        if (m_filling)
            return;
        boundBoxes();
        onSettingsEdited();
    };
    connect(m_minimum, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, edited);
    connect(m_maximum, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, edited);
    connect(m_forceToggle, &QCheckBox::toggled, this, edited);
    // Comes last, when the widgets exist and are connected. The row is still a plain BindingWidget
    // here: a virtual such as dataText() called from the setup does not reach a derived class.
    if (m_range && m_range->bindingWidgetSetup())
        m_range->bindingWidgetSetup()(*this);
}

BindingWidget::~BindingWidget() = default;

void BindingWidget::updateRangeSpinBoxMinMax()
{
    // Kept and put back rather than cleared, so that a call made during a filling does not end the
    // silence early.
    const bool filling = m_filling;
    m_filling = true;
    // A range may run downwards: one from 10 to 0 gives the boxes 0 to 10, as a spin box needs its
    // lower bound first.
    const double low = m_range ? std::min(m_range->minimum(), m_range->maximum()) : 0.0;
    const double high = m_range ? std::max(m_range->minimum(), m_range->maximum()) : 1.0;
    const int decimals = m_range ? (m_range->decimals() > 0 ? m_range->decimals() : 0) : 2;
    for (QDoubleSpinBox* box : {m_minimum, m_maximum}) {
        // Whole numbers only suit a range wider than 1. With no decimals, 0 to 127 is shown in
        // whole steps, while 0 to 1 gets two decimals, or nothing between its ends could be
        // entered. A range with three decimals keeps them.
        box->setDecimals(m_range && m_range->decimals() == 0 && high - low > 1.0 ? 0 : std::max(decimals, 2));
        box->setRange(low, high);
    }
    m_filling = filling;
}

float BindingWidget::toUnits(float normalised) const
{
    return m_range ? m_range->denormalize(normalised) : normalised;
}

float BindingWidget::fromUnits(float units) const
{
    return m_range ? m_range->normalize(units) : units;
}

float BindingWidget::minimum() const
{
    // Read back from the box, so rounded to its decimals: without a control range, 0.126 is shown
    // as 0.13 and comes back as 0.13.
    return fromUnits(float(m_minimum->value()));
}

float BindingWidget::maximum() const
{
    return fromUnits(float(m_maximum->value()));
}

bool BindingWidget::forceToggle() const
{
    return m_forceToggle->isChecked();
}

QString BindingWidget::dataText() const
{
    return m_data->text();
}

void BindingWidget::addProtocolWidget(QWidget* widget)
{
    // The layout hands back the data label's item, which is the caller's to
    // delete.
    if (auto* row = qobject_cast<QHBoxLayout*>(layout()))
        delete row->replaceWidget(m_data, widget);
    // Changing a widget's parent hides it, hence the show(). The data label stays a hidden child
    // of the row, as showFields() still writes its text.
    widget->setParent(this);
    widget->show();
    m_data->hide();
}

void BindingWidget::setForceToggleVisible(bool visible)
{
    m_forceToggle->setVisible(visible);
}

void BindingWidget::showFields(float minimum, float maximum, bool forceToggle, const QString& dataText)
{
    // Both boxes on the whole range first, so that neither value is cut by
    // the other's former one.
    updateRangeSpinBoxMinMax();
    // updateRangeSpinBoxMinMax() has put the flag back by now, so it is set again for the values;
    // otherwise filling a row would look like an edit by the user.
    m_filling = true;
    m_minimum->setValue(toUnits(minimum));
    m_maximum->setValue(toUnits(maximum));
    m_forceToggle->setChecked(forceToggle);
    m_data->setText(dataText);
    m_filling = false;
    boundBoxes();
}

void BindingWidget::boundBoxes()
{
    const bool filling = m_filling;
    m_filling = true;
    // With 2 and 8 in a range of 0 to 10, the minimum box now allows 0 to 8 and the maximum box 2
    // to 10. Equal values are allowed.
    m_minimum->setMaximum(m_maximum->value());
    m_maximum->setMinimum(m_minimum->value());
    m_filling = filling;
}

void BindingWidget::setPending(bool pending)
{
    m_pending = pending;
    // The colour comes from the window's style sheet through the property;
    // a style sheet of the label's own would cost every row a style of its
    // own. A label already polished is polished again.
    m_commandLabel->setProperty("pending", pending);
    if (m_commandLabel->testAttribute(Qt::WA_WState_Polished)) {
        m_commandLabel->style()->unpolish(m_commandLabel);
        m_commandLabel->style()->polish(m_commandLabel);
    }
    showCommand();
}

void BindingWidget::setCommand(const QString& command)
{
    if (command == m_command)
        return;
    const QString old = m_command;
    // Stored and shown before the listener runs, so command() already answers with the new name
    // there.
    m_command = command;
    showCommand();
    if (m_renamed)
        m_renamed(old, command);
}

void BindingWidget::setRenameListener(std::function<void(const QString&, const QString&)> listener)
{
    m_renamed = std::move(listener);
}

void BindingWidget::showCommand()
{
    // A long command keeps its start and its end, elided in the middle to
    // 0.85 of the column; the tooltip has it whole.
    const QString text = commandText();
    const int room = int(0.85 * m_commandLabel->width());
    m_commandLabel->setText(m_commandLabel->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    m_commandLabel->setToolTip(text);
}

QString BindingWidget::commandText() const
{
    return m_pending ? QStringLiteral("(missing media) ") + m_command : m_command;
}

void BindingWidget::onSettingsEdited()
{
    // One edit sends the three settings together, whichever of them changed.
    emit forceToggleChanged(forceToggle());
    emit minimumRangeChanged(minimum());
    emit maximumRangeChanged(maximum());
}

void BindingWidget::askReset()
{
    // Only asks: the row neither removes itself nor touches the binding.
    emit resetCommandAsked(m_command);
}

bool BindingWidget::isHighlighted() const
{
    return property("highlight").toBool();
}

void BindingWidget::setHighlighted(bool on)
{
    // A changed property alone does not make the style sheet match its selectors again; the
    // unpolish and polish below do.
    setProperty("highlight", on);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void BindingWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once with the delete action placed under the pointer; the menu's own show
    // and hide signals switch the highlight.
    m_menu->popup(event->globalPos(), m_deleteAction);
}

} // namespace OV2
