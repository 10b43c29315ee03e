// The QML view host under Qt Quick's software adaptation, as the start-up
// chooses it on a software rasteriser: a view laid out while hidden (as the
// main window's panels are before its first show) draws its document at
// its first show and at each later one, in its own image and in its
// window's picture.

#include "app/graphicscheck.h"
#include "app/qml/qmldialog.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

namespace test_qmldialog_software {

class SoftwareQmlView : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        qunsetenv("QT_QUICK_BACKEND");
        OV2::chooseQuickBackend(QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"));
    }
    QUrl document(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("Doc%1.qml").arg(++m_count));
        OV2::test::writeAll(path, text);
        return QUrl::fromLocalFile(path);
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(SoftwareQmlView, AViewLaidOutWhileHiddenDrawsItsDocumentAtEachShow)
{
    QWidget host;
    host.resize(400, 300);
    auto* view = new OV2::QmlWidget(document("import QtQuick 2.15\nRectangle { color: \"#00ff00\" }\n"), &host,
                                    [](OV2::QmlWidget*) {});
    view->hide();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 30000));
    ASSERT_TRUE(view->quickWindow()->rendererInterface());
    ASSERT_EQ(view->quickWindow()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);

    struct Step
    {
        QSize size;
        QPoint at;
    };
    // The first show, then a show after another resize while hidden.
    for (const Step& step : {Step {{120, 80}, {10, 10}}, Step {{60, 50}, {200, 100}}}) {
        view->hide();
        view->resize(step.size);
        view->move(step.at);
        QCoreApplication::processEvents();
        view->show();
        ASSERT_TRUE(view->rootObject());
        EXPECT_EQ(view->rootObject()->size(), QSizeF(step.size));
        QImage picture;
        EXPECT_TRUE(OV2::test::spinUntil([&] {
            picture = view->grabFramebuffer();
            return !picture.isNull() && picture.pixelColor(picture.width() / 2, picture.height() / 2)
                                            == QColor(0, 255, 0);
        })) << step.size.width() << "x" << step.size.height() << ": "
            << (picture.isNull() ? std::string("no image")
                                 : picture.pixelColor(picture.width() / 2, picture.height() / 2).name().toStdString());
        EXPECT_EQ(picture.size(), step.size * view->devicePixelRatioF());
        // What the window composes: the view's picture where the view lies.
        const QImage window = host.grab().toImage();
        const QPoint centre = step.at + QPoint(step.size.width() / 2, step.size.height() / 2);
        EXPECT_EQ(window.pixelColor(centre * host.devicePixelRatioF()), QColor(0, 255, 0))
            << step.size.width() << "x" << step.size.height();
    }
}

} // namespace test_qmldialog_software
