// The master opacity slider of the main window dragged with the mouse while
// OSC is on: a peer on loopback (oscdump) gets the opacity's feedback for
// the values the slider passes through, not only where the drag starts and
// ends. Its own main: the window starts as the program starts it, with the
// OSC settings stored beforehand.

#include "app/Interface/ov_widgets/masteropacitywidget.h"
#include "app/support_mainwindowfixture.h"
#include "support/freeport.h"

#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <set>

using namespace OV2;
using namespace OV2::test;

namespace {

// Where the slider's handle is drawn now.
QPoint handleCentre(QSlider& slider)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.subControls = QStyle::SC_SliderHandle;
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
}

void mouse(QSlider& slider, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, slider.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&slider, &event);
}

TEST_F(MainWindowTest, DraggingTheMasterOpacityFeedsBackTheValuesOnTheWay)
{
    store().setValue("askConfirmationBeforeQuitting", false);
    const quint16 in = freeOscPort();
    const quint16 out = freeOscPort();
    ASSERT_NE(in, 0);
    ASSERT_NE(out, 0);
    QProcess dump;
    dump.start(QStringLiteral("oscdump"), {QStringLiteral("-L"), QString::number(out)});
    ASSERT_TRUE(dump.waitForStarted());
    // oscdump holds its port once nothing else can take it.
    ASSERT_TRUE(spinUntil([&] {
        QUdpSocket probe;
        return dump.state() != QProcess::Running
               || !probe.bind(QHostAddress(QHostAddress::AnyIPv4), out, QAbstractSocket::DontShareAddress);
    }));
    ASSERT_EQ(dump.state(), QProcess::Running) << "oscdump could not listen on " << out;
    store().setValue("osc/enabled", true);
    store().setValue("osc/inputPort", in);
    store().setValue("osc/outputPort", out);
    store().setValue("osc/outputIp", QStringLiteral("127.0.0.1"));

    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    auto* box = window->findChild<MasterOpacityWidget*>();
    ASSERT_NE(box, nullptr);
    QSlider* slider = box->slider();
    ASSERT_TRUE(slider->isVisible());
    ASSERT_EQ(slider->value(), 100);

    // The values the peer received for the master opacity, in order.
    QByteArray received;
    std::vector<float> values;
    const QRegularExpression line(QStringLiteral("/master/opacity/value f ([-0-9.]+)"));
    auto read = [&] {
        received += dump.readAllStandardOutput();
        values.clear();
        for (const QByteArray& l : received.split('\n'))
            if (const QRegularExpressionMatch m = line.match(QString::fromUtf8(l)); m.hasMatch())
                values.push_back(m.captured(1).toFloat());
    };

    // Pressed on the handle, moved left in steps of a few pixels, each step
    // shown before the next, and let go well left of where it started.
    const QPoint start = handleCentre(*slider);
    mouse(*slider, QEvent::MouseButtonPress, start, Qt::LeftButton);
    const int steps = 12;
    const int span = std::max(24, slider->width() / 2);
    std::set<int> passed;
    for (int i = 1; i <= steps; ++i) {
        mouse(*slider, QEvent::MouseMove, start - QPoint(span * i / steps, 0), Qt::LeftButton);
        QCoreApplication::processEvents();
        passed.insert(slider->sliderPosition());
    }
    const int last = slider->sliderPosition();
    mouse(*slider, QEvent::MouseButtonRelease, start - QPoint(span, 0), Qt::NoButton);
    ASSERT_LT(last, 90) << "the drag moved the slider";
    ASSERT_GE(passed.size(), 6u) << "the slider passed through several values";
    EXPECT_EQ(slider->value(), last);

    const float end = float(last) / 100.0f;
    ASSERT_TRUE(spinUntil([&] {
        read();
        return !values.empty() && std::abs(values.back() - end) < 1e-4f;
    })) << "the peer got " << values.size() << " values for the master opacity";
    // Every value the slider showed on the way went out, in the order shown.
    std::set<int> fedBack;
    for (float v : values)
        fedBack.insert(int(std::lround(v * 100.0f)));
    for (int v : passed)
        EXPECT_TRUE(fedBack.count(v) != 0) << "no feedback for " << v << "%";
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend())) << "the values fall as the slider goes left";

    dump.kill();
    dump.waitForFinished();
    EXPECT_TRUE(closeWindow(window));
}

} // namespace

int main(int argc, char** argv)
{
    return OV2::test::runWithApplication(argc, argv);
}
