/*
 * Installs the crash dump layer at start-up, then has a GoogleTest listener compare the layer's
 * folder with the installed one as each test starts. Under a sanitizer the install function is
 * empty, so no listener is added either.
 */
#include "support/testcrashdumps.h"

#include "src/core/base/crashdump.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QtGlobal>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANE_SIGNAL_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Nested in an #if of its own: a preprocessor without __has_feature could not parse the call.
#define ORVANE_SIGNAL_SANITIZER 1
#endif
#endif

namespace OV2::test {

namespace {

// Handed to GoogleTest's listener list, which owns and deletes it.
class CrashDumpListener : public ::testing::EmptyTestEventListener
{
public:
    explicit CrashDumpListener(QString folder) : m_folder(std::move(folder)) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (!crashdump::isInstalled() || crashdump::dumpFolder() != m_folder)
            crashdump::install(m_folder);
    }

private:
    const QString m_folder;
};

} // namespace

void installTestCrashDumps()
{
#ifndef ORVANE_SIGNAL_SANITIZER
    const QString root = qEnvironmentVariable("ORVANE_TEST_ROOT");
    if (root.isEmpty())
        return;
    // Made absolute now, so a later change of working directory does not move it.
    const QString folder = QDir::cleanPath(QDir(root).absoluteFilePath(QStringLiteral("crash-dumps")));
    if (!crashdump::install(folder))
        return;
    // The layer keeps the folder as it was given: compare with that.
    ::testing::UnitTest::GetInstance()->listeners().Append(new CrashDumpListener(crashdump::dumpFolder()));
#endif
}

} // namespace OV2::test
