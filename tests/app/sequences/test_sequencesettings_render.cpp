// A sequence's settings on a running render pipeline: its post-shaders are
// drawn on its scene and come back from its record, its transition shader
// gets a backend once built (or is refused), and its bindings are listed in
// order and bound again when its deletion is undone.
#include "app/Groups/groupbackend.h"
#include "app/Groups/postshaderblueprint.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderdialogbackend.h"
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/Sources/ov_shaderISF/transitionshaderbackend.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "app/sequences/sequenceblueprint.h"
#include "app/sequences/sequencesettings.h"
#include "app/sequences/sequencesgrid.h"
#include "app/qmlregistration.h"
#include "src/core/glshadereffect.h"
#include "src/core/scene.h"
#include "src/core/shaderfilesearch.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/qxmlputget.h"

#include "app/support_livebindings.h"
#include "app/support_playerscene.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

// Ignores its inputImage and writes opaque red at each pixel, so the output turns red whatever the
// scene below holds, and red at the centre can be taken as proof that the post-shader ran.
const char* const kRed = R"(/*{"INPUTS":[{"NAME":"inputImage","TYPE":"image"}]}*/
void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); })";

// The render core feeds the three first inputs; only softness is the
// operator's.
const char* const kTransition = R"(/*{"INPUTS":[{"NAME":"transitionBeginImage","TYPE":"image"},
{"NAME":"transitionEndImage","TYPE":"image"},{"NAME":"hasBeginTexture","TYPE":"bool"},
{"NAME":"softness","TYPE":"float","DEFAULT":0.5,"MIN":0,"MAX":1}]}*/
void main() {
    vec4 a = IMG_NORM_PIXEL(transitionBeginImage, isf_FragNormCoord);
    vec4 b = IMG_NORM_PIXEL(transitionEndImage, isf_FragNormCoord);
    gl_FragColor = hasBeginTexture ? mix(a, b, softness) : b;
})";

// Binds saved names again when they are live.
class BindingSide : public test::LiveBindingSide
{
public:
    // Keeps the list as it came before sorting it, so a test can compare the names and their order
    // with those saved. Each call replaces the last list. The names that are not live go back
    // through done, which is called before this returns.
    void applyBindings(std::vector<Binding> saved, std::function<void(std::vector<Binding>)> done) override
    {
        applied = saved;
        std::vector<Binding> unmatched;
        for (const Binding& b : saved)
            if (!isLive(b.command))
                unmatched.push_back(b);
        done(unmatched);
    }
    std::vector<Binding> applied;
};

// The two overloads bring descriptions and saved bindings down to the same list of names, in
// order, so a test can compare them with ==. A description's name and a saved binding's command
// are the same text.
std::vector<QString> namesOf(const std::vector<BindingDescription>& bindings)
{
    std::vector<QString> out;
    for (const BindingDescription& d : bindings)
        out.push_back(d.name);
    return out;
}

std::vector<QString> namesOf(const std::vector<Binding>& bindings)
{
    std::vector<QString> out;
    for (const Binding& b : bindings)
        out.push_back(b.command);
    return out;
}

// Adds to the player scene one edited sequence, its identifier and a temporary folder for shader
// files. The shader helpers wait for answers that may come after the call returns, so a test can
// go on line by line as if they were immediate.
class SequenceSettingsRender : public test::PlayerScene
{
protected:
    // The order matters: rendering starts first because the scene service is made from gl, and the
    // mapping and scene services are in place before the SequenceManager that relies on them. The
    // mapping services are read, completed and set back, so what was already set in them is kept.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        startRendering();
        MappingManager::Services services = MappingManager::services();
        SequenceManager::completeMappingServices(services);
        MappingManager::setServices(std::move(services));
        GLManager* manager = gl.get();
        SequenceManager::setSceneService(SequenceManager::sceneServiceOf(manager));
        undo = std::make_unique<UndoRedoStack>();
        sequences = std::make_unique<SequenceManager>();
        bool ready = false;
        // The answer may carry a null sequence. Then ready stays false, the wait runs out and the
        // set-up stops here instead of going on to read the identifier of a null pointer.
        sequences->createFirstSequence([&](SequenceBackend* s) { ready = s != nullptr; });
        ASSERT_TRUE(test::spinUntil([&] { return ready; }));
        sequence = sequences->editedSequence();
        sceneId = sequence->id();
    }
    // The presenter is cleared first, since those set by the tests write into vectors local to the
    // test body, which are gone by now. The scene service goes last, once rendering has stopped.
    void TearDown() override
    {
        GLShaderEffect::setShaderErrorPresenter({});
        stopRendering();
        SequenceManager::setSceneService({});
    }
    // Returns the full path of the file written in the fixture's temporary folder, ready to be
    // given to the settings.
    QString write(const QString& name, const char* text)
    {
        const QString path = dir.filePath(name);
        test::writeAll(path, text);
        return path;
    }
    // Tells an answer from a success: a refusal sets answered and ends the wait at once with
    // false, where waiting for added alone would run to the time limit.
    bool addPostshader(SequenceBackend* s, const QString& path)
    {
        bool added = false;
        bool answered = false;
        s->settings()->postshaderListBackend()->addShader(path, [&](bool ok) {
            added = ok;
            answered = true;
        });
        return test::spinUntil([&] { return answered; }) && added;
    }
    // Waits for both the callback and at least one transitionChanged. The spy is made before the
    // call, so a signal sent during it counts too. True means that the request was dealt with, not
    // that a transition is in place: the test of Broken.fs gets true as well.
    bool setTransition(SequenceBackend* s, const QString& path)
    {
        QSignalSpy changed(s->settings(), &SequenceSettings::transitionChanged);
        bool done = false;
        s->settings()->setTransition(path, GLShaderEffectId(), [&] { done = true; });
        return test::spinUntil([&] { return done && changed.count() > 0; });
    }
    // The red of the output's centre, once a frame is drawn.
    int centreRed()
    {
        // A null picture gives -1, a value no real pixel has, so that "no frame yet" is not taken
        // for "no red".
        const QImage picture = output();
        if (picture.isNull())
            return -1;
        return qRed(picture.pixel(picture.width() / 2, picture.height() / 2));
    }
    // The two answers leave a gap between them. kRed gives 255 and passes for red, an empty scene
    // gives 0 and passes for not red, while -1 or a value from 50 to 200 passes for neither and
    // keeps the wait going.
    bool outputTurns(bool red)
    {
        return test::spinUntil([&] {
            const int r = centreRed();
            return red ? r > 200 : (r >= 0 && r < 50);
        });
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SequenceSettingsRender, APostshaderIsDrawnOnTheSequencesSceneAndComesBackFromItsRecord)
{
    showSequence();
    // Sets the starting point: without it, the red seen after the shader is added could have been
    // there before.
    ASSERT_TRUE(outputTurns(false)) << "an empty sequence draws no red";
    const QString red = write(QStringLiteral("red.fs"), kRed);
    ASSERT_TRUE(addPostshader(sequence, red));
    EXPECT_TRUE(outputTurns(true));

    // The record, written as "sequenceSettings" and read back.
    const auto record = sequence->settings()->blueprint();
    ASSERT_EQ(record->postshaders.size(), 1u);
    EXPECT_EQ(record->postshaders[0]->shader->path, red);
    QByteArray xml;
    {
        // The record writes itself inside an open element, so a wrapping one is needed to have a
        // single root to parse. The inner block ends the writer before the bytes are read.
        QXmlStreamWriter w(&xml);
        w.writeStartElement(QStringLiteral("sequence"));
        record->writeXml(w);
        w.writeEndElement();
    }
    XmlElement root;
    ASSERT_TRUE(XmlElement::parse(xml, root));
    QXmlGet cursor(root);
    // The cursor stands on the wrapping element, not on the record's own: readXml finds its
    // element below it.
    const auto read = SequenceSettingsBlueprint::readXml(cursor);

    PostshaderListBackend* list = sequence->settings()->postshaderListBackend();
    // Takes the live shader away and waits for the red to go, so that what is drawn after the load
    // can only come from the record that was read.
    list->removeShader(0);
    EXPECT_TRUE(outputTurns(false));
    bool loaded = false;
    sequence->settings()->loadBlueprint(*read, [&] { loaded = true; });
    ASSERT_TRUE(test::spinUntil([&] { return loaded; }));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->shaderPath(0), red);
    EXPECT_TRUE(outputTurns(true)) << "the loaded shader is drawn again";
    // Checks that the list and the settings agree: the effect listed at 0 after the load is one
    // the settings can find.
    EXPECT_NE(sequence->settings()->getPostshader(list->effectAt(0)), nullptr);

    // A copy of the sequence has a shader of its own under a new effect.
    const auto copy = sequence->blueprint();
    // Changed in the record only. If the record shared its shader with the live list, the check
    // below would see it switched off.
    copy->settings->postshaders[0]->enabled = false;
    EXPECT_TRUE(list->isShaderActivated(0)) << "the record is a copy, not the list's own";
}

TEST_F(SequenceSettingsRender, TheTransitionIsAdoptedOnceBuiltAndRefusedWhenItDoesNot)
{
    std::vector<QString> shown;
    // Keeps the titles of all errors presented from here on. The later comparison expects exactly
    // one, so it also proves that neither the builds that succeed nor the file that is gone
    // present anything.
    GLShaderEffect::setShaderErrorPresenter([&shown](const QString& title, const QString&) { shown.push_back(title); });
    SequenceSettings* settings = sequence->settings();
    // Named before the transition is made, because the sequence's name is part of the command
    // names checked below.
    sequence->assignName(QStringLiteral("Intro"));

    ASSERT_TRUE(setTransition(sequence, write(QStringLiteral("Soft.fs"), kTransition)));
    TransitionShaderBackend* transition = settings->transition();
    ASSERT_NE(transition, nullptr);
    EXPECT_TRUE(transition->isCompiled());
    EXPECT_EQ(transition->name(), QStringLiteral("Soft"));
    ASSERT_EQ(transition->uniformCount(), 1) << "the render side's own inputs get no parameter";
    UniformBackend* softness = transition->uniforms().front().get();
    const QString value = QStringLiteral("Sequencer / Sequences / Intro / Transition / softness / Value");
    AssignableAction* action = softness->assignableInterface()->action(int(SharedConstants::UniformAction::SetValue));
    EXPECT_EQ(action->commandName(), value);
    // Only the last signal is compared, and one or more are accepted: what counts is the name the
    // action ends up with, which the signal carries as its first argument.
    QSignalSpy renamed(action, &AssignableAction::nameChanged);
    sequence->assignName(QStringLiteral("Verse"));
    ASSERT_GE(renamed.count(), 1) << "a rename renames the commands at once";
    EXPECT_EQ(renamed.last().at(0).toString(), QStringLiteral("Sequencer / Sequences / Verse / Transition / softness / Value"));

    // Its values are in the record and come back with it.
    softness->setValue(80.f);
    const auto record = settings->transitionBlueprint();
    ASSERT_TRUE(record->shader);
    EXPECT_EQ(quint32(record->shader->id), transition->id().value());
    ASSERT_EQ(record->shader->uniforms.size(), 1u);
    EXPECT_FLOAT_EQ(anyCast<float>(record->shader->uniforms[0]->animableParameters.value), 0.8f);
    // Moves the live value away from the recorded one; otherwise finding 80 after the load would
    // prove nothing.
    softness->setValue(10.f);
    QSignalSpy changed(settings, &SequenceSettings::transitionChanged);
    bool loaded = false;
    settings->loadTransitionBlueprint(record, [&] { loaded = true; });
    // Both conditions are needed: the callback tells that the load was answered, the signal that
    // the transition was replaced.
    ASSERT_TRUE(test::spinUntil([&] { return loaded && changed.count() > 0; }));
    ASSERT_NE(settings->transition(), nullptr);
    EXPECT_EQ(settings->transition()->id(), GLShaderEffectId(quint32(record->shader->id))) << "under the same identifier";
    EXPECT_FLOAT_EQ(settings->transition()->uniforms().front()->value(), 80.f);

    // A file that is missing changes nothing; one that does not build is
    // shown and clears the transition; "(none).fs" clears it.
    const GLShaderEffectId kept = settings->transition()->id();
    bool done = false;
    settings->setTransition(dir.filePath(QStringLiteral("Gone.fs")), GLShaderEffectId(), [&] { done = true; });
    // Checked without waiting: a path with no file behind it is answered within the call, and the
    // transition in place keeps its identifier.
    EXPECT_TRUE(done);
    ASSERT_NE(settings->transition(), nullptr);
    EXPECT_EQ(settings->transition()->id(), kept);

    ASSERT_TRUE(setTransition(sequence, write(QStringLiteral("Broken.fs"), "/*{}*/ void main() { undeclared; }")));
    // The helper returns after one transitionChanged and the answer, which does not yet say that
    // the transition was cleared, so this is waited for on its own.
    ASSERT_TRUE(test::spinUntil([&] { return settings->transition() == nullptr; }));
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("Shader error")});
    // A record is still returned when there is no transition; it is its shader that is empty. Code
    // reading a record must test shader before using it.
    EXPECT_FALSE(settings->transitionBlueprint()->shader);

    // Puts a transition back, so that the clearing checked next has something to clear.
    ASSERT_TRUE(setTransition(sequence, write(QStringLiteral("Soft.fs"), kTransition)));
    ASSERT_NE(settings->transition(), nullptr);
    // The folder does not exist, so it is the file name that decides, not a file on disk. The
    // settings' side is cleared within the call, and an empty callback is accepted.
    settings->setTransition(QStringLiteral("/nowhere/(none).fs"), GLShaderEffectId(), {});
    EXPECT_EQ(settings->transition(), nullptr);
    EXPECT_TRUE(test::spinUntil([&] {
        // The guard is made inside the lambda, so it covers both the lookup of the scene and the
        // reading of its transition, and is let go between two tries while the render side catches
        // up.
        ThreadAwareLocker guard;
        Scene* scene = gl->scene(sceneId, guard);
        return scene && scene->transition() == nullptr;
    })) << "and the render side's too";
}

// A saved transition's shader is asked for through the settings' asset
// tables: a moved file is listed missing and leaves no transition until it
// is located, then comes back under its identifier with its values; a file
// found in the project's folder is read from there.
TEST_F(SequenceSettingsRender, ASavedTransitionMissingIsListedAndLocatedOneFoundNearTheProjectIsReadFromThere)
{
    SequenceSettings* settings = sequence->settings();
    ASSERT_TRUE(setTransition(sequence, write(QStringLiteral("Soft.fs"), kTransition)));
    // Set before the record is taken, and away from the shader's default of 0.5, so the value
    // found after the relocation must come from the record.
    settings->transition()->uniforms().front()->setValue(80.f);
    const auto record = settings->transitionBlueprint();
    ASSERT_TRUE(record->shader);
    const GLShaderEffectId savedId(quint32(record->shader->id));
    // Nothing live is left from here on: a transition seen later was made from the record.
    settings->clearTransition();
    ASSERT_EQ(settings->transition(), nullptr);

    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString gone = elsewhere.filePath(QStringLiteral("Moved.fs"));
    // No file of this name is written in either temporary folder, so a search by name cannot find
    // one by chance.
    record->shader->path = gone;
    bool loaded = false;
    settings->loadTransitionBlueprint(record, [&] { loaded = true; });
    // The load is answered even though its shader cannot be found. Only the callback is waited
    // for, as the transition stays null.
    ASSERT_TRUE(test::spinUntil([&] { return loaded; }));
    ASSERT_EQ(settings->missingAssets().count(gone), 1u);
    EXPECT_EQ(settings->missingAssets().at(gone).kind, ShaderAssetKind);
    EXPECT_EQ(settings->transition(), nullptr);

    const QString found = write(QStringLiteral("Located.fs"), kTransition);
    QSignalSpy changed(settings, &SequenceSettings::transitionChanged);
    bool relocated = false;
    // The entry is looked up by the path that was saved, and the new file may have another name.
    // The identifier and the values still come from the record that was waiting, not from the
    // file.
    settings->relocateAsset(gone, found, [&] { relocated = true; });
    ASSERT_TRUE(test::spinUntil([&] { return relocated && changed.count() > 0; }));
    ASSERT_NE(settings->transition(), nullptr);
    EXPECT_EQ(settings->transition()->id(), savedId) << "under its saved identifier";
    EXPECT_FLOAT_EQ(settings->transition()->uniforms().front()->value(), 80.f);
    EXPECT_TRUE(settings->missingAssets().empty());
    EXPECT_EQ(settings->transitionBlueprint()->shader->path, found) << "saved with the file it now reads";

    // The project's folder holds a file of the saved name.
    const QString beside = write(QStringLiteral("Beside.fs"), kTransition);
    const QString project = dir.path();
    // The folder is captured by value, so the provider does not depend on a local that may be gone
    // when it is called.
    setShaderSearchRootsProvider([project] {
        ShaderSearchRoots roots;
        roots.projectFolder = project;
        return roots;
    });
    // Takes the provider away at the end of the test, also when an ASSERT leaves it early, so that
    // later tests do not search this folder.
    struct Restore
    {
        ~Restore() { setShaderSearchRootsProvider({}); }
    } restore;
    // Only the file name matches: the folder in the record holds no Beside.fs, while the project's
    // folder has one.
    record->shader->path = elsewhere.filePath(QStringLiteral("Beside.fs"));
    // The signals counted for the relocation would otherwise satisfy the next wait before the load
    // has done anything.
    changed.clear();
    loaded = false;
    settings->loadTransitionBlueprint(record, [&] { loaded = true; });
    ASSERT_TRUE(test::spinUntil([&] { return loaded && changed.count() > 0; }));
    // Requests are kept under the path as saved, even when the file is read from elsewhere. Hence
    // this path counts as requested and not as missing, while the record written next holds the
    // path of the file found.
    EXPECT_TRUE(settings->hasRequested(record->shader->path));
    EXPECT_EQ(settings->missingAssets().count(record->shader->path), 0u);
    ASSERT_NE(settings->transition(), nullptr);
    EXPECT_EQ(settings->transitionBlueprint()->shader->path, QFileInfo(beside).absoluteFilePath());
}

TEST_F(SequenceSettingsRender, TheShippedFadeBuildsAsATransitionWithoutParameters)
{
    // While frames are drawn, as in the program.
    showSequence();
    // What a new sequence asks for, from the read-only data beside the program.
    EXPECT_TRUE(SequenceSettings::defaultTransitionPath().endsWith(QStringLiteral("/data/Shaders/Transitions/Fade.fs")));
    std::vector<QString> shown;
    GLShaderEffect::setShaderErrorPresenter([&shown](const QString& title, const QString&) { shown.push_back(title); });
    ASSERT_TRUE(setTransition(sequence, QStringLiteral(ORVANE_SOURCE_DIR "/data/Shaders/Transitions/Fade.fs")));
    // If the build failed, the message shows the first error title gathered by the presenter
    // above.
    ASSERT_NE(sequence->settings()->transition(), nullptr) << (shown.empty() ? "" : shown.front().toStdString());
    EXPECT_TRUE(sequence->settings()->transition()->isCompiled());
    EXPECT_EQ(sequence->settings()->transition()->uniformCount(), 0);
    EXPECT_TRUE(sequence->settings()->collectBindings().empty()) << "no post-shader and no parameter: nothing to bind";
}

namespace {

// The opposite of kRed: the two share no colour channel, so the red and blue of one pixel tell
// which sequence is seen there and how far the two are mixed.
const char* const kBlue = R"(/*{"INPUTS":[{"NAME":"inputImage","TYPE":"image"}]}*/
void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); })";

// The red and blue of a pixel of a frame.
struct Tint
{
    int red = -1;
    int blue = -1;
};

// Reads the pixel at column x of the middle row. The frame must not be null and x must lie inside
// it; playBlue checks the first and works out x from the width.
Tint tintAt(const QImage& frame, int x)
{
    const QRgb p = frame.pixel(x, frame.height() / 2);
    return {qRed(p), qBlue(p)};
}

} // namespace

// The operator picks a transition in the shader library's dialog (its
// "Transitions/" folder): it plays when the shown sequence changes, its
// picture is not the fade's, it is one undoable step, and removing it brings
// the fade back, one step too. A pick that does not build is told with its
// line and changes nothing.
TEST_F(SequenceSettingsRender, ATransitionPickedInTheLibraryPlaysInsteadOfTheFadeAndIsUndone)
{
    // A static initialised once, so the types are registered a single time even if the test is
    // repeated in one process, and before the QML dialog is made.
    static const bool qmlTypes = (registerQmlTypes(), true);
    (void)qmlTypes;
    // The render side hears of duration changes, as in the program.
    SequenceSettings::SceneCommands commands;
    GLManager* manager = gl.get();
    commands.setTransitionDuration = [manager](SceneID id, qint64 ms, std::function<void()> done) {
        manager->setSceneTransitionDuration(id, ms, std::move(done));
    };
    // The ends of the transitions reach what follows them (the media
    // controller, in the program).
    QObject endsContext;
    std::vector<SceneID> ended;
    commands.followTransitionEnd = [&](Scene& scene) {
        QObject::connect(&scene, &Scene::transitionEnded, &endsContext, [&ended](SceneID id) { ended.push_back(id); },
                         Qt::UniqueConnection);
    };
    SequenceSettings::setSceneCommands(commands);
    // Cancelling the dialog gives an empty path, which is how the chooser says that nothing was
    // picked.
    SequenceSettings::setTransitionChooser([] {
        QString path;
        return ShadersLibraryDialog::selectTransitionFile(path) ? path : QString();
    });
    // The commands hold references to locals of this test, and both hooks are static, so they
    // would outlive it. Being declared after those locals, this is destroyed before them, also
    // when an ASSERT returns early.
    struct Restore
    {
        ~Restore()
        {
            SequenceSettings::setTransitionChooser({});
            SequenceSettings::setSceneCommands({});
            delete ShadersLibraryDialog::forKind(QStringLiteral("transition"));
        }
    } restore;

    // Two sequences, red and blue, each with the fade of a new sequence.
    sequences->addSequenceAt(sequences->grids().front()->id(), QPoint(1, 0), false);
    // The added sequence becomes the edited one, which is how the test gets hold of it. The check
    // after this makes sure that it is not still the first.
    SequenceBackend* blue = sequences->editedSequence();
    ASSERT_NE(blue, sequence);
    ASSERT_TRUE(addPostshader(sequence, write(QStringLiteral("red.fs"), kRed)));
    ASSERT_TRUE(addPostshader(blue, write(QStringLiteral("blue.fs"), kBlue)));
    SequenceSettings* settings = blue->settings();
    // The fades of both sequences are built after the sequences are added; waiting here keeps a
    // late one from replacing what the test sets next.
    ASSERT_TRUE(test::spinUntil([&] { return settings->transition() && sequence->settings()->transition(); }));
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Fade"));
    // Long enough to be watched frame by frame.
    settings->setTransitionDurationMs(2500);
    showSequence();
    ASSERT_TRUE(outputTurns(true));

    // Shows the blue sequence after the red one; whether a frame of the
    // switch showed the two sides apart (the wipe) and whether one showed
    // them mixed alike (the fade).
    struct Seen
    {
        bool apart = false;
        bool mixedAlike = false;
        bool reachedBlue = false;
    };
    // Goes back to red first, so each call plays the same change from the same start. The frames
    // are looked at as they come, and the first two flags stay set once seen, since the state they
    // stand for lasts only part of the change.
    auto playBlue = [&] {
        Seen seen;
        gl->setDisplayedScene(sequence->id());
        EXPECT_TRUE(outputTurns(true));
        gl->setDisplayedScene(blue->id());
        test::spinUntil([&] {
            const QImage frame = output();
            if (frame.isNull())
                return false;
            // Reads one pixel near each edge, a twentieth of the width in: for a frame 640 wide,
            // columns 32 and 608.
            const Tint left = tintAt(frame, frame.width() / 20);
            const Tint right = tintAt(frame, frame.width() - frame.width() / 20);
            // In the middle of a wipe the left is already blue and the right still red. A fade
            // cannot give this, as it changes both edges together.
            if (left.blue > 200 && left.red < 50 && right.red > 200 && right.blue < 50)
                seen.apart = true;
            // Halfway through a fade both edges have red and blue near 127: the difference is
            // about 0 and both values are above 50. The limits leave out the first and last
            // frames, which are almost pure red or blue.
            if (std::abs(left.red - right.red) < 20 && left.red > 50 && left.red < 205 && left.blue > 50)
                seen.mixedAlike = true;
            // Stricter than the limits above, so that the watch does not stop while the end of a
            // fade is still being mixed.
            seen.reachedBlue = left.blue > 240 && right.blue > 240 && left.red < 15 && right.red < 15;
            return seen.reachedBlue;
        });
        return seen;
    };
    const Seen fade = playBlue();
    EXPECT_TRUE(fade.reachedBlue);
    // The last frame and the end signal are separate events, so the signal is waited for even
    // though blue was already seen.
    EXPECT_TRUE(test::spinUntil([&] { return std::count(ended.begin(), ended.end(), blue->id()) > 0; }))
        << "the fade's end reaches its follower";
    EXPECT_TRUE(fade.mixedAlike) << "the fade mixes the whole picture";
    EXPECT_FALSE(fade.apart);

    // Picked in the dialog: the library's transitions, Wipe chosen, Open.
    const QString wipe = ShadersLibraryDialog::forKind(QStringLiteral("transition"))->view()->rootObject()
                             ->findChild<ShaderDialogBackend*>(QStringLiteral("shaderDialogBackend"))
                             ->builtInFolder()
                         + QStringLiteral("Wipe.fs");
    bool picked = false;
    // selectTransition does not return until the dialog is closed, so the clicks must come from a
    // timer that fires while it is open. It looks every 10 ms until the dialog is visible.
    QTimer pick;
    pick.setInterval(10);
    QObject::connect(&pick, &QTimer::timeout, [&] {
        ShadersLibraryDialog* dialog = ShadersLibraryDialog::forKind(QStringLiteral("transition"));
        if (!dialog->isVisible())
            return;
        QQuickItem* root = dialog->view()->rootObject();
        auto* backend = root->findChild<ShaderDialogBackend*>(QStringLiteral("shaderDialogBackend"));
        // Stopped before the clicks, so that a second tick cannot choose again while the first is
        // being handled.
        pick.stop();
        const int index = int(backend->builtInShaders().indexOf(wipe));
        if (index < 0) {
            ADD_FAILURE() << "the library does not list " << wipe.toStdString();
            // Closes the dialog, or selectTransition would go on waiting for a choice and the test
            // would hang instead of failing.
            dialog->reject();
            return;
        }
        QMetaObject::invokeMethod(root, "clicked", Q_ARG(QVariant, index), Q_ARG(QVariant, 0));
        QMetaObject::invokeMethod(root, "open");
        picked = true;
    });
    pick.start();
    // All later counts start from here: the pick makes steps + 1, the removal steps + 2.
    const std::size_t steps = undo->doneCount();
    QSignalSpy changed(settings, &SequenceSettings::transitionChanged);
    settings->selectTransition();
    ASSERT_TRUE(picked);
    // The step is recorded once the shader is built, which may be after the dialog has closed.
    ASSERT_TRUE(test::spinUntil([&] { return undo->doneCount() == steps + 1; }));
    ASSERT_NE(settings->transition(), nullptr);
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Wipe"));
    const GLShaderEffectId chosen = settings->transition()->id();
    // Moved away from the default of 50, so the comparison with chosenRecord shows that the value
    // went through the undo, the redo and the removal, and was not simply set anew by the shader.
    settings->transition()->uniformByName(QStringLiteral("softness"))->setValue(20.f);
    const auto chosenRecord = settings->transitionBlueprint();

    const Seen wiped = playBlue();
    EXPECT_TRUE(wiped.reachedBlue);
    EXPECT_TRUE(wiped.apart) << "the wipe shows the new sequence on the left, the old one on the right";

    // One step: undone, the fade; redone, the wipe as it was made.
    undo->undoLastDoneAction();
    ASSERT_NE(settings->transition(), nullptr);
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Fade"));
    undo->redoLastUndoneAction();
    ASSERT_NE(settings->transition(), nullptr);
    EXPECT_EQ(settings->transition()->id(), chosen) << "under the same identifier";
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Wipe"));

    // Removing it brings the fade back, one step; with the fade, there is
    // nothing to remove.
    settings->removeTransition();
    ASSERT_TRUE(test::spinUntil([&] { return undo->doneCount() == steps + 2; }));
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Fade"));
    EXPECT_FALSE(playBlue().apart);
    // The second removal must leave no empty step behind. The undo that follows relies on it: it
    // has to undo the first removal and bring the wipe back.
    settings->removeTransition();
    EXPECT_EQ(undo->doneCount(), steps + 2);
    undo->undoLastDoneAction();
    ASSERT_NE(settings->transition(), nullptr);
    EXPECT_EQ(settings->transition()->id(), chosen);
    const auto back = settings->transitionBlueprint();
    ASSERT_TRUE(back->shader && chosenRecord->shader);
    ASSERT_EQ(back->shader->uniforms.size(), 1u);
    EXPECT_FLOAT_EQ(anyCast<float>(back->shader->uniforms[0]->animableParameters.value),
                    anyCast<float>(chosenRecord->shader->uniforms[0]->animableParameters.value))
        << "its values come back with it";
    undo->redoLastUndoneAction();
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Fade"));

    // A pick that does not build is told, with the line of its mistake, and
    // the fade stays; nothing is recorded.
    std::vector<QString> shown;
    // This time the text is kept and not the title, since the text holds the file and the line.
    GLShaderEffect::setShaderErrorPresenter([&shown](const QString&, const QString& text) { shown.push_back(text); });
    const std::size_t before = undo->doneCount();
    settings->chooseTransition(write(QStringLiteral("Broken.fs"), "/*{}*/\nvoid main() {\n    undeclared;\n}\n"));
    ASSERT_TRUE(test::spinUntil([&] { return !shown.empty(); }));
    EXPECT_TRUE(shown.front().contains(QStringLiteral("Broken.fs, line 3: "))) << shown.front().toStdString();
    // Only a non-null transition is waited for here, so the check holds whether or not the fade is
    // away while the broken file is tried.
    ASSERT_TRUE(test::spinUntil([&] { return settings->transition() != nullptr; }));
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Fade"));
    EXPECT_EQ(undo->doneCount(), before);
}

TEST_F(SequenceSettingsRender, BindingsListTheSequenceItsSettingsThenItsGroupsAndComeBackWithAnUndoneDeletion)
{
    BindingSide side;
    sequences->addSequenceAt(sequences->grids().front()->id(), QPoint(1, 0), false);
    SequenceBackend* second = sequences->editedSequence();
    ASSERT_NE(second, sequence);
    const SceneID id = second->id();
    second->assignName(QStringLiteral("Outro"));
    ASSERT_TRUE(setTransition(second, write(QStringLiteral("Soft.fs"), kTransition)));
    ASSERT_TRUE(addPostshader(second, write(QStringLiteral("red.fs"), kRed)));

    SequenceSettings* settings = second->settings();
    // The expected list is put together from each holder in turn: the sequence's own actions, the
    // transition's, the post-shaders', then each group's. Comparing it with bindings() checks the
    // order as well as the content.
    std::vector<BindingDescription> expected = second->assignableInterface()->bindingDescriptions();
    const std::vector<BindingDescription> transition = settings->transition()->collectBindings();
    const std::vector<BindingDescription> postshaders = settings->postshaderListBackend()->collectBindings();
    ASSERT_FALSE(transition.empty());
    ASSERT_EQ(postshaders.size(), 1u);
    // The number in the name starts at 1: the shader at index 0 is "Shader 1".
    EXPECT_EQ(postshaders[0].name, QStringLiteral("Sequencer / Sequences / Outro / Shader 1 / Toggle"));
    expected.insert(expected.end(), transition.begin(), transition.end());
    expected.insert(expected.end(), postshaders.begin(), postshaders.end());
    for (const OV_GroupContent* g : second->groupContents())
        for (const BindingDescription& d : g->groupBackend()->bindingDescriptions())
            expected.push_back(d);
    ASSERT_GT(expected.size(), transition.size() + postshaders.size() + 2) << "the groups have actions too";
    // Taken before the deletion and kept as plain names, so it can still be compared when the
    // sequence and its actions are gone.
    const std::vector<QString> before = namesOf(second->bindings());
    EXPECT_EQ(before, namesOf(expected));
    EXPECT_EQ(namesOf(settings->collectBindings()).front(), transition.front().name) << "the transition's first";

    sequences->removeSequence(id, true);
    ASSERT_FALSE(sequences->hasSequence(id));
    EXPECT_FALSE(side.isLive(postshaders[0].name)) << "the deleted sequence's actions are gone";
    undo->undoLastDoneAction();
    // The undo brings the sequence back and its bindings are handed over later, so the test waits
    // for the side to receive them.
    ASSERT_TRUE(test::spinUntil([&] { return !side.applied.empty(); }));
    EXPECT_EQ(namesOf(side.applied), before) << "the saved bindings are bound again, in order";
    // Looked up again by its identifier, which the undo keeps: the pointers taken before the
    // deletion belong to the removed sequence.
    SequenceBackend* back = sequences->sequence(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(namesOf(back->bindings()), before) << "the restored sequence carries every action again";
    // Equal names are not enough: each must also have a live action behind it, the first ones as
    // well as those of the rebuilt shaders.
    for (const QString& name : before)
        EXPECT_TRUE(side.isLive(name)) << name.toStdString();
}
