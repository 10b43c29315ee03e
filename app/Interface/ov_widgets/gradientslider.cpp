#include "app/Interface/ov_widgets/gradientslider.h"

#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"

namespace OV2 {

namespace {

const char* kGrooveStyle =
    "QSlider::groove:horizontal {border: 1px solid #111111; border-radius: 2px; background : qlineargradient(spread:pad, "
    "x1:0, y1:0, x2:1, y2:0, stop : 0 rgba(%1, %2, %3, %4), stop : 1 rgba(%5, %6, %7, %8))}QSlider::handle:horizontal "
    "{width: 8px;height: 8px;border: 1px solid #111111;}QSlider::sub-page:horizontal {border: 1px solid #111111; "
    "border-radius: 2px; background : none;}";

} // namespace

GradientSlider::GradientSlider(QWidget* parent, OV_Widget_ColorDisplay* left, OV_Widget_ColorDisplay* right)
    : QSlider(parent), m_leftDisplay(left), m_rightDisplay(right)
{
    setObjectName(QStringLiteral("gradientColorsSlider"));
    QSizePolicy policy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setMinimumSize(0, 5);
    setMaximum(100);
    setValue(50);
    setOrientation(Qt::Horizontal);
    setTickPosition(QSlider::TicksBothSides);
    connect(m_leftDisplay, &OV_Widget_ColorDisplay::colorChanged, this, &GradientSlider::onColorsChanged);
    connect(m_rightDisplay, &OV_Widget_ColorDisplay::colorChanged, this, &GradientSlider::onColorsChanged);
    onColorsChanged();
}

void GradientSlider::onColorsChanged()
{
    const QColor l = m_leftDisplay->color();
    const QColor r = m_rightDisplay->color();
    setStyleSheet(QString::fromLatin1(kGrooveStyle)
                      .arg(QString::number(l.red()), QString::number(l.green()), QString::number(l.blue()),
                           QString::number(l.alpha()), QString::number(r.red()), QString::number(r.green()),
                           QString::number(r.blue()), QString::number(r.alpha())));
}

} // namespace OV2
