#pragma once

// Presets: named files that keep one kind of thing (a group's effects, one
// family of them, ...) so that the operator can apply it again. A preset
// file is an XML document whose root tag is the kind's file tag followed by
// the built-in marker's separator (and "builtIn" for a factory preset); the
// kind writes its body inside. Effect presets keep a group-effects record as
// their body.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "Quill/id.h"
#include "app/presets/presetsfolders.h"

#include <memory>

class QXmlGet;
class QXmlStreamWriter;

class QRegularExpression;

namespace OV2 {

class GroupEffectsBlueprint;

enum class PresetType {
    GroupEffectsPreset = 0,
    BorderEffectPreset = 1,
    LinesEffectPreset = 2,
    ColorEffectPreset = 3,
    SpecialEffectPreset = 4,
    SnakeEffectPreset = 5,
    RotationEffectPreset = 6,
    StructureEffectPreset = 7,
    ShaderPreset = 8,
    GroupPreset = 9,
    GroupPropertiesPreset = 10,
    Last = 11,
};


// The preset identifier: handed out per kind by the kind's backend; 0 is
// none. Registered as the metatype "OV2::PresetID" so QML can pass it back.
using PresetID = Quill::ID<PresetType, quint32>;

class Preset : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE rename NOTIFY nameChanged)
    Q_PROPERTY(QString nameWithSubdirs READ nameWithSubdirs NOTIFY nameWithSubdirsChanged)
    Q_PROPERTY(QString baseDir READ baseDir NOTIFY baseDirChanged)
    Q_PROPERTY(QStringList subdirs READ subdirs NOTIFY subdirsChanged)
    Q_PROPERTY(bool isBuiltInPreset READ isBuiltInPreset NOTIFY isBuiltInPresetChanged)

public:
    Preset();
    ~Preset() override;

    // Loads the file `fileName` in the folder of (baseDir, subdirs) and takes
    // that location; false, with a message in the log, when it is missing,
    // not XML, of another kind or its body cannot be read. The location is
    // kept in every case.
    bool initFromFile(const QString& baseDir, const QStringList& subdirs, const QString& fileName);
    // The same for a file given by its path, at the top of its folder.
    bool initFromFile(const QString& path);
    // The same from the file's bytes (the location stays as it was).
    bool initFromDocument(const QByteArray& document);
    // Writes the user form of the file as `name` in the folder of (baseDir,
    // subdirs), through a temporary file renamed into place so that a failed
    // write leaves the former file whole, and takes that location. False,
    // with a message, when it could not be written (the location is then
    // left as it was).
    bool saveToFile(const QString& baseDir, const QStringList& subdirs, const QString& name);
    bool saveToFile(const QString& path);
    bool reloadFromFile();
    // Deletes the file and the sub-folders it leaves empty.
    bool removeFile();

    // Renames the file; "Warm / Pink" moves it into the sub-folder Warm.
    // Returns whether the file moved. The write accessor of `name`.
    bool rename(const QString& value);

    const QString& filePath() const { return m_filePath; }
    // The file name; empty when no file exists at the path.
    QString name() const;
    QString nameWithSubdirs() const;
    // The same from the path alone, without asking whether the file is
    // there: the order of a listing just read.
    QString listedNameWithSubdirs() const;
    const QString& baseDir() const { return m_baseDir; }
    const QStringList& subdirs() const { return m_subdirs; }
    bool isBuiltInPreset() const { return m_builtIn; }

    // The base folder followed by each sub-folder and a closing "/".
    static QString folderPath(const QString& baseDir, const QStringList& subdirs);
    // A slash with any blanks around it: what separates the folders of a
    // preset's name or path.
    static const QRegularExpression& pathSeparatorRegularExpression();
    // Splits a name on slashes with any blanks around them; parts made of
    // blanks only are dropped.
    static QStringList splitName(const QString& value);
    // Turns a user preset file into a built-in one in place; false when it
    // could not be read or rewritten.
    static bool markFileAsBuiltIn(const QString& path);

    // False (a clash) when this preset sits at the top of its folder under
    // the candidate name, compared without regard to case: file systems that
    // ignore case would otherwise write one preset over the other.
    virtual bool canCoexistWith(const Preset* other, const QString& candidate) const;
    virtual QString fileTag() const = 0;
    // The kind's body under the root element; readBody throws on malformed
    // content.
    virtual void readBody(QXmlGet& xml) = 0;
    virtual void writeBody(QXmlStreamWriter& xml) const = 0;
    // Deletes the deepest sub-folders while they are empty; never baseDir.
    virtual void removeEmptySubdirs(const QString& baseDir, QStringList subdirs) const;
    // A kind may move its files before a load or a save.
    virtual void adjustLocation(QString& baseDir, QStringList& subdirs) const;

signals:
    void nameChanged();
    void baseDirChanged();
    void subdirsChanged();
    void nameWithSubdirsChanged();
    void isBuiltInPresetChanged();

protected:
    // Forgets the body before a load, so a failed load leaves none.
    virtual void clearBody() {}

private:
    // The checks and the body of a load; `path` names the file in messages.
    bool readDocument(const QByteArray& document, const QString& path);
    void takeLocation(const QString& baseDir, const QStringList& subdirs, const QString& path);

    QString m_baseDir;
    QString m_filePath;
    QStringList m_subdirs;
    bool m_builtIn = false;
};

// A preset of one of the effect kinds (0 to 7).
class EffectPreset : public Preset
{
public:
    explicit EffectPreset(PresetType type, std::shared_ptr<GroupEffectsBlueprint> blueprint = {});

    PresetType type() const { return m_type; }
    QString fileTag() const override { return presetFileTag(int(m_type)); }
    void readBody(QXmlGet& xml) override;
    void writeBody(QXmlStreamWriter& xml) const override;
    void clearBody() override { m_blueprint.reset(); }

    const std::shared_ptr<GroupEffectsBlueprint>& blueprint() const { return m_blueprint; }
    // Hands the record out and reloads the preset from its file, so that
    // the caller may change what it got. Null when there is none.
    std::shared_ptr<GroupEffectsBlueprint> takeBlueprint();

private:
    PresetType m_type;
    std::shared_ptr<GroupEffectsBlueprint> m_blueprint;
};

// The eight effect kinds: every one stores a group's whole effect set and
// differs from the others only by its file tag, which the kind gives.
#define OV_EFFECT_PRESET_KIND(Class)                                                                                   \
    class Class : public EffectPreset                                                                                  \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Class(std::shared_ptr<GroupEffectsBlueprint> blueprint = {})                                          \
            : EffectPreset(PresetType::Class, std::move(blueprint))                                                    \
        {}                                                                                                             \
    };
OV_EFFECT_PRESET_KIND(GroupEffectsPreset)
OV_EFFECT_PRESET_KIND(BorderEffectPreset)
OV_EFFECT_PRESET_KIND(LinesEffectPreset)
OV_EFFECT_PRESET_KIND(ColorEffectPreset)
OV_EFFECT_PRESET_KIND(SpecialEffectPreset)
OV_EFFECT_PRESET_KIND(SnakeEffectPreset)
OV_EFFECT_PRESET_KIND(RotationEffectPreset)
OV_EFFECT_PRESET_KIND(StructureEffectPreset)
#undef OV_EFFECT_PRESET_KIND

// A new empty preset of one of the effect kinds (0 to 7) as its own class;
// null for any other kind.
std::unique_ptr<EffectPreset> makeEffectPreset(PresetType type, std::shared_ptr<GroupEffectsBlueprint> blueprint = {});

} // namespace OV2

Q_DECLARE_METATYPE(OV2::PresetID)
