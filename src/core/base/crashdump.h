#pragma once

// Crash dumps on Linux. install() sets handlers for the fatal signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) that write a text dump - the
// signal, the annotations and a backtrace of the crashing thread - and then
// re-raise the signal with its default action, so the exit status still tells
// what happened. writeDumpWithoutCrash() writes the same kind of file for the
// calling thread and lets the process go on.
//
// Files: "<dumpFolder>/orvane-<crash|dump>-<yyyyMMdd-hhmmss>-<pid>-<n>.dmp",
// n counting the dumps of this process from 1. Nothing is uploaded; never put
// account names, tokens or passwords into annotations.

#include <QString>

#include <string>

namespace OV2::crashdump {

// Creates the folder when missing and installs the handlers. false when the
// folder cannot be created or written; a second call moves later dumps to the
// new folder.
bool install(const QString& dumpFolder);
bool isInstalled();
QString dumpFolder();

// Sets (or, with an empty value, removes) a key written into every dump.
// Keys and values are cut to 255 bytes; line ends become blanks.
void setAnnotation(const std::string& key, const std::string& value);

// Writes a dump of the calling thread; returns its path, or an empty string
// when the layer is not installed or the file cannot be written. Thread-safe.
QString writeDumpWithoutCrash(const QString& reason);

// Writes a crash dump of the calling thread for reason (when installed) and
// ends the process with SIGABRT, without a second dump from the handler.
[[noreturn]] void abortWithDump(const QString& reason);

// Gives the calling thread its own signal stack, so that a stack overflow on
// it still produces a dump. install() does it for its own thread; long-lived
// threads (the render thread) call it when they start.
void prepareCurrentThread();

// Restores the previous signal handlers (tests and the clean end use it).
void uninstall();

} // namespace OV2::crashdump
