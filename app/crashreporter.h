#pragma once

// Crash reporting set-up: installs the crash-dump layer at the very start of
// main, with the annotations every dump carries. Dumps stay on this computer:
// nothing is uploaded, and no account name or credential is ever attached.

#include <QString>

#include <map>
#include <memory>
#include <string>

namespace OV2 {

// What the running crash reporting holds for the process.
struct CrashReportClient
{
    QString databasePath;                            // the dump folder
    std::map<std::string, std::string> annotations;  // written into every dump
    bool uploadConsent = false;                      // "crashReports/uploadConsent", recorded only
};

// The process-wide client; empty when crash reporting is not running.
extern std::unique_ptr<CrashReportClient> crashReportClient;

// Installs the dump layer in the log folder with the annotations; true when
// it is installed. A second start replaces the client held before.
bool startCrashReporter();
// Releases the client; the installed dump handlers stay, so later crashes
// and dump requests are still written.
void stopCrashReporter();

} // namespace OV2
