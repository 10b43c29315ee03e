// The shared dark controls of the QML windows, drawn on a real display:
// each stock Qt Quick control the windows once used shows its light
// default face where the dark one shows none, and the shader settings
// pop-up, with an editor of every kind of shader input, is dark throughout
// and lets a click reach its last editor.

#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/qmlregistration.h"
#include "support/darkcontrols.h"
#include "support/quickitems.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace OV2::test {
namespace {

// The tests write small QML documents to a temporary folder, show each in its own QQuickWidget,
// open its pop-ups and ask lightControls which controls still draw a light face. The fixture's
// shown does the writing, loading and waiting for exposure, and hands the view to the test. Stock
// controls must give a non-empty list and their dark counterparts an empty one. The shader
// settings go through the same path, with JavaScript objects written into the document in place of
// real shaders, and one test clicks a slider in them.
class DarkControlsTest : public ::testing::Test
{
protected:
    // The shader views use the application's module.
    static void SetUpTestSuite()
    {
        // Registered once and before any view exists, because QML looks types up while it loads a
        // document.
        registerMetaTypes();
        registerQmlTypes();
    }

    // A view showing the QML item given, over the dialogs' background.
    std::unique_ptr<QQuickWidget> shown(const QByteArray& item)
    {
        // Each call writes a new file, Doc1.qml, then Doc2.qml, so a view still open keeps its own
        // document while the next one loads.
        const QString path = m_dir.filePath(QStringLiteral("Doc%1.qml").arg(++m_count));
        // The item is pasted as text into a 460 by 380 host, which leaves a margin of 20 on each
        // side of the 500 by 420 root. It must be a complete QML object declaration, and may use
        // the types of either imported folder without an import of its own.
        writeAll(path, "import QtQuick 2.15\nimport QtQuick.Controls 2.15\nimport \"qrc:/ui_qml/Components\"\n"
                       "import \"qrc:/ui_qml/Shaders\"\n"
                       "Rectangle {\n width: 500; height: 420; color: \"#2c2c2c\"\n"
                       " Item { objectName: \"host\"; x: 20; y: 20; width: 460; height: 380\n"
                       + item + "\n }\n}\n");
        // Called before setSource, since the document imports its folders from qrc paths while it
        // loads.
        initShaderQmlResources();
        auto view = std::make_unique<QQuickWidget>();
        view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        view->setSource(QUrl::fromLocalFile(path));
        // A local file loads at once, so the status is final here. A mistake in the pasted item
        // shows as Error, and the path tells which document it was.
        EXPECT_EQ(view->status(), QQuickWidget::Ready) << path.toStdString();
        view->resize(500, 420);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), 30000));
        return view;
    }

private:
    // Views are locals of the test bodies, so they are gone before the fixture removes this folder
    // and their documents.
    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(DarkControlsTest, EachStockControlShowsItsLightFaceAndItsDarkOneNone)
{
    // Each pair holds the same content twice, once with the stock type and once with the dark one.
    // The stock half is the control: without it, a check that never found anything would pass
    // every dark row.
    const struct
    {
        const char* stock;
        const char* dark;
    } cases[] = {
        {"Button { text: \"Apply\" }", "PanelButton { text: \"Apply\" }"},
        {"CheckBox { text: \"Keep ratio\"; checked: true }", "PanelCheckBox { width: implicitWidth; text: \"Keep ratio\"; checked: true }"},
        {"ComboBox { model: [\"Percentage\", \"Pixel\"] }", "PanelComboBox { model: [\"Percentage\", \"Pixel\"] }"},
        {"SpinBox { value: 4 }", "PanelSpinBox { value: 4 }"},
        {"TextField { text: \"Warm/Cosy\" }", "PanelTextField { text: \"Warm/Cosy\" }"},
        {"TabBar { width: 300; TabButton { text: \"Library\" } TabButton { text: \"My Shaders\" } }",
         "TabBar { width: 300; background: Rectangle { color: \"#1e1e1e\" }\n"
         " PanelTabButton { text: \"Library\" } PanelTabButton { text: \"My Shaders\" } }"},
        {"Slider { value: 0.3 }", "PanelSlider { value: 0.3 }"},
        {"RangeSlider { first.value: 0.2; second.value: 0.7 }",
         "PanelRangeSlider { first.value: 0.2; second.value: 0.7 }"},
        {"Dialog { title: \"Destination\"; standardButtons: Dialog.Yes | Dialog.No\n"
         " Label { text: \"This Destination is already assigned to another Screen.\" } }",
         "PanelDialog { title: \"Destination\"; standardButtons: Dialog.Yes | Dialog.No\n"
         " Label { text: \"This Destination is already assigned to another Screen.\" } }"},
        {"Item { width: 100; height: 20; ToolTip { text: \"/media/clips/Opening loop.mov\" } }",
         "Item { width: 100; height: 20; PanelToolTip { text: \"/media/clips/Opening loop.mov\" } }"},
        {"Dialog { title: \"Output Setup\"; footer: DialogButtonBox { Button { text: \"Save & Quit\" } } }",
         "PanelDialog { title: \"Output Setup\"; footer: PanelButtonBox { PanelButton { text: \"Save & Quit\" } } }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dark);
        auto stock = shown(c.stock);
        // Dialogs, tool tips and the lists of combo boxes draw nothing until opened, so this must
        // come before lightControls.
        ASSERT_TRUE(openAllPopups(*stock));
        EXPECT_FALSE(lightControls(*stock).isEmpty()) << "the check sees the light default";
        auto dark = shown(c.dark);
        ASSERT_TRUE(openAllPopups(*dark));
        // Joined into one string so that a failure prints the offending controls; an empty list
        // gives "".
        EXPECT_EQ(lightControls(*dark).join(QStringLiteral(", ")).toStdString(), "");
    }
}

// A shader as the settings pop-up reads it: with one input of each kind
// when it compiled, its file and "Reload" when it did not.
QByteArray settingsPopup(bool compiled)
{
    // The shader property gets a plain JavaScript object; the parentheses make QML read the braces
    // as an object and not as a block of statements. Only successfullyCompiled differs between the
    // two forms. Type 1 comes three times, with animationMode 1, 0 and 8, so that its editor is
    // drawn in each of these modes.
    return QByteArrayLiteral(
               "ShaderSettingsPopup {\n width: 380\n shader: ({ successfullyCompiled: ")
           + (compiled ? "true" : "false")
           + QByteArrayLiteral(
               ", missing: false, name: \"Waves.fs\",\n"
               "  path: \"/shaders/Waves.fs\", errorMessage: \"\", credits: \"By someone\", description: \"Waves\",\n"
               "  uniforms: [ { type: 0, name: \"burst\" },\n"
               "   { type: 1, name: \"amount\", animationMode: 1, value: 40, leftValue: 20, rightValue: 70,\n"
               "     timeMode: true, speed: 3, invert: false },\n"
               "   { type: 1, name: \"level\", animationMode: 0, value: 40, leftValue: 0, rightValue: 100,\n"
               "     timeMode: false, speed: 1, invert: false },\n"
               "   { type: 1, name: \"bass\", animationMode: 8, value: 40, leftValue: 0, rightValue: 100,\n"
               "     timeMode: false, speed: 1, invert: true },\n"
               "   { type: 2, name: \"mirror\", checked: true }, { type: 3, name: \"tint\", color: \"#3060c0\" },\n"
               "   { type: 4, name: \"shape\", labels: [\"Circle\", \"Square\"], currentIndex: 1 },\n"
               "   { type: 5, name: \"centre\", coordinates: Qt.point(50, 50) } ] })\n}\n");
}

TEST_F(DarkControlsTest, TheShaderSettingsAndEveryInputEditorAreDark)
{
    for (const bool compiled : {true, false}) {
        SCOPED_TRACE(compiled ? "compiled" : "not compiled");
        auto view = shown(settingsPopup(compiled));
        ASSERT_TRUE(openAllPopups(*view));
        QQuickItem* content = view->quickWindow()->contentItem();
        // The pop-up has a separate part for each state, so the names looked up here and below
        // depend on compiled.
        QQuickItem* editors = findItem(content, compiled ? QStringLiteral("shaderUniformsSettings")
                                                                    : QStringLiteral("uncompiledShaderSettings"));
        ASSERT_NE(editors, nullptr);
        // Every editor is made and drawn: the rows of the inputs, or the
        // button of the file.
        QQuickItem* control = findItem(content, compiled ? QStringLiteral("shaderRandomize")
                                                                    : QStringLiteral("shaderLocateOrReload"));
        ASSERT_NE(control, nullptr);
        // An item can be found before it is shown, so existence alone would not prove that it is
        // drawn. This does not stop the test on failure, and the light controls are still listed.
        EXPECT_TRUE(spinUntil([&] { return editors->isVisible() && control->isVisible(); }));
        EXPECT_EQ(lightControls(*view).join(QStringLiteral(", ")).toStdString(), "");
    }
}

// A click on the slider of the last input reaches it, at the foot of the
// settings too: no scroll bar lies over it.
TEST_F(DarkControlsTest, AClickOnTheLastInputsSliderMovesIt)
{
    // One input with the range 0 to 100 starts at 50, so the slider's handle begins in the middle.
    auto view = shown("ShaderSettingsPopup {\n width: 250\n shader: ({ successfullyCompiled: true, missing: false,\n"
                      "  name: \"Waves.fs\", path: \"/shaders/Waves.fs\", errorMessage: \"\", credits: \"\",\n"
                      "  description: \"\", uniforms: [ { type: 1, name: \"amount\", animationMode: 0, value: 50,\n"
                      "  leftValue: 0, rightValue: 100, timeMode: false, speed: 1, invert: false } ] })\n}\n");
    ASSERT_TRUE(openAllPopups(*view));
    QQuickItem* slider = nullptr;
    // Held in a std::function because the lambda calls itself. It searches depth first and gives
    // the first slider it meets.
    std::function<QQuickItem*(QQuickItem*)> visibleSlider = [&](QQuickItem* item) -> QQuickItem* {
        // Children of a hidden item are not visible either, so the whole branch is skipped.
        if (!item->isVisible())
            return nullptr;
        // Asked by class name, since QQuickSlider is not in Qt's public headers; types derived
        // from it match too, but a RangeSlider does not.
        if (item->inherits("QQuickSlider"))
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = visibleSlider(child))
                return found;
        return nullptr;
    };
    // The search is repeated until it succeeds, and the assignment inside the condition keeps the
    // item found for the click below.
    ASSERT_TRUE(spinUntil([&] { return (slider = visibleSlider(view->quickWindow()->contentItem())) != nullptr; }));
    const QPointF at = slider->mapToScene(QPointF(slider->width() * 0.75, slider->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
    // A click at three quarters of the width should give about 75, less exact because of the
    // handle's own width. The limit of 60 allows for that and still lies clear of the starting 50.
    EXPECT_GT(slider->property("value").toDouble(), 60.0);
}

} // namespace
} // namespace OV2::test
