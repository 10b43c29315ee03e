/*
 * Loads, saves, moves and deletes preset files, and keeps each preset's idea of its location in
 * step with the disk. A location is a base folder, a list of sub-folders and a file name; loads
 * and saves pass it through adjustLocation first or last, then record it with takeLocation. The
 * XML frame is handled here, while the body goes through the virtual readBody and writeBody.
 * Effect presets implement those two with a shared blueprint.
 */
#include "app/presets/preset.h"

#include "app/presets/presetsfolders.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "src/core/base/recordcheck.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <QQmlEngine>
#include <QRegularExpression>

#include <algorithm>

#include <exception>
#include <iterator>

namespace OV2 {

Preset::Preset()
{
    // Without this, the QML engine could take ownership of a parentless object returned to it and
    // garbage-collect a preset that C++ still holds.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

Preset::~Preset() = default;

QString Preset::name() const
{
    // Asks the disk on each call, so a file deleted from outside makes the name empty at once.
    const QFileInfo file(m_filePath);
    return file.exists() ? file.fileName() : QString();
}

namespace {
// Folders "Warm" and "Cosy" with the name "Pink" give "Warm / Cosy / Pink".
QString joinedName(const QStringList& subdirs, const QString& name)
{
    QString text;
    for (const QString& folder : subdirs)
        text += folder + QStringLiteral(" / ");
    return text + name;
}
} // namespace

QString Preset::nameWithSubdirs() const
{
    return joinedName(m_subdirs, name());
}

QString Preset::listedNameWithSubdirs() const
{
    return joinedName(m_subdirs, QFileInfo(m_filePath).fileName());
}

QString Preset::folderPath(const QString& baseDir, const QStringList& subdirs)
{
    QString path = baseDir;
    // An empty base gets no slash, which would turn a relative path into one from the root.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    for (const QString& folder : subdirs)
        path += folder + QLatin1Char('/');
    return path;
}

const QRegularExpression& Preset::pathSeparatorRegularExpression()
{
    static const QRegularExpression separator(QStringLiteral("\\s*\\/\\s*"));
    return separator;
}

QStringList Preset::splitName(const QString& value)
{
    // "Warm / Pink" gives "Warm" and "Pink"; "/Pink/" gives just "Pink". Blanks are eaten only
    // around slashes, so those at the two ends of the whole text stay. The result is empty when
    // the text holds nothing but slashes and blanks.
    QStringList parts = value.split(pathSeparatorRegularExpression(), Qt::KeepEmptyParts);
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [](const QString& part) { return part.simplified().isEmpty(); }),
                parts.end());
    return parts;
}

void Preset::takeLocation(const QString& baseDir, const QStringList& subdirs, const QString& path)
{
    m_baseDir = baseDir;
    m_subdirs = subdirs;
    m_filePath = QDir::cleanPath(path);
    emit nameChanged();
    emit baseDirChanged();
    emit subdirsChanged();
    emit nameWithSubdirsChanged();
}

bool Preset::initFromFile(const QString& path)
{
    const QFileInfo info(path);
    return initFromFile(info.path(), {}, info.fileName());
}

bool Preset::initFromFile(const QString& baseDir, const QStringList& subdirs, const QString& fileName)
{
    const QString path = folderPath(baseDir, subdirs) + fileName;
    // Wrapped in a lambda so that its early returns leave only the load: the location below is
    // taken on failure too, which lets a later reload try the same file.
    const bool loaded = [&] {
        clearBody();
        QByteArray document;
        QString error;
        // Asked only when the file cannot be read: a scan reads files it has
        // just listed, and one look at the disk less per file counts there.
        if (!XmlLimits::readFile(path, document, &error)) {
            if (!QFileInfo::exists(path)) {
                qWarning().noquote() << QStringLiteral("Preset::initFromFile failed : no such file %1").arg(path);
                return false;
            }
            qWarning().noquote()
                << QStringLiteral("Preset::initFromFile failed : could not load xml file from path %1 (%2)")
                       .arg(path, error);
            return false;
        }
        return readDocument(document, path);
    }();
    QString base = baseDir;
    QStringList folders = subdirs;
    adjustLocation(base, folders);
    takeLocation(base, folders, path);
    return loaded;
}

bool Preset::initFromDocument(const QByteArray& document)
{
    clearBody();
    // No location is taken here; the path serves the messages only.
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
    // Only the start is compared, since the separator and perhaps the built-in marker follow the
    // kind's tag.
    if (!root.name.startsWith(fileTag())) {
        qWarning().noquote() << "Preset::initFromFile failed : expected a preset file";
        return false;
    }
    const bool builtIn = root.name.endsWith(presetBuiltInMarker());
    m_builtIn = builtIn;
    if (builtIn)
        emit isBuiltInPresetChanged();
    // Strict reading lasts as long as the guard in this block, so it ends on both the normal and
    // the throwing way out.
    try {
        // The first value out of place refuses the file, with this one line.
        const StrictRecordReading strict;
        QXmlGet cursor(root);
        readBody(cursor);
    } catch (const std::exception& error) {
        // The body may be half read when the exception arrives; a refused file must leave none of
        // it.
        clearBody();
        qWarning().noquote() << QStringLiteral("Preset::initFromFile failed : wrong preset file %1 (%2)")
                                    .arg(path, QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

bool Preset::reloadFromFile()
{
    QString base = m_baseDir;
    QStringList folders = m_subdirs;
    const QString file = QFileInfo(m_filePath).fileName();
    // The location as it was given: adjustLocation runs again on the load.
    if (base.isEmpty())
        return initFromFile(m_filePath);
    return initFromFile(base, folders, file);
}

bool Preset::saveToFile(const QString& path)
{
    const QFileInfo info(path);
    return saveToFile(info.path(), {}, info.fileName());
}

bool Preset::saveToFile(const QString& baseDir, const QStringList& subdirs, const QString& name)
{
    // Working copies, because adjustLocation may change both; the adjusted values are what gets
    // recorded after a successful write.
    QString base = baseDir;
    QStringList folders = subdirs;
    adjustLocation(base, folders);
    const QString folder = folderPath(base, folders);
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << QStringLiteral("Preset::saveToFile could not make the folder %1").arg(folder);
        return false;
    }
    const QString path = folder + name;
    // An empty folder of the same name must not take the file's place.
    if (QFileInfo(path).isDir())
        QDir().rmdir(path);
    QByteArray document;
    QXmlStreamWriter writer(&document);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    writer.writeDTD(QStringLiteral("<!DOCTYPE SMData>"));
    // The separator is written without the built-in marker, so saving always produces a user
    // preset, even from a factory one.
    writer.writeStartElement(fileTag() + presetBuiltInSeparator());
    writeBody(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    // Until commit succeeds, the former file is untouched; a failed open or a short write skips
    // the commit, and the temporary file is dropped.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() || !file.commit()) {
        qWarning().noquote() << QStringLiteral("Preset::saveToFile could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    takeLocation(base, folders, path);
    return true;
}

bool Preset::rename(const QString& value)
{
    // An unchanged name counts as no move and returns false without any signal.
    if (value.isEmpty() || value == nameWithSubdirs())
        return false;
    const QStringList parts = splitName(value);
    if (parts.isEmpty())
        return false;
    // A plain name for a preset at the top stays in its folder, so no folder has to be made or
    // cleaned up. A plain name for a preset in a sub-folder takes the longer way below: "Pink"
    // given to "Warm / Pink" has no folders left and moves the file up to the base.
    if (parts.size() == 1 && m_subdirs.isEmpty()) {
        const QString target = QFileInfo(m_filePath).path() + QLatin1Char('/') + parts.front();
        const bool moved = QFile::rename(m_filePath, target);
        if (moved)
            m_filePath = target;
        else
            qWarning("Preset renaming failed");
        // Sent after a failure too, so that a view bound to the name reads the real one again.
        emit nameChanged();
        emit nameWithSubdirsChanged();
        return moved;
    }
    const QStringList folders = parts.mid(0, parts.size() - 1);
    const QString folder = folderPath(m_baseDir, folders);
    QDir().mkpath(folder);
    const QString target = folder + parts.back();
    // QFile::rename refuses to overwrite, so a name already in use fails here and both files stay.
    if (!QFile::rename(m_filePath, target)) {
        qWarning("Preset renaming failed");
        // Takes back the folders made above for the move; those that hold anything stay.
        removeEmptySubdirs(m_baseDir, folders);
        return false;
    }
    m_filePath = target;
    // Must run after the move, when the old folder may have become empty, and before m_subdirs is
    // replaced, since it needs the old list.
    removeEmptySubdirs(m_baseDir, m_subdirs);
    m_subdirs = folders;
    emit nameChanged();
    emit nameWithSubdirsChanged();
    emit subdirsChanged();
    return true;
}

// Works on its own copy of the list, deepest folder first: with "Warm" and "Cosy" it tries
// Warm/Cosy, then Warm. It stops at the first folder with content, as its parents cannot be empty
// either, and passes over a missing one. The base itself is never tried, because the loop ends
// with the list.
void Preset::removeEmptySubdirs(const QString& baseDir, QStringList subdirs) const
{
    while (!subdirs.isEmpty()) {
        const QString folder = folderPath(baseDir, subdirs);
        QDir dir(folder);
        if (dir.exists()) {
            // Hidden and system entries count as content.
            if (!dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                return;
            QDir().rmdir(folder);
        }
        subdirs.removeLast();
    }
}

// The plain kind keeps its location as given; an override may change both arguments, and its
// changes are what loads and saves record.
void Preset::adjustLocation(QString&, QStringList&) const {}

bool Preset::removeFile()
{
    const bool removed = QFile::remove(m_filePath);
    if (!removed)
        qWarning("Preset file removal failed");
    // Harmless after a failed removal: a file still in place keeps its folder from being empty.
    removeEmptySubdirs(m_baseDir, m_subdirs);
    return removed;
}

bool Preset::canCoexistWith(const Preset*, const QString& candidate) const
{
    // At the top, "Pink" clashes with "pink"; inside a sub-folder nothing clashes. A preset whose
    // file is gone has an empty name and so does not block a real candidate.
    return !(m_subdirs.isEmpty() && name().compare(candidate, Qt::CaseInsensitive) == 0);
}

bool Preset::markFileAsBuiltIn(const QString& path)
{
    return markPresetAsBuiltIn(path);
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
    // Without a blueprint the body stays empty and the file holds just its root element.
    if (m_blueprint)
        m_blueprint->writeXml(xml);
}

// The table is indexed by the enum's value, so its order must follow PresetType from 0 to 7.
// ShaderPreset, 8, is past the end and gives null.
std::unique_ptr<EffectPreset> makeEffectPreset(PresetType type, std::shared_ptr<GroupEffectsBlueprint> blueprint)
{
    using Make = std::unique_ptr<EffectPreset> (*)(std::shared_ptr<GroupEffectsBlueprint>);
    // By effect kind, 0 to 7.
    static constexpr Make kinds[] = {
        [](auto b) -> std::unique_ptr<EffectPreset> { return std::make_unique<GroupEffectsPreset>(std::move(b)); },
        [](auto b) -> std::unique_ptr<EffectPreset> { return std::make_unique<BorderEffectPreset>(std::move(b)); },
        [](auto b) -> std::unique_ptr<EffectPreset> { return std::make_unique<LinesEffectPreset>(std::move(b)); },
        [](auto b) -> std::unique_ptr<EffectPreset> { return std::make_unique<ColorEffectPreset>(std::move(b)); },
        [](auto b) -> std::unique_ptr<EffectPreset> { return std::make_unique<SpecialEffectPreset>(std::move(b)); },
        [](auto b) -> std::unique_ptr<EffectPreset> { return std::make_unique<SnakeEffectPreset>(std::move(b)); },
        [](auto b) -> std::unique_ptr<EffectPreset> { return std::make_unique<RotationEffectPreset>(std::move(b)); },
        [](auto b) -> std::unique_ptr<EffectPreset> { return std::make_unique<StructureEffectPreset>(std::move(b)); },
    };
    const int index = int(type);
    if (index < 0 || index >= int(std::size(kinds)))
        return nullptr;
    return kinds[index](std::move(blueprint));
}

std::shared_ptr<GroupEffectsBlueprint> EffectPreset::takeBlueprint()
{
    // The caller gets the very record this preset held, and the reload reads a separate one from
    // the file. If that reload fails, the preset is left without a blueprint, while the caller
    // still has the old one.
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
