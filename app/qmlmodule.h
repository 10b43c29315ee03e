#pragma once

// The QML module the native classes are known under: "com.norvik.orvane" 1.0.
// Every floor that registers a type of its own names it from here.

namespace OV2 {

constexpr const char* qmlModuleUri = "com.norvik.orvane";
constexpr int qmlModuleMajorVersion = 1;
constexpr int qmlModuleMinorVersion = 0;

} // namespace OV2
