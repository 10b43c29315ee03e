// The frameless dialogs' frame: a translucent dialog's window is a raster
// surface created with a visual with alpha (its creation then skips the walk
// over the GL frame buffer configurations); an opaque one keeps the default
// surface, able to hold GL children.
#include "app/Help/dialogframe.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

namespace {

struct FrameCase
{
    const char* name;
    std::function<void(QDialog*, QWidget* panel)> frame;
    bool translucent;
};

TEST(DialogFrame, TranslucentDialogsAreRasterWindowsWithAlpha)
{
    const FrameCase cases[] = {
        {"panel shadow", [](QDialog* d, QWidget* panel) { OV2::makeFramelessDialogWithPanelShadow(d, panel); }, true},
        {"effect, translucent", [](QDialog* d, QWidget*) { OV2::makeFramelessDialog(d, true); }, true},
        {"effect, opaque", [](QDialog* d, QWidget*) { OV2::makeFramelessDialog(d, false); }, false},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        dialog.resize(240, 160);
        auto* layout = new QVBoxLayout(&dialog);
        auto* panel = new QLabel(QStringLiteral("panel"), &dialog);
        layout->addWidget(panel);
        c.frame(&dialog, panel);
        dialog.show();
        ASSERT_TRUE(OV2::test::spinUntil([&] { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); }));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(dialog.testAttribute(Qt::WA_TranslucentBackground), c.translucent);
        QWindow* window = dialog.windowHandle();
        if (c.translucent) {
            EXPECT_EQ(window->surfaceType(), QSurface::RasterSurface);
            // The format of the window as created: on X its visual has alpha.
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                EXPECT_EQ(window->format().alphaBufferSize(), 8);
        } else {
            EXPECT_NE(window->surfaceType(), QSurface::RasterSurface);
        }
    }
}

} // namespace
