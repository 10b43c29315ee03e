#pragma once

// Shader presets: the values of one shader's uniforms, kept in a folder
// named after the shader below the shader presets folder, so presets of
// different shaders may share a name. The shader preset target applies them
// to one shader backend, found again by its locator each time. The shader
// presets menu link gives the backends their targets and opens the menu on
// them while it lives.

#include "app/presets/preset.h"
#include "app/presets/presettarget.h"
#include "app/Sources/ov_shaderISF/shaderpresetslink.h"

#include <QPointer>

#include <memory>

namespace OV2 {

struct ShaderBlueprint;
class ShaderBackend;

class ShaderPreset : public Preset
{
public:
    explicit ShaderPreset(std::shared_ptr<ShaderBlueprint> blueprint = {});

    QString fileTag() const override { return presetFileTag(int(PresetType::ShaderPreset)); }
    void readBody(QXmlGet& xml) override;
    void writeBody(QXmlStreamWriter& xml) const override;
    void clearBody() override { m_blueprint.reset(); }

    // Presets of different shaders never clash.
    bool canCoexistWith(const Preset* other, const QString& candidate) const override;
    // The shader's folder is added to the base folder and never listed
    // among the sub-folders; it goes with its last preset.
    void adjustLocation(QString& baseDir, QStringList& subdirs) const override;
    void removeEmptySubdirs(const QString& baseDir, QStringList subdirs) const override;

    // Empty without a blueprint.
    QString shaderName() const;
    const std::shared_ptr<ShaderBlueprint>& blueprint() const { return m_blueprint; }
    std::shared_ptr<ShaderBlueprint> takeBlueprint();

private:
    std::shared_ptr<ShaderBlueprint> m_blueprint;
};

class ShaderPresetTarget : public PresetTarget
{
    Q_OBJECT

public:
    explicit ShaderPresetTarget(ShaderBackend* shader);

    // The shader backend standing for this target's shader now; null when gone.
    ShaderBackend* findShader() const;
    std::shared_ptr<ShaderBlueprint> captureBlueprint() const;

    void randomize(bool undoable, Done done) override;
    void applyPreset(Preset* preset, bool undoable, Done done) override;
    void saveCurrentState() override;
    void restoreSavedState(Done done) override;
    void resetToDefaults(bool undoable, Done done) override;
    void applyBlueprint(std::shared_ptr<ShaderBlueprint> blueprint, bool undoable, Done done);
    bool isCompatibleWithPreset(const Preset& preset) const override;

private:
    QPointer<ShaderBackend> m_shader;
    std::shared_ptr<ShaderBlueprint> m_savedState;
};

class ShaderPresetsMenuLink : public ShaderPresetsLink
{
public:
    // Installed while it lives.
    ShaderPresetsMenuLink();
    ~ShaderPresetsMenuLink() override;

    // A shader preset target of the shader.
    std::unique_ptr<QObject> makeTarget(ShaderBackend* shader) override;
    // The presets menu of the shader presets kind.
    void openMenu(const QPoint& globalPoint, QObject* target) override;
};

} // namespace OV2
