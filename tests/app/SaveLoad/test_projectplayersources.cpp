// A project whose players were made by copying one saved player's records
// with new identifiers, as a script does: every copy names the picture
// source in its own record, while the source's list of players still names
// only the first. Opened in the running window, every player shows the
// picture on the canvas, and the load's message tells the disagreement.
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/media/mediacontroller.h"
#include "support_installedwindow.h"

#include <QColor>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace OV2;
using namespace OV2::test;

namespace {

constexpr int kPlayers = 8;
const QColor kPicture(20, 200, 40);

// A point inside each of the fixture's players, in canvas coordinates (two
// rows of four squares), away from the centre's mark.
Coordinates insidePlayer(int index)
{
    const int column = index % 4;
    const int row = index / 4;
    return Coordinates(-1.2f + 0.8f * float(column), 0.45f - 1.0f * float(row));
}

bool nearPicture(const QColor& c)
{
    return std::abs(c.red() - kPicture.red()) < 24 && std::abs(c.green() - kPicture.green()) < 24
           && std::abs(c.blue() - kPicture.blue()) < 24;
}

class ProjectPlayerSources : public InstalledMainWindowTest
{
protected:
    // The fixture written beside a picture of one colour, its path put in
    // the source's record.
    QString writeProject()
    {
        const QString picture = dir.filePath(QStringLiteral("picture.png"));
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(kPicture);
        EXPECT_TRUE(image.save(picture));
        QFile fixture(QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/replicatedplayers/players.ov"));
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
        QByteArray text = fixture.readAll();
        text.replace("@PICTURE@", picture.toUtf8());
        const QString path = dir.filePath(QStringLiteral("players.ov"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return path;
    }

    // How many players show the picture's pixels in the canvas's frame: the
    // most of a small box inside each, past the canvas's grid lines.
    int playersShowingThePicture(QString* report) const
    {
        OV_CanvasDrawWidget* canvas = window->canvas();
        if (!canvas)
            return 0;
        const QImage shot = canvas->grabFramebuffer();
        if (shot.isNull())
            return 0;
        const qreal ratio = shot.width() / double(canvas->width());
        int showing = 0;
        report->clear();
        for (int i = 0; i < kPlayers; ++i) {
            const Coordinates w = canvas->canvasToWidget(insidePlayer(i));
            const int cx = int(w.x * ratio);
            const int cy = int(w.y * ratio);
            int near = 0;
            int all = 0;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    ++all;
                    if (nearPicture(shot.pixelColor(cx + dx, cy + dy)))
                        ++near;
                }
            if (2 * near > all)
                ++showing;
            *report += QStringLiteral(" player %1: %2 at (%3, %4);")
                           .arg(i + 1)
                           .arg(shot.pixelColor(cx, cy).name())
                           .arg(cx)
                           .arg(cy);
        }
        return showing;
    }
};

} // namespace

TEST_F(ProjectPlayerSources, EveryCopiedPlayerShowsThePictureAndTheLoadSaysTheRecordsDisagree)
{
    const QString path = writeProject();
    bool loaded = false;
    window->projectManager()->openProject(path, [&] { loaded = true; });
    ASSERT_TRUE(spinUntil([&] { return loaded; }, 60000));

    OV_Source* picture = nullptr;
    for (OV_Source* s : MediaController::instance()->sources())
        if (s->kind() == SourceKind::Image)
            picture = s;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->connectedPlayers().size(), std::size_t(kPlayers));

    QString report;
    spinUntil([&] { return playersShowingThePicture(&report) == kPlayers; });
    EXPECT_EQ(playersShowingThePicture(&report), kPlayers) << report.toStdString();

    // One line of the load's message names the source and the seven copies
    // its list left out.
    const QStringList told = projectLoadingRegistry().leftOut();
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told.front().startsWith(QStringLiteral("7 player(s) name the source \"%1\"").arg(picture->name())))
        << told.front().toStdString();
}
