#pragma once

// The rounded tab over an effect mode selector: the mode's name centred and
// a small fold icon.

#include "app/Interface/ov_widgets/ov_foldtitlebar.h"

class OV_ModeSelectorTitleBar : public OV_FoldTitleBar
{
    Q_OBJECT
public:
    explicit OV_ModeSelectorTitleBar(QWidget* parent = nullptr, const QString& title = QString());

signals:
    // A mouse release of any button on the bar.
    void TitleBarClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
