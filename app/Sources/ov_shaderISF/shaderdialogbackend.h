#pragma once

// The backend of the shader library dialog: it sorts shader files by kind
// (generative: no image input, post-processing: one, transition: two),
// imports the user's shaders into the user library "ShadersLibrary/" of the
// documents folder, lists and removes them with their vertex companions and
// snapshots, and hands the chosen files to the dialog's host. The user
// library is flat: each dialog shows the shaders of its own kind.
// GUI thread; the questions it asks are modal.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <unordered_map>

namespace OV2 {

class ISFParser;

class ShaderDialogBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString libraryType READ libraryType WRITE setLibraryType NOTIFY libraryTypeChanged)

public:
    // Where the chosen files go: the host of the dialog of that kind.
    using Chosen = std::function<void(const QString& libraryType, const QStringList& paths)>;
    static void setChosenHandler(Chosen chosen);

    explicit ShaderDialogBackend(QObject* parent = nullptr);

    QString libraryType() const { return m_libraryType; }
    void setLibraryType(const QString& type);

    // The read-only library of the current kind: "<application>/data/Shaders/
    // Generative/", "Postprocessing/" or "Transitions/". The view lists it
    // through ShaderLibraryFiles.
    QString builtInFolder() const;
    // Its ".fs" files that have a snapshot beside them, by name.
    QStringList builtInShaders() const;
    static QStringList shadersWithSnapshots(const QString& folder);
    // The snapshot shown for a shader: the ".gif", ".png" or ".jpg" beside it,
    // the first found in that order for a built-in shader; a URL, empty
    // when none.
    static QString snapshotOf(const QString& shader);

    // Empty when the file is a valid shader of the current kind, else why not.
    QString refusal(const QString& path) const;
    // The text of the import error of the current kind.
    QString importErrorText() const;

    // Copies a file into the user library through a temporary file renamed
    // into place. An existing user file of that name is replaced only once
    // the operator agrees; a folder of that name gives "name (1).fs" and so
    // on. Returns the destination, empty when nothing was copied (declined
    // tells whether the operator said no). A shader's companion follows it
    // without a question of its own (ask false).
    QString copyToLibrary(const QString& source, const QString& targetName = QString(), bool* declined = nullptr,
                          bool ask = true);

public slots:
    void addShaders(const QVariantList& paths, const QString& libraryType);
    void setSnapshotForShader(const QString& shader, const QString& snapshot);
    void loadUserShaders();
    void addUserShaders(const QVariant& paths);
    void removeUserShaders(const QVariantList& paths);

signals:
    void shaderRemovalConfirmed();
    void userShaderAdded(QString path);
    void userShadersLoaded();
    void snapshotAddedForUserShader(QString shader, QString snapshot);
    void libraryTypeChanged();

private:
    // Deletes the shaders (inside the user library only) with their
    // companions; no question asked.
    void deleteUserShaders(const QStringList& paths);

    QString m_libraryType;
    std::unordered_map<std::string, std::function<bool(const ISFParser&)>> m_validators;
};

// The local path of a URL or of a plain path.
QString localPathOf(const QVariant& value);

} // namespace OV2
