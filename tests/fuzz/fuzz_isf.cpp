// Whole shader files: the reader ends with sources or with an error text,
// never both, its pass list always ends with one final pass, every pass size
// evaluates for any rendering size and any value of the inputs it reads, and
// the generated programs start with their version line.

#include "src/tools/isfparser.h"

#include "tests/fuzz/fuzzsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    OV_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    OV_FUZZ_CHECK(file.write(bytes) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    static QTemporaryDir dir;
    OV_FUZZ_CHECK(dir.isValid());
    static const QString vertex = [] {
        const QString path = dir.filePath(QStringLiteral("shader.vs"));
        write(path, "void main() { isf_vertShaderInit(); }\n");
        return path;
    }();
    const QString fragment = dir.filePath(QStringLiteral("shader.fs"));
    write(fragment, QByteArray(reinterpret_cast<const char*>(data), int(size)));

    OV2::ISFParser parser(fragment, vertex);
    parser.parse();
    if (!parser.isValid()) {
        OV_FUZZ_CHECK(!parser.errorMessage().empty());
        OV_FUZZ_CHECK(parser.fragmentSource().empty() && parser.vertexSource().empty());
        return 0;
    }
    OV_FUZZ_CHECK(!parser.fragmentSource().empty() && !parser.vertexSource().empty());
    const auto& passes = parser.passes();
    OV_FUZZ_CHECK(!passes.empty());
    for (size_t i = 0; i < passes.size(); ++i)
        OV_FUZZ_CHECK(passes[i].isFinal == (i + 1 == passes.size()));
    for (const OV2::ISFPass& pass : passes) {
        for (const double side : {1.0, 1920.0, 1e6}) {
            pass.width(side, side * 0.5);
            pass.height(side, side * 0.5);
            OV2::ISFPassSize::InputValues values;
            for (const std::string& name : pass.width.inputNames())
                values[name] = side * -3.0;
            for (const std::string& name : pass.height.inputNames())
                values[name] = 0.0;
            pass.width(side, side * 0.5, values);
            pass.height(side, side * 0.5, values);
        }
    }
    const std::string version = "#version 330 core\n";
    OV_FUZZ_CHECK(parser.fragmentSource().compare(0, version.size(), version) == 0);
    OV_FUZZ_CHECK(parser.vertexSource().compare(0, version.size(), version) == 0);
    for (const OV2::ISFInput& input : parser.inputs())
        OV_FUZZ_CHECK(OV2::ISFParser::startValue(input).isSet);
    for (const OV2::ISFImportedImage& image : parser.importedImages())
        OV_FUZZ_CHECK(!image.name.empty() && QFileInfo::exists(image.path));
    return 0;
}
