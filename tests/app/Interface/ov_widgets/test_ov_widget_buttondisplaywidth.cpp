// The width button shows the width it is given as its text.

#include "app/Interface/ov_widgets/ov_widget_buttondisplaywidth.h"

#include <gtest/gtest.h>

TEST(OV_Widget_ButtonDisplayWidth, ShowsTheWidthInDecimal)
{
    OV_Widget_ButtonDisplayWidth button;
    struct Case
    {
        int width;
        const char* text;
    };
    for (const Case& c : {Case{0, "0"}, Case{1920, "1920"}, Case{-4, "-4"}}) {
        ASSERT_TRUE(QMetaObject::invokeMethod(&button, "setValue", Q_ARG(int, c.width)));
        EXPECT_EQ(button.text(), QLatin1String(c.text));
    }
}
