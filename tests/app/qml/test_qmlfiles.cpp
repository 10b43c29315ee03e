// Every QML file of ui_qml compiles in a real QQmlEngine with the
// application's module registered, every type of it included, without an
// error or a warning: a type, property or import a view names that the
// module lacks shows here.

#include "app/exports/exportqmltypes.h"
#include "app/qmlregistration.h"
#include "app/stats/rateyourexperiencecontroller.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>

#include <gtest/gtest.h>

namespace test_qmlfiles {

QStringList qmlFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(ORVANE_SOURCE_DIR "/ui_qml"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QStringList warningsDuring(QQmlEngine& engine, const std::function<void()>& work)
{
    static QStringList* sink = nullptr;
    QStringList warnings;
    sink = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg && sink)
            *sink << text;
    });
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [&](const QList<QQmlError>& errors) {
        for (const QQmlError& e : errors)
            warnings << e.toString();
    });
    work();
    qInstallMessageHandler(previous);
    sink = nullptr;
    return warnings;
}

TEST(QmlFiles, EveryViewCompilesWithoutAWarning)
{
    OV2::registerMetaTypes();
    OV2::registerQmlTypes();
    // The types the export and review dialogs register when first opened.
    OV2::registerExportQmlTypes();
    OV2::RateYourExperienceController::registerQmlTypes();
    const QStringList files = qmlFiles();
    ASSERT_GT(files.size(), 40);
    for (const QString& path : files) {
        QQmlEngine engine;
        QString errors;
        const QStringList warnings = warningsDuring(engine, [&] {
            QQmlComponent component(&engine, QUrl::fromLocalFile(path), QQmlComponent::PreferSynchronous);
            if (component.isError())
                errors = component.errorString();
        });
        EXPECT_TRUE(errors.isEmpty()) << path.toStdString() << ":\n" << errors.toStdString();
        EXPECT_TRUE(warnings.isEmpty()) << path.toStdString() << ":\n" << warnings.join('\n').toStdString();
    }
}

} // namespace test_qmlfiles
