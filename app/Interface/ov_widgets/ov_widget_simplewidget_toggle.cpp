/*
 * Builds a section whose head is an OV_Widget_SpeedMode row and keeps the speed or tempo choice in
 * that row alone, with no copy here. The head's signals drive the section: foldOrUnfold folds it,
 * while tempoMode and valueEdited are passed on as the section's own signals. Grouped sections
 * copy the choice from one to another through setTempoMode.
 */
#include "app/Interface/ov_widgets/ov_widget_simplewidget_toggle.h"

#include "app/Interface/ov_widgets/ov_widget_speedmode.h"
#include "app/Interface/ov_widgets/ov_widget_speedtempo.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

OV_Widget_SimpleWidget_Toggle::OV_Widget_SimpleWidget_Toggle(QWidget* parent) : OV_FoldableSection(parent)
{
    setObjectName(QStringLiteral("OV_Widget_SimpleWidget_Toggle"));
    setWindowTitle(QStringLiteral("Form"));
    resize(270, 57);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    setMaximumWidth(270);
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = new OV_Widget_SpeedMode(this);
    column->addWidget(buildHead(this, "verticalLayout_3", m_header));
    column->addWidget(buildSettingsFrame(this));

    connect(m_header, &OV_Widget_SpeedMode::foldOrUnfold, this, &OV_Widget_SimpleWidget_Toggle::hideOrShowSettings);
    connect(m_header, &OV_Widget_SpeedMode::tempoMode, this, &OV_Widget_SimpleWidget_Toggle::emitTempoMode);
    connect(m_header, &OV_Widget_SpeedMode::valueEdited, this, &OV_Widget_SimpleWidget_Toggle::tempoModeEdited);
}

// The arrow is checked while the section is open, hence the inversion: folded true unchecks it.
void OV_Widget_SimpleWidget_Toggle::showFoldState(bool folded)
{
    // The head's arrow shows the section's state; its own click set it already.
    m_header->foldButton()->setChecked(!folded);
}

bool OV_Widget_SimpleWidget_Toggle::usesSpeed() const
{
    return !m_header->isTempoMode();
}

void OV_Widget_SimpleWidget_Toggle::setTempoMode(bool useSpeed, bool notify)
{
    // Asking for the choice already shown emits nothing, even with notify.
    if (useSpeed == usesSpeed())
        return;
    // The earlier blocked state is put back afterwards, so a block set by the caller outlives this
    // call.
    const bool wasBlocked = m_header->signalsBlocked();
    if (!notify)
        m_header->blockSignals(true);
    // True selects speed here, the opposite sense of the tempoMode signal.
    m_header->setSpeedMode(useSpeed);
    m_header->blockSignals(wasBlocked);
}

QWidget* OV_Widget_SimpleWidget_Toggle::addSpeedTempo()
{
    return append<OV_widget_speedtempo>();
}

namespace OV2 {

void describeControlsGroup(ControlsGroup<OV_Widget_SimpleWidget_Toggle>& group, OV_Widget_SimpleWidget_Toggle*)
{
    group.addCopyFunction(&OV_Widget_SimpleWidget_Toggle::tempoMode,
                          [](const OV_Widget_SimpleWidget_Toggle& s, OV_Widget_SimpleWidget_Toggle& t) {
                              // Copied without notify: the target emits no tempoMode, which would
                              // otherwise start a copy of its own.
                              t.setTempoMode(s.usesSpeed(), false);
                          });
}

} // namespace OV2
