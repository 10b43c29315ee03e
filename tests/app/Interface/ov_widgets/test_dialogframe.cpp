// The frameless dialogs' frame: a translucent dialog's window is a raster
// surface created with a visual with alpha (its creation then skips the walk
// over the GL frame buffer configurations); an opaque one keeps the default
// surface, able to hold GL children. A translucent dialog's drawn shadow is
// the drop shadow effect's, within rounding. Where nothing composes windows
// a translucent dialog is an opaque raster window cut to its panel.
#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Help/windowcompositing.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDialog>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

// The answer a test gave to windowsCompose(), asked of the server again
// after it.
struct ComposeAnswer
{
    explicit ComposeAnswer(bool composes) { OV2::overrideWindowsCompose(composes); }
    ~ComposeAnswer() { OV2::overrideWindowsCompose(std::nullopt); }
    ComposeAnswer(const ComposeAnswer&) = delete;
    ComposeAnswer& operator=(const ComposeAnswer&) = delete;
};

TEST(DialogFrame, TranslucentDialogsAreRasterWindowsWithAlphaWhereWindowsCompose)
{
    enum class Window { Alpha, Cut, Opaque };
    const struct
    {
        const char* name;
        bool translucent;
        bool composes;
        Window window;
    } cases[] = {
        {"translucent, composed", true, true, Window::Alpha},
        {"translucent, nothing composes", true, false, Window::Cut},
        {"opaque", false, true, Window::Opaque},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposeAnswer answer(c.composes);
        QDialog dialog;
        dialog.resize(240, 160);
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(11, 11, 11, 11);
        auto* panel = new QLabel(QStringLiteral("panel"), &dialog);
        layout->addWidget(panel);
        OV2::makeFramelessDialog(&dialog, c.translucent);
        dialog.show();
        ASSERT_TRUE(OV2::test::spinUntil([&] { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); }));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(dialog.testAttribute(Qt::WA_TranslucentBackground), c.window == Window::Alpha);
        QWindow* window = dialog.windowHandle();
        EXPECT_EQ(window->surfaceType() == QSurface::RasterSurface, c.window != Window::Opaque);
        // The format of the window as created: on X its visual has alpha.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            EXPECT_EQ(window->format().alphaBufferSize() == 8, c.window == Window::Alpha);
        const QRegion mask = dialog.mask();
        if (c.window != Window::Cut) {
            EXPECT_TRUE(mask.isEmpty());
            continue;
        }
        // Cut to the panel's rounded outline: the margin and the corners'
        // outside are out, the panel's edges in.
        const QRect p = panel->geometry();
        EXPECT_FALSE(mask.contains(QPoint(p.left() - 1, p.center().y())));
        EXPECT_FALSE(mask.contains(p.topLeft()));
        EXPECT_TRUE(mask.contains(QPoint(p.left(), p.center().y())));
        EXPECT_TRUE(mask.contains(QPoint(p.right(), p.center().y())));
        EXPECT_TRUE(mask.contains(QPoint(p.center().x(), p.bottom())));
        EXPECT_TRUE(mask.contains(p.topLeft() + QPoint(OV2::PanelRadius, OV2::PanelRadius)));
        // The outline follows the panel as the layout moves it.
        dialog.resize(300, 200);
        ASSERT_TRUE(OV2::test::spinUntil([&] { return panel->width() == 300 - 22; }));
        EXPECT_TRUE(dialog.mask().contains(QPoint(panel->geometry().right(), panel->geometry().center().y())));
        EXPECT_FALSE(dialog.mask().contains(QPoint(panel->geometry().right() + 1, panel->geometry().center().y())));
    }
}

// A rounded panel in the dialog's margins, a square strip over its top
// corners (as the title bars are) and a line of text: the shadow comes from
// the alpha of all of them. A panel style of its own replaces the content
// panel's.
void buildPanel(QDialog* dialog, QSize size, int margin, const char* panelStyle = nullptr)
{
    dialog->resize(size);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(margin, margin, margin, margin);
    auto* panel = new QWidget(dialog);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(panelStyle ? QString::fromLatin1(panelStyle)
                                    : OV2::contentPanelStyle(QStringLiteral("QWidget#panel")));
    outer->addWidget(panel);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QWidget(panel);
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, QColor(0x34, 0x34, 0x34));
    strip->setPalette(palette);
    strip->setFixedHeight(24);
    inner->addWidget(strip);
    inner->addWidget(new QLabel(QStringLiteral("A question?"), panel));
}

QImage shownImage(QDialog* dialog)
{
    dialog->show();
    EXPECT_TRUE(OV2::test::spinUntil([&] { return dialog->windowHandle() && dialog->windowHandle()->isExposed(); }));
    return dialog->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(DialogFrame, DrawnShadowIsTheEffectsShadow)
{
    struct Case
    {
        const char* name;
        QSize size;
        int margin;
    };
    // Odd and even sizes: the blur pairs pixels from the image's origin.
    const Case cases[] = {{"choice box", {322, 178}, 11}, {"odd size", {301, 157}, 9}, {"no margin", {240, 160}, 0}};
    // The dialog's own pixels, grabbed: the same whether or not the screen
    // composes them.
    ComposeAnswer answer(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog reference;
        buildPanel(&reference, c.size, c.margin);
        reference.setWindowFlag(Qt::FramelessWindowHint, true);
        reference.setAttribute(Qt::WA_TranslucentBackground);
        auto* effect = new QGraphicsDropShadowEffect(&reference);
        effect->setBlurRadius(20);
        effect->setOffset(0, 0);
        effect->setColor(QColor(0, 0, 0, 220));
        reference.setGraphicsEffect(effect);
        QDialog drawn;
        buildPanel(&drawn, c.size, c.margin);
        OV2::makeFramelessDialog(&drawn, true);
        const QImage expected = shownImage(&reference);
        const QImage actual = shownImage(&drawn);
        ASSERT_EQ(actual.size(), expected.size());
        // Drawn in two steps where the effect composes once: an edge pixel
        // of the panel over the shadow may round the other way, never more.
        int worst = 0;
        QPoint where(-1, -1);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = actual.pixel(x, y);
                const QRgb e = expected.pixel(x, y);
                const int d = std::max({std::abs(qAlpha(a) - qAlpha(e)), std::abs(qRed(a) - qRed(e)),
                                        std::abs(qGreen(a) - qGreen(e)), std::abs(qBlue(a) - qBlue(e))});
                if (d > worst) {
                    worst = d;
                    where = QPoint(x, y);
                }
            }
        EXPECT_LE(worst, 1) << "at " << where.x() << "," << where.y();
        // The shadow is there: darker than nothing just outside the panel.
        if (c.margin > 2)
            EXPECT_GT(qAlpha(actual.pixel(c.margin - 2, c.size.height() / 2)), 0);
    }
}

// The shadow is left out only under what the children cover opaquely: under
// a half-transparent panel it still darkens the panel. (A size of its own:
// shadows are kept by size and layout, and a dialog class keeps its look.)
TEST(DialogFrame, TheShadowShowsUnderAHalfTransparentPanel)
{
    const QSize size(326, 182);
    const int margin = 11;
    QDialog drawn;
    buildPanel(&drawn, size, margin, "QWidget#panel { background-color: rgba(44, 44, 44, 128); }");
    OV2::makeFramelessDialog(&drawn, true);
    const QImage shown = shownImage(&drawn);
    // Inside the panel, clear of its strip and text.
    const QPoint inside(size.width() - margin - 20, size.height() - margin - 10);
    EXPECT_GT(qAlpha(shown.pixel(inside)), 128 + 20);
}

} // namespace
