// An operator's shader that never ends its loop, on a player of the running
// program: as the player's source and as its group's post-shader. It is
// switched off with a message that names it, its row shows it off, the GUI
// thread keeps answering and the frames keep coming.

#include "app/Groups/groupbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/layers/support_layersfixture.h"
#include "app/media/mediacontroller.h"
#include "app/support_dialogs.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/glworker.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace OV2::test {
namespace {

class SlowShadersTest : public LayersTest
{
protected:
    // A copy of a shader of the test data in the test's own folder.
    QString copyOfDataShader(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/isf/") + name, path));
        return path;
    }

    // A player in the current group, as its group object.
    PlayerGroupObject* addPlayerObject()
    {
        PlayerBackend* backend = addPlayer(0.1f);
        if (!backend)
            return nullptr;
        for (AbstractGroupObject* o : edited().currentGroupContent()->allGroupObjects())
            if (auto* p = dynamic_cast<PlayerGroupObject*>(o); p && p->backend() == backend)
                return p;
        return nullptr;
    }

    std::shared_ptr<const ShaderEffectSummary> summary(GLShaderEffectId id) const
    {
        return window->glManager()->shaderEffectSummary(id);
    }

    // The shader-error messages the operator was shown that name the file.
    int messagesNaming(const QString& file) const
    {
        return int(std::count_if(m_dialogs.requests.begin(), m_dialogs.requests.end(),
                                 [&](const DialogChoiceParameters& p) {
                                     return p.title == QStringLiteral("Shader switched off") && p.text.contains(file);
                                 }));
    }

    // While running, the longest the GUI thread went without serving a
    // timer of 10 ms.
    class GuiAnswers
    {
    public:
        GuiAnswers()
        {
            m_clock.start();
            m_timer.setInterval(10);
            QObject::connect(&m_timer, &QTimer::timeout, [this] {
                m_longest = std::max(m_longest, m_clock.restart());
            });
            m_timer.start();
        }
        qint64 longestGapMs() const { return m_longest; }

    private:
        QTimer m_timer;
        QElapsedTimer m_clock;
        qint64 m_longest = 0;
    };

    // Ten more frames are rendered, asked for the way an edit asks.
    static bool framesKeepComing()
    {
        GLWorker* worker = GLWorker::instance();
        if (!worker)
            return false;
        const std::uint64_t before = worker->renderedFrames();
        return spinUntil([&] {
            worker->requestFrame();
            return worker->renderedFrames() >= before + 10;
        });
    }

    QTemporaryDir m_dir;
    DialogRecorder m_dialogs;
};

TEST_F(SlowShadersTest, AnEndlessShaderSourceOnAPlayerIsSwitchedOffAndTheShowGoesOn)
{
    ASSERT_TRUE(m_dir.isValid());
    PlayerGroupObject* player = addPlayerObject();
    ASSERT_NE(player, nullptr);
    MediaController* media = window->mediaController();
    const ConnectedPlayer connected = MediaController::playerOf(*player);
    const QString path = copyOfDataShader(QStringLiteral("Endless.fs"));

    GuiAnswers answers;
    media->addFileSourceToPlayer(path, connected);
    OV_Source* source = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (source = media->sourceOfPlayer(connected)) != nullptr; }));
    const GLShaderEffectId effect = media->shaderEffectOf(source->mediaId());
    ASSERT_FALSE(effect.isNull());

    ASSERT_TRUE(spinUntil([&] { return messagesNaming(QStringLiteral("Endless.fs")) == 1; }))
        << "no message names the shader";
    const auto s = summary(effect);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->switchedOff);
    EXPECT_TRUE(s->errorMessage.contains(QStringLiteral("Endless.fs"))) << s->errorMessage.toStdString();
    // The source's panel tells why it draws nothing.
    ASSERT_NE(source->shaderBackend(), nullptr);
    EXPECT_TRUE(source->shaderBackend()->errorMessage().contains(QStringLiteral("switched off")))
        << source->shaderBackend()->errorMessage().toStdString();

    EXPECT_TRUE(framesKeepComing());
    // Switched off once: the frames after it never draw it again.
    EXPECT_EQ(messagesNaming(QStringLiteral("Endless.fs")), 1);
    EXPECT_LT(answers.longestGapMs(), 3000) << "the GUI thread stopped answering";
}

TEST_F(SlowShadersTest, AnEndlessPostShaderOfThePlayersGroupIsSwitchedOffInItsRowAndTheShowGoesOn)
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_NE(addPlayerObject(), nullptr);
    // A face beside it: the group draws something for its shader to work on.
    ASSERT_FALSE(addFace(edited().currentGroupContent()->groupId, -0.6f, -0.6f, 0.4f).isNull());
    PostshaderListBackend* list = edited().currentGroupContent()->groupBackend()->postshadersListBackend();
    ASSERT_NE(list, nullptr);
    const QString path = copyOfDataShader(QStringLiteral("EndlessPost.fs"));

    GuiAnswers answers;
    list->addShadersUndoably({path});
    ASSERT_TRUE(spinUntil([&] { return list->count() == 1 && !list->effectAt(0).isNull(); }));
    const GLShaderEffectId effect = list->effectAt(0);

    ASSERT_TRUE(spinUntil([&] { return messagesNaming(QStringLiteral("EndlessPost.fs")) == 1; }))
        << "no message names the shader";
    // Its row's switch shows it off, and the render side keeps it off.
    EXPECT_TRUE(spinUntil([&] { return !list->isShaderActivated(0); }));
    const auto s = summary(effect);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->switchedOff);

    EXPECT_TRUE(framesKeepComing());
    EXPECT_EQ(messagesNaming(QStringLiteral("EndlessPost.fs")), 1);
    EXPECT_LT(answers.longestGapMs(), 3000) << "the GUI thread stopped answering";

    // Switched on again, it is tried again and switched off again.
    list->setShaderActivated(0, true);
    EXPECT_TRUE(spinUntil([&] {
        GLWorker::instance()->requestFrame();
        return messagesNaming(QStringLiteral("EndlessPost.fs")) == 2 && !list->isShaderActivated(0);
    }));
    EXPECT_TRUE(framesKeepComing());
}

} // namespace
} // namespace OV2::test

ORVANE_LAYERS_TEST_MAIN
