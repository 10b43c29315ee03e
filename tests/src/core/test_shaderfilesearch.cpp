/*
 * Builds a temporary tree of tiny shader files and checks where locateShaderFile finds a file
 * whose stored path may be gone. A table pairs input paths with the path and result expected. The
 * function rewrites the path it is given, so the loop hands it a copy and then checks both the
 * return value and that copy.
 */
#include "src/core/shaderfilesearch.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

TEST(LocateShaderFile, SearchOrder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    OV2::ShaderSearchRoots roots;
    roots.installShaders = root.path() + QStringLiteral("/install/Shaders/");
    roots.projectFolder = root.path() + QStringLiteral("/project");
    roots.userLibrary = root.path() + QStringLiteral("/user/ShadersLibrary/");
    const QString install = roots.installShaders;
    OV2::test::writeAll(install + QStringLiteral("Transitions/wipe.fs"), "t");
    OV2::test::writeAll(install + QStringLiteral("Generative/wipe.fs"), "g");
    OV2::test::writeAll(roots.projectFolder + QStringLiteral("/MediaFiles/only.fs"), "m");
    OV2::test::writeAll(roots.userLibrary + QStringLiteral("mine.fs"), "u");
    OV2::test::writeAll(roots.projectFolder + QStringLiteral("/loose.fs"), "p");
    const QString here = root.path() + QStringLiteral("/exists.fs");
    OV2::test::writeAll(here, "e");

    // wipe.fs exists in two install folders, so its rows show the order: a former folder named
    // Transitions picks that copy, while Other matches no folder and ends in Generative. A file
    // found nowhere keeps its path unchanged.
    const struct { QString in; QString out; bool found; } cases[] = {
        {QString(), QString(), false},
        {here, here, true},
        // The former folder's own shader folder comes before the generic ones.
        {QStringLiteral("/gone/Transitions/wipe.fs"), install + QStringLiteral("Transitions/wipe.fs"), true},
        {QStringLiteral("/gone/Other/wipe.fs"), install + QStringLiteral("Generative/wipe.fs"), true},
        {QStringLiteral("/gone/x/only.fs"), roots.projectFolder + QStringLiteral("/MediaFiles/only.fs"), true},
        {QStringLiteral("/gone/x/mine.fs"), roots.userLibrary + QStringLiteral("mine.fs"), true},
        {QStringLiteral("/gone/x/loose.fs"), roots.projectFolder + QStringLiteral("/loose.fs"), true},
        {QStringLiteral("/gone/x/missing.fs"), QStringLiteral("/gone/x/missing.fs"), false},
    };
    for (const auto& c : cases) {
        QString path = c.in;
        EXPECT_EQ(OV2::locateShaderFile(path, roots), c.found) << qPrintable(c.in);
        // Cleaned on both sides, so doubled or trailing separators cannot make equal paths differ.
        EXPECT_EQ(QDir::cleanPath(path), QDir::cleanPath(c.out)) << qPrintable(c.in);
    }
}
