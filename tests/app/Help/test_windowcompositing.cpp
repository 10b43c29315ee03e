// Translucent dialogs on a screen with and without a compositing manager
// (the real xcompmgr on this test's own X server): composed, the shadow's
// margin darkens what lies under it; with nothing composing, the window is
// cut to its panel and the margin shows what lies under it, where the server
// would otherwise show the transparent pixels black.
#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Help/windowcompositing.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace {

QColor screenAt(const QPoint& global)
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

// A white window under the dialog, so that what the margin shows is known.
struct Backdrop
{
    QWidget window;
    Backdrop()
    {
        window.setWindowFlag(Qt::FramelessWindowHint, true);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        window.setGeometry(50, 50, 500, 400);
        window.show();
    }
};

// A 300 x 200 dialog with an 11 px margin round its content panel, at
// (150, 150), and the colours of the screen once its panel shows.
struct Shown
{
    QColor margin;
    QColor panel;
};

// The margin is seen once it meets what is expected of it (a compositor
// draws the shadow a moment after the window shows), or as it is at the end
// of the wait.
Shown showDialog(const std::function<bool(const QColor&)>& marginAsExpected)
{
    QDialog dialog;
    dialog.resize(300, 200);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* content = new QWidget(&dialog);
    content->setObjectName(QStringLiteral("panel"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(OV2::contentPanelStyle(QStringLiteral("QWidget#panel")));
    layout->addWidget(content);
    OV2::makeFramelessDialog(&dialog, true);
    dialog.move(150, 150);
    dialog.show();
    const QPoint inPanel(150 + 150, 150 + 100);
    const QPoint inMargin(150 + 5, 150 + 100);
    Shown shown;
    EXPECT_TRUE(OV2::test::spinUntil([&] {
        shown.panel = screenAt(inPanel);
        return shown.panel == QColor(0x2c, 0x2c, 0x2c);
    })) << qPrintable(shown.panel.name());
    OV2::test::spinUntil([&] {
        shown.margin = screenAt(inMargin);
        return marginAsExpected(shown.margin);
    });
    return shown;
}

TEST(WindowCompositing, TheMarginShowsWhatIsUnderTheDialogWithOrWithoutACompositor)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    ASSERT_FALSE(program.isEmpty()) << "xcompmgr is not installed (tools/apt-packages.txt)";
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    Backdrop backdrop;
    ASSERT_TRUE(OV2::test::spinUntil([&] { return screenAt(QPoint(60, 60)) == QColor(Qt::white); }));

    // Nothing composes: the margin is the backdrop's white.
    ASSERT_FALSE(OV2::windowsCompose());
    const Shown alone = showDialog([](const QColor& margin) { return margin == QColor(Qt::white); });
    EXPECT_EQ(alone.margin, QColor(Qt::white)) << qPrintable(alone.margin.name());

    // A compositing manager: the shadow darkens the white, never to black.
    QProcess compositor;
    compositor.start(program, QStringList());
    ASSERT_TRUE(compositor.waitForStarted());
    ASSERT_TRUE(OV2::test::spinUntil([] { return OV2::windowsCompose(); }));
    // A shadow over the white: darker, never black (a first composed frame
    // may be, before the compositor has drawn what is under the dialog).
    const Shown composed = showDialog([](const QColor& margin) {
        return margin.red() < 255 && margin.red() > 0x40 && margin.red() == margin.blue();
    });
    EXPECT_LT(composed.margin.red(), 255) << qPrintable(composed.margin.name());
    EXPECT_GT(composed.margin.red(), 0x40) << qPrintable(composed.margin.name());
    EXPECT_EQ(composed.margin.red(), composed.margin.blue());

    // Stopped, it is asked again.
    compositor.terminate();
    ASSERT_TRUE(compositor.waitForFinished());
    EXPECT_TRUE(OV2::test::spinUntil([] { return !OV2::windowsCompose(); }));
}

} // namespace
