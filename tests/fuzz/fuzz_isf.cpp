// Whole shader files: the reader ends with sources or with an error text,
// never both, its pass list always ends with one final pass, and every pass
// size evaluates for any rendering size.

#include "src/tools/isfparser.h"

#include "tests/fuzz/fuzzsupport.h"

#include <QFile>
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
    OV_FUZZ_CHECK(passes.back().isFinal && !passes.back().persistent);
    for (const OV2::ISFPass& pass : passes) {
        for (const double side : {1.0, 1920.0, 1e6}) {
            pass.width(side, side * 0.5);
            pass.height(side, side * 0.5);
        }
    }
    return 0;
}
