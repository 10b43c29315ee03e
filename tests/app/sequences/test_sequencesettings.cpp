// Sequence settings: the "sequenceSettings" record in both transition
// forms, its round trip, the missing elements that refuse the record, and
// the settings object's change rules.
#include "app/Groups/postshaderblueprint.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequenceblueprint.h"
#include "app/sequences/sequencesettings.h"
#include "src/ressource/qxmlputget.h"

#include "support/floatuniformblueprint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QXmlStreamWriter>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace OV2;

namespace {

// Checks how sequence settings are written to and read from XML, and how the live settings object
// treats writes, loads and a late default transition. The record tests build or parse a
// SequenceSettingsBlueprint; this helper wraps a fragment in the parent element the reader
// expects, and a refused record leaves it as an exception. The object tests use SequenceSettings
// with stub commands or none, and read the result from its accessors or its blueprint. The scene
// commands and the stored application setting outlive a single test, so the tests that change them
// put them back.
std::shared_ptr<SequenceSettingsBlueprint> readSettings(const QByteArray& inner)
{
    XmlElement root;
    // EXPECT and not ASSERT, because GoogleTest's fatal checks need a function that returns void.
    // After a parse failure the reading below still goes on.
    EXPECT_TRUE(XmlElement::parse("<sequence>" + inner + "</sequence>", root));
    QXmlGet cursor(root);
    return SequenceSettingsBlueprint::readXml(cursor);
}

} // namespace

TEST(SequenceSettingsRecord, RoundTripKeepsEveryField)
{
    SequenceSettingsBlueprint b;
    b.transition = std::make_shared<SequenceTransitionBlueprint>();
    b.transition->duration = 1500;
    b.transition->clipped = true;
    b.transition->shader = std::make_shared<ShaderBlueprint>();
    b.transition->shader->path = QStringLiteral("/shaders/Wipe.fs");
    b.transition->shader->id = 42;
    b.transition->shader->uniforms.push_back(test::floatUniformBlueprint("angle", 0.25f));
    // A post-shader blueprint comes with its shader already made, whereas the transition and its
    // shader are created by hand above.
    auto post = std::make_shared<PostShaderBlueprint>();
    post->shader->path = QStringLiteral("/shaders/Blur.fs");
    b.postshaders.push_back(post);
    b.audioFilePath = QStringLiteral("/music/intro.wav");
    b.shadersClipped = true;

    QByteArray xml;
    {
        QXmlStreamWriter w(&xml);
        // The settings write themselves into an element that is already open, so the parent is
        // opened and closed here, matching what the reader looks into.
        w.writeStartElement(QStringLiteral("sequence"));
        b.writeXml(w);
        w.writeEndElement();
    }
    XmlElement root;
    ASSERT_TRUE(XmlElement::parse(xml, root));
    QXmlGet cursor(root);
    const auto r = SequenceSettingsBlueprint::readXml(cursor);
    // Stops the test here when a part is missing, since the checks below dereference all three
    // pointers.
    ASSERT_TRUE(r && r->transition && r->transition->shader);
    EXPECT_EQ(r->transition->duration, 1500u);
    EXPECT_TRUE(r->transition->clipped);
    EXPECT_EQ(r->transition->shader->path, QStringLiteral("/shaders/Wipe.fs"));
    EXPECT_EQ(r->transition->shader->id, 42);
    ASSERT_EQ(r->transition->shader->uniforms.size(), 1u);
    EXPECT_EQ(r->transition->shader->uniforms[0]->name, QStringLiteral("angle"));
    EXPECT_FLOAT_EQ(anyCast<float>(r->transition->shader->uniforms[0]->animableParameters.value), 0.25f);
    ASSERT_EQ(r->postshaders.size(), 1u);
    EXPECT_EQ(r->postshaders[0]->shader->path, QStringLiteral("/shaders/Blur.fs"));
    EXPECT_EQ(r->audioFilePath, QStringLiteral("/music/intro.wav"));
    EXPECT_TRUE(r->shadersClipped);
}

TEST(SequenceSettingsRecord, OlderFormAndDefaults)
{
    // In this form the transition's fields lie flat beside the post-shaders and the shader is only
    // a path. Its id therefore reads as 0 and its uniforms as empty; "yes" counts as true.
    const auto withPath = readSettings("<sequenceSettings><transitionDuration>300</transitionDuration>"
                                       "<transitionPath>/t/Fade.fs</transitionPath><transitionClipped>yes</transitionClipped>"
                                       "<postshaders/></sequenceSettings>");
    ASSERT_TRUE(withPath->transition->shader);
    EXPECT_EQ(withPath->transition->shader->id, 0);
    EXPECT_TRUE(withPath->transition->shader->uniforms.empty());
    EXPECT_EQ(withPath->transition->duration, 300u);
    EXPECT_TRUE(withPath->transition->clipped);

    // Without a path the transition object is still there and only its shader is null, so code
    // that reads a record has to test both.
    const auto noPath = readSettings("<sequenceSettings><transitionDuration>300</transitionDuration><postshaders/>"
                                     "</sequenceSettings>");
    EXPECT_EQ(noPath->transition->shader, nullptr) << "no transition";

    QSettings settings;
    // Kept to be restored below, as QSettings outlives the test.
    const QVariant before = settings.value(QStringLiteral("ClipOutputEnabled"));
    settings.setValue(QStringLiteral("ClipOutputEnabled"), true);
    // The nested form, with nothing said about clipping the post-shaders: the flag then follows
    // the stored setting, made true just above.
    const auto noClip = readSettings("<sequenceSettings><transition><duration>10</duration></transition><postshaders/>"
                                     "</sequenceSettings>");
    EXPECT_TRUE(noClip->shadersClipped) << "taken from the setting";
    // An invalid value means the key did not exist, so it is removed again and not written back as
    // an empty entry.
    if (before.isValid())
        settings.setValue(QStringLiteral("ClipOutputEnabled"), before);
    else
        settings.remove(QStringLiteral("ClipOutputEnabled"));
}

TEST(SequenceSettingsRecord, MissingElementsRefuseTheRecord)
{
    // Three refusals in turn: no transition in either form, no post-shader list, and no settings
    // element at all. An empty post-shader element is enough, as the records above show.
    EXPECT_THROW(readSettings("<sequenceSettings><postshaders/></sequenceSettings>"), std::runtime_error);
    EXPECT_THROW(readSettings("<sequenceSettings><transitionDuration>1</transitionDuration></sequenceSettings>"),
                 std::runtime_error);
    EXPECT_THROW(readSettings(""), std::runtime_error);
}

TEST(SequenceSettingsObject, TheDefaultTransitionIsAskedForUntilATransitionIsChosen)
{
    // Gives the file name of the transition's shader, or an empty string when the transition or
    // its shader is missing.
    auto shader = [](const SequenceSettings& s) {
        const std::shared_ptr<SequenceSettingsBlueprint> b = s.blueprint();
        return b->transition && b->transition->shader ? QFileInfo(b->transition->shader->path).fileName() : QString();
    };
    const QString fade = QFileInfo(SequenceSettings::defaultTransitionPath()).fileName();
    ASSERT_TRUE(QFileInfo::exists(SequenceSettings::defaultTransitionPath()));
    // With the default arguments the constructor asks for the default transition itself.
    SequenceSettings atOnce(SceneID(3));
    EXPECT_EQ(shader(atOnce), fade);

    struct Case
    {
        const char* name;
        std::function<void(SequenceSettings&)> before;
        QString expected;
    };
    const QString wipe = QFileInfo(SequenceSettings::defaultTransitionPath()).dir().filePath(QStringLiteral("Wipe.fs"));
    // Clearing counts as a choice too: in the last case the late request leaves the transition
    // empty and does not bring the fade back.
    const std::vector<Case> cases = {
        {"nothing chosen", [](SequenceSettings&) {}, fade},
        {"one set", [&](SequenceSettings& s) { s.setTransition(wipe, GLShaderEffectId(), {}); }, QStringLiteral("Wipe.fs")},
        {"cleared", [](SequenceSettings& s) { s.clearTransition(); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The false holds the default back, so the object starts with no transition until
        // askDefaultTransition is called.
        SequenceSettings later(SceneID(4), nullptr, false);
        EXPECT_EQ(shader(later), QString());
        c.before(later);
        later.askDefaultTransition();
        EXPECT_EQ(shader(later), c.expected);
    }
}

TEST(SequenceSettingsObject, EqualWritesSendNothingAndAnEmptyAudioPathKeepsTheFile)
{
    int sent = 0;
    SequenceSettings::SceneCommands commands;
    // Stands in for the render side: counts the command and reports it done at once.
    commands.setTransitionDuration = [&](SceneID, qint64, std::function<void()> done) {
        ++sent;
        done();
    };
    commands.setTransitionClipped = [&](SceneID, bool, std::function<void()> done) {
        ++sent;
        done();
    };
    SequenceSettings::setSceneCommands(commands);
    SequenceSettings s(SceneID(3));
    QSignalSpy duration(&s, &SequenceSettings::transitionDurationChanged);
    // Both values equal what a new object already holds, so neither write may reach the commands.
    s.setTransitionDurationMs(SequenceSettings::defaultTransitionDurationMs);
    s.setTransitionClipping(false);
    EXPECT_EQ(sent, 0);
    s.setTransitionDurationMs(900);
    EXPECT_EQ(sent, 1);
    // The signal may have come already or still be on its way. wait only sees signals that arrive
    // after it is called, so the count is looked at first.
    EXPECT_TRUE(duration.count() == 1 || duration.wait(30000)) << "announced once the render side applied it";
    // Taken out before the test ends, because the commands refer to its local counter.
    SequenceSettings::setSceneCommands({});

    s.setAudioFilePath(QStringLiteral("/a.wav"));
    // Only the clipping flag is filled in, so the audio path is empty. Loading takes over the flag
    // but leaves "/a.wav" in place.
    SequenceSettingsBlueprint b;
    b.shadersClipped = true;
    bool done = false;
    s.loadBlueprint(b, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(s.audioFilePath(), QStringLiteral("/a.wav"));
    EXPECT_TRUE(s.postshadersClipped());
}

TEST(SequenceSettingsObject, ASequenceRecordCarriesItsSettings)
{
    SequenceBackend original(SceneID(5));
    // No scene commands are installed by this test; the new duration must still be in the record
    // taken right after.
    original.settings()->setTransitionDurationMs(750);
    original.settings()->setAudioFilePath(QStringLiteral("/b.mp3"));
    const auto record = original.blueprint();
    SequenceBackend copy(SceneID(6));
    bool ready = false;
    // The callback runs before the call returns, so ready is checked without waiting. The copy has
    // another id (6, not 5), and the settings carry over all the same.
    copy.initializeFromBlueprint(*record, [&] { ready = true; });
    EXPECT_TRUE(ready);
    EXPECT_EQ(copy.settings()->transitionDuration(), 750u);
    EXPECT_EQ(copy.settings()->audioFilePath(), QStringLiteral("/b.mp3"));
}
