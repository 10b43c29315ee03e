// The colour swatch in a shown window: its colour and patch, the colours of
// controller values, and a press that opens the shared picker, whose picks
// reach the swatch until the picker closes or another swatch takes it.

#include "app/qml/colorpicker.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"

#include "app/Interface/ov_widgets/support_colorpicker.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

namespace test_ov_widget_colordisplay {

using OV2::test::spinUntil;

// Presses real swatches with simulated mouse events and compares their colour, style sheet and
// signals with what the picker was told. Row puts two swatches in one active window with the
// picker opener installed, and the tests that need the real picker build on it; the others use a
// lone swatch. The picker is a single shared object found through ColorPicker::existing(), so it
// can outlast a test and must not be left open. Picks and handovers may arrive after the call that
// causes them, so the tests wait with spinUntil before comparing.
struct Row
{
    // The swatches open the picker as in the main window.
    OV2::test::ColorPickerInstalled pickerOpener;
    // The member initialisers have already run here, so the opener is installed and both swatches
    // exist before the layout takes them.
    Row()
    {
        auto* layout = new QHBoxLayout(&window);
        // Far enough apart that the picker, beside the first, leaves the
        // second uncovered.
        layout->addWidget(first);
        layout->addSpacing(500);
        layout->addWidget(second);
        layout->addStretch();
        window.setGeometry(100, 100, 700, 60);
        window.show();
        // Global positions and mouse events need a window that is really on screen, and both
        // exposure and activation arrive through the event loop.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        window.activateWindow();
        EXPECT_TRUE(spinUntil([&] { return window.isActiveWindow(); }));
    }
    ~Row()
    {
        // The destructor body runs before the members go, so the picker is hidden while the
        // swatches and the opener still exist. existing() may give null when no test has opened a
        // picker.
        if (OV2::ColorPicker* picker = OV2::ColorPicker::existing())
            picker->hide();
    }
    QWidget window;
    // Created without a parent; adding them to the window's layout makes the window their parent,
    // and it deletes them.
    OV_Widget_ColorDisplay* first = new OV_Widget_ColorDisplay;
    OV_Widget_ColorDisplay* second = new OV_Widget_ColorDisplay;
};

TEST(OV_Widget_ColorDisplay, KeepsItsColourAndRepaintsOnlyOnAChange)
{
    OV_Widget_ColorDisplay swatch;
    EXPECT_EQ(swatch.color(), QColor(255, 255, 255, 75));
    // The patch starts with a fixed style that does not follow color(). Setting the colour the
    // swatch already has must leave that style in place; only a real change paints over it.
    const QString placeholder = swatch.colorPatch()->styleSheet();
    QSignalSpy changed(&swatch, &OV_Widget_ColorDisplay::colorChanged);
    swatch.setColor(QColor(255, 255, 255, 75));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(swatch.colorPatch()->styleSheet(), placeholder);
    EXPECT_TRUE(placeholder.contains(QStringLiteral("rgba(200,0,250,0.5)")));

    swatch.setColor(QColor(10, 20, 30, 128));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(swatch.colorPatch()->styleSheet().contains(QStringLiteral("background : rgba(10,20,30,128);")))
        << swatch.colorPatch()->styleSheet().toStdString();
    swatch.setColor(QColor(10, 20, 30, 128));
    EXPECT_EQ(changed.count(), 1);
}

TEST(OV_Widget_ColorDisplay, ControllerValuesGoRoundTheHueCircle)
{
    struct Case
    {
        int value;
        QColor expected;
    };
    // The two ends are white and black, and 1 to 126 span the full circle. The expected hues match
    // (value - 1) * 360 / 125 with the fraction dropped: 64 gives 181.44, so 181; 32 gives 89.28,
    // so 89; 126 gives 360, which is hue 0 again.
    const Case cases[] = {{0, QColor(Qt::white)}, {127, QColor(Qt::black)},
                          {1, QColor::fromHsv(0, 255, 255)},   {126, QColor::fromHsv(0, 255, 255)},
                          {64, QColor::fromHsv(181, 255, 255)}, {32, QColor::fromHsv(89, 255, 255)}};
    OV_Widget_ColorDisplay swatch;
    for (const Case& c : cases) {
        swatch.setColorFromControllerValue(c.value);
        // Compared as rgba() because QColor's == also compares the colour model, and an HSV colour
        // never equals an RGB one.
        EXPECT_EQ(swatch.color().rgba(), c.expected.rgba()) << c.value;
    }
    swatch.setColorFromControllerValue(64);
    EXPECT_EQ(swatch.color().hsvHue(), 181);
    // One draw would prove little about a random colour, so the opacity is checked over twenty.
    for (int i = 0; i < 20; ++i) {
        swatch.setARandomColor();
        EXPECT_EQ(swatch.color().alpha(), 255);
    }
}

TEST(OV_Widget_ColorDisplay, APressOpensThePickerAndItsPicksReachTheSwatch)
{
    Row row;
    // A half-dark blue with an opacity other than 255, so that later picks show which parts of the
    // colour they replace and which they keep.
    row.first->setColor(QColor(0, 0, 128, 200));
    std::vector<std::string> events;
    QObject::connect(row.first, &OV_Widget_ColorDisplay::editingStarted, [&] {
        OV2::ColorPicker* picker = OV2::ColorPicker::existing();
        // The text records whether the picker was already visible when the signal came; the plain
        // "started" expected below means that editing is announced before the picker shows.
        events.push_back(picker && picker->isVisible() ? "started while shown" : "started");
    });
    QObject::connect(row.first, &OV_Widget_ColorDisplay::editingFinished, [&] { events.push_back("finished"); });
    QSignalSpy changed(row.first, &OV_Widget_ColorDisplay::colorChanged);

    // Any button opens it.
    QTest::mouseClick(row.first, Qt::RightButton);
    OV2::ColorPicker* picker = OV2::test::openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(events, std::vector<std::string> {"started"});
    EXPECT_EQ(picker->selectedColor().rgba(), QColor(0, 0, 128, 200).rgba());
    const QRect anchor(row.first->mapToGlobal(QPoint(0, 0)), row.first->size());
    // The picker stands 20 px beyond the swatch, level with its top. Left plus width is used
    // because QRect::right() is one pixel less.
    EXPECT_EQ(picker->pos(), QPoint(anchor.left() + anchor.width() + 20, anchor.top()));

    // The top right corner of the square: the full hue, opacity kept.
    OV2::test::pickInSquare(picker, 1.0, 0.0);
    ASSERT_TRUE(spinUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(row.first->color().rgba(), QColor(0, 0, 255, 200).rgba());
    // The top left corner has no saturation and full brightness, hence white, still with opacity
    // 200.
    OV2::test::pickInSquare(picker, 0.0, 0.0);
    ASSERT_TRUE(spinUntil([&] { return changed.count() == 2; }));
    EXPECT_EQ(row.first->color().rgba(), QColor(255, 255, 255, 200).rgba());
    // Two picks belong to one editing: neither starts nor finishes another.
    EXPECT_EQ(events.size(), 1u);

    ASSERT_TRUE(OV2::test::closePickerByPressOn(picker, &row.window));
    EXPECT_EQ(events, (std::vector<std::string> {"started", "finished"}));
}

TEST(OV_Widget_ColorDisplay, ASecondSwatchTakesThePicker)
{
    Row row;
    row.first->setColor(QColor(Qt::red));
    row.second->setColor(QColor(Qt::blue));
    QSignalSpy firstFinished(row.first, &OV_Widget_ColorDisplay::editingFinished);
    QTest::mouseClick(row.first, Qt::LeftButton);
    OV2::ColorPicker* picker = OV2::test::openPicker();
    ASSERT_NE(picker, nullptr);
    // The press on the second swatch closes the picker for the first, then
    // opens it again for the second.
    QTest::mouseClick(row.second, Qt::LeftButton);
    // Visibility alone would already hold from the first press, so the wait also needs the first
    // swatch's finish to know that the handover took place.
    ASSERT_TRUE(spinUntil([&] { return picker->isVisible() && firstFinished.count() == 1; }));
    EXPECT_EQ(picker->selectedColor().rgba(), QColor(Qt::blue).rgba());
    OV2::test::pickInSquare(picker, 0.0, 0.0);
    ASSERT_TRUE(spinUntil([&] { return row.second->color() != QColor(Qt::blue); }));
    EXPECT_EQ(row.second->color().rgba(), QColor(Qt::white).rgba());
    // Once the picker has changed hands, its picks must no longer touch the first swatch.
    EXPECT_EQ(row.first->color(), QColor(Qt::red));
    EXPECT_EQ(firstFinished.count(), 1);
}

TEST(OV_Widget_ColorDisplay, APressAsksTheInstalledOpenerAndWithoutOneEditingEndsAtOnce)
{
    OV_Widget_ColorDisplay swatch;
    swatch.setColor(QColor(10, 20, 30, 40));
    swatch.setGeometry(50, 60, 30, 20);
    swatch.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&swatch, 30000));
    QSignalSpy started(&swatch, &OV_Widget_ColorDisplay::editingStarted);
    QSignalSpy finished(&swatch, &OV_Widget_ColorDisplay::editingFinished);
    {
        OV2::test::MessageCapture capture;
        QTest::mouseClick(&swatch, Qt::LeftButton);
        EXPECT_TRUE(capture.contains(QStringLiteral("No colour picker to open")));
        // Started and finished come as a pair even when nothing opens, so a listener is not left
        // waiting for the end.
        EXPECT_EQ(started.count(), 1);
        EXPECT_EQ(finished.count(), 1);
        const OV2::ColorPicker* picker = OV2::ColorPicker::existing();
        // An earlier test may have created the picker, so a hidden one is as good as none.
        EXPECT_TRUE(!picker || !picker->isVisible());
    }

    // Keeps one call to the opener with both callbacks, so the test can play the picker's part
    // later.
    struct Request
    {
        QColor color;
        QRect anchor;
        QObject* client;
        OV2::ColorPicked picked;
        std::function<void()> finished;
    };
    std::vector<Request> requests;
    OV2::setColorPickerOpener([&requests](const QColor& color, const QRect& anchor, QObject* client,
                                          OV2::ColorPicked picked, std::function<void()> done) {
        requests.push_back({color, anchor, client, std::move(picked), std::move(done)});
    });
    QTest::mouseClick(&swatch, Qt::LeftButton);
    // The opener refers to the local vector, so it is removed before an assertion can leave the
    // test. The callbacks already stored keep working.
    OV2::setColorPickerOpener({});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].color.rgba(), QColor(10, 20, 30, 40).rgba());
    EXPECT_EQ(requests[0].anchor, QRect(swatch.mapToGlobal(QPoint(0, 0)), swatch.size()));
    EXPECT_EQ(requests[0].client, &swatch);
    EXPECT_EQ(finished.count(), 1) << "the editing lasts while the picker is open";
    requests[0].picked(QColor(Qt::green));
    EXPECT_EQ(swatch.color(), QColor(Qt::green));
    requests[0].finished();
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(finished.count(), 2);
}

} // namespace test_ov_widget_colordisplay
