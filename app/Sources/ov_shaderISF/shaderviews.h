#pragma once

// What the QML views of a shader's settings read and call beyond the
// members the shader and uniform backends show to QML: why a shader draws
// nothing (the compiler's or the parser's message, at the lines of the
// operator's file), the text an input's row shows, and the edits of an
// input's editor as one undo step each. One object per QML engine, the
// singleton "ShaderViews"; it keeps no state of its own.
// GUI thread.

#include <QObject>
#include <QString>

namespace OV2 {

class ShaderViews : public QObject
{
    Q_OBJECT

public:
    explicit ShaderViews(QObject* parent = nullptr);

    // ShaderBackend::errorMessage of a shader backend; empty for anything else.
    Q_INVOKABLE QString errorMessageOf(QObject* shader) const;
    // UniformBackend::label of a uniform backend (its LABEL, else its
    // name); empty for anything else.
    Q_INVOKABLE QString labelOf(QObject* uniform) const;
    // UniformBackend::beginEdit and endEdit: an editor's press or pick opens
    // the edit, its release closes it, and the input's change in between is
    // one undo step. Nothing for anything but a uniform backend.
    Q_INVOKABLE void beginEdit(QObject* uniform) const;
    Q_INVOKABLE void endEdit(QObject* uniform) const;
};

} // namespace OV2
