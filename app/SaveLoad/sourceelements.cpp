/*
 * Reads and writes the list of media sources, leaving the content of each element to the source
 * blueprint's own functions.
 */
#include "app/SaveLoad/sourceelements.h"

#include "app/SaveLoad/assetmanager.h"
#include "src/ressource/qxmlputget.h"

namespace OV2 {

std::vector<SourceBlueprint> readSources(QXmlGet& reader)
{
    reader.findOrThrow(QStringLiteral("sources"));
    std::vector<SourceBlueprint> out;
    // Separate cursors walk the block and each source, so the caller's reader stays on the block
    // and reading one source cannot disturb the loop.
    QXmlGet sources(*reader.current());
    while (sources.findNext(QStringLiteral("source"))) {
        QXmlGet one(*sources.current());
        out.push_back(SourceBlueprint::readXml(one));
    }
    return out;
}

void writeSource(QXmlPut& put, const SourceBlueprint& s)
{
    writeSourceBlueprint(put, s, [](const QString& path) { return AssetManager::pathToSave(path); });
}

void writeSources(QXmlPut& put, const std::vector<SourceBlueprint>& sources)
{
    put.descend(QStringLiteral("sources"));
    for (const SourceBlueprint& s : sources)
        writeSource(put, s);
    put.rise();
}

} // namespace OV2
