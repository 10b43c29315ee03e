#pragma once

// The parameters of one shader source, in its settings panel: the
// shader-parameters widget over the source's own shader backend, its rows
// scrolling in the height given. GUI thread.

#include "src/core/base/ids.h"

#include <QPointer>
#include <QWidget>

#include <list>
#include <memory>

class OV_Source;

namespace OV2 {

class SourceHost;
class ShaderBackend;
class ShaderParametersWidget;

class ShaderSourceParameters : public QWidget
{
    Q_OBJECT

public:
    ShaderSourceParameters(SourceHost* media, QWidget* parent);
    ~ShaderSourceParameters() override;

    // The rows of the source's shader, named under "Source / " and the
    // source's name; none (and hidden) for another media.
    void showSource(MediaID source, const QString& sourceName);
    // The rows' learnable names follow the source's.
    void setSourceName(const QString& name);
    ShaderParametersWidget* parametersWidget() const { return m_widget; }
    ShaderBackend* backend() const;

private:
    void rebuild();

    SourceHost* m_media;
    ShaderParametersWidget* m_widget = nullptr;
    QPointer<ShaderBackend> m_backend;
    // The source whose backend the rows edit.
    QPointer<OV_Source> m_owner;
    QMetaObject::Connection m_reloaded;
    MediaID m_source;
    QString m_name;
};

} // namespace OV2
