// A post-shader list over the real render side's master chain: each shader
// gets its settings backend, adding, removing and removing all are undone
// and redone with the same identifiers, values and bindings, a shader that
// did not compile keeps its stored values until it is fixed and reloaded, a
// reload keeps the inputs' bindings, Randomize pressed twice applies once,
// and in the panel the settings of a shader show its inputs' labels or why
// it did not compile, an input's drag and a shader's switch are one undo
// step each, in learn mode every input's editor offers its actions, and a
// colour input's swatch opens the colour picker, whose picks are one step.

#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Binding/bindingcontroller.h"
#include "app/Interface/ov_widgets/colorpickeropener.h"
#include "app/qmlregistration.h"
#include "app/sharedconstants.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "app/sequences/mastershaderslist.h"
#include "app/qml/mastershaderspanel.h"
#include "app/sequences/sequencemanager.h"
#include "src/ressource/learnmodeswitch.h"

#include "app/Interface/ov_widgets/support_mousedrag.h"
#include "app/support_livebindings.h"
#include "app/support_playerscene.h"
#include "support/floatuniformblueprint.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace test_postshaderlistbackend {

using namespace OV2;

namespace {

const char* const kAmount = R"(/*{"INPUTS":[{"NAME":"inputImage","TYPE":"image"},
{"NAME":"amount","TYPE":"float","DEFAULT":0.5,"MIN":0,"MAX":1}]}*/
void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage) * amount; })";

// One input with a label, one without.
const char* const kLabelled = R"(/*{"INPUTS":[{"NAME":"inputImage","TYPE":"image"},
{"NAME":"amount","LABEL":"Amount of light","TYPE":"float","DEFAULT":0.5,"MIN":0,"MAX":1},
{"NAME":"gain","TYPE":"float","DEFAULT":1}]}*/
void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage) * amount * gain; })";

// One input of each kind that has an editor with actions.
const char* const kEveryKind = R"(/*{"INPUTS":[{"NAME":"inputImage","TYPE":"image"},
{"NAME":"amount","TYPE":"float","DEFAULT":0.5,"MIN":0,"MAX":1},
{"NAME":"flip","TYPE":"bool","DEFAULT":false},
{"NAME":"mode","TYPE":"long","VALUES":[0,1],"LABELS":["Plain","Red off"],"DEFAULT":0},
{"NAME":"kick","TYPE":"event"},
{"NAME":"centre","TYPE":"point2D","DEFAULT":[0.5,0.5]}]}*/
void main() {
    vec4 c = IMG_THIS_PIXEL(inputImage) * amount;
    if (flip) c = vec4(1.0) - c;
    if (mode == 1) c.r = 0.0;
    if (kick) c.g = 1.0;
    c.b *= centre.x;
    gl_FragColor = c;
})";

const char* const kColour = R"(/*{"INPUTS":[{"NAME":"inputImage","TYPE":"image"},
{"NAME":"tint","TYPE":"color","DEFAULT":[1.0,0.5,0.0,1.0]}]}*/
void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage) * tint; })";

// Records what is bound again.
class BindingSide : public test::LiveBindingSide
{
public:
    void applyBindings(std::vector<Binding> saved, std::function<void(std::vector<Binding>)> done) override
    {
        for (Binding& b : saved)
            applied.push_back(b.command);
        if (done)
            done({});
    }
    std::vector<QString> applied;
};

class PostshaderList : public test::PlayerScene
{
protected:
    void SetUp() override
    {
        startRendering();
        if (!undo)
            undo = std::make_unique<UndoRedoStack>();
        list = MasterShadersList::create([this] { return list.get(); });
    }
    void TearDown() override
    {
        panel.reset();
        sequences.reset();
        list.reset();
        stopRendering();
    }
    QString write(const QString& name, const char* text)
    {
        const QString path = dir.filePath(name);
        test::writeAll(path, text);
        return path;
    }
    UniformBackend* amountOf(int index) const
    {
        PostshaderBackend* b = list->shaderBackend(index);
        return b ? b->uniformByName(QStringLiteral("Amount")) : nullptr;
    }
    std::vector<quint32> ids() const
    {
        std::vector<quint32> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->effectAt(i).value());
        return out;
    }
    void addUndoably(int n)
    {
        QStringList paths;
        for (int i = 0; i < n; ++i)
            paths << write(QStringLiteral("s%1.fs").arg(i), kAmount);
        list->addShadersUndoably(paths);
        ASSERT_TRUE(test::spinUntil([&] { return list->count() == n; }));
    }

    // The item of that name under the item; a list's rows are its items'
    // children, not its objects'.
    static QQuickItem* itemNamed(QQuickItem* item, const QString& name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = itemNamed(child, name))
                return found;
        return nullptr;
    }
    static QPoint centreOf(const QQuickItem* item, qreal share = 0.5)
    {
        return item->mapToScene(QPointF(item->width() * share, item->height() / 2)).toPoint();
    }

    // The master shaders panel over the list, shown; its root item, null
    // when the panel did not load.
    QQuickItem* showPanel()
    {
        sequences = std::make_unique<SequenceManager>();
        // The module the panel's learn overlays import, as main() registers it.
        static const bool qmlTypes = (registerQmlTypes(), true);
        (void)qmlTypes;
        panel = std::make_unique<MasterShadersPanel>(list.get(), sequences.get());
        if (!panel->errors().isEmpty()) {
            ADD_FAILURE() << panel->errors().first().toString().toStdString();
            return nullptr;
        }
        panel->resize(300, 260);
        panel->show();
        return panel->rootObject();
    }

    // A click on the first row's settings in the shown panel; the settings
    // pop-up, opened by it, or null.
    QObject* openFirstRowsSettings(QQuickItem* root)
    {
        QQuickItem* settings = nullptr;
        if (!test::spinUntil([&] { return (settings = itemNamed(root, QStringLiteral("masterShaderSettings"))) != nullptr; })) {
            ADD_FAILURE() << "the row has no settings button";
            return nullptr;
        }
        QObject* popup = root->findChild<QObject*>(QStringLiteral("shaderSettingsPopup"));
        if (!popup) {
            ADD_FAILURE() << "the panel has no settings pop-up";
            return nullptr;
        }
        EXPECT_FALSE(popup->property("opened").toBool()) << "closed until clicked";
        QMetaObject::invokeMethod(settings, "clicked");
        if (!test::spinUntil([&] { return popup->property("opened").toBool(); })) {
            ADD_FAILURE() << "the click did not open the pop-up";
            return nullptr;
        }
        return popup;
    }

    // The panel shown and the first row's settings open: the pop-up's
    // content, or null (the failure said).
    QQuickItem* openFirstRowsSettingsContent()
    {
        QQuickItem* root = showPanel();
        if (!root || !QTest::qWaitForWindowExposed(panel.get(), 30000)) {
            ADD_FAILURE() << "the panel is not shown";
            return nullptr;
        }
        QObject* popup = openFirstRowsSettings(root);
        auto* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
        if (popup && !content)
            ADD_FAILURE() << "the pop-up has no content";
        return content;
    }

    QTemporaryDir dir;
    // The shared constants the settings' editors read (the tempo list), as
    // the program makes them before any view.
    SharedConstants constants;
    std::unique_ptr<PostshaderListBackend> list;
    std::unique_ptr<SequenceManager> sequences;
    std::unique_ptr<MasterShadersPanel> panel;
};

} // namespace

TEST(PostshaderListGroupsVariant, TheGroupsFileIsTakenOnlyWhereItExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::writeAll(dir.filePath("Glow.fs"), kAmount);
    test::writeAll(dir.filePath("Glow - groups.fs"), kAmount);
    test::writeAll(dir.filePath("Plain.fs"), kAmount);
    const struct
    {
        const char* file;
        const char* expected;
    } cases[] = {
        {"Glow.fs", "Glow - groups.fs"},
        {"Plain.fs", "Plain.fs"},
        {"Missing.fs", "Missing.fs"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostshaderListBackend::groupsVariantOf(dir.filePath(c.file)), dir.filePath(c.expected)) << c.file;
}

TEST_F(PostshaderList, AddingThreeUndoneAndRedoneComesBackWithTheSameIdsAndValues)
{
    addUndoably(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(amountOf(i), nullptr) << "every compiled shader has its settings";
        amountOf(i)->setValue(float(10 * (i + 1)));
    }
    // The first redo recorded the shaders as it made them: a later redo
    // makes them again as they were then.
    const std::vector<quint32> before = ids();
    UndoRedoStack::instance()->undoLastDoneAction();
    ASSERT_TRUE(test::spinUntil([&] { return list->count() == 0; }));
    UndoRedoStack::instance()->redoLastUndoneAction();
    ASSERT_TRUE(test::spinUntil([&] { return list->count() == 3 && amountOf(2) != nullptr; }));
    EXPECT_EQ(ids(), before);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(test::spinUntil([&] { return amountOf(i) && amountOf(i)->value() == 50.f; })) << i;
}

TEST_F(PostshaderList, UndoingTheRemovalOfTheSecondOfFourRestoresItThereWithItsBindings)
{
    BindingSide side;
    addUndoably(4);
    ASSERT_NE(amountOf(1), nullptr);
    amountOf(1)->setValue(30.f);
    const std::vector<quint32> before = ids();
    list->requestRemoval(1);
    ASSERT_EQ(list->count(), 3);
    UndoRedoStack::instance()->undoLastDoneAction();
    ASSERT_TRUE(test::spinUntil([&] { return list->count() == 4 && amountOf(1) != nullptr; }));
    EXPECT_EQ(ids(), before) << "at its place, under its identifier";
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(amountOf(1)->value() - 30.f) < 1e-3f; }));
    EXPECT_NE(std::find(side.applied.begin(), side.applied.end(), QStringLiteral("Master / Shader 2 / Toggle")),
              side.applied.end());
    EXPECT_NE(std::find(side.applied.begin(), side.applied.end(), QStringLiteral("Master / Shader 2 / amount / Value")),
              side.applied.end());
}

TEST_F(PostshaderList, DeletingAllFiveIsOneUndo)
{
    addUndoably(5);
    const std::vector<quint32> before = ids();
    list->deleteAllShaders();
    EXPECT_EQ(list->count(), 0);
    UndoRedoStack::instance()->undoLastDoneAction();
    ASSERT_TRUE(test::spinUntil([&] { return list->count() == 5; }));
    EXPECT_EQ(ids(), before) << "one undo, in their order";
    EXPECT_TRUE(UndoRedoStack::instance()->canUndo()) << "the additions are still there to undo";
}

TEST_F(PostshaderList, AMoveToTheBottomIsUndone)
{
    addUndoably(3);
    const std::vector<quint32> before = ids();
    list->moveShaderOnBottom(list->effectAt(0));
    EXPECT_EQ(ids(), (std::vector<quint32>{before[1], before[2], before[0]}));
    UndoRedoStack::instance()->undoLastDoneAction();
    EXPECT_EQ(ids(), before);
}

// The shaders the views read are the settings of the list's shaders, in
// its order; a shader moved after or before another, by their ids, lands
// beside it in one undoable step, and an id the list does not hold moves
// nothing.
TEST_F(PostshaderList, TheShadersFollowTheListAndMoveBesideAnotherByTheirIds)
{
    addUndoably(4);
    const std::vector<quint32> start = ids();
    QSignalSpy changed(list.get(), &PostshaderListBackend::shadersListChanged);
    const struct
    {
        int from;
        int onto;
        bool after;
        std::vector<int> order;
    } cases[] = {
        {0, 2, true, {1, 2, 0, 3}},  {0, 2, false, {1, 0, 2, 3}}, {3, 1, true, {0, 1, 3, 2}},
        {3, 1, false, {0, 3, 1, 2}}, {1, 0, false, {1, 0, 2, 3}}, {2, 3, true, {0, 1, 3, 2}},
        {2, 2, true, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.after ? " after " : " before ") << c.onto);
        const std::size_t done = UndoRedoStack::instance()->doneCount();
        const GLShaderEffectId id(start[std::size_t(c.from)]);
        const GLShaderEffectId dstId(start[std::size_t(c.onto)]);
        if (c.after)
            QMetaObject::invokeMethod(list.get(), "moveShaderAfter", Q_ARG(OV2::GLShaderEffectId, id),
                                      Q_ARG(OV2::GLShaderEffectId, dstId));
        else
            QMetaObject::invokeMethod(list.get(), "moveShaderBefore", Q_ARG(OV2::GLShaderEffectId, id),
                                      Q_ARG(OV2::GLShaderEffectId, dstId));
        std::vector<quint32> expected;
        for (int i : c.order)
            expected.push_back(start[std::size_t(i)]);
        EXPECT_EQ(ids(), expected);
        const QList<QObject*> shaders = list->property("shaders").value<QList<QObject*>>();
        ASSERT_EQ(shaders.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(shaders[i], list->shaderBackend(i));
        const bool moved = expected != start;
        EXPECT_EQ(UndoRedoStack::instance()->doneCount(), done + (moved ? 1 : 0));
        if (moved)
            UndoRedoStack::instance()->undoLastDoneAction();
        EXPECT_EQ(ids(), start);
    }
    EXPECT_GT(changed.count(), 0);
    list->moveShaderAfter(GLShaderEffectId(9999), GLShaderEffectId(start[0]));
    list->moveShaderOnBottom(GLShaderEffectId(9999));
    EXPECT_EQ(ids(), start);
}

// A shader file is asked for through the list's asset tables: a missing one
// still makes its shader, shown missing and listed with the missing files;
// relocated, the same shader reloads from the new file and keeps its path.
TEST_F(PostshaderList, AMissingFileMakesItsShaderAndARelocationReloadsIt)
{
    const QString gone = dir.filePath(QStringLiteral("Gone.fs"));
    bool added = false;
    bool succeeded = false;
    list->addShader(gone, [&](bool ok) {
        added = true;
        succeeded = ok;
    });
    ASSERT_TRUE(test::spinUntil([&] { return added; }));
    EXPECT_TRUE(succeeded);
    ASSERT_EQ(list->count(), 1);
    PostshaderBackend* shader = list->shaderBackend(0);
    const GLShaderEffectId effect = list->effectAt(0);
    EXPECT_TRUE(shader->isMissing());
    ASSERT_EQ(list->missingAssets().count(gone), 1u);
    EXPECT_EQ(list->missingAssets().at(gone).kind, ShaderAssetKind);
    EXPECT_TRUE(list->hasRequested(gone));

    const QString found = write(QStringLiteral("Found.fs"), kAmount);
    bool relocated = false;
    list->relocateAsset(gone, found, [&] { relocated = true; });
    ASSERT_TRUE(test::spinUntil([&] { return relocated && shader->isCompiled() && amountOf(0) != nullptr; }));
    EXPECT_EQ(list->effectAt(0), effect) << "the same shader, reloaded";
    EXPECT_FALSE(shader->isMissing());
    EXPECT_EQ(shader->path(), found);
    EXPECT_TRUE(list->missingAssets().empty());
    ASSERT_EQ(list->blueprints().size(), 1u);
    EXPECT_EQ(list->blueprints()[0]->shader->path, found) << "saved with the file it now reads";
}

TEST_F(PostshaderList, AnUncompiledShaderKeepsItsValuesUntilFixedAndReloaded)
{
    const QString path = write(QStringLiteral("Later.fs"), "/*{\"INPUTS\":[]}*/ void main() { undeclared; }");
    auto record = std::make_shared<PostShaderBlueprint>();
    record->enabled = false;
    record->shader->path = path;
    record->shader->uniforms.push_back(test::floatUniformBlueprint("amount", 0.25f));
    bool loaded = false;
    list->loadFromBlueprints({record}, [&] { loaded = true; });
    EXPECT_FALSE(loaded) << "loading returns at once; the render side's answer completes it later";
    ASSERT_TRUE(test::spinUntil([&] { return loaded; }));
    ASSERT_EQ(list->count(), 1);
    PostshaderBackend* shader = list->shaderBackend(0);
    ASSERT_NE(shader, nullptr);
    EXPECT_FALSE(shader->isCompiled());
    EXPECT_FALSE(shader->errorMessage().isEmpty());
    // Saving now keeps the values it was loaded with.
    const auto saved = list->blueprints();
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0]->shader->uniforms.size(), 1u);
    EXPECT_FLOAT_EQ(anyCast<float>(saved[0]->shader->uniforms[0]->animableParameters.value), 0.25f);

    test::writeAll(path, kAmount);
    shader->locateOrReloadShader();
    ASSERT_TRUE(test::spinUntil([&] { return shader->isCompiled() && amountOf(0) != nullptr; }));
    ASSERT_TRUE(test::spinUntil([&] { return amountOf(0)->floatValue() == 0.25f; }));
    EXPECT_FALSE(list->isShaderActivated(0)) << "and its switch";
    EXPECT_FALSE(list->hasPending(list->effectAt(0)));
}

TEST_F(PostshaderList, AReloadKeepsTheInputsBindings)
{
    BindingSide side;
    addUndoably(1);
    PostshaderBackend* shader = list->shaderBackend(0);
    ASSERT_NE(amountOf(0), nullptr);
    QSignalSpy rebuilt(shader, &ShaderBackend::uniformsChanged);
    side.applied.clear();
    shader->locateOrReloadShader();
    ASSERT_TRUE(test::spinUntil([&] { return rebuilt.count() > 0; }));
    EXPECT_NE(std::find(side.applied.begin(), side.applied.end(), QStringLiteral("Master / Shader 1 / amount / Value")),
              side.applied.end());
    ASSERT_NE(amountOf(0), nullptr);
}

TEST_F(PostshaderList, RandomizePressedTwiceAppliesOnce)
{
    addUndoably(1);
    PostshaderBackend* shader = list->shaderBackend(0);
    const std::size_t done = UndoRedoStack::instance()->doneCount();
    // The second press comes while the first is being applied.
    bool pressedAgain = false;
    QObject::connect(shader, &ShaderBackend::uniformsChanged, shader, [&] {
        if (!pressedAgain) {
            pressedAgain = true;
            shader->randomize();
        }
    });
    shader->randomize();
    ASSERT_TRUE(test::spinUntil([&] { return pressedAgain && UndoRedoStack::instance()->doneCount() >= done + 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(UndoRedoStack::instance()->doneCount(), done + 1);
}

TEST_F(PostshaderList, ARowsSettingsOpenTheShadersSettingsPopupWithTheInputsLabels)
{
    list->addShadersUndoably({write(QStringLiteral("labelled.fs"), kLabelled)});
    ASSERT_TRUE(test::spinUntil([&] { return list->count() == 1; }));
    QQuickItem* root = showPanel();
    ASSERT_NE(root, nullptr);
    QObject* popup = openFirstRowsSettings(root);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->property("shader").value<QObject*>(), list->shaderBackend(0));
    QObject* rows = popup->findChild<QObject*>(QStringLiteral("shaderUniformRows"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->property("count").toInt(), 2) << "one editor each for amount and gain";
    // Each row reads the input's LABEL, its name when it has none.
    auto* content = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    QStringList labels;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->objectName() == QLatin1String("uniformLabel"))
            labels << item->property("text").toString();
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    ASSERT_TRUE(test::spinUntil([&] {
        labels.clear();
        collect(content);
        return labels.size() == 2;
    }));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Amount of light"), QStringLiteral("gain")}));
}

// The settings of a shader that did not compile show why, at the line of
// the operator's file, and nothing once it is fixed.
TEST_F(PostshaderList, AnUncompiledShadersSettingsShowTheCompilersMessageAtItsFilesLine)
{
    const QString path = write(QStringLiteral("Broken.fs"), "/*{\"INPUTS\":[{\"NAME\":\"inputImage\",\"TYPE\":\"image\"}]}*/\n"
                                                            "void main() {\n"
                                                            "    gl_FragColor = undeclaredColour;\n"
                                                            "}\n");
    list->addShadersUndoably({path});
    ASSERT_TRUE(test::spinUntil([&] { return list->count() == 1; }));
    QQuickItem* content = openFirstRowsSettingsContent();
    ASSERT_NE(content, nullptr);
    QQuickItem* message = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (message = itemNamed(content, QStringLiteral("shaderErrorMessage"))) != nullptr; }));
    const QString text = message->property("text").toString();
    EXPECT_EQ(text, list->shaderBackend(0)->errorMessage());
    EXPECT_TRUE(text.contains(QStringLiteral("Broken.fs, line 3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("undeclaredColour"))) << text.toStdString();

    test::writeAll(path, kAmount);
    list->shaderBackend(0)->locateOrReloadShader();
    EXPECT_TRUE(test::spinUntil([&] { return message->property("text").toString().isEmpty(); }));
}

TEST_F(PostshaderList, InThePanelAnInputsDragAndAShadersSwitchAreOneUndoStepEach)
{
    addUndoably(1);
    ASSERT_NE(amountOf(0), nullptr);
    QQuickItem* root = showPanel();
    ASSERT_TRUE(panel && QTest::qWaitForWindowExposed(panel.get(), 30000));
    ASSERT_NE(root, nullptr);
    QQuickItem* settings = nullptr;
    QQuickItem* onOff = nullptr;
    ASSERT_TRUE(test::spinUntil([&] {
        settings = itemNamed(root, QStringLiteral("masterShaderSettings"));
        onOff = itemNamed(root, QStringLiteral("masterShaderSwitch"));
        return settings && onOff && onOff->width() > 0;
    }));
    UndoRedoStack* stack = UndoRedoStack::instance();
    const float start = amountOf(0)->floatValue();

    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, centreOf(settings));
    QObject* popup = root->findChild<QObject*>(QStringLiteral("shaderSettingsPopup"));
    ASSERT_TRUE(popup);
    ASSERT_TRUE(test::spinUntil([&] { return popup->property("opened").toBool(); }));
    auto* content = popup->property("contentItem").value<QQuickItem*>();
    // The pop-up takes its content's height once laid out: until then it
    // clips the slider away.
    QQuickItem* slider = nullptr;
    auto sceneRect = [](const QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    ASSERT_TRUE(test::spinUntil([&] {
        slider = itemNamed(content, QStringLiteral("uniformValueSlider"));
        return slider && slider->isVisible() && slider->width() > 40
               && sceneRect(content).contains(sceneRect(slider));
    }));
    // A drag across the slider, its steps and its release: one step.
    std::size_t done = stack->doneCount();
    QQuickWindow* window = slider->window();
    QTest::mousePress(window, Qt::LeftButton, {}, centreOf(slider, 0.5));
    for (qreal share : {0.6, 0.7, 0.8})
        QTest::mouseMove(window, centreOf(slider, share));
    QTest::mouseRelease(window, Qt::LeftButton, {}, centreOf(slider, 0.8));
    ASSERT_TRUE(test::spinUntil([&] { return stack->doneCount() == done + 1; }));
    const float dragged = amountOf(0)->floatValue();
    EXPECT_GT(dragged, start + 0.2f);
    stack->undoLastDoneAction();
    ASSERT_TRUE(test::spinUntil([&] { return amountOf(0)->floatValue() == start; }));
    EXPECT_NEAR(slider->property("value").toDouble(), 50.0, 1e-3) << "the slider shows the undone value";
    stack->redoLastUndoneAction();
    ASSERT_TRUE(test::spinUntil([&] { return amountOf(0)->floatValue() == dragged; }));
    EXPECT_EQ(stack->doneCount(), done + 1);
    QMetaObject::invokeMethod(popup, "close");
    ASSERT_TRUE(test::spinUntil([&] { return !popup->property("visible").toBool(); }));

    // The shader's switch, off by a click, back on by Ctrl+Z, off by redo;
    // the switch shows each.
    ASSERT_TRUE(list->isShaderActivated(0));
    done = stack->doneCount();
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, centreOf(onOff));
    ASSERT_TRUE(test::spinUntil([&] { return !list->isShaderActivated(0); }));
    EXPECT_EQ(stack->doneCount(), done + 1);
    stack->undoLastDoneAction();
    EXPECT_TRUE(list->isShaderActivated(0));
    EXPECT_TRUE(test::spinUntil([&] { return onOff->property("checked").toBool(); }));
    stack->redoLastUndoneAction();
    EXPECT_FALSE(list->isShaderActivated(0));
    EXPECT_TRUE(test::spinUntil([&] { return !onOff->property("checked").toBool(); }));
}

// With keyboard learn on, the settings of a shader cover each editor with
// the learn overlay of the action it drives, and a click on one makes that
// action the one being learned; learn off, the overlays go.
TEST_F(PostshaderList, InLearnModeEveryInputsEditorOffersItsActions)
{
    // The actions register with the program's binding side, as in the
    // program.
    BindingController& bindings = BindingController::instance();
    list->addShadersUndoably({write(QStringLiteral("every.fs"), kEveryKind)});
    ASSERT_TRUE(test::spinUntil([&] { return list->count() == 1 && list->shaderBackend(0)->uniformCount() == 5; }));
    ShaderBackend* shader = list->shaderBackend(0);
    QQuickItem* content = openFirstRowsSettingsContent();
    ASSERT_NE(content, nullptr);

    // Learn mode ends with the test, whatever its outcome.
    struct LearnOff
    {
        ~LearnOff()
        {
            LearnModeSwitch::keyboard().setLearningActive(false);
            BindingController::instance().updateLearningState();
        }
    } learnOff;
    LearnModeSwitch::keyboard().setLearningActive(true);
    bindings.updateLearningState();

    // Each overlay shown, by (input, local action id).
    using Offer = std::pair<QString, int>;
    auto offers = [&] {
        std::map<Offer, QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("bindingOverlay") && item->isVisible()) {
                auto* actions = item->property("assignableInterface").value<QObject*>();
                for (const std::unique_ptr<UniformBackend>& u : shader->uniforms())
                    if (actions && actions == u->assignableInterface())
                        found[{u->name(), item->property("actionId").toInt()}] = item;
            }
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(content);
        return found;
    };
    using A = SharedConstants::UniformAction;
    const std::set<Offer> expected{{QStringLiteral("amount"), int(A::SetAnimationMode)},
                                   {QStringLiteral("amount"), int(A::SetValue)},
                                   {QStringLiteral("flip"), int(A::SetChecked)},
                                   {QStringLiteral("mode"), int(A::SetCurrentIndex)},
                                   {QStringLiteral("kick"), int(A::Trigger)},
                                   {QStringLiteral("centre"), int(A::SetX)},
                                   {QStringLiteral("centre"), int(A::SetY)}};
    std::map<Offer, QQuickItem*> shown;
    const bool allShown = test::spinUntil([&] {
        shown = offers();
        std::set<Offer> keys;
        for (const auto& entry : shown)
            keys.insert(entry.first);
        return keys == expected;
    });
    std::string got;
    for (const auto& entry : shown)
        got += entry.first.first.toStdString() + "/" + std::to_string(entry.first.second) + " ";
    ASSERT_TRUE(allShown) << "overlays shown: " << got;
    for (const auto& entry : shown)
        EXPECT_NE(shader->uniformByName(entry.first.first)->assignableInterface()->globalIdOf(entry.first.second), 0)
            << entry.first.first.toStdString() << " has no action " << entry.first.second;

    // A click on the value's overlay learns the value; on the point's right
    // half, its Y.
    QQuickWindow* window = content->window();
    for (const Offer& offer : {Offer{QStringLiteral("amount"), int(A::SetValue)},
                               Offer{QStringLiteral("centre"), int(A::SetY)}}) {
        QQuickItem* overlay = shown.at(offer);
        // The pop-up takes its content's height once laid out: until then
        // it clips the editors away.
        auto sceneRect = [](const QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        ASSERT_TRUE(test::spinUntil([&] {
            return overlay->width() > 0 && sceneRect(content).contains(sceneRect(overlay));
        })) << offer.first.toStdString() << "/" << offer.second << " stays out of sight";
        const int wanted = shader->uniformByName(offer.first)->assignableInterface()->globalIdOf(offer.second);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(overlay));
        EXPECT_TRUE(test::spinUntil([&] { return bindings.activeActionId() == wanted; }))
            << offer.first.toStdString() << "/" << offer.second << ": learning " << bindings.activeActionId();
    }

    LearnModeSwitch::keyboard().setLearningActive(false);
    bindings.updateLearningState();
    EXPECT_TRUE(test::spinUntil([&] { return offers().empty(); }));
    EXPECT_FALSE(bindings.hasActiveLearningAction());
}

// A click on a colour input's swatch opens the program's colour picker
// beside it with the input's colour; the colours picked reach the input at
// once, and all of them until the picker closes are one undo step.
TEST_F(PostshaderList, AColourInputsSwatchOpensThePickerAndItsPicksAreOneUndoStep)
{
    list->addShadersUndoably({write(QStringLiteral("colour.fs"), kColour)});
    ASSERT_TRUE(test::spinUntil([&] { return list->count() == 1 && list->shaderBackend(0)->uniformCount() == 1; }));
    UniformBackend* tint = list->shaderBackend(0)->uniformByName(QStringLiteral("tint"));
    ASSERT_NE(tint, nullptr);
    const QColor start = tint->color();
    ASSERT_EQ(start.name(), QStringLiteral("#ff8000"));

    struct Opened
    {
        int count = 0;
        QColor color;
        QRect anchor;
        ColorPicked picked;
        std::function<void()> finished;
    } opened;
    setColorPickerOpener([&opened](const QColor& color, const QRect& anchor, QObject*, ColorPicked picked,
                                   std::function<void()> finished) {
        ++opened.count;
        opened.color = color;
        opened.anchor = anchor;
        opened.picked = std::move(picked);
        opened.finished = std::move(finished);
    });
    struct NoOpener
    {
        ~NoOpener() { setColorPickerOpener({}); }
    } noOpener;

    QQuickItem* content = openFirstRowsSettingsContent();
    ASSERT_NE(content, nullptr);
    auto sceneRect = [](const QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    QQuickItem* swatch = nullptr;
    ASSERT_TRUE(test::spinUntil([&] {
        swatch = itemNamed(content, QStringLiteral("uniformColour"));
        return swatch && swatch->width() > 0 && sceneRect(content).contains(sceneRect(swatch));
    }));

    QTest::mouseClick(swatch->window(), Qt::LeftButton, {}, centreOf(swatch));
    ASSERT_TRUE(test::spinUntil([&] { return opened.count == 1; })) << "the click opened no picker";
    EXPECT_EQ(opened.color, start);
    const QPointF corner = swatch->mapToGlobal(QPointF(0, 0));
    EXPECT_EQ(opened.anchor.topLeft(), corner.toPoint()) << "the picker opens beside the swatch";
    EXPECT_EQ(opened.anchor.size(), QSize(qRound(swatch->width()), qRound(swatch->height())));

    UndoRedoStack* stack = UndoRedoStack::instance();
    const std::size_t done = stack->doneCount();
    for (const char* name : {"#00ff00", "#0000ff"})
        opened.picked(QColor(QString::fromLatin1(name)));
    EXPECT_EQ(tint->color().name(), QStringLiteral("#0000ff"));
    EXPECT_TRUE(test::spinUntil([&] { return swatch->property("color").value<QColor>().name() == QLatin1String("#0000ff"); }))
        << "the swatch shows the colour picked";
    EXPECT_EQ(stack->doneCount(), done) << "nothing is recorded while the picker is open";
    opened.finished();
    ASSERT_TRUE(test::spinUntil([&] { return stack->doneCount() == done + 1; }));

    stack->undoLastDoneAction();
    ASSERT_TRUE(test::spinUntil([&] { return tint->color() == start; }));
    stack->redoLastUndoneAction();
    ASSERT_TRUE(test::spinUntil([&] { return tint->color().name() == QLatin1String("#0000ff"); }));
    EXPECT_EQ(stack->doneCount(), done + 1);
}

// An input animated in tempo mode shows the tempo's multipliers: a pick
// sets the input's multiplier and is one undo step; in speed mode the
// multipliers give way to the speed.
TEST_F(PostshaderList, AnInputInTempoModeTakesItsMultiplierFromTheTempoList)
{
    addUndoably(1);
    UniformBackend* amount = amountOf(0);
    ASSERT_NE(amount, nullptr);
    amount->setAnimationMode(1);
    amount->setTimeMode(false);
    const QVariantList& entries = SharedConstants::tempoMultiplierList;
    ASSERT_GE(entries.size(), 3);
    QQuickItem* content = openFirstRowsSettingsContent();
    ASSERT_NE(content, nullptr);
    QQuickItem* multipliers = nullptr;
    ASSERT_TRUE(test::spinUntil([&] {
        multipliers = itemNamed(content, QStringLiteral("uniformTempoMultiplier"));
        return multipliers && multipliers->isVisible();
    })) << "no tempo multipliers in tempo mode";
    auto valueAt = [&](int i) { return entries.at(i).toMap().value(QStringLiteral("value")).toFloat(); };
    const float start = amount->tempoMultiplier();
    int shown = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (std::abs(valueAt(i) - start) < 1e-6f)
            shown = i;
    EXPECT_EQ(multipliers->property("currentIndex").toInt(), shown) << "the list shows the input's multiplier";

    UndoRedoStack* stack = UndoRedoStack::instance();
    const std::size_t done = stack->doneCount();
    const int pick = shown == 0 ? 2 : 0;
    QMetaObject::invokeMethod(multipliers, "activated", Q_ARG(int, pick));
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(amount->tempoMultiplier() - valueAt(pick)) < 1e-6f; }));
    EXPECT_EQ(stack->doneCount(), done + 1);
    stack->undoLastDoneAction();
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(amount->tempoMultiplier() - start) < 1e-6f; }));
    EXPECT_TRUE(test::spinUntil([&] { return multipliers->property("currentIndex").toInt() == shown; }));

    amount->setTimeMode(true);
    EXPECT_TRUE(test::spinUntil([&] {
        QQuickItem* list = itemNamed(content, QStringLiteral("uniformTempoMultiplier"));
        return !list || !list->isVisible();
    })) << "speed mode shows the speed instead";
}

} // namespace test_postshaderlistbackend
