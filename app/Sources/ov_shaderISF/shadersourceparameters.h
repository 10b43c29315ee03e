#pragma once

// The parameters of the shader source selected in the sources panel: the
// shader-parameters widget over a shader backend of the source's effect,
// shown while exactly one shader source is selected. GUI thread.

#include "src/core/base/ids.h"

#include <QPointer>
#include <QWidget>

#include <list>
#include <memory>

namespace OV2 {

class MediaController;
class ShaderBackend;
class ShaderParametersWidget;

class ShaderSourceParameters : public QWidget
{
    Q_OBJECT

public:
    ShaderSourceParameters(MediaController* media, QWidget* parent);
    ~ShaderSourceParameters() override;

    void onSelectionChanged(const std::list<MediaID>& selection);
    ShaderParametersWidget* parametersWidget() const { return m_widget; }
    ShaderBackend* backend() const { return m_backend.get(); }

private:
    void rebuild();

    MediaController* m_media;
    ShaderParametersWidget* m_widget = nullptr;
    std::unique_ptr<ShaderBackend> m_backend;
    MediaID m_source;
    QString m_name;
};

} // namespace OV2
