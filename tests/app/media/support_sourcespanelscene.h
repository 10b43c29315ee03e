#pragma once

// A running render pipeline with the sources panel and its media controller,
// connected as the main window connects them: the scene the sources panel
// tests start from, with no sequence. A test that makes a sequence first
// starts rendering, makes it, then calls startPanel(); stopPanel() undoes
// all of it.

#include "app/support_playerscene.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/Interface/ov_mediapanel/sourceblueprint.h"
#include "app/media/mediacontroller.h"
#include "app/media/sourcespanelconnection.h"
#include "src/core/base/threadawarelocker.h"
#include "src/media/media.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace OV2::test {

class SourcesPanelScene : public PlayerScene
{
protected:
    void SetUp() override
    {
        startRendering();
        if (HasFatalFailure())
            return;
        startPanel();
    }
    void TearDown() override { stopPanel(); }

    void startPanel(const MediaController::Services& services = MediaController::Services())
    {
        ASSERT_TRUE(dir.isValid());
        panel = std::make_unique<OV_SourcesBinPanel>();
        controller = std::make_unique<MediaController>(gl.get(), services);
        connectSourcesPanel(*panel, *controller);
    }

    // The controller, the panel and the render side, in that order, and the
    // settings panel maker a test may have installed.
    void stopPanel()
    {
        if (gl)
            gl->setRenderingEnabled(false);
        controller.reset();
        OV_Source::setSettingsPanelMaker({});
        if (gl)
            gl->waitForPendingTasks();
        panel.reset();
        stopRendering();
    }

    // A small picture of one colour in the test's folder.
    QString image(const QString& name, const QColor& colour = Qt::red, int w = 8, int h = 4,
                  QImage::Format format = QImage::Format_ARGB32)
    {
        QImage picture(w, h, format);
        picture.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }
    QString png(const QString& name) { return image(name, Qt::red, 8, 4, QImage::Format_RGB32); }

    // The source an add call made, once its identifier comes back.
    OV_Source* added(const std::function<void(MediaController::SourceCallback)>& add)
    {
        MediaID made;
        add([&](MediaID id) { made = id; });
        EXPECT_TRUE(spinUntil([&] { return !made.isNull(); }));
        return made.isNull() ? nullptr : controller->sourceById(made);
    }

    // A source made again from its record: true once the completion has
    // come (it comes once), the render side's tasks for it done and the
    // GUI thread's queued answers delivered.
    bool restore(const SourceBlueprint& bp)
    {
        int done = 0;
        controller->createSource(bp, [&] { ++done; });
        const bool ok = spinUntil([&] { return done > 0; });
        gl->waitForPendingTasks();
        QCoreApplication::processEvents();
        EXPECT_EQ(done, 1);
        return ok;
    }

    // Runs f on the render thread with the media of the identifier (null
    // when there is none), after the tasks already posted.
    template<class F>
    void withMedia(MediaID id, F f)
    {
        gl->waitForPendingTasks();
        gl->post([&] {
            ThreadAwareLocker guard;
            f(gl->media(id, guard));
        }, true);
    }

    QTemporaryDir dir;
    std::unique_ptr<OV_SourcesBinPanel> panel;
    std::unique_ptr<MediaController> controller;
};

} // namespace OV2::test
