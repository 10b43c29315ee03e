/*
 * Sets the checked state before the signals, so receivers already see it.
 */
#include "app/Interface/ov_widgets/ov_checkablewidget.h"

void OV_CheckableWidget::clicButton()
{
    if (m_checked)
        return;
    m_checked = true;
    refreshChecked();
    emit toggled(true);
    emit clic();
}
