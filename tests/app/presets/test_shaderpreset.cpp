// Shader presets: one folder per shader below the kind's folder, never
// shown among the sub-folders and gone with its last preset; presets of
// different shaders may share a name; the backend saves and lists them.
// While the presets manager lives, a shader backend's presets menu opens on
// a shader preset target of that backend.

#include "app/presets/presetsbackend.h"
#include "app/presets/presetsmanager.h"
#include "app/presets/presetsmenuopener.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/presets/shaderpreset.h"
#include "src/geometry/maps/postshaderblueprint.h"
#include "support/testsupport.h"
#include "support_presetsmenurequests.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace OV2;
using namespace OV2::test;

namespace {

std::shared_ptr<ShaderBlueprint> shaderAt(const QString& path)
{
    auto blueprint = std::make_shared<ShaderBlueprint>();
    blueprint->path = path;
    return blueprint;
}

TEST(ShaderPresetTest, PresetsLiveInTheirShadersFolder)
{
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/ShaderPresets/");
    ShaderPreset blur(shaderAt(QStringLiteral("/shaders/Blur.fs")));
    ASSERT_TRUE(blur.saveToFile(base, {QStringLiteral("Warm")}, QStringLiteral("P")));
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("Blur/Warm/P")));
    EXPECT_EQ(blur.subdirs(), QStringList{QStringLiteral("Warm")});
    EXPECT_EQ(blur.nameWithSubdirs(), QStringLiteral("Warm / P"));

    // Read back from the library as the backend finds it: the shader's
    // folder is the first sub-folder on disk, and no sub-folder of the preset.
    ShaderPreset read;
    ASSERT_TRUE(read.initFromFile(base, {QStringLiteral("Blur"), QStringLiteral("Warm")}, QStringLiteral("P")));
    EXPECT_EQ(read.shaderName(), QStringLiteral("Blur"));
    EXPECT_EQ(read.subdirs(), QStringList{QStringLiteral("Warm")});
    EXPECT_EQ(read.filePath(), blur.filePath());

    ASSERT_TRUE(read.removeFile());
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("Blur"))) << "the shader's folder goes with its last preset";
    EXPECT_TRUE(QFileInfo(base).isDir());
}

TEST(ShaderPresetTest, OnlyPresetsOfTheSameShaderClash)
{
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/ShaderPresets/");
    ShaderPreset blur(shaderAt(QStringLiteral("/a/Blur.fs")));
    ASSERT_TRUE(blur.saveToFile(base, {}, QStringLiteral("Soft")));
    ShaderPreset noise(shaderAt(QStringLiteral("/a/Noise.fs")));
    ShaderPreset blurToo(shaderAt(QStringLiteral("/b/Blur - groups.fs")));
    EXPECT_TRUE(blur.canCoexistWith(&noise, QStringLiteral("Soft")));
    EXPECT_FALSE(blur.canCoexistWith(&blurToo, QStringLiteral("soft"))) << "the group variant is the same shader";
    EXPECT_EQ(blurToo.shaderName(), QStringLiteral("Blur"));
    EXPECT_EQ(shaderNameOfPath(QStringLiteral("/x/My.Shader.fs")), QStringLiteral("My.Shader"));
}

TEST(ShaderPresetTest, TheBackendListsEveryShadersPresets)
{
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/ShaderPresets/");
    for (const QString& shader : {QStringLiteral("/a/Blur.fs"), QStringLiteral("/a/Noise.fs")}) {
        ShaderPreset preset(shaderAt(shader));
        ASSERT_TRUE(preset.saveToFile(base, {}, QStringLiteral("Same")));
    }
    PresetsBackend backend(PresetType::ShaderPreset, base);
    backend.loadPresets();
    ASSERT_EQ(backend.entries().size(), 2u);
    for (const auto& entry : backend.entries()) {
        EXPECT_EQ(entry.preset->nameWithSubdirs(), QStringLiteral("Same"));
        EXPECT_TRUE(entry.preset->subdirs().isEmpty());
    }
    // A file without "path" loads with no shader and so no name to match.
    writeAll(base + QStringLiteral("Blur/Pathless"),
             "<?xml version=\"1.0\"?><Orvane2-shaderPresetFile_xmlTagNameBuiltInSeparator_/>");
    ShaderPreset pathless;
    EXPECT_TRUE(pathless.initFromFile(base, {QStringLiteral("Blur")}, QStringLiteral("Pathless")));
    EXPECT_TRUE(pathless.shaderName().isEmpty());
}

TEST(ShaderPresetTest, ATargetWithoutItsShaderStillCompletesEveryCall)
{
    // The presets menu waits for each completion: none may be missing.
    ShaderPresetTarget target(nullptr);
    ShaderPreset preset(shaderAt(QStringLiteral("/a/Blur.fs")));
    int done = 0;
    target.saveCurrentState();
    target.applyPreset(&preset, true, [&] { ++done; });
    target.applyPreset(&preset, false, [&] { ++done; });
    target.randomize(true, [&] { ++done; });
    target.resetToDefaults(false, [&] { ++done; });
    target.restoreSavedState([&] { ++done; });
    EXPECT_EQ(done, 5);
    EXPECT_FALSE(target.isCompatibleWithPreset(preset));
}

TEST(ShaderPresetTest, AShadersMenuOpensOnItsOwnTargetWhileThePresetsManagerLives)
{
    test::PresetsMenuRequests menus;
    std::vector<test::PresetsMenuRequests::Request>& requests = menus.requests;

    ShaderBackend* located = nullptr;
    auto shader = std::make_unique<ShaderBackend>([&located] { return located; }, GLShaderEffectId(),
                                                  ShaderBackend::CommandPrefix(), ShaderBackend::ActionRegistrar(),
                                                  QStringList());
    located = shader.get();
    QTemporaryDir library;
    {
        PresetsManager manager(library.path() + QLatin1Char('/'));
        shader->openPresetsMenuAt(QPoint(7, 8));
        shader->openPresetsMenuAt(QPoint(9, 10));
    }
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].at, QPoint(7, 8));
    EXPECT_EQ(requests[1].at, QPoint(9, 10));
    for (const test::PresetsMenuRequests::Request& r : requests) {
        EXPECT_EQ(r.type, PresetType::ShaderPreset);
        auto* target = qobject_cast<ShaderPresetTarget*>(r.target);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->findShader(), shader.get());
    }
    EXPECT_EQ(requests[0].target, requests[1].target) << "the backend keeps one target";

    // With the manager gone the menu no longer opens, and a log line says so.
    MessageCapture capture;
    shader->openPresetsMenuAt(QPoint(1, 1));
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_TRUE(capture.contains(QStringLiteral("No shader presets")));
}

} // namespace
