// The built-in side of the shader library view, in a real QML engine: the
// "Library" tab lists the shipped shaders of the backend's kind, each with
// its snapshot and its base name, and follows a change of kind; a
// transition takes one shader, from that tab only.

#include "app/Sources/ov_shaderISF/shaderdialogbackend.h"
#include "app/Sources/ov_shaderISF/shaderlibraryfiles.h"
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/qmlregistration.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <memory>

namespace test_shaderlibraryfiles {

using namespace OV2;

namespace {

// Loads the real dialog for each test and takes two objects out of it: the backend, which holds
// the kind, and the file list, which follows it. Tests change the kind on the first and read the
// result from the second and from the dialog's properties.
class ShaderLibraryView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs for each test, but a static local is initialised once per process, so the
        // types are registered a single time. The comma expression only supplies a value for it.
        static const bool registered = (registerQmlTypes(), true);
        (void)registered;
        initShaderQmlResources();
        QQmlComponent component(&engine, QUrl(QString::fromLatin1(ShadersLibraryDialog::source)));
        root.reset(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        backend = root->findChild<ShaderDialogBackend*>(QStringLiteral("shaderDialogBackend"));
        // Found by its type alone, without an object name, unlike the backend.
        files = root->findChild<ShaderLibraryFiles*>();
        // A fatal failure in SetUp keeps the test body from running, so the tests use both
        // pointers without checking them.
        ASSERT_TRUE(backend && files);
    }
    // The shipped ".fs" files of a folder of data/Shaders, sorted.
    static QStringList shipped(const char* folder)
    {
        // The shaders are read from the data folder beside the test program, which is also where
        // the list is expected to look.
        const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/data/Shaders/") + QLatin1String(folder));
        QStringList out;
        for (const QString& name : dir.entryList({QStringLiteral("*.fs")}, QDir::Files, QDir::Name))
            out << dir.absoluteFilePath(name);
        return out;
    }
    // Must outlive the dialog it created; members are destroyed in reverse order, so it is
    // declared before root.
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    // This pointer and the next are borrowed: both objects belong to root and go with it.
    ShaderDialogBackend* backend = nullptr;
    ShaderLibraryFiles* files = nullptr;
};

} // namespace

TEST_F(ShaderLibraryView, TheLibraryTabListsTheShippedShadersOfTheKindWithSnapshotsAndNames)
{
    struct Case
    {
        const char* kind;
        const char* folder;
    };
    // The same dialog passes through all three kinds, so each step is also a change of kind, and a
    // list left over from the previous one would fail the comparison.
    for (const Case& c : {Case{"postprocessing", "Postprocessing"}, Case{"transition", "Transitions"},
                          Case{"generative", "Generative"}}) {
        SCOPED_TRACE(c.kind);
        backend->setLibraryType(QLatin1String(c.kind));
        const QStringList expected = shipped(c.folder);
        // Keeps the comparison from passing on two empty lists, and ensures that first() below has
        // an element to return.
        ASSERT_GE(expected.size(), 2);
        EXPECT_EQ(files->builtInFolder(),
                  QCoreApplication::applicationDirPath() + QStringLiteral("/data/Shaders/") + QLatin1String(c.folder)
                      + QLatin1Char('/'));
        // Compares order as well as content: the list has to be sorted by name, as shipped() is.
        EXPECT_EQ(files->builtInShaders(), expected);
        // The first preview is selected; every one shows its picture.
        EXPECT_EQ(root->property("selected").toList().value(0).toString(), expected.first());
        for (const QString& shader : expected) {
            // The snapshot comes as a URL in text form, so it is turned back into a local path
            // before its name is compared. Apart from the suffix, the picture is named like its
            // shader.
            const QString snapshot = files->snapshotOf(shader);
            EXPECT_TRUE(QUrl(snapshot).isLocalFile()) << shader.toStdString();
            EXPECT_EQ(QFileInfo(QUrl(snapshot).toLocalFile()).completeBaseName(), QFileInfo(shader).completeBaseName());
        }
        // A function written in QML takes and returns QVariant when called from C++, so both the
        // argument and the result are wrapped in one.
        QVariant name;
        QMetaObject::invokeMethod(root.get(), "baseNameOf", Q_RETURN_ARG(QVariant, name),
                                  Q_ARG(QVariant, expected.first()));
        EXPECT_EQ(name.toString(), QFileInfo(expected.first()).completeBaseName());
        // A transition takes a single shader and from the shipped ones only: multiple selection is
        // off and the tabs are hidden. The other two kinds have both.
        const bool transition = QLatin1String(c.kind) == QLatin1String("transition");
        EXPECT_EQ(root->property("multiple").toBool(), !transition);
        EXPECT_EQ(root->findChild<QObject*>(QStringLiteral("shaderDialogTabs"))->property("visible").toBool(),
                  !transition);
    }
}

TEST_F(ShaderLibraryView, WithoutABackendNothingIsListed)
{
    // Stands outside the dialog, so no QML binding supplies it with a backend.
    ShaderLibraryFiles alone;
    EXPECT_EQ(alone.builtInFolder(), QString());
    EXPECT_EQ(alone.builtInShaders(), QStringList());
    // The kind is set before the backend is attached, so the list has to read the current kind on
    // attaching and cannot wait for a change signal.
    backend->setLibraryType(QStringLiteral("transition"));
    alone.setBackend(backend);
    EXPECT_FALSE(alone.builtInShaders().isEmpty());
    // Detaching empties the list again instead of keeping the shaders of the last kind.
    alone.setBackend(nullptr);
    EXPECT_TRUE(alone.builtInShaders().isEmpty());
}

} // namespace test_shaderlibraryfiles
