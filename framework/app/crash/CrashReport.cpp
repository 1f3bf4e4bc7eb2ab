/*
 * Turns the state of a stopped process into the text of a crash report, in two steps.
 * MakeCrashRecord asks the platform for registers, stack, segments and source lines and keeps the
 * answers in a record; the title and the report are then formatted from that record alone, so one
 * record can be printed more than once, with or without source lines. Signals are first translated
 * to exception codes, which are then looked up in a name table. The program state is not gathered
 * here: the caller adds it between the two steps.
 */
#include "framework/app/crash/CrashReport.h"

#include <signal.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace Lumo {

namespace {

// Has no entry in kExceptionNames, so an uncaught exception is reported as "Unknown exception:
// (code 0xe0000003)".
constexpr std::uint32_t kUncaughtExceptionCode = 0xE0000003;

struct ExceptionName {
    std::uint32_t code;
    const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

// The attribute lets the compiler check the arguments against the format string. Output is cut at
// 511 characters, so texts of unknown length, such as paths and function names, are joined on
// outside this call.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

// Accepts both kinds of slash; a path without one is returned whole.
std::string FileNamePart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A register missing from the record reads as 0, which the report prints like a real zero.
std::uint64_t RegisterValue(const CrashRecord& record, const char* name)
{
    for (const auto& [registerName, value] : record.registers)
        if (registerName == name)
            return value;
    return 0;
}

}  // namespace

std::uint32_t CrashExceptionCode(const CrashRecord& record)
{
    // Tested before the signal, so the signal number stored with an uncaught exception does not
    // affect the code.
    if (record.uncaughtException)
        return kUncaughtExceptionCode;
    switch (record.signalNumber) {
        case SIGSEGV:
            // Both cases arrive as SIGSEGV; only the stackOverflow flag tells them apart.
            return record.stackOverflow ? 0xC00000FD : 0xC0000005;
        case SIGFPE:
            switch (record.signalCode) {
                case FPE_INTDIV: return 0xC0000094;
                case FPE_INTOVF: return 0xC0000095;
                case FPE_FLTDIV: return 0xC000008E;
                case FPE_FLTOVF: return 0xC0000091;
                case FPE_FLTUND: return 0xC0000093;
                case FPE_FLTRES: return 0xC000008F;
                case FPE_FLTINV: return 0xC0000090;
                case FPE_FLTSUB: return 0xC000008C;
                // A SIGFPE with any other sub-code is reported as "Float Invalid Operation".
                default: return 0xC0000090;
            }
        case SIGBUS:
            // Only a misaligned address gets its own code; other bus errors become "In Page
            // Error".
            return record.signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
        case SIGILL:
            return record.signalCode == ILL_PRVOPC || record.signalCode == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
        case SIGTRAP:
            return 0x80000003;
        default:
            // Other signals keep their own number as the code: SIGABRT, 6 on Linux, finds no name
            // and is reported as "Unknown exception: (code 0x6)".
            return static_cast<std::uint32_t>(record.signalNumber);
    }
}

// Returns a string literal that stays valid for the whole run, or null for a code not in the
// table; callers must test for null before printing it.
const char* CrashExceptionName(std::uint32_t code)
{
    for (const ExceptionName& entry : kExceptionNames)
        if (entry.code == code)
            return entry.name;
    return nullptr;
}

// Uses the same segment and offset as the report's "Logical Address" line, so the two agree. The
// offset is narrowed to 32 bits: an unlocated address 0x7F0012345678 appears as 0000:12345678,
// while the report's first line prints all 16 digits.
std::string CrashReportTitle(const CrashRecord& record)
{
    return Format("Exception at %04X:%08X", record.located ? record.location.segment : 0,
                  static_cast<unsigned>(record.located ? record.location.offset : record.exceptionAddress));
}

std::string BuildCrashReport(const CrashRecord& record, bool withSourceLines)
{
    auto sourceLine = [withSourceLines](const std::optional<platform::SourceLine>& where) {
        if (!withSourceLines || !where)
            return std::string();
        return "    " + where->file + Format(" line %d\r\n", where->line);
    };
    std::string report;
    const std::uint32_t code = CrashExceptionCode(record);
    const char* name = CrashExceptionName(code);
    if (name != nullptr)
        report += Format("Exception: %s (code 0x%x) at address %016" PRIX64 " in thread %lX\r\n", name, code,
                         record.exceptionAddress, record.threadId);
    else
        report += Format("Unknown exception: (code 0x%x) at address %016" PRIX64 " in thread %lX\r\n", code,
                         record.exceptionAddress, record.threadId);

    // An address in no loaded segment keeps its own value as the offset, in segment 0.
    report += "Module: " + (record.located ? FileNamePart(record.location.module) : std::string("(none)")) + "\r\n";
    report += Format("Logical Address: %04X:%08X\r\n", record.located ? record.location.segment : 0,
                     static_cast<unsigned>(record.located ? record.location.offset : record.exceptionAddress));
    report += sourceLine(record.exceptionLine);
    report += "\r\n";

    // frameLocations and frameLines run parallel to frames by index. The bounds checks below let a
    // record with shorter lists still print every frame.
    for (std::size_t i = 0; i < record.frames.size(); ++i) {
        const platform::StackFrame& frame = record.frames[i];
        // A named frame prints its function and the hexadecimal distance into it, so an offset of
        // 26 ends in "+1A"; an unnamed one falls back to segment, offset and module file.
        if (!frame.function.empty()) {
            report += Format("%016" PRIX64 " ", static_cast<std::uint64_t>(frame.address)) + frame.function +
                      Format("+%X\r\n", static_cast<unsigned>(frame.function_offset));
        } else {
            const platform::ModuleSegment where =
                i < record.frameLocations.size() ? record.frameLocations[i] : platform::ModuleSegment();
            report += Format("%016" PRIX64 " %04X:%08X ", static_cast<std::uint64_t>(frame.address), where.segment,
                             static_cast<unsigned>(where.offset)) +
                      FileNamePart(where.module) + "\r\n";
        }
        if (i < record.frameLines.size())
            report += sourceLine(record.frameLines[i]);
    }
    // Explains to the reader why source lines are absent; a report built without them does not
    // need the note.
    if (withSourceLines && !record.programDebugInfo)
        report += "No debug information in " +
                  (record.programModule.empty() ? std::string("the program") : FileNamePart(record.programModule)) +
                  ": its addresses stay as they are.\r\n";
    report += "\r\n";

    // The names passed here must match those platform::crash_registers stores, or the value prints
    // as 0.
    auto r = [&record](const char* registerName) { return RegisterValue(record, registerName); };
    report += Format("RAX:%016" PRIX64 " RBX:%016" PRIX64 " RCX:%016" PRIX64 " RDX:%016" PRIX64 "\r\n", r("RAX"),
                     r("RBX"), r("RCX"), r("RDX"));
    report += Format("RSI:%016" PRIX64 " RDI:%016" PRIX64 " R8:%016" PRIX64 " R9:%016" PRIX64 "\r\n", r("RSI"), r("RDI"),
                     r("R8"), r("R9"));
    report += Format("R10:%016" PRIX64 " R11:%016" PRIX64 " R12:%016" PRIX64 " R13:%016" PRIX64 "\r\n", r("R10"),
                     r("R11"), r("R12"), r("R13"));
    report += Format("R14:%016" PRIX64 " R15:%016" PRIX64 "\r\n", r("R14"), r("R15"));
    report += Format("RIP:%016" PRIX64 " RSP:%016" PRIX64 "  RBP:%016" PRIX64 "\r\n", r("RIP"), r("RSP"), r("RBP"));
    report += Format("CS:%04X GS:%04X FS:%04X\r\n", static_cast<unsigned>(r("CS")), static_cast<unsigned>(r("GS")),
                     static_cast<unsigned>(r("FS")));
    report += Format("Flags:%08X\r\n", static_cast<unsigned>(r("EFL")));
    report += "\r\n";

    report += "System: " + record.system + "\r\n";
    // Appended as it stands, with no line end added, and left out together with its blank line
    // when empty.
    if (!record.programState.empty())
        report += "\r\n" + record.programState;
    return report;
}

// Gathers all that depends on the stopped process. CrashCatcherFilter lifts the handler's time
// limit only after this returns, so slow work added here counts against that limit.
CrashRecord MakeCrashRecord(const platform::CrashInfo& info)
{
    CrashRecord record;
    record.uncaughtException = info.kind == platform::CrashInfo::Kind::UncaughtException;
    record.signalNumber = info.signal_number;
    record.signalCode = info.signal_code;
    record.stackOverflow = info.stack_overflow;
    record.threadId = static_cast<unsigned long>(info.thread_id);
    record.registers = platform::crash_registers(info);
    // Must follow the line that fills the registers, because the address is read back from them;
    // without a RIP entry it becomes 0.
    record.exceptionAddress = RegisterValue(record, "RIP");
    // When this is false, title and report ignore location and print the raw address in segment 0.
    record.located = platform::find_module_segment(static_cast<std::uintptr_t>(record.exceptionAddress), record.location);
    record.frames = platform::capture_crash_stack(info, 512, platform::crash_time_limit_ms());
    for (const platform::StackFrame& frame : record.frames) {
        // An entry is pushed even when no segment is found, which keeps the lists in step with
        // frames.
        platform::ModuleSegment where;
        platform::find_module_segment(frame.address, where);
        record.frameLocations.push_back(where);
        record.frameLines.push_back(platform::frame_source_line(frame));
    }
    // A frame made up for the stop address alone, so that its source line comes from the same
    // lookup as those of the stack.
    platform::StackFrame stopped;
    stopped.address = static_cast<std::uintptr_t>(record.exceptionAddress);
    stopped.exact = true;
    record.exceptionLine = platform::frame_source_line(stopped);
    // This function's own address stands for the program: the module containing it is the one
    // whose debug information and name are recorded. If no module is found, the name stays empty
    // and the report says "the program".
    const auto catcherAddress = reinterpret_cast<std::uintptr_t>(&MakeCrashRecord);
    record.programDebugInfo = platform::module_has_debug_info(catcherAddress);
    platform::ModuleSegment program;
    if (platform::find_module_segment(catcherAddress, program))
        record.programModule = program.module;
    record.system = platform::system_description();
    return record;
}

}  // namespace Lumo
