// A screen's identification label: no view until it is first to be shown,
// then its document with the screen's label, inset from the screen's
// bottom-left corner by a tenth of the smaller side, and hidden while the
// set-up stops identifying or a full-screen output covers that screen.

#include "support_outputsetupfixture.h"

#include "app/outputs/displayidentificatordialog.h"
#include "app/qmlregistration.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace OV2;
using namespace OV2::test;

namespace {

class IdentificatorTest : public OutputSetupTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the X11 platform";
        OutputSetupTest::SetUp();
        // The program is active while one of its windows has the keyboard.
        active.resize(100, 100);
        active.show();
        active.activateWindow();
        ASSERT_TRUE(spinUntil([&] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
        screen = QGuiApplication::primaryScreen();
        label = std::make_unique<DisplayIdentificatorDialog>(screen, QStringLiteral("Screen 1"), setup.get());
    }
    void TearDown() override
    {
        label.reset();
        OutputSetupTest::TearDown();
    }

    QWidget active;
    QScreen* screen = nullptr;
    std::unique_ptr<DisplayIdentificatorDialog> label;
};

} // namespace

TEST_F(IdentificatorTest, LoadsItsViewWhenFirstShownAtTheScreensBottomLeft)
{
    EXPECT_EQ(label->qmlWidget(), nullptr) << "nothing loaded while the screens are not identified";
    EXPECT_FALSE(label->isVisible());

    setup->setScreensIdentificatorShowed(true);
    ASSERT_NE(label->qmlWidget(), nullptr);
    ASSERT_NE(label->qmlWidget()->root(), nullptr) << "the document loads";
    EXPECT_EQ(label->qmlWidget()->root()->property("text").toString(), "Screen 1");
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->windowFlags().testFlag(Qt::WindowTransparentForInput)) << "clicks pass through";
    const QRect area = screen->geometry();
    const int margin = std::min(area.width(), area.height()) / 10;
    EXPECT_EQ(label->size(), QSize(500, 500));
    EXPECT_EQ(label->pos(), QPoint(area.left() + margin, area.top() + area.height() - margin - 500))
        << "on 1920 x 1080 at (0, 0): (108, 472)";

    label->setText(QStringLiteral("Left wall"));
    EXPECT_EQ(label->qmlWidget()->root()->property("text").toString(), "Left wall");
}

TEST_F(IdentificatorTest, HidesWhileNotIdentifyingOrCoveredAndComesBack)
{
    setup->setScreensIdentificatorShowed(true);
    ASSERT_TRUE(label->isVisible());

    setup->setScreensIdentificatorShowed(false);
    EXPECT_FALSE(label->isVisible()) << "identification turned off";
    setup->setScreensIdentificatorShowed(true);
    EXPECT_TRUE(label->isVisible());

    const OutputProjectionID output = fake.createProjection(3, 0);
    fake.toggleWindowProjectionFullscreen(output, screen);
    EXPECT_FALSE(label->isVisible()) << "a full-screen output covers the screen";
    fake.toggleWindowProjectionFullscreen(output, nullptr);
    EXPECT_TRUE(label->isVisible());
}
