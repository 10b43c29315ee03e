// The gradient slider's groove follows the two swatches beside it.

#include "app/Interface/ov_widgets/gradientslider.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace test_gradientslider {

QString groove(int r1, int g1, int b1, int a1, int r2, int g2, int b2, int a2)
{
    // Each arg() call fills the lowest-numbered marker left, so the first four values colour stop
    // 0 and the last four stop 1. The sheets are compared as whole strings, so spacing counts too.
    return QStringLiteral("QSlider::groove:horizontal {border: 1px solid #111111; border-radius: 2px; background : "
                          "qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop : 0 rgba(%1, %2, %3, %4), stop : 1 "
                          "rgba(%5, %6, %7, %8))}QSlider::handle:horizontal {width: 8px;height: 8px;border: 1px solid "
                          "#111111;}QSlider::sub-page:horizontal {border: 1px solid #111111; border-radius: 2px; "
                          "background : none;}")
        .arg(r1).arg(g1).arg(b1).arg(a1).arg(r2).arg(g2).arg(b2).arg(a2);
}

TEST(GradientSlider, TheGrooveRunsFromTheLeftSwatchToTheRight)
{
    // The row owns both swatches. The slider lives on the stack but has the row as parent, so it
    // must be declared after the row: it is then destroyed first and leaves the row's child list.
    QWidget row;
    auto* left = new OV_Widget_ColorDisplay(&row);
    auto* right = new OV_Widget_ColorDisplay(&row);
    left->setColor(QColor(255, 0, 0));
    OV2::GradientSlider slider(&row, left, right);
    EXPECT_EQ(slider.value(), 50);
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 100);
    EXPECT_EQ(slider.orientation(), Qt::Horizontal);
    // The right swatch was never given a colour, so 255, 255, 255, 75 is what an untouched one
    // reports.
    EXPECT_EQ(slider.styleSheet(), groove(255, 0, 0, 255, 255, 255, 255, 75));

    // Only the right one changes; alpha is written as an integer.
    right->setColor(QColor(0, 10, 20, 0));
    EXPECT_EQ(slider.styleSheet(), groove(255, 0, 0, 255, 0, 10, 20, 0));
    left->setColor(QColor(1, 2, 3, 4));
    EXPECT_EQ(slider.styleSheet(), groove(1, 2, 3, 4, 0, 10, 20, 0));
}

} // namespace test_gradientslider
