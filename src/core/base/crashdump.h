#pragma once

// Crash dumps on Linux. install() sets handlers for the fatal signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) that write a text dump - the
// signal, the annotations and a backtrace of the crashing thread - and then
// re-raise the signal with its default action, so the exit status still tells
// what happened. writeDumpWithoutCrash() writes the same kind of file for the
// calling thread and lets the process go on; writeDumpOfAllThreads() one of
// every thread.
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

// Writes a dump of every thread of the process and lets it go on: the calling
// thread's stack, then each other thread's, which the thread writes itself
// from a handler of stackSignal() (asked one at a time, each given
// perThreadWaitMs to answer). A thread that blocks the signal or does not
// answer in time is named in the dump as such. Returns the path, or an empty
// string as writeDumpWithoutCrash does. Linux only; the caller is any thread
// but one holding a lock the others may need to answer (none of the
// handler's work takes one).
QString writeDumpOfAllThreads(const QString& reason, int perThreadWaitMs = 500);

// The real-time signal the layer reserves for writeDumpOfAllThreads.
int stackSignal();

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
