// The tutorial files' reading rules: defaults, the reader's cursor order,
// the boolean and offset forms, and a bad file that stops the load.

#include "app/tutorial/tutorialfile.h"
#include "src/ressource/qxmlputget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tutorial {
namespace {

QString document(const QString& steps, const QString& ends = QStringLiteral("<endTitle>E</endTitle><endSubtitle>F</endSubtitle>"))
{
    return QStringLiteral("<tutorial><title>T</title><subtitle>S</subtitle><templateProject>intro</templateProject>"
                          "<operations><operation><action>HideSequencer</action><atTutorialEnd>Revert</atTutorialEnd></operation>"
                          "<operation><action>ProjectionWindow/Close</action><atTutorialEnd>doAgain</atTutorialEnd></operation>"
                          "</operations><steps>%1</steps>%2</tutorial>")
        .arg(steps, ends);
}

Tutorial read(const QString& text)
{
    QXmlGet xml;
    EXPECT_TRUE(xml.fromString(text));
    return readTutorial(xml);
}

TEST(TutorialFile, RecordsAndTheirDefaults)
{
    const Tutorial t = read(document(QStringLiteral(
        "<step description=\"a\"><text>first</text></step>"
        "<step><requiresUserValidation>YES</requiresUserValidation></step>"
        "<step><requiresUserValidation>2</requiresUserValidation></step>"
        "<step><text>before</text><position><relativeTo>Canvas</relativeTo><offset x=\"3\" y=\"4\"/></position></step>"
        "<step><position><alignment>Left</alignment><offset x=\"12\" y=\"abc\"/></position></step>")));
    EXPECT_EQ(t.templateProject, QStringLiteral("intro.ov"));
    ASSERT_EQ(t.operations.size(), 2);
    EXPECT_EQ(t.operations[0].atTutorialEnd, Operation::AtEnd::None);
    EXPECT_EQ(t.operations[1].atTutorialEnd, Operation::AtEnd::DoAgain);
    ASSERT_EQ(t.steps.size(), 5);
    EXPECT_EQ(t.steps[0].description, QStringLiteral("a"));
    EXPECT_EQ(t.steps[0].text, QStringLiteral("first"));
    EXPECT_TRUE(t.steps[0].requiresUserValidation);
    EXPECT_TRUE(t.steps[0].position.alignLeft);
    EXPECT_TRUE(t.steps[1].requiresUserValidation);
    EXPECT_FALSE(t.steps[2].requiresUserValidation);
    // Text before position: the position is read, the text is missed.
    EXPECT_EQ(t.steps[3].position.relativeTo, QStringLiteral("Canvas"));
    EXPECT_EQ(t.steps[3].position.offset, QPoint(3, 4));
    EXPECT_TRUE(t.steps[3].text.isEmpty());
    EXPECT_FALSE(t.steps[4].position.alignLeft);
    EXPECT_EQ(t.steps[4].position.offset, QPoint(12, 0));
    EXPECT_EQ(t.endSubtitle, QStringLiteral("F"));
}

TEST(TutorialFile, HighlightsAndSubsteps)
{
    const Tutorial t = read(document(QStringLiteral(
        "<step><highlights><highlight><feature>AddGroup</feature><type>round</type>"
        "<offset><windows x=\"5\" y=\"-3\"/></offset></highlight>"
        "<highlight><feature>Canvas</feature><type>arrow-up</type><offset><mac x=\"5\" y=\"5\"/></offset></highlight>"
        "<highlight><feature>Effects</feature><type>bounding-box</type><offset x=\"1\" y=\"2\"/></highlight>"
        "</highlights><validation>Groups/2</validation></step>"
        "<step><highlights/><validation>Sources/1</validation>"
        "<substeps><substep><text><![CDATA[<b>one</b>]]></text></substep><substep><text>two</text></substep></substeps></step>")));
    ASSERT_EQ(t.steps.size(), 2);
    ASSERT_EQ(t.steps[0].highlights.size(), 3);
    EXPECT_EQ(t.steps[0].highlights[0].offset, QPoint(5, -3));
    EXPECT_EQ(t.steps[0].highlights[1].offset, QPoint(0, 0));
    EXPECT_EQ(t.steps[0].highlights[2].offset, QPoint(1, 2));
    EXPECT_EQ(t.steps[0].validation, QStringLiteral("Groups/2"));
    // An empty highlights element leaves the next ones readable.
    EXPECT_TRUE(t.steps[1].highlights.isEmpty());
    EXPECT_EQ(t.steps[1].validation, QStringLiteral("Sources/1"));
    ASSERT_EQ(t.steps[1].substeps.size(), 2);
    EXPECT_EQ(t.steps[1].substeps[0].text, QStringLiteral("<b>one</b>"));
}

void write(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

TEST(TutorialFile, FolderOrderSameTitlesAndABadFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write(dir.filePath("a.xml"), document(QStringLiteral("<step/>")));
    write(dir.filePath("B.xml"), document(QStringLiteral("<step/><step/>")));
    std::vector<Tutorial> tutorials;
    QString error;
    ASSERT_TRUE(loadTutorials(dir.path(), tutorials, &error));
    // Same title: one tutorial with the fields of the later file (by name,
    // case ignored).
    ASSERT_EQ(tutorials.size(), 1u);
    EXPECT_EQ(tutorials[0].steps.size(), 2);

    write(dir.filePath("c.xml"), document(QStringLiteral("<step/>"), QStringLiteral("<endTitle>E</endTitle>"))
                                     .replace(QStringLiteral("<title>T</title>"), QStringLiteral("<title>C</title>")));
    write(dir.filePath("d.xml"), document(QStringLiteral("<step/>")).replace(QStringLiteral("<title>T</title>"),
                                                                             QStringLiteral("<title>D</title>")));
    ASSERT_FALSE(loadTutorials(dir.path(), tutorials, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("c.xml"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("failed to find"))) << error.toStdString();
    // The files before the bad one are kept; the ones after are not read.
    ASSERT_EQ(tutorials.size(), 1u);
    EXPECT_EQ(tutorials[0].title, QStringLiteral("T"));

    // Not even XML: a message, no throw.
    write(dir.filePath("c.xml"), QStringLiteral("<tutorial><title>"));
    EXPECT_FALSE(loadTutorials(dir.path(), tutorials, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("c.xml")));
    // A missing folder: no tutorials.
    EXPECT_TRUE(loadTutorials(dir.filePath("missing"), tutorials, &error));
    EXPECT_TRUE(tutorials.empty());
}

TEST(TutorialFile, TheShippedTutorialReads)
{
    std::vector<Tutorial> tutorials;
    QString error;
    ASSERT_TRUE(loadTutorials(QStringLiteral(ORVANE_SOURCE_DIR "/data/Tutorials"), tutorials, &error)) << error.toStdString();
    ASSERT_EQ(tutorials.size(), 1u);
    EXPECT_EQ(tutorials[0].title, QStringLiteral("Learn Orvane in 3 minutes"));
    EXPECT_TRUE(QFile::exists(QStringLiteral(ORVANE_SOURCE_DIR "/data/Tutorials/") + tutorials[0].templateProject));
    EXPECT_GE(tutorials[0].steps.size(), 3);
}

} // namespace
} // namespace tutorial
