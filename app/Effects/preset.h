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

#include <memory>

class QXmlGet;
class QXmlStreamWriter;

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

// "Orvane2-groupEffectsPresetFile" and the others; empty outside 0 .. 10.
QString presetFileTag(int type);

class Preset : public QObject
{
    Q_OBJECT

public:
    Preset();
    ~Preset() override;

    // Loads the file; false, with a message in the log, when it is missing,
    // not XML, of another kind or its body cannot be read. The path is kept
    // in every case.
    bool initFromFile(const QString& path);
    // The same from the file's bytes (the path stays as it was).
    bool initFromDocument(const QByteArray& document);
    // Writes the user form of the file through a temporary file renamed into
    // place, so that a failed write leaves the former file whole. False,
    // with a message, when it could not be written.
    bool saveToFile(const QString& path);
    bool reloadFromFile() { return initFromFile(m_filePath); }

    const QString& filePath() const { return m_filePath; }
    // The file name; empty when no file exists at the path.
    QString name() const;
    bool isBuiltInPreset() const { return m_builtIn; }

    virtual QString fileTag() const = 0;
    // The kind's body under the root element; readBody throws on malformed
    // content.
    virtual void readBody(QXmlGet& xml) = 0;
    virtual void writeBody(QXmlStreamWriter& xml) const = 0;

protected:
    // Forgets the body before a load, so a failed load leaves none.
    virtual void clearBody() {}

private:
    // The checks and the body of a load; `path` names the file in messages.
    bool readDocument(const QByteArray& document, const QString& path);

    QString m_filePath;
    bool m_builtIn = false;
};

// A preset of one of the effect kinds (0 to 7).
class EffectPreset : public Preset
{
    Q_OBJECT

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

} // namespace OV2
