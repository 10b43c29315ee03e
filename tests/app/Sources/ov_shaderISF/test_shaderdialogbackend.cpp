// The shader library's backend: shaders sorted by kind, imported into the
// user library through a temporary file (a folder of the same name gives
// " (1)", a file of the same name is replaced only when the operator agrees,
// a failed copy is reported), refused ones told with their reason, removed
// only inside the library with their companions; the shipped library; the
// dialog itself in a real QML engine.

#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Sources/ov_shaderISF/shaderdialogbackend.h"
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/qmlregistration.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <vector>

namespace test_shaderdialogbackend {

using namespace OV2;

namespace {

// ISF source starts with a JSON header in a comment. The three sources here differ in their image
// inputs: this one has a float and no image, the next has a single image, the last has two, and
// that is what sorts them into kinds.
const char* generative = "/*{\"INPUTS\": [{\"NAME\": \"speed\", \"TYPE\": \"float\"}]}*/\n"
                         "void main() { gl_FragColor = vec4(speed); }\n";
const char* post = "/*{\"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}]}*/\n"
                   "void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage); }\n";
// The two images are called a and b, and the transition tab still accepts the shader in the
// refusal test, so its kind does not hang on these input names.
const char* transition = "/*{\"INPUTS\": [{\"NAME\": \"a\", \"TYPE\": \"image\"}, {\"NAME\": \"b\", \"TYPE\": \"image\"}]}*/\n"
                         "void main() { gl_FragColor = IMG_THIS_PIXEL(a); }\n";

// Gives each test an emptied user library, a temporary folder to import from and a new backend.
// Choice dialogs go to a recorder that answers them at once, so the tests can check a question and
// its outcome without an event loop.
class ShaderLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The library folder lies outside the temporary directory and outlives a test. A file left
        // over from an earlier one would turn a plain import into a name clash or show up in a
        // listing, so it is emptied before the backend exists.
        QDir(shadersLibraryPath()).removeRecursively();
        // Each dialog is kept as "title: text", which is why the tests match on beginnings such as
        // "Replace Shader" or "Import error: ".
        setDialogChoiceInterceptor([this](const DialogChoiceParameters& p) {
            asked.push_back(p.title + QStringLiteral(": ") + p.text);
            // The middle button is the confirming one. With agree off nothing is called, which
            // leaves the question without consent; a dialog that has no such action is only
            // recorded.
            if (agree && p.onMiddle)
                p.onMiddle();
            return false;
        });
        backend = std::make_unique<ShaderDialogBackend>();
    }
    // The interceptor is global and holds this fixture's address, so it has to go before the
    // fixture does.
    void TearDown() override { setDialogChoiceInterceptor({}); }

    // Makes a file to import, outside the library, and returns its full path.
    QString write(const QString& name, const char* text)
    {
        const QString path = source.filePath(name);
        test::writeAll(path, text);
        return path;
    }
    // Joins by plain concatenation, so it relies on shadersLibraryPath() ending in a separator.
    static QString library(const QString& name) { return shadersLibraryPath() + name; }

    QTemporaryDir source;
    std::vector<QString> asked;
    // Read when a question comes up, not when the interceptor is set, so a test can change the
    // operator's answer between two calls.
    bool agree = true;
    // Created in SetUp rather than with the fixture, so that it starts after the library has been
    // emptied and the interceptor is in place.
    std::unique_ptr<ShaderDialogBackend> backend;
};

} // namespace

TEST_F(ShaderLibrary, ImportCopiesBesideAFolderOfTheSameNameAndAsksBeforeReplacing)
{
    // The kind decides which shaders an import accepts, so it is set before any file is offered.
    backend->setLibraryType(QStringLiteral("postprocessing"));
    QSignalSpy added(backend.get(), &ShaderDialogBackend::userShaderAdded);
    const QString blur = write(QStringLiteral("Blur.fs"), post);
    // Same base name as the shader and suffix ".vs": that is how the import finds the companion.
    // Only the ".fs" file is passed in below.
    write(QStringLiteral("Blur.vs"), "void main() { isf_vertShaderInit(); }\n");
    // The folder has exactly the name the copy would take, suffix included. A folder is not
    // replaced, so the import has to move on to "Blur (1).fs".
    ASSERT_TRUE(QDir().mkpath(library(QStringLiteral("Blur.fs"))));

    backend->addUserShaders(QVariantList{QUrl::fromLocalFile(blur)});
    ASSERT_EQ(added.count(), 1);
    // The signal carries the path inside the library, with the number added, and not the path of
    // the source file.
    EXPECT_EQ(added.at(0).at(0).toString(), library(QStringLiteral("Blur (1).fs")));
    EXPECT_TRUE(QFileInfo(library(QStringLiteral("Blur (1).fs"))).isFile());
    EXPECT_TRUE(QFileInfo(library(QStringLiteral("Blur (1).vs"))).isFile()) << "its vertex companion comes along";
    // A clash with a folder is settled by the new name alone, without a question.
    EXPECT_TRUE(asked.empty());

    // The same import again meets the file it made: replaced only once
    // the operator agrees.
    test::writeAll(library(QStringLiteral("Blur (1).fs")), "kept");
    // "Blur.fs" is still a folder, so the second import arrives at "Blur (1).fs" again, which is
    // now a file and needs consent. The text "kept" written into it would be lost if the copy went
    // ahead without an answer.
    agree = false;
    backend->addUserShaders(QVariantList{QUrl::fromLocalFile(blur)});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Replace Shader")));
    EXPECT_EQ(test::readAll(library(QStringLiteral("Blur (1).fs"))), QByteArray("kept"));
    // A declined replacement is not announced either: the count stays at the one signal of the
    // first import.
    EXPECT_EQ(added.count(), 1);
    agree = true;
    backend->addUserShaders(QVariantList{QUrl::fromLocalFile(blur)});
    // With consent the shader's own text takes the place of "kept", and the replacement is
    // announced like a new import.
    EXPECT_EQ(test::readAll(library(QStringLiteral("Blur (1).fs"))), QByteArray(post));
    EXPECT_EQ(added.count(), 2);

    // A shader already in the library is reported without a copy.
    backend->addUserShaders(QVariantList{library(QStringLiteral("Blur (1).fs"))});
    // This time the entry is a plain path instead of a file URL. It already lies in the library,
    // so the signal comes a third time while the number of questions stays the same.
    EXPECT_EQ(added.count(), 3);
    // The two questions are the declined one and the agreed one. "Blur (1).vs" existed on both
    // occasions and added none of its own.
    EXPECT_EQ(asked.size(), 2u) << "the vertex companion follows without a question";
}

TEST_F(ShaderLibrary, AFailedCopyIsReportedAndLeavesNothing)
{
    backend->setLibraryType(QStringLiteral("postprocessing"));
    QSignalSpy added(backend.get(), &ShaderDialogBackend::userShaderAdded);
    const QString blur = write(QStringLiteral("Blur.fs"), post);
    // The copy's temporary name is taken by a folder: the copy fails.
    ASSERT_TRUE(QDir().mkpath(library(QStringLiteral("Blur.fs.part"))));
    // The import writes to "Blur.fs.part" first and gives it the final name afterwards. A folder
    // cannot be opened for writing, so the import stops at the first step.
    backend->addUserShaders(QVariantList{QUrl::fromLocalFile(blur)});
    EXPECT_EQ(added.count(), 0);
    // Since the final name is used only after a complete copy, a failure leaves no partial shader
    // that a later listing could pick up.
    EXPECT_FALSE(QFileInfo::exists(library(QStringLiteral("Blur.fs"))));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Import error")));
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Blur.fs")));
}

TEST_F(ShaderLibrary, RefusedShadersAreToldWithTheirReasonByKind)
{
    // One tab of the library: its kind, a shader it takes, a shader of another kind that it
    // refuses, and the sentence the operator then reads.
    struct Case
    {
        const char* kind;
        const char* accepted;
        const char* refused;
        const char* text;
    };
    // The refused shader differs from the tab's kind by its image inputs. For transitions, for
    // example, it has one image where the accepted shader has two.
    const std::vector<Case> cases = {
        {"generative", generative, post, "This tab can only contain\nGenerative ISF shaders, without any input image."},
        {"postprocessing", post, generative,
         "This tab can only contain\nPost-Processing ISF shaders, with a maximum of one input image."},
        {"transition", transition, post, "This tab can only contain\nTransition ISF shaders."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The record belongs to the fixture and would grow over the rounds; emptied here, the
        // expected single message counts for this kind alone.
        asked.clear();
        ShaderDialogBackend b;
        b.setLibraryType(QLatin1String(c.kind));
        // Attached after the kind is set, because setting it lists the library and that emits the
        // same signal. Only the import's signals are to be counted.
        QSignalSpy added(&b, &ShaderDialogBackend::userShaderAdded);
        // The library is not emptied between rounds. With the kind in the file name, as in
        // "Good_generative.fs", no round meets a file of an earlier one and no replace question
        // comes up.
        const QString good = write(QStringLiteral("Good_%1.fs").arg(c.kind), c.accepted);
        const QString bad = write(QStringLiteral("Other_%1.fs").arg(c.kind), c.refused);
        const QString broken = write(QStringLiteral("Broken_%1.fs").arg(c.kind), "void main() {}\n");
        // All three go in with one call: the good one has to be imported although the two others
        // are refused.
        b.addUserShaders(QVariantList{QUrl::fromLocalFile(good), QUrl::fromLocalFile(bad), QUrl::fromLocalFile(broken)});
        ASSERT_EQ(added.count(), 1);
        ASSERT_EQ(asked.size(), 1u) << "one message per import";
        // Only the beginning is compared, because the same message goes on with the reasons. The
        // file without a header is reported there too, with a reason that has nothing to do with
        // the kind.
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Import error: ") + QLatin1String(c.text)));
        EXPECT_TRUE(asked[0].contains(QStringLiteral("Invalid ISF format : missing header directive")))
            << asked[0].toStdString();
    }
}

TEST_F(ShaderLibrary, ListingShowsOnlyTheKindWithItsSnapshots)
{
    backend->setLibraryType(QStringLiteral("generative"));
    // Both shaders end up side by side in the one library folder, so the listing below has to tell
    // them apart by their content and not by where they lie.
    backend->addUserShaders(QVariantList{QUrl::fromLocalFile(write(QStringLiteral("Gen.fs"), generative))});
    backend->setLibraryType(QStringLiteral("postprocessing"));
    backend->addUserShaders(QVariantList{QUrl::fromLocalFile(write(QStringLiteral("Post.fs"), post))});
    // Snapshots belong to a shader by base name. The test needs only the names here; the contents
    // are not real pictures.
    test::writeAll(library(QStringLiteral("Post.png")), "png");
    test::writeAll(library(QStringLiteral("Post.gif")), "gif");

    // A second backend, so that the signals of the two imports above do not mix with those of the
    // listing.
    ShaderDialogBackend b;
    QSignalSpy added(&b, &ShaderDialogBackend::userShaderAdded);
    QSignalSpy snapshots(&b, &ShaderDialogBackend::snapshotAddedForUserShader);
    QSignalSpy loaded(&b, &ShaderDialogBackend::userShadersLoaded);
    // Setting the kind runs the listing before it returns, so the spies must already be attached
    // here and no event loop is needed afterwards.
    b.setLibraryType(QStringLiteral("postprocessing"));
    // "Gen.fs" lies in the same folder but has no image input, so it is left out.
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), library(QStringLiteral("Post.fs")));
    // One signal for each picture, PNG before GIF. The second argument is the picture's address,
    // written as "file:" followed by the path.
    ASSERT_EQ(snapshots.count(), 2);
    EXPECT_EQ(snapshots.last().at(1).toString(), QStringLiteral("file:") + library(QStringLiteral("Post.gif")))
        << "the GIF, emitted last, is the one shown";
    EXPECT_EQ(loaded.count(), 1);
}

TEST_F(ShaderLibrary, RemovalDeletesCompanionsAndOnlyInsideTheLibrary)
{
    backend->setLibraryType(QStringLiteral("postprocessing"));
    // A folder whose name holds the suffix's letters: only the shader's own
    // siblings go.
    QDir().mkpath(library(QStringLiteral("fsdata")));
    // The first five names are the shader and its companions. "Other.png" has another base name,
    // and "fsdata/Post.png" has the right base name in another folder; both must stay. The
    // contents are no valid shaders, as removal goes by path.
    for (const char* name : {"Post.fs", "Post.vs", "Post.png", "Post.jpg", "Post.gif", "Other.png", "fsdata/Post.png"})
        test::writeAll(library(QLatin1String(name)), "x");
    const QString outside = write(QStringLiteral("Outside.fs"), post);
    QSignalSpy removed(backend.get(), &ShaderDialogBackend::shaderRemovalConfirmed);

    // The removal asks first, and without consent it ends there.
    agree = false;
    backend->removeUserShaders(QVariantList{library(QStringLiteral("Post.fs"))});
    EXPECT_TRUE(QFileInfo::exists(library(QStringLiteral("Post.fs")))) << "nothing before Confirm";
    EXPECT_EQ(removed.count(), 0);

    agree = true;
    // Three spellings in one call: a file URL as text, which is accepted; a path outside the
    // library; and one that begins with the library's path but climbs out through "../". The last
    // would pass a mere comparison of beginnings, so the path must be resolved before it is
    // judged.
    backend->removeUserShaders(QVariantList{QUrl::fromLocalFile(library(QStringLiteral("Post.fs"))).toString(), outside,
                                            shadersLibraryPath() + QStringLiteral("../") +
                                                QDir(shadersLibraryPath()).relativeFilePath(outside)});
    // Only "Post.fs" leads to a confirmation; the two outside entries add none.
    EXPECT_EQ(removed.count(), 1);
    for (const char* gone : {"Post.fs", "Post.vs", "Post.png", "Post.jpg", "Post.gif"})
        EXPECT_FALSE(QFileInfo::exists(library(QLatin1String(gone)))) << gone;
    EXPECT_TRUE(QFileInfo::exists(library(QStringLiteral("Other.png"))));
    EXPECT_TRUE(QFileInfo::exists(library(QStringLiteral("fsdata/Post.png"))));
    EXPECT_TRUE(QFileInfo::exists(outside)) << "a file outside the library is never deleted";
}

TEST_F(ShaderLibrary, TheShippedLibraryHasShadersOfEachKindWithSnapshots)
{
    // Pairs a kind with its folder under data/Shaders. The names do not follow from each other:
    // "transition" lies in "Transitions".
    struct Case
    {
        const char* kind;
        const char* folder;
    };
    for (const Case& c : {Case{"generative", "Generative"}, Case{"postprocessing", "Postprocessing"},
                          Case{"transition", "Transitions"}}) {
        SCOPED_TRACE(c.kind);
        ShaderDialogBackend b;
        b.setLibraryType(QLatin1String(c.kind));
        // Reads the shaders from the source tree through a path fixed at build time, not from a
        // copy beside the program.
        const QString folder = QStringLiteral(ORVANE_SOURCE_DIR "/data/Shaders/") + QLatin1String(c.folder);
        const QStringList listed = ShaderDialogBackend::shadersWithSnapshots(folder);
        // Guards the next comparison: with a missing or empty folder both sides would be 0 and the
        // test would pass without looking at a shader.
        EXPECT_GE(listed.size(), 2);
        EXPECT_EQ(listed.size(), QDir(folder).entryList({QStringLiteral("*.fs")}).size()) << "every one has a snapshot";
        // refusal() gives the reason for turning a shader away, so an empty string means that the
        // tab of this kind takes it.
        for (const QString& shader : listed)
            EXPECT_EQ(b.refusal(shader), QString()) << shader.toStdString();
    }
}

TEST_F(ShaderLibrary, TheDialogListsTheUserShadersAndOpensTheSelection)
{
    // Written straight into the library before the dialog is created, so that its own backend
    // finds both files when it lists.
    test::writeAll(library(QStringLiteral("Mine.fs")), transition);
    test::writeAll(library(QStringLiteral("Post.fs")), post);
    // The QML types and resources have to be in place before the component loads the dialog's
    // source, which refers to them.
    registerQmlTypes();
    initShaderQmlResources();
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl(QString::fromLatin1(ShadersLibraryDialog::source)));
    // The created object has no parent, so it is owned here. Declared after the engine, it is
    // destroyed before it.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    // This backend belongs to the dialog and is a different object from the fixture's own one.
    auto* b = root->findChild<ShaderDialogBackend*>(QStringLiteral("shaderDialogBackend"));
    ASSERT_NE(b, nullptr);

    QStringList chosen;
    QString chosenKind;
    // The handler is static and shared by all backends. It refers to local variables of this test
    // and is therefore cleared in the last line.
    ShaderDialogBackend::setChosenHandler([&](const QString& kind, const QStringList& paths) {
        chosenKind = kind;
        chosen = paths;
    });
    b->setProperty("libraryType", QStringLiteral("postprocessing"));
    // Tab 1 is the one with the user's shaders, as the property checked next confirms.
    root->findChild<QObject*>(QStringLiteral("shaderDialogTabs"))->setProperty("currentIndex", 1);
    EXPECT_TRUE(root->property("userTab").toBool());
    const QVariantList selected = root->property("selected").toList();
    // "Mine.fs" comes before "Post.fs" by name, so a list that was not filtered by kind would have
    // selected it.
    ASSERT_EQ(selected.size(), 1) << "the first of the kind is selected, the transition is not listed";
    EXPECT_EQ(selected[0].toString(), library(QStringLiteral("Post.fs")));
    // The dialog's own open function hands the kind and the selected paths to the handler before
    // it returns.
    QMetaObject::invokeMethod(root.get(), "open");
    EXPECT_EQ(chosenKind, QStringLiteral("postprocessing"));
    EXPECT_EQ(chosen, QStringList{library(QStringLiteral("Post.fs"))});

    // A refused import is told with its reason from the dialog's backend.
    b->addUserShaders(QVariantList{QUrl::fromLocalFile(write(QStringLiteral("No header.fs"), "void main() {}\n"))});
    // The interceptor is not tied to one backend, so the message of the dialog's backend lands in
    // the same record.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("No header.fs: Invalid ISF format : missing header directive")));
    ShaderDialogBackend::setChosenHandler({});
}

} // namespace test_shaderdialogbackend
