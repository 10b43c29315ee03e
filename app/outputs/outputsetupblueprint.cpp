/*
 * Converts the output set-up to and from its XML element and compares two set-ups. Reading starts
 * from the struct's defaults, takes the settings in the order writeXml puts them, repairs a bad
 * canvas size or grid, then collects the displays; writing checks nothing. Of the two comparisons,
 * one respects the order of the displays and the other ignores it.
 */
#include "app/outputs/outputsetupblueprint.h"

#include "app/projectloadnotes.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QXmlStreamWriter>

#include <algorithm>

namespace OV2 {

namespace {

// A screen grid read from a file is brought into the range the Output Setup
// dialog offers: every display of a grid is made at once while the project
// opens, and a file asking for thousands would keep the load busy for
// minutes and fill the memory. 0 x 0, a set-up never opened, stays as it is.
void clampScreenGrid(OutputSetupBlueprint& b)
{
    const int rows = b.screenRows, columns = b.screenColumns;
    // Both sides must be 0 to pass untouched: 0 x 4 goes on and becomes 1 x 4.
    if (rows == 0 && columns == 0)
        return;
    constexpr int most = OutputSetupBlueprint::maxGridSide;
    b.screenRows = std::clamp(rows, 1, most);
    b.screenColumns = std::clamp(columns, 1, most);
    // A grid already in range leaves no message; 20 x 3 becomes 16 x 3 and is reported below.
    if (b.screenRows == rows && b.screenColumns == columns)
        return;
    const QString what = QStringLiteral("The output set-up asks for a screen grid of %1 x %2 displays; it was opened "
                                        "as %3 x %4 (from 1 to %5 rows and columns)")
                             .arg(rows)
                             .arg(columns)
                             .arg(b.screenRows)
                             .arg(b.screenColumns)
                             .arg(most);
    qWarning().noquote() << "Project loading error:" << what;
    // The log line is written either way; the note is added only while a notes object is
    // installed, and loading goes on in both cases.
    if (ProjectLoadNotes* notes = ProjectLoadNotes::installed())
        notes->addLeftOut(what);
}

} // namespace

OutputSetupBlueprint OutputSetupBlueprint::readXml(QXmlGet& reader)
{
    OutputSetupBlueprint b;
    if (!reader.findAndDescend(QStringLiteral("outputSetupBackend")))
        return b;
    reader.findNextOrThrow(QStringLiteral("showTestCard"));
    b.showTestCard = reader.getBool(false);
    reader.findNextOrThrow(QStringLiteral("canvasWidth"));
    // Held in a local until the height is known, so the pair is taken or refused as a whole: 1280
    // x 0 gives 1920 x 1080, not 1280 x 1080.
    const int width = reader.getInt(0);
    reader.findNextOrThrow(QStringLiteral("canvasHeight"));
    const int height = reader.getInt(0);
    if (width > 0 && height > 0) {
        b.canvasWidth = width;
        b.canvasHeight = height;
    } else {
        qWarning().noquote() << QStringLiteral("Output setup : invalid canvas size %1 x %2 refused, using 1920 x 1080")
                                    .arg(width)
                                    .arg(height);
    }
    reader.findNextOrThrow(QStringLiteral("canvasKeepRatio"));
    b.canvasKeepRatio = reader.getBool(false);
    reader.findNextOrThrow(QStringLiteral("screenRows"));
    b.screenRows = reader.getInt(0);
    reader.findNextOrThrow(QStringLiteral("screenColumns"));
    b.screenColumns = reader.getInt(0);
    // Runs once both sides are read, since the 0 x 0 exception needs the two together. It changes
    // the grid numbers only, not the list of displays filled below.
    clampScreenGrid(b);
    while (reader.findNext(QStringLiteral("outputDisplayBackend"))) {
        // Descend into the found element and come back to it afterwards.
        const XmlElement* element = reader.current();
        QXmlGet inside(*element);
        b.displays.push_back(OutputDisplayBlueprint::readXml(inside));
    }
    // Undoes the findAndDescend above, so the caller's cursor is back at its own level; the early
    // return needs no rise because nothing was entered.
    reader.rise();
    return b;
}

// Every setting is written even at its default value, because readXml throws when one is absent. A
// new setting therefore needs both functions changed, and files saved before it would no longer
// load if it were read with findNextOrThrow.
void OutputSetupBlueprint::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("outputSetupBackend"));
    QXmlPut::putString(writer, QStringLiteral("showTestCard"), showTestCard ? "true" : "false");
    QXmlPut::putInt(writer, QStringLiteral("canvasWidth"), canvasWidth);
    QXmlPut::putInt(writer, QStringLiteral("canvasHeight"), canvasHeight);
    QXmlPut::putString(writer, QStringLiteral("canvasKeepRatio"), canvasKeepRatio ? "true" : "false");
    QXmlPut::putInt(writer, QStringLiteral("screenRows"), screenRows);
    QXmlPut::putInt(writer, QStringLiteral("screenColumns"), screenColumns);
    for (const OutputDisplayBlueprint& display : displays)
        display.writeXml(writer);
    writer.writeEndElement();
}

bool operator==(const OutputSetupBlueprint& a, const OutputSetupBlueprint& b)
{
    // The vectors compare by size and then position, so displays {A, B} and {B, A} are unequal
    // here, while outputSetupDiffers finds no difference.
    return a.showTestCard == b.showTestCard && a.canvasWidth == b.canvasWidth && a.canvasHeight == b.canvasHeight
           && a.canvasKeepRatio == b.canvasKeepRatio && a.screenRows == b.screenRows
           && a.screenColumns == b.screenColumns && a.displays == b.displays;
}

bool outputSetupDiffers(const OutputSetupBlueprint& backup, const OutputSetupBlueprint& current)
{
    // The size test is needed because the loop below only walks the backup: with backup {A} and
    // current {A, B}, it would find A and miss the added B.
    if (backup.showTestCard != current.showTestCard || backup.canvasWidth != current.canvasWidth
        || backup.canvasHeight != current.canvasHeight || backup.canvasKeepRatio != current.canvasKeepRatio
        || backup.screenRows != current.screenRows || backup.screenColumns != current.screenColumns
        || backup.displays.size() != current.displays.size())
        return true;
    for (const OutputDisplayBlueprint& kept : backup.displays) {
        if (std::none_of(current.displays.begin(), current.displays.end(),
                         [&kept](const OutputDisplayBlueprint& now) { return now == kept; }))
            return true;
    }
    return false;
}

} // namespace OV2
