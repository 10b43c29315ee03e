#pragma once

// Builds benchmarkers as main() does and reads the files they write.

#include "app/benchmarker.h"
#include "support/testsupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <memory>

namespace OV2::test {

// A benchmarker built from a list of arguments, as main() hands argc/argv.
inline std::unique_ptr<Benchmarker> makeBenchmarker(const QStringList& arguments)
{
    CommandLine line(arguments);
    return std::make_unique<Benchmarker>(line.argc(), line.argv());
}

inline QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace OV2::test
