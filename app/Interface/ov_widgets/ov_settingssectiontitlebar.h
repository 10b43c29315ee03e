#pragma once

// The head of a settings section: a fold icon, a bold title and a double
// rule over the rest of the row.

#include "app/Interface/ov_widgets/ov_foldtitlebar.h"

class OV_SettingsSectionTitleBar : public OV_FoldTitleBar
{
    Q_OBJECT
public:
    explicit OV_SettingsSectionTitleBar(QWidget* parent = nullptr, const QString& title = QString());
    QFrame* doubleLine() const { return m_line; }

signals:
    // A mouse release of any button on the bar.
    void TitleBarClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFrame* m_line = nullptr;
};
