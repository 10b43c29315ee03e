#include "app/Effects/preset.h"

#include "app/Effects/presetsfolders.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <exception>

namespace OV2 {

QString presetFileTag(int type)
{
    static const char* const tags[] = {
        "Orvane2-groupEffectsPresetFile",   "Orvane2-borderEffectPresetFile",  "Orvane2-linesEffectPresetFile",
        "Orvane2-colorEffectPresetFile",    "Orvane2-specialEffectPresetFile", "Orvane2-snakeEffectPresetFile",
        "Orvane2-rotationEffectPresetFile", "Orvane2-structureEffectPresetFile", "Orvane2-shaderPresetFile",
        "Orvane2-groupPresetFile",          "Orvane2-groupPropertiesPresetFile",
    };
    if (type < 0 || type >= int(std::size(tags)))
        return {};
    return QString::fromLatin1(tags[type]);
}

Preset::Preset() = default;
Preset::~Preset() = default;

QString Preset::name() const
{
    const QFileInfo file(m_filePath);
    return file.exists() ? file.fileName() : QString();
}

bool Preset::initFromFile(const QString& path)
{
    m_filePath = path;
    clearBody();
    if (!QFileInfo::exists(path)) {
        qWarning().noquote() << QStringLiteral("Preset::initFromFile failed : no such file %1").arg(path);
        return false;
    }
    QByteArray document;
    QString error;
    if (!XmlLimits::readFile(path, document, &error)) {
        qWarning().noquote() << QStringLiteral("Preset::initFromFile failed : could not load xml file from path %1 (%2)")
                                    .arg(path, error);
        return false;
    }
    return readDocument(document, path);
}

bool Preset::initFromDocument(const QByteArray& document)
{
    clearBody();
    return readDocument(document, m_filePath);
}

bool Preset::readDocument(const QByteArray& document, const QString& path)
{
    XmlElement root;
    QString error;
    if (!XmlElement::parse(document, root, &error)) {
        qWarning().noquote() << QStringLiteral("Preset::initFromFile failed : could not load xml file from path %1 (%2)")
                                    .arg(path, error);
        return false;
    }
    if (!root.name.startsWith(fileTag())) {
        qWarning().noquote() << "Preset::initFromFile failed : expected a preset file";
        return false;
    }
    m_builtIn = root.name.endsWith(presetBuiltInMarker());
    try {
        QXmlGet cursor(root);
        readBody(cursor);
    } catch (const std::exception&) {
        clearBody();
        qWarning().noquote() << "Preset::initFromFile failed : wrong preset file";
        return false;
    }
    return true;
}

bool Preset::saveToFile(const QString& path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        qWarning().noquote() << QStringLiteral("Preset::saveToFile could not make the folder %1").arg(info.absolutePath());
        return false;
    }
    // An empty folder of the same name must not take the file's place.
    if (info.isDir())
        QDir().rmdir(path);
    QByteArray document;
    QXmlStreamWriter writer(&document);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    writer.writeDTD(QStringLiteral("<!DOCTYPE SMData>"));
    writer.writeStartElement(fileTag() + presetBuiltInSeparator());
    writeBody(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() || !file.commit()) {
        qWarning().noquote() << QStringLiteral("Preset::saveToFile could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    m_filePath = path;
    return true;
}

EffectPreset::EffectPreset(PresetType type, std::shared_ptr<GroupEffectsBlueprint> blueprint)
    : m_type(type), m_blueprint(std::move(blueprint))
{
}

void EffectPreset::readBody(QXmlGet& xml)
{
    m_blueprint = GroupEffectsBlueprint::readXml(xml);
}

void EffectPreset::writeBody(QXmlStreamWriter& xml) const
{
    if (m_blueprint)
        m_blueprint->writeXml(xml);
}

std::shared_ptr<GroupEffectsBlueprint> EffectPreset::takeBlueprint()
{
    std::shared_ptr<GroupEffectsBlueprint> taken = std::move(m_blueprint);
    m_blueprint.reset();
    if (!filePath().isEmpty())
        reloadFromFile();
    // A preset that never had a file keeps what it holds.
    if (filePath().isEmpty() && taken)
        m_blueprint = std::make_shared<GroupEffectsBlueprint>(*taken);
    return taken;
}

} // namespace OV2
