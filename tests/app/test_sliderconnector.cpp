// The slider connector: one press and one release per click, double clicks
// included, and a connector that goes with its widget.
#include "app/sliderconnector.h"
#include "support/testsupport.h"

#include <QCoreApplication>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>

using ::priv::SliderConnector;

namespace {

// Sends hand-made mouse events to a QSlider and checks what a SliderConnector makes of them. A
// Recorder supplies the press and release functions and writes P or R for each call, so one string
// shows both number and order. The tests also cover when the functions run relative to the
// slider's own handling, how the connector ends with its widget, and which arguments it refuses.
struct Recorder
{
    QString calls;
    // The function captures this, so the Recorder has to stay alive and in place while events are
    // being sent.
    std::function<void()> press() { return [this] { calls += QLatin1Char('P'); }; }
    std::function<void()> release() { return [this] { calls += QLatin1Char('R'); }; }
};

void send(QWidget* widget, QEvent::Type type)
{
    const QPoint pos = widget->rect().center();
    // Qt reports the buttons held after the event, so a release of the left button carries none.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers at once and passes through event filters, so callers can check the result
    // on the next line.
    QApplication::sendEvent(widget, &event);
}

TEST(SliderConnector, EachClickGivesOnePressAndOneRelease)
{
    const struct { std::vector<QEvent::Type> events; const char* calls; } cases[] = {
        {{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}, "PR"},
        // What Qt delivers for a double click.
        {{QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}, "PRPR"},
        {{QEvent::MouseMove}, ""},
    };
    for (const auto& c : cases) {
        QSlider slider(Qt::Horizontal);
        slider.resize(200, 20);
        Recorder recorder;
        ASSERT_NE(SliderConnector::connect(&slider, recorder.press(), recorder.release()), nullptr);
        for (QEvent::Type type : c.events)
            send(&slider, type);
        EXPECT_EQ(recorder.calls, QString::fromLatin1(c.calls));
    }
}

TEST(SliderConnector, TheSliderStillGetsTheEventsAfterTheFunctions)
{
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(50); // the handle sits at the centre, where the clicks land
    slider.resize(200, 20);
    slider.show();
    // Both flags start at the opposite of the expected value, so a function that never runs fails
    // the test.
    bool downAtPress = true;
    bool downAtRelease = false;
    SliderConnector::connect(&slider, [&] { downAtPress = slider.isSliderDown(); },
                             [&] { downAtRelease = slider.isSliderDown(); });
    send(&slider, QEvent::MouseButtonPress);
    EXPECT_FALSE(downAtPress) << "the function runs before the slider sees the press";
    EXPECT_TRUE(slider.isSliderDown()) << "the press reached the slider";
    send(&slider, QEvent::MouseButtonRelease);
    EXPECT_TRUE(downAtRelease);
    EXPECT_FALSE(slider.isSliderDown()) << "the release reached the slider";
}

TEST(SliderConnector, DiesWithItsWidget)
{
    auto slider = std::make_unique<QSlider>();
    Recorder recorder;
    // QPointer turns null when its object is deleted, which makes the moment of deletion visible.
    QPointer<SliderConnector> connector = SliderConnector::connect(slider.get(), recorder.press(), recorder.release());
    ASSERT_FALSE(connector.isNull());
    slider.reset();
    // Deleted later, through the event loop: outside a loop that means the
    // posted deferred deletions.
    EXPECT_FALSE(connector.isNull());
    // Deferred deletions have to be asked for by type here, since no event loop is running to
    // carry them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(connector.isNull());
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST(SliderConnector, RefusesAMissingWidgetOrFunction)
{
    QSlider slider;
    Recorder recorder;
    OV2::test::MessageCapture capture;
    EXPECT_EQ(SliderConnector::connect(nullptr, recorder.press(), recorder.release()), nullptr);
    EXPECT_EQ(SliderConnector::connect(&slider, {}, recorder.release()), nullptr);
    // One message for the null widget and one for the empty press function.
    EXPECT_EQ(capture.count(QStringLiteral("A slider connector needs a widget and two functions")), 2);
    // The refused calls must leave nothing attached to the slider, so this press reaches no
    // function.
    send(&slider, QEvent::MouseButtonPress);
    EXPECT_TRUE(recorder.calls.isEmpty());
}

} // namespace
