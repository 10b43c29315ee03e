#pragma once

// A look's uniform descriptor as the program holds it: each uniform's
// minimum and maximum numbers, empty where it has none.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

#include <map>
#include <string>
#include <vector>

namespace OV2::test {

struct DescriptorRange
{
    std::vector<double> minimum;
    std::vector<double> maximum;
};

// The descriptor at a look's path (":/shaders/..."), read from the
// resources built into the program as the look reads it: files of the
// source tree edited or checked out since the build do not change what the
// program's rows are held against. A missing or broken file fails the test.
inline std::map<QString, DescriptorRange> readDescriptor(const std::string& resource)
{
    const QString path = QString::fromStdString(resource);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no descriptor " << path.toStdString();
    auto numbersOf = [](const QString& text) {
        std::vector<double> out;
        static const QRegularExpression number(QStringLiteral("-?[0-9]*\\.?[0-9]+|-?[0-9]+\\."));
        for (auto it = number.globalMatch(text); it.hasNext();)
            out.push_back(it.next().captured().toDouble());
        return out;
    };
    std::map<QString, DescriptorRange> uniforms;
    QXmlStreamReader xml(&file);
    QString uniform;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("UNIFORM")) {
            uniform = xml.attributes().value(QStringLiteral("name")).toString();
            uniforms[uniform];
        } else if (xml.name() == QLatin1String("MIN_VAL")) {
            uniforms[uniform].minimum = numbersOf(xml.readElementText());
        } else if (xml.name() == QLatin1String("MAX_VAL")) {
            uniforms[uniform].maximum = numbersOf(xml.readElementText());
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return uniforms;
}

} // namespace OV2::test
