#include "app/outputs/outputsetupblueprint.h"

#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QXmlStreamWriter>

#include <algorithm>

namespace OV2 {

OutputSetupBlueprint OutputSetupBlueprint::readXml(QXmlGet& reader)
{
    OutputSetupBlueprint b;
    if (!reader.findAndDescend(QStringLiteral("outputSetupBackend")))
        return b;
    reader.findNextOrThrow(QStringLiteral("showTestCard"));
    b.showTestCard = reader.getBool(false);
    reader.findNextOrThrow(QStringLiteral("canvasWidth"));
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
    while (reader.findNext(QStringLiteral("outputDisplayBackend"))) {
        // Descend into the found element and come back to it afterwards.
        const XmlElement* element = reader.current();
        QXmlGet inside(*element);
        b.displays.push_back(OutputDisplayBlueprint::readXml(inside));
    }
    reader.rise();
    return b;
}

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
    return a.showTestCard == b.showTestCard && a.canvasWidth == b.canvasWidth && a.canvasHeight == b.canvasHeight
           && a.canvasKeepRatio == b.canvasKeepRatio && a.screenRows == b.screenRows
           && a.screenColumns == b.screenColumns && a.displays == b.displays;
}

bool outputSetupDiffers(const OutputSetupBlueprint& backup, const OutputSetupBlueprint& current)
{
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
