// A project of the running window saved, opened again and saved again:
// every field of every effect parameter set of a group, walked from what the
// sets' tables write; every input of a shader source and of a master
// post-shader, walked from the inputs the shader declares and set through
// the calls its rows make; a binding of each protocol, with its range shown
// in the command's units; every setting a source of each kind writes, set
// through the source as its settings panel sets it; every setting of the
// output set-up and of a sequence, set through their backends; a player's
// crop, set through the slice selector; a binding to a sequence's transition,
// kept while the transition's file is missing. Each comes back as it was,
// and the second save writes the bytes of the first.
#include "app/Actions/createfaceaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Groups/playerbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/layers/sliceselector.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"
#include "src/geometry/maps/mappingmanager.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/support_effectfieldchanges.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/Sources/ov_shaderISF/postshaderbackend.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/Sources/ov_shaderISF/transitionshaderbackend.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/outputs/outputsetupblueprint.h"
#include "app/sequences/sequencesettings.h"
#include "app/sequences/sequencesettingsblueprint.h"
#include "app/media/mediacontroller.h"
#include "app/qmlregistration.h"
#include "app/settings.h"
#include "app/startup.h"
#include "src/media/support_video.h"
#include "src/ressource/binding.h"
#include "src/ressource/qxmlputget.h"
#include "src/ressource/shaderuniformclientwrapper.h"
#include "src/tools/isfparser.h"
#include "support/testsupport.h"
#include "support_installedwindow.h"

#include <QColor>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPointF>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace OV2;
using namespace OV2::test;

namespace {

// An input of each kind that holds a value.
const char* const shaderText = R"(/*{
"DESCRIPTION": "every kind of input",
"INPUTS": [
 {"NAME": "level", "TYPE": "float", "DEFAULT": 0.5, "MIN": 0.0, "MAX": 2.0},
 {"NAME": "lit", "TYPE": "bool", "DEFAULT": false},
 {"NAME": "mode", "TYPE": "long", "VALUES": [0, 1, 2], "LABELS": ["a", "b", "c"], "DEFAULT": 0},
 {"NAME": "centre", "TYPE": "point2D", "DEFAULT": [0.5, 0.5]},
 {"NAME": "tint", "TYPE": "color", "DEFAULT": [1.0, 1.0, 1.0, 1.0]}
]}*/
void main() {
    gl_FragColor = vec4(level * 0.1 + (lit ? 0.1 : 0.0) + float(mode) * 0.1, centre.x * centre.y, tint.r, tint.a);
}
)";

constexpr int shaderInputs = 5;

// The first line where two saves differ, with the one before it.
std::string firstDifference(const QByteArray& first, const QByteArray& second)
{
    const QList<QByteArray> a = first.split('\n');
    const QList<QByteArray> b = second.split('\n');
    for (int i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral("line %1, after \"%2\": \"%3\" then \"%4\"")
                .arg(i + 1)
                .arg(QString::fromUtf8(a.value(i - 1).trimmed()), QString::fromUtf8(a.value(i).trimmed()),
                     QString::fromUtf8(b.value(i).trimmed()))
                .toStdString();
    return {};
}

QByteArray written(const std::vector<SharedShaderUniformBlueprint>& uniforms)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartElement(QStringLiteral("uniforms"));
    for (const SharedShaderUniformBlueprint& u : uniforms)
        if (u)
            ShaderUniformClientWrapper::writeBlueprint(*u, writer);
    writer.writeEndElement();
    return bytes;
}

// Each input's state by its name, as its blueprint writes it.
std::map<QString, QByteArray> byName(const std::vector<SharedShaderUniformBlueprint>& uniforms)
{
    std::map<QString, QByteArray> out;
    for (const SharedShaderUniformBlueprint& u : uniforms)
        if (u)
            out[u->name] = written({u});
    return out;
}

// Every setting of every input the backend has away from its default,
// through the calls the input's row makes when the operator edits it.
void tuneEveryInput(ShaderBackend& shader)
{
    for (const std::unique_ptr<UniformBackend>& u : shader.uniforms()) {
        switch (u->isfType()) {
        case ISFInputType::BOOL: u->setChecked(true); break;
        case ISFInputType::LONG: u->setCurrentIndex(2); break;
        case ISFInputType::POINT2D: u->setCoordinates(QPointF(20.0, 70.0)); break;
        case ISFInputType::COLOR: u->setColor(QColor(51, 102, 153, 204)); break;
        default: u->setValue(35.f); break;
        }
        // The animation settings, which every input keeps.
        u->setTimeMode(true);
        u->setTempoMultiplier(2.f);
        u->setSpeed(7.f);
        u->setPhase(0.25f);
        u->setInvert(true);
        if (u->isfType() == ISFInputType::FLOAT) {
            u->setRightValue(80.f);
            u->setLeftValue(10.f);
            u->setAnimationMode(1);
        }
    }
}

class ProjectRoundTrip : public InstalledMainWindowTest
{
protected:
    void SetUp() override
    {
        InstalledMainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        projects = window->projectManager();
        shaderPath = dir.filePath(QStringLiteral("inputs.fs"));
        writeAll(shaderPath, QByteArray(shaderText));
    }

    OV_Source* shaderSource() const
    {
        for (OV_Source* s : MediaController::instance()->sources())
            if (s->kind() == SourceKind::Shader)
                return s;
        return nullptr;
    }
    static ShaderBackend* compiled(ShaderBackend* shader)
    {
        return shader && shader->isCompiled() && shader->uniformCount() == shaderInputs ? shader : nullptr;
    }
    ShaderBackend* sourceInputs() const
    {
        OV_Source* s = shaderSource();
        return compiled(s ? s->shaderBackend() : nullptr);
    }
    ShaderBackend* masterInputs() const
    {
        PostshaderListBackend* list = window->masterShadersListBackend();
        return compiled(list && list->count() == 1 ? list->shaderBackend(0) : nullptr);
    }
    std::vector<SharedShaderUniformBlueprint> masterState() const
    {
        const PostshaderListBackend::Records records = window->masterShadersListBackend()->blueprints();
        return records.size() == 1 ? records.front()->shader->uniforms : std::vector<SharedShaderUniformBlueprint>();
    }

    bool reopen(const QString& path)
    {
        bool loaded = false;
        projects->openProject(path, [&] { loaded = true; });
        return spinUntil([&] { return loaded; }, 60000);
    }

    // The project saved into a project folder of that name, then opened
    // again; the bytes saved.
    QByteArray saveAndReopen(const QString& name)
    {
        const QString folder = dir.filePath(name);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".ov");
        EXPECT_TRUE(ProjectManager::createProjectFolder(folder, name));
        EXPECT_TRUE(projects->writeProjectFile(path));
        const QByteArray bytes = readAll(path);
        EXPECT_TRUE(reopen(path));
        return bytes;
    }
    // The reopened project saved again writes the first save's bytes.
    void expectTheSameSecondSave(const QString& name, const QByteArray& first)
    {
        const QString again = dir.filePath(name + QStringLiteral("/again.ov"));
        ASSERT_TRUE(projects->writeProjectFile(again));
        const QByteArray second = readAll(again);
        EXPECT_TRUE(second == first) << firstDifference(first, second);
    }

    ProjectManager* projects = nullptr;
    QString shaderPath;
};

// One binding part of each protocol on the master opacity, whose range is
// 0..100 %: the row of each page, found by the command.
const QString opacity = QStringLiteral("Master / Opacity / Value");

struct ProtocolCase
{
    const char* name;
    std::function<Binding()> make;
    std::function<std::vector<BindingWidget*>(BindingsDialog&)> rows;
};

template<class T>
std::vector<BindingWidget*> rowsOf(BindingsDialog& dialog)
{
    std::vector<BindingWidget*> out;
    for (auto* row : dialog.page<T>().rowsOfCommand(opacity))
        out.push_back(row);
    return out;
}

std::vector<ProtocolCase> protocolCases()
{
    auto with = [](auto set) {
        return [set] {
            Binding b;
            b.command = opacity;
            set(b);
            return b;
        };
    };
    return {
        {"keyboard", with([](Binding& b) {
             b.key = binding::Key(Qt::Key_K);
             b.key->max = 0.8f;
         }), rowsOf<binding::Key>},
        {"OSC", with([](Binding& b) {
             b.osc = binding::OSC(QStringLiteral("/opacity"));
             b.osc->max = 0.8f;
         }), rowsOf<binding::OSC>},
        {"Art-Net", with([](Binding& b) {
             b.artnet = binding::Artnet(12);
             b.artnet->max = 0.8f;
         }), rowsOf<binding::Artnet>},
    };
}

} // namespace

TEST_F(ProjectRoundTrip, EveryShaderInputComesBackAndTheSecondSaveWritesTheSameBytes)
{
    MediaController* media = MediaController::instance();
    ASSERT_NE(media, nullptr);
    MediaID made;
    media->addShaderSource(shaderPath, [&](MediaID id) { made = id; }, MediaID(), MediaID(), -1);
    ASSERT_TRUE(spinUntil([&] { return !made.isNull() && sourceInputs(); }, 30000));
    bool added = false;
    window->masterShadersListBackend()->addShader(shaderPath, [&](bool ok) { added = ok; });
    ASSERT_TRUE(spinUntil([&] { return added && masterInputs(); }, 30000));

    const std::map<QString, QByteArray> sourceDefaults = byName(shaderSource()->blueprint().uniforms.value());
    const std::map<QString, QByteArray> masterDefaults = byName(masterState());
    tuneEveryInput(*sourceInputs());
    tuneEveryInput(*masterInputs());
    // Every change settles (the animations are made on the render thread).
    ASSERT_TRUE(spinUntil([&] {
        return byName(shaderSource()->blueprint().uniforms.value()).size() == std::size_t(shaderInputs)
               && byName(masterState()).size() == std::size_t(shaderInputs);
    }));
    QCoreApplication::processEvents();
    const std::vector<SharedShaderUniformBlueprint> sourceTuned = shaderSource()->blueprint().uniforms.value();
    const std::vector<SharedShaderUniformBlueprint> masterTuned = masterState();
    // Each input of both holders took its edits: the walk covers them all.
    for (const auto& [tuned, defaults, holder] :
         {std::tuple{byName(sourceTuned), sourceDefaults, "source"}, std::tuple{byName(masterTuned), masterDefaults, "master"}}) {
        ASSERT_EQ(tuned.size(), std::size_t(shaderInputs)) << holder;
        for (const auto& [input, state] : tuned)
            EXPECT_NE(state, defaults.at(input)) << holder << " " << input.toStdString();
    }

    const QByteArray first = saveAndReopen(QStringLiteral("show"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(spinUntil([&] { return sourceInputs() && masterInputs(); }, 30000));
    // The stored state reaches the inputs once the reopened shaders compiled.
    EXPECT_TRUE(spinUntil([&] {
        return written(shaderSource()->blueprint().uniforms.value()) == written(sourceTuned)
               && written(masterState()) == written(masterTuned);
    }));
    EXPECT_EQ(written(shaderSource()->blueprint().uniforms.value()).toStdString(), written(sourceTuned).toStdString());
    EXPECT_EQ(written(masterState()).toStdString(), written(masterTuned).toStdString());
    // What the rows show is what came back.
    for (const std::unique_ptr<UniformBackend>& u : sourceInputs()->uniforms())
        EXPECT_EQ(written({u->blueprint()}), byName(sourceTuned).at(u->name())) << u->name().toStdString();

    expectTheSameSecondSave(QStringLiteral("show"), first);
}

TEST_F(ProjectRoundTrip, ABindingsRangeShowsInTheCommandsUnitsAfterReopeningForEveryProtocol)
{
    BindingsDialog* dialog = bindingsDialog();
    ASSERT_NE(dialog, nullptr);
    const std::vector<ProtocolCase> cases = protocolCases();
    std::vector<Binding> bindings;
    for (const ProtocolCase& c : cases)
        bindings.push_back(c.make());
    // Merged into one binding of the command, as a file holds it.
    Binding all = bindings.front();
    for (const Binding& b : bindings) {
        if (b.osc)
            all.osc = b.osc;
        if (b.artnet)
            all.artnet = b.artnet;
    }
    bool placed = false;
    dialog->restoreLoadedBindings({all}, [&](std::vector<Binding>) { placed = true; });
    ASSERT_TRUE(spinUntil([&] { return placed; }));
    for (const ProtocolCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(spinUntil([&] { return c.rows(*dialog).size() == 1; }));
        BindingWidget* row = c.rows(*dialog).front();
        EXPECT_DOUBLE_EQ(row->maximumBox()->value(), 80.0);
        // The operator narrows it, in percent.
        row->maximumBox()->setValue(60.0);
    }

    const QString path = dir.filePath(QStringLiteral("bound/bound.ov"));
    ASSERT_TRUE(ProjectManager::createProjectFolder(dir.filePath(QStringLiteral("bound")), QStringLiteral("bound")));
    ASSERT_TRUE(spinUntil([&] {
        // The rows' edits reach the inputs on the render thread.
        return projects->writeProjectFile(path) && readAll(path).count("<rangeMaxNormalized>0.6") == int(cases.size());
    })) << readAll(path).toStdString();
    const QByteArray first = readAll(path);
    ASSERT_TRUE(reopen(path));
    for (const ProtocolCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(spinUntil([&] { return c.rows(*dialog).size() == 1; }));
        EXPECT_NEAR(c.rows(*dialog).front()->maximumBox()->value(), 60.0, 1e-3);
        EXPECT_NEAR(c.rows(*dialog).front()->minimumBox()->value(), 0.0, 1e-3);
    }
    expectTheSameSecondSave(QStringLiteral("bound"), first);
}

// Every field of the group's 23 sets changed and put on the living group as
// a preset puts it: the group keeps every one, and so does the reopened
// project.
TEST_F(ProjectRoundTrip, EveryFieldOfEveryEffectSetOfAGroupComesBack)
{
    const auto effects = []() -> GroupEffectsBackend* {
        SequenceBackend* edited = SequenceManager::instance()->editedSequence();
        const std::vector<OV_GroupContent*> groups = edited ? edited->groupContents() : std::vector<OV_GroupContent*>();
        return groups.empty() ? nullptr : groups.front()->groupEffectsBackend();
    };
    const auto liveTree = [&] {
        return treeOf(GroupEffectsBlueprint(*effects()).toXml(QStringLiteral("groupEffects")));
    };
    ASSERT_TRUE(spinUntil([&] { return effects() != nullptr; }));
    XmlElement tree = liveTree();
    const XmlElement before = tree;
    int sets = 0;
    for (XmlElement& set : tree.children) {
        for (int id = 0; id < EffectCount; ++id) {
            if (hasParameterSet(id) && set.name == effectElementName(id)) {
                changeEveryField(set, setName(Effect(id)));
                ++sets;
            }
        }
    }
    ASSERT_EQ(sets, EffectCount - 1);
    // The snake's path names shapes of the group, which has none: a path of
    // other shapes is no value the group keeps.
    for (XmlElement& set : tree.children)
        for (XmlElement& field : set.children)
            if (field.name == QLatin1String("snakeObjects"))
                field.text.clear();
    QByteArray text;
    {
        QXmlStreamWriter xml(&text);
        writeTree(xml, tree);
    }
    std::shared_ptr<GroupEffectsBlueprint> changed(GroupEffectsBlueprint::fromXml(text));
    ASSERT_TRUE(changed);
    const XmlElement want = treeOf(changed->toXml(QStringLiteral("groupEffects")));
    ASSERT_GT(countChangedLeaves(before, want), 200) << "most of the sets' fields changed";
    bool applied = false;
    effects()->applyBlueprint(changed, [&](bool) { applied = true; });
    ASSERT_TRUE(spinUntil([&] { return applied; }));
    {
        SCOPED_TRACE("the living group");
        expectSameTree(liveTree(), want);
    }

    const QByteArray first = saveAndReopen(QStringLiteral("fx"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(spinUntil([&] { return effects() != nullptr; }));
    {
        SCOPED_TRACE("the reopened group");
        expectSameTree(liveTree(), want);
    }
    expectTheSameSecondSave(QStringLiteral("fx"), first);
}

namespace {

// A source's settings, by the element each writes, with the call of its
// settings panel that sets it away from where a new source starts. The
// walk fails on a written element this table does not know.
struct SettingRow
{
    const char* element;
    std::function<void(OV_Source&)> set;
};

const std::vector<SettingRow>& settingRows()
{
    static const std::vector<SettingRow> rows = {
        {"restartMode", [](OV_Source& s) { s.setRestartMode(SourceRestartMode::Restart, true); }},
        {"restartWithSeqToggled", [](OV_Source& s) { s.setRestartWithSequence(true, true); }},
        {"restartedSeqId", [](OV_Source& s) { s.setRestartedSequence(SequenceManager::instance()->sequenceIds().front(), true); }},
        {"loopMode", [](OV_Source& s) { s.setLoopMode(int(MediaLoopMode::StopAtEnd), true); }},
        {"duration", [](OV_Source& s) { s.setDuration(7250, true); }},
        {"beatDuration", [](OV_Source& s) { s.setBeatDuration(Beats{3, 2}, true); }},
        {"usesBeatDuration", [](OV_Source& s) { s.setUsesBeatDuration(true, true); }},
        {"playbackDirection", [](OV_Source& s) { s.setPlaybackDirection(int(VideoPlaybackDirection::Paused), true); }},
        {"startPosition", [](OV_Source& s) { s.setStartPosition(100, true); }},
        {"endPosition", [](OV_Source& s) { s.setEndPosition(300, true); }},
        {"playbackSpeed", [](OV_Source& s) { s.setPlaybackSpeed(1.5, true); }},
        {"volume", [](OV_Source& s) { s.setVolume(0.25, true); }},
        {"hardwareAcceleration", [](OV_Source& s) { s.setHardwareAcceleration(true, true, {}); }},
        {"text", [](OV_Source& s) { s.setText(QStringLiteral("Hello <there> & all"), true); }},
        {"fontFamily", [](OV_Source& s) { s.setTextFontFamily(QStringLiteral("DejaVu Serif"), true); }},
        {"fontSize", [](OV_Source& s) { s.setTextFontSize(31, true); }},
        {"horizontalAlignment", [](OV_Source& s) { s.setTextHorizontalAlignment(int(Qt::AlignRight), true); }},
        {"resolution", [](OV_Source& s) { s.setResolution(QSize(640, 360), true); }},
    };
    return rows;
}

// What a source's element holds besides its settings: what it is, its
// file, its name (made from its kind and number; only a playlist's is
// renamed), its players and its shader's inputs (walked above).
bool isIdentity(const QString& element)
{
    static const QStringList identity = {QStringLiteral("mediaID"), QStringLiteral("type"),
                                         QStringLiteral("connectedPlayers"), QStringLiteral("filePath"),
                                         QStringLiteral("name"), QStringLiteral("uniforms"),
                                         QStringLiteral("shaderID")};
    return identity.contains(element);
}

XmlElement writtenSource(const OV_Source& source)
{
    QXmlPut put(QStringLiteral("r"));
    writeSourceBlueprint(put, source.blueprint());
    const XmlElement root = treeOf(put.toByteArray());
    return root.children.empty() ? XmlElement() : root.children.front();
}

} // namespace

TEST_F(ProjectRoundTrip, EverySettingASourceOfEachKindWritesComesBack)
{
    MediaController* media = MediaController::instance();
    ASSERT_NE(media, nullptr);
    const QString clip = makeClip(dir.path(), QStringLiteral("clip.mp4"),
                                  {"-f", "lavfi", "-i", "color=c=red:s=32x24:r=25:d=0.6", "-c:v", "libx264", "-pix_fmt",
                                   "yuv420p"});
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";
    int made = 0;
    const auto count = [&](MediaID id) { made += id.isNull() ? 0 : 1; };
    media->addVideoSource(clip, count, MediaID(), MediaID());
    media->addTextSource(count, MediaID(), MediaID());
    media->addShaderSource(shaderPath, count, MediaID(), MediaID(), -1);
    ASSERT_TRUE(spinUntil([&] { return made == 3 && sourceInputs(); }, 30000));

    std::map<quint32, XmlElement> before;
    for (OV_Source* source : media->sources()) {
        const XmlElement element = writtenSource(*source);
        for (const XmlElement& field : element.children) {
            if (isIdentity(field.name))
                continue;
            const auto row = std::find_if(settingRows().begin(), settingRows().end(),
                                          [&](const SettingRow& r) { return field.name == QLatin1String(r.element); });
            ASSERT_NE(row, settingRows().end()) << "a setting the walk does not set: " << field.name.toStdString();
            row->set(*source);
        }
        before[source->mediaId().value()] = element;
    }
    // Every setting the sources write took its new value.
    std::map<quint32, XmlElement> tuned;
    const auto unchanged = [&] {
        QStringList out;
        tuned.clear();
        for (OV_Source* source : media->sources())
            tuned[source->mediaId().value()] = writtenSource(*source);
        for (const auto& [id, element] : before)
            for (const XmlElement& field : element.children) {
                if (isIdentity(field.name))
                    continue;
                const auto now = std::find_if(tuned[id].children.begin(), tuned[id].children.end(),
                                              [&](const XmlElement& e) { return e.name == field.name; });
                if (now == tuned[id].children.end()
                    || (countChangedLeaves(field, *now) == 0 && field.attributes == now->attributes))
                    out << QStringLiteral("%1/%2").arg(id).arg(field.name);
            }
        return out;
    };
    spinUntil([&] { return unchanged().isEmpty(); });
    ASSERT_EQ(unchanged(), QStringList());

    const QByteArray first = saveAndReopen(QStringLiteral("sources"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(spinUntil([&] { return media->sources().size() == 3 && sourceInputs(); }, 30000));
    for (OV_Source* source : media->sources()) {
        SCOPED_TRACE(source->name().toStdString());
        ASSERT_TRUE(tuned.count(source->mediaId().value()));
        const XmlElement& want = tuned.at(source->mediaId().value());
        const XmlElement got = writtenSource(*source);
        expectSameTree(got, want);
        for (std::size_t k = 0; k < want.children.size() && k < got.children.size(); ++k)
            EXPECT_EQ(got.children[k].attributes, want.children[k].attributes) << want.children[k].name.toStdString();
    }
    expectTheSameSecondSave(QStringLiteral("sources"), first);
}

namespace {

// The leaves of two trees that differ, by path ("a/b/c"), attributes
// included.
QStringList differingLeaves(const XmlElement& got, const XmlElement& want, const QString& path = {})
{
    const QString here = path.isEmpty() ? want.name : path + QLatin1Char('/') + want.name;
    if (got.name != want.name || got.children.size() != want.children.size())
        return {here};
    QStringList out;
    if (got.attributes != want.attributes || (want.children.empty() && got.text != want.text))
        out << here;
    for (std::size_t k = 0; k < want.children.size(); ++k)
        out << differingLeaves(got.children[k], want.children[k], here);
    return out;
}

// A record's settings by the path of the element each writes below the
// record, with the call that sets it away from its start.
struct PathRow
{
    const char* path;
    std::function<void()> set;
};

// Walks the record's written leaves: each must have its row (a setting the
// walk does not know fails), and each row is run once.
void setEveryLeaf(const XmlElement& record, const std::vector<PathRow>& rows, const QStringList& identity)
{
    std::vector<bool> ran(rows.size(), false);
    std::function<void(const XmlElement&, const QString&)> walk = [&](const XmlElement& e, const QString& path) {
        for (const XmlElement& c : e.children) {
            const QString here = path.isEmpty() ? c.name : path + QLatin1Char('/') + c.name;
            if (identity.contains(here))
                continue;
            std::size_t k = 0;
            while (k < rows.size() && here != QLatin1String(rows[k].path))
                ++k;
            if (k < rows.size()) {
                if (!ran[k])
                    rows[k].set();
                ran[k] = true;
            } else if (!c.children.empty()) {
                walk(c, here);
            } else {
                ADD_FAILURE() << "a setting the walk does not set: " << here.toStdString();
            }
        }
    };
    walk(record, QString());
}

XmlElement outputSetupTree()
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    OutputSetupBackend::instance()->toBlueprint().writeXml(writer);
    return treeOf(bytes);
}

XmlElement sequenceSettingsTree(const SequenceSettings& settings)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    settings.blueprint()->writeXml(writer);
    return treeOf(bytes);
}

} // namespace

TEST_F(ProjectRoundTrip, EverySettingOfTheOutputSetUpComesBack)
{
    ASSERT_TRUE(OutputSetupBackend::exists());
    OutputSetupBackend* outputs = OutputSetupBackend::instance();
    int grid = 0;
    const std::vector<PathRow> rows = {
        {"showTestCard", [&] { outputs->toggleShowTestCard(true); }},
        {"canvasWidth", [&] { outputs->setCanvasResolution(1280, 720); }},
        {"canvasHeight", [&] { outputs->setCanvasResolution(1280, 720); }},
        {"canvasKeepRatio", [&] { outputs->setCanvasKeepRatio(true); }},
        {"screenRows", [&] { outputs->setScreenRows(1, [&] { ++grid; }); }},
        {"screenColumns", [&] { outputs->setScreenColumns(1, [&] { ++grid; }); }},
    };
    const XmlElement before = outputSetupTree();
    setEveryLeaf(before, rows, {});
    ASSERT_TRUE(spinUntil([&] { return grid == 2; }, 30000));
    const XmlElement tuned = outputSetupTree();
    // Every setting took its new value (the grid added its display).
    for (const XmlElement& field : before.children) {
        const auto now = std::find_if(tuned.children.begin(), tuned.children.end(),
                                      [&](const XmlElement& e) { return e.name == field.name; });
        ASSERT_NE(now, tuned.children.end()) << field.name.toStdString();
        EXPECT_NE(now->text, field.text) << field.name.toStdString();
    }

    const QByteArray first = saveAndReopen(QStringLiteral("outputs"));
    ASSERT_FALSE(HasFailure());
    QStringList lost;
    spinUntil([&] {
        lost = differingLeaves(outputSetupTree(), tuned);
        return lost.isEmpty();
    });
    EXPECT_EQ(lost, QStringList());
    expectTheSameSecondSave(QStringLiteral("outputs"), first);
}

TEST_F(ProjectRoundTrip, EverySettingOfASequenceComesBack)
{
    const auto settings = []() -> SequenceSettings* {
        SequenceBackend* edited = SequenceManager::instance()->editedSequence();
        return edited ? edited->settings() : nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return settings() && settings()->transition(); }, 30000));
    bool added = false;
    settings()->postshaderListBackend()->addShader(shaderPath, [&](bool ok) { added = ok; });
    const auto postshader = [&]() -> ShaderBackend* {
        PostshaderListBackend* list = settings() ? settings()->postshaderListBackend() : nullptr;
        return compiled(list && list->count() == 1 ? list->shaderBackend(0) : nullptr);
    };
    ASSERT_TRUE(spinUntil([&] { return added && postshader(); }, 30000));
    ASSERT_TRUE(spinUntil([&] { return settings()->transition()->isCompiled(); }, 30000));
    const std::vector<PathRow> rows = {
        {"transition/duration", [&] { settings()->setTransitionDurationMs(750); }},
        {"transition/clipped", [&] { settings()->setTransitionClipping(true); }},
        {"transition/uniforms", [&] { tuneEveryInput(*settings()->transition()); }},
        {"postshaders/postshader/enabled", [&] { settings()->postshaderListBackend()->setShaderActivated(0, false); }},
        {"postshaders/postshader/uniforms", [&] { tuneEveryInput(*postshader()); }},
        {"shadersClipped", [&] { settings()->setPostshadersClipping(true); }},
    };
    // The files a sequence plays: its transition's and its sound's.
    const QStringList identity = {QStringLiteral("transition/id"), QStringLiteral("transition/path"),
                                  QStringLiteral("postshaders/postshader/id"),
                                  QStringLiteral("postshaders/postshader/path"), QStringLiteral("audioFilePath")};
    const XmlElement before = sequenceSettingsTree(*settings());
    setEveryLeaf(before, rows, identity);
    XmlElement tuned;
    QStringList unchanged;
    spinUntil([&] {
        tuned = sequenceSettingsTree(*settings());
        const QStringList changed = differingLeaves(tuned, before);
        unchanged.clear();
        for (const PathRow& row : rows)
            // A transition without inputs of its own has none to change.
            if ((QLatin1String(row.path) != QLatin1String("transition/uniforms")
                 || settings()->transition()->uniformCount() > 0)
                && std::none_of(changed.begin(), changed.end(), [&](const QString& leaf) {
                    return leaf.startsWith(QStringLiteral("sequenceSettings/") + QLatin1String(row.path));
                }))
                unchanged << QLatin1String(row.path);
        return unchanged.isEmpty();
    });
    ASSERT_EQ(unchanged, QStringList());

    const QByteArray first = saveAndReopen(QStringLiteral("sequence"));
    ASSERT_FALSE(HasFailure());
    QStringList lost;
    spinUntil([&] {
        lost = settings() ? differingLeaves(sequenceSettingsTree(*settings()), tuned) : QStringList{QStringLiteral("all")};
        return lost.isEmpty();
    });
    EXPECT_EQ(lost, QStringList());
    expectTheSameSecondSave(QStringLiteral("sequence"), first);
}

// A binding to an input of the edited sequence's transition comes back with
// the project; opened while the transition's file is missing, the project
// records the transition's learnable name with the load, keeps the binding
// waiting and saves it again, and once the file is back the reopened
// project's binding drives the transition again.
TEST_F(ProjectRoundTrip, ABindingToTheTransitionSurvivesItsFileMissingAcrossSaveAndReopen)
{
    BindingsDialog* dialog = bindingsDialog();
    ASSERT_NE(dialog, nullptr);
    const auto edited = [] { return SequenceManager::instance()->editedSequence(); };
    const auto transition = [&]() -> ShaderBackend* {
        SequenceBackend* sequence = edited();
        return compiled(sequence && sequence->settings() ? sequence->settings()->transition() : nullptr);
    };
    ASSERT_TRUE(spinUntil([&] { return edited() && edited()->settings(); }, 30000));
    const QString fade = dir.filePath(QStringLiteral("fade.fs"));
    writeAll(fade, QByteArray(shaderText));
    edited()->settings()->chooseTransition(fade);
    ASSERT_TRUE(spinUntil([&] { return transition() != nullptr; }, 30000));
    const QString prefix = transitionCommandPrefix(edited());
    const QString command = prefix + QStringLiteral(" / level / Value");
    const auto rows = [&] { return dialog->page<binding::OSC>().rowsOfCommand(command).size(); };
    Binding bound;
    bound.command = command;
    bound.osc = binding::OSC(QStringLiteral("/fade/level"));
    // The input's command is a bindable action: bound as a project's
    // bindings are.
    std::optional<std::size_t> unplaced;
    BindingControllerBase::current().applyBindings({bound}, [&](std::vector<Binding> rest) { unplaced = rest.size(); });
    ASSERT_TRUE(spinUntil([&] { return unplaced == std::size_t(0) && rows() == 1; }));

    // Saved and opened with its file there: the binding is on its input.
    const QString path = dir.filePath(QStringLiteral("fade/fade.ov"));
    ASSERT_TRUE(ProjectManager::createProjectFolder(dir.filePath(QStringLiteral("fade")), QStringLiteral("fade")));
    ASSERT_TRUE(projects->writeProjectFile(path));
    ASSERT_TRUE(readAll(path).contains("/fade/level")) << readAll(path).toStdString();
    ASSERT_TRUE(reopen(path));
    ASSERT_TRUE(spinUntil([&] { return transition() && rows() == 1; }, 30000));
    EXPECT_FALSE(projectLoadingRegistry().hasName(prefix)) << "nothing was missing";

    // Opened with the file gone: the name is recorded, the binding waits
    // and a save keeps it.
    const QByteArray shader = readAll(fade);
    ASSERT_TRUE(QFile::remove(fade));
    ASSERT_TRUE(reopen(path));
    EXPECT_TRUE(projectLoadingRegistry().hasName(prefix));
    EXPECT_TRUE(projectLoadingRegistry().pendingBindingFor(command).has_value());
    EXPECT_EQ(transition(), nullptr);
    const QString again = dir.filePath(QStringLiteral("fade/again.ov"));
    ASSERT_TRUE(projects->writeProjectFile(again));
    EXPECT_TRUE(readAll(again).contains("/fade/level")) << readAll(again).toStdString();

    // The file back, the second save opened: the binding is on its input.
    writeAll(fade, shader);
    ASSERT_TRUE(reopen(again));
    ASSERT_TRUE(spinUntil([&] { return transition() && rows() == 1; }, 30000));
    EXPECT_FALSE(projectLoadingRegistry().pendingBindingFor(command).has_value());
}

// The crop drawn in the slice selector belongs to the player's shape; the
// reopened map's player shows the same part of its media.
TEST_F(ProjectRoundTrip, APlayersCropComesBack)
{
    const auto edited = [] { return SequenceManager::instance()->editedSequence(); };
    ASSERT_TRUE(spinUntil([&] { return edited() && edited()->currentGroupContent(); }, 30000));
    const quint32 group = edited()->currentGroupContent()->groupId;
    MappingGeoObjectID created;
    UndoRedoStack::instance()->pushAction(std::make_unique<CreateFaceAction>(
        edited()->mappingId(), qint32(MappingGeoObjectBlueprint::PlayerFromCorners),
        std::vector<Coordinates>{{0.1f, 0.0f}, {0.4f, 0.0f}, {0.4f, 0.2f}, {0.1f, 0.2f}},
        CreateFaceAction::GroupAssignment{{edited()->id(), group}}, MappingGeoObjectID(),
        [&created](MappingGeoObjectID id) { created = id; }, nullptr));
    PlayerBackend* player = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        OV_GroupContent* g = edited()->getGroupContent(group);
        auto* object = g && !created.isNull() ? dynamic_cast<PlayerGroupObject*>(g->findGroupObject(created)) : nullptr;
        player = object ? object->backend() : nullptr;
        return player != nullptr;
    }));
    // Binary fractions, which the file's decimal text holds exactly.
    const QRectF crop(0.125, 0.25, 0.5, 0.375);
    SliceSelector& slices = *SliceSelector::instance();
    slices.setAssociatedPlayer(player);
    slices.editCropArea(crop);
    slices.setAssociatedPlayer(nullptr);
    ASSERT_EQ(player->cropArea(), crop);

    const QByteArray first = saveAndReopen(QStringLiteral("crop"));
    ASSERT_FALSE(HasFailure());
    const auto reopenedCrops = [&] {
        std::vector<QRectF> crops;
        Mapping* map = edited() ? MappingManager::instance()->mapping(edited()->mappingId()) : nullptr;
        if (map)
            for (const MappingGeoObject* shape : map->mappingGeoObjects())
                if (shape->kind() == MappingGeoObjectKind::Player)
                    crops.push_back(shape->cropArea());
        return crops;
    };
    std::vector<QRectF> crops;
    spinUntil([&] { return (crops = reopenedCrops()).size() == 1; });
    EXPECT_EQ(crops, std::vector<QRectF>{crop});
    expectTheSameSecondSave(QStringLiteral("crop"), first);
}
