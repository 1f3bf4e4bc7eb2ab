#pragma once
// The crash catcher's plain-text report, made by pure functions from a record of the crash.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/crash.h"
#include "platform/debug_info.h"

namespace Lumo {

struct CrashRecord {
    bool uncaughtException = false;
    int signalNumber = 0;
    int signalCode = 0;
    bool stackOverflow = false;
    std::uint64_t exceptionAddress = 0;  // the instruction where the thread stopped
    unsigned long threadId = 0;
    // The module segment that holds the exception address, when one does.
    bool located = false;
    platform::ModuleSegment location;
    std::vector<std::pair<std::string, std::uint64_t>> registers;
    std::vector<platform::StackFrame> frames;
    std::vector<platform::ModuleSegment> frameLocations;  // beside frames; segment 0 when unknown
    // From the program's debug information: the source line of each frame (beside frames) and
    // of the exception address, where the line tables know them.
    std::vector<std::optional<platform::SourceLine>> frameLines;
    std::optional<platform::SourceLine> exceptionLine;
    // The program (the module holding the catcher) carries debug information; without it the
    // report says that its addresses stay as they are.
    bool programDebugInfo = false;
    std::string programModule;
    std::string system;        // platform::system_description()
    std::string programState;  // the application's description, empty without one
};

// The crash's code in the table of exception names: segmentation faults are access violations
// (stack overflows at the guard page), floating-point, bus and illegal-instruction faults by
// their signal codes; any other signal keeps its number and an uncaught exception is
// 0xE0000003, neither of which the table names.
std::uint32_t CrashExceptionCode(const CrashRecord& record);
// "Access Violation" and the rest; nullptr for a code not in the table.
const char* CrashExceptionName(std::uint32_t code);

// "Exception at %04X:%08X" of the exception address's segment and offset.
std::string CrashReportTitle(const CrashRecord& record);
// Exception line, module and logical address, call stack, registers at full width, the
// system line and the program's state; every line ends with CR LF. With source lines, the
// logical address and every frame the debug information knows are followed by an indented
// "<file> line <n>", and a program without debug information is named below the stack.
std::string BuildCrashReport(const CrashRecord& record, bool withSourceLines = false);

// The record of a crash, made inside the crash handler.
CrashRecord MakeCrashRecord(const platform::CrashInfo& info);

}  // namespace Lumo
