#pragma once

// What the QML views of a shader's settings read and call beyond the
// members the shader and uniform backends show to QML: why a shader draws
// nothing (the compiler's or the parser's message, at the lines of the
// operator's file), the text an input's row shows, the edits of an input's
// editor as one undo step each, the colour picker of a colour input, and
// the post-shader switches of the panels as undo steps. One object per QML engine, the
// singleton "ShaderViews"; it keeps no state of its own.
// GUI thread.

#include <QObject>
#include <QRectF>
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
    // Opens the program's colour picker beside the anchor (global screen
    // coordinates) with a colour input's colour: each colour picked goes to
    // the input, and the colours picked until the picker closes are one undo
    // step. Nothing for anything but a uniform backend.
    Q_INVOKABLE void pickColor(QObject* uniform, const QRectF& anchor) const;
    // A panel's switch of one post-shader of the list (a PostshaderListBackend
    // and one of its shaders), and its switch for all of the list's: one
    // undo step each (PostshaderListBackend::switchShaderUndoably and
    // switchAllShadersUndoably). Nothing for anything else.
    Q_INVOKABLE void switchShaderUndoably(QObject* list, QObject* shader, bool activated) const;
    Q_INVOKABLE void switchAllShadersUndoably(QObject* list, bool activate) const;
};

} // namespace OV2
