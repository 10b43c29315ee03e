#pragma once

// The host of the shader library dialog: one modal dialog per kind of
// shader ("generative", "postprocessing", "transition"), made on first use
// and kept; running it returns the files the operator opened (none when the
// dialog was closed). GUI thread.

#include "app/qml/qmldialog.h"

#include <QString>
#include <QStringList>

namespace OV2 {

// The shader views' QML files (the library dialog, the shader settings,
// the rows of a post-shader list).
void initShaderQmlResources();

class ShadersLibraryDialog : public QmlDialog
{
    Q_OBJECT

public:
    static constexpr const char* source = "qrc:/ui_qml/Shaders/ShaderDialog.qml";

    // The dialog of that kind, made when first asked for.
    static ShadersLibraryDialog* forKind(const QString& libraryType);
    // Runs the dialog of that kind; the chosen files.
    static QStringList run(const QString& libraryType);
    // Post-processing files; with preferGroupsVariant each file is replaced
    // by "<name> - groups.<suffix>" of its folder when that exists.
    static QStringList selectPostShaders(bool preferGroupsVariant);
    // The transition dialog (the "Transitions/" library, one choice): true
    // and the first chosen file when the operator chose one.
    static bool selectTransitionFile(QString& path);
    static QStringList selectGenerative();

    QString libraryType() const { return m_libraryType; }
    QStringList chosen() const { return m_chosen; }
    // The files opened in the view: stored, and the dialog closes.
    void choose(const QStringList& paths);
    // The title bar's close and Escape: nothing is chosen.
    void closeDialog() override;

private:
    ShadersLibraryDialog(const QString& libraryType, QWidget* parent);

    QString m_libraryType;
    QStringList m_chosen;
};

} // namespace OV2
