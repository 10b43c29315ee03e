// The QML plugins loaded at the start: the files are found in the import
// paths as the engine finds modules (versioned folders first, the first
// path first, the modules a qmldir or a module's documents use followed);
// the program's list names every module its documents import; and the
// preload maps every plugin library a view's document then needs, so the
// engine's own load maps none of its own.

#include "app/qml/qmlpluginpreload.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace test_qmlpluginpreload {

using OV2::QmlModuleImport;

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The shared libraries of this process under `folder`, from its memory map.
QSet<QString> mappedLibrariesUnder(const QString& folder)
{
    QSet<QString> mapped;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return mapped;
    const QString canonical = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromUtf8(line.mid(slash));
        if (path.endsWith(QLatin1String(".so")) && path.startsWith(canonical))
            mapped.insert(path);
    }
    return mapped;
}

std::string listed(const QSet<QString>& files)
{
    QStringList sorted = files.values();
    sorted.sort();
    return sorted.join(QLatin1Char(' ')).toStdString();
}

QSet<QString> canonical(const QStringList& files)
{
    QSet<QString> result;
    for (const QString& file : files)
        result.insert(QFileInfo(file).canonicalFilePath());
    return result;
}

TEST(QmlPluginFiles, FoundAsTheEngineFindsModules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    // Org.Top 2.15: the major-versioned folder of the second path wins over
    // the unversioned one of the first; its plugin lives in a subfolder.
    writeFile(first + "/Org/Top/qmldir", "module Org.Top\nplugin wrongtop\n");
    writeFile(first + "/Org/Top/libwrongtop.so", "");
    writeFile(second + "/Org/Top.2/qmldir", "module Org.Top\nplugin top lib\ndepends Org.Dep 1.0\n# plugin commented\n");
    writeFile(second + "/Org/Top.2/lib/libtop.so", "");
    // A document beside Top's qmldir imports Org.Doc; another imports a
    // module that exists nowhere.
    writeFile(second + "/Org/Top.2/Button.qml", "import QtQuick 2.12\nimport Org.Doc 1.0 as D\nItem {}\n");
    writeFile(second + "/Org/Top.2/Other.qml", "import Org.Missing 3.0\nItem {}\n");
    // Org.Dep: version on an earlier part (Org.1/Dep), an optional plugin,
    // and an import back to Org.Top (followed once).
    writeFile(first + "/Org.1/Dep/qmldir", "module Org.Dep\noptional plugin dep\nimport Org.Top 2.0\n");
    writeFile(first + "/Org.1/Dep/libdep.so", "");
    // Org.Doc: a plugin named in its qmldir whose file is absent brings nothing.
    writeFile(first + "/Org/Doc/qmldir", "module Org.Doc\nplugin doc\nplugin absent\n");
    writeFile(first + "/Org/Doc/libdoc.so", "");
    // Org.Plain: no plugin at all.
    writeFile(first + "/Org/Plain/qmldir", "module Org.Plain\n");

    struct Case
    {
        std::vector<QmlModuleImport> modules;
        QStringList expected;
    };
    const QString top = second + "/Org/Top.2/lib/libtop.so";
    const QString dep = first + "/Org.1/Dep/libdep.so";
    const QString doc = first + "/Org/Doc/libdoc.so";
    const std::vector<Case> cases = {
        {{{"Org.Top", "2.15"}}, {top, dep, doc}},
        {{{"Org.Dep", "1.0"}}, {dep, top, doc}},
        {{{"Org.Doc", "1.0"}, {"Org.Doc", "1.0"}}, {doc}},
        {{{"Org.Plain", "1.0"}, {"Org.Missing", "1.0"}}, {}},
        // No version named: only the unversioned folders count.
        {{{"Org.Top", ""}}, {first + "/Org/Top/libwrongtop.so"}},
    };
    for (const Case& c : cases) {
        const QStringList found = OV2::qmlPluginFiles({first, second}, c.modules);
        EXPECT_EQ(found, c.expected) << c.modules.front().uri.toStdString() << " " << found.join(' ').toStdString();
    }
}

TEST(QmlPluginFiles, TheProgramListNamesEveryModuleItsDocumentsImport)
{
    QSet<QString> listed;
    for (const QmlModuleImport& module : OV2::programQmlModules())
        listed.insert(module.uri);
    static const QRegularExpression importLine(QStringLiteral("^\\s*import\\s+([A-Za-z_][\\w.]*)"),
                                               QRegularExpression::MultilineOption);
    QSet<QString> imported;
    QDirIterator it(QStringLiteral(ORVANE_SOURCE_DIR "/ui_qml"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = importLine.globalMatch(text); match.hasNext();)
            imported.insert(match.next().captured(1));
    }
    // The program's own module is registered in C++.
    imported.remove(QStringLiteral("com.norvik.orvane"));
    ASSERT_TRUE(imported.contains(QStringLiteral("QtQuick.Controls")));
    for (const QString& uri : imported)
        EXPECT_TRUE(listed.contains(uri)) << uri.toStdString() << " is imported by a document but not preloaded";
}

TEST(QmlPluginPreload, TheEngineFindsEveryPluginItNeedsLoaded)
{
    const QString qtQml = QLibraryInfo::location(QLibraryInfo::Qml2ImportsPath);
    // Nothing of Qt's QML folder is loaded yet in this process.
    ASSERT_EQ(listed(mappedLibrariesUnder(qtQml)), "");

    std::unique_ptr<OV2::QmlPluginPreload> preload = OV2::startQmlPluginPreload();
    ASSERT_TRUE(preload);
    // One at a time.
    EXPECT_FALSE(OV2::startQmlPluginPreload());
    const QSet<QString> loaded = canonical(preload->loadedFiles());
    const QString controls = QFileInfo(qtQml + "/QtQuick/Controls.2/libqtquickcontrols2plugin.so").canonicalFilePath();
    const QString templates = QFileInfo(qtQml + "/QtQuick/Templates.2/libqtquicktemplates2plugin.so").canonicalFilePath();
    EXPECT_TRUE(loaded.contains(controls));
    EXPECT_TRUE(loaded.contains(templates));
    EXPECT_EQ(listed(mappedLibrariesUnder(qtQml)), listed(loaded));

    // A document with the program's imports and a control of each kind
    // its views use: the engine maps no plugin library the preload did not.
    OV2::waitForQmlPluginPreload();
    QQmlEngine engine;
    for (const QString& path : OV2::programImportPaths())
        engine.addImportPath(path);
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport QtQuick 2.15\nimport QtQuick.Controls 2.15\nimport QtQuick.Layouts 1.15\n"
                      "ColumnLayout { Button { text: \"a\" } ComboBox { model: 2 } SpinBox {} Slider {} CheckBox {}"
                      " TextField {} ScrollView { ListView { model: 3; delegate: ItemDelegate { text: index } } }"
                      " Menu { MenuItem { text: \"m\" } } ToolTip { text: \"t\" } }\n",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    EXPECT_EQ(listed(mappedLibrariesUnder(qtQml)), listed(loaded));
}

} // namespace test_qmlpluginpreload
