#include "foundation/crash_filter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "foundation/call_stack_log.h"
#include "foundation/crash_dump.h"
#include "foundation/crash_text.h"
#include "foundation/file.h"
#include "foundation/log_file_buf.h"
#include "foundation/log_levels.h"
#include "foundation/path.h"
#include "foundation/writable_location.h"

namespace tovek {

namespace {

constexpr std::size_t kPathRoom = 4096;

// The paths and words a crash needs, made beforehand: the crashed process makes no text.
struct CrashTexts {
    char program[256];
    char log_path[kPathRoom];        // where the log is, or where the crash makes it
    char log_previous[kPathRoom];    // where an earlier log of that name goes
    char folder[kPathRoom];          // the application-data folder of both
    char dump_path[kPathRoom];
    char dump_previous[kPathRoom];
    char temp_dump_path[kPathRoom];  // when the application data cannot take the dump
    char temp_dump_previous[kPathRoom];
};

// Two sets, so that the texts can be made again (the program names its module or its folders
// anew) while a crash on another thread reads the set in use.
CrashTexts g_texts[2];
std::atomic<const CrashTexts*> g_current_texts{nullptr};

// What the crashed process wrote before the copy, inherited by the copy: the dump's path, empty
// when none could be made.
char g_first_dump_path[kPathRoom];

// What the copy tells the crashed process, in the page both share.
struct CopyReport {
    std::atomic<int> log_started;     // the crash's first line is in the log
    std::atomic<int> dump_has_stack;  // the dump holds the call stack's addresses
    std::atomic<int> stack_logged;    // 0: not (wholly) written; 1: whole; 2: cut short at the limit
    char log_path[2000];              // the log the copy opened itself; empty: the process's own
    char dump_path[2000];             // the dump the copy wrote, when the crashed process had none
};
static_assert(sizeof(CopyReport) <= platform::kCrashSharedPageSize);
static_assert(std::atomic<int>::is_always_lock_free, "read across processes");

CopyReport* copy_report() {
    char* page = platform::crash_shared_page();
    return page ? std::launder(reinterpret_cast<CopyReport*>(page)) : nullptr;
}

void copy_text(char (&to)[kPathRoom], const std::string& from) {
    const std::size_t length = std::min(from.size(), kPathRoom - 1);
    std::memcpy(to, from.data(), length);
    to[length] = '\0';
}

template <std::size_t N>
void note(char (&to)[N], const std::string& from) {
    if (from.size() >= N) return;
    std::memcpy(to, from.c_str(), from.size() + 1);
}

// The time the copy may still spend on a part of its work, keeping a fifth of the limit for
// writing what it found before the crashed process cuts it off.
unsigned time_for_work() {
    const unsigned left = platform::crash_time_left_ms();
    const unsigned reserve = platform::crash_time_limit_ms() / 5;
    return left > reserve ? left - reserve : 0;
}

// The log's descriptor for the crashed process: the process's own log, else the one its copy
// opened, else (when nothing was written anywhere) a new one made here with the crash's first
// line. -1 when there is none; owned tells whether the caller closes it.
int log_for_crashed_process(const CrashTexts& texts, const platform::CrashInfo& info, const CopyReport* report,
                            bool& owned) {
    owned = false;
    if (LogStream* stream = existing_global_log_stream()) {
        const int descriptor = stream->buffer().crash_descriptor();
        if (descriptor >= 0) return descriptor;
    }
    owned = true;
    if (report && report->log_path[0] != '\0') return platform::crash_open_for_append(report->log_path);
    const int descriptor = platform::crash_create_file(texts.log_path, texts.log_previous, texts.folder);
    if (descriptor >= 0) {
        CrashText<1024> line;
        line.add(info.kind == platform::CrashInfo::Kind::UncaughtException ? "[] error: Unhandled exception: "
                                                                           : "[] error: Fatal signal: ");
        line.add(info.description.c_str());
        line.add("\n");
        platform::crash_write(descriptor, line.view());
    }
    return descriptor;
}

// The crash being handled, for the step after the copy (the record lives in the platform).
const platform::CrashInfo* g_crash_being_told = nullptr;

// In the crashed process before the copy: the dump's first form, which needs no symbols, no
// walk and no allocation, so that no lock a vanished thread held in the copy can lose it.
void record_crash(const platform::CrashInfo& info) {
    g_crash_being_told = &info;
    g_first_dump_path[0] = '\0';
    if (CopyReport* report = copy_report()) {
        // The page outlives earlier crashes of copies of this process (test children).
        report->log_started.store(0);
        report->dump_has_stack.store(0);
        report->stack_logged.store(0);
        report->log_path[0] = '\0';
        report->dump_path[0] = '\0';
    }
    const CrashTexts* texts = g_current_texts.load();
    if (!texts) return;
    const char* const places[][3] = {{texts->dump_path, texts->dump_previous, texts->folder},
                                     {texts->temp_dump_path, texts->temp_dump_previous, ""}};
    for (const auto& place : places) {
        if (place[0][0] == '\0') continue;
        const int descriptor = platform::crash_create_file(place[0], place[1], place[2]);
        if (descriptor < 0) continue;
        const bool written = write_first_crash_dump(descriptor, info);
        platform::crash_close(descriptor);
        if (!written) continue;
        std::memcpy(g_first_dump_path, place[0], std::strlen(place[0]) + 1);
        return;
    }
}

// In the crashed process after the copy: the log and standard error say what was written and
// what was not.
void tell_crash(const platform::CrashEnd& end) {
    const CrashTexts* texts = g_current_texts.load();
    if (!texts) return;
    const CopyReport* report = copy_report();
    const bool dump_has_stack = report && report->dump_has_stack.load() != 0;
    const int stack_logged = report ? report->stack_logged.load() : 0;
    const char* dump = g_first_dump_path[0] != '\0'                    ? g_first_dump_path
                       : report && report->dump_path[0] != '\0'        ? report->dump_path
                                                                       : nullptr;
    const char* log = texts->log_path;
    if (report && report->log_path[0] != '\0') log = report->log_path;
    if (LogStream* stream = existing_global_log_stream())
        if (const char* open_log = stream->buffer().crash_file_path()) log = open_log;

    if (end.cut_off && g_crash_being_told) {
        bool owned = false;
        const int descriptor = log_for_crashed_process(*texts, *g_crash_being_told, report, owned);
        if (descriptor >= 0) {
            char line[96];
            platform::crash_write(descriptor,
                                  std::string_view(line, call_stack_timeout_line(line, sizeof line, end.time_limit_ms)));
            CrashText<kPathRoom + 128> what;
            if (dump) {
                what.add("[] error: The crash dump ").add(dump).add(" holds the registers and the stack");
                what.add(dump_has_stack ? " and the call stack's addresses\n" : " but no call stack\n");
            } else {
                what.add("[] error: No crash dump could be written\n");
            }
            platform::crash_write(descriptor, what.view());
            if (owned) platform::crash_close(descriptor);
        }
    }

    CrashText<3 * kPathRoom> notice;
    notice.add(texts->program).add(": the program crashed; the log is ").add(log);
    if (dump)
        notice.add(" and the dump ").add(dump);
    else
        notice.add("; no dump could be written");
    // What is missing, each part after "; ".
    const char* separator = " (";
    const auto part = [&notice, &separator](auto&&... pieces) {
        notice.add(separator);
        (notice.add(pieces), ...);
        separator = "; ";
    };
    if (end.cut_off) part("the report was cut off after ", end.time_limit_ms, " ms");
    if (stack_logged == 0) part("the log has no whole call stack");
    if (stack_logged == 2) part("the log's call stack was cut short at the time limit");
    if (dump && !dump_has_stack) part("the dump has the registers and the stack but no call stack");
    if (separator[0] == ';') notice.add(")");
    notice.add("\n");
    platform::crash_write(2, notice.view());
}

}  // namespace

void crash_filter(const platform::CrashInfo& info) {
    // The files opened here must not announce themselves in the log: that would go through the
    // log's lock and open the log a second time.
    LogSuspension quiet;
    CopyReport* report = copy_report();
    std::string text;
    int descriptor = -1;
    io::File own_log;
    if (LogStream* stream = existing_global_log_stream()) {
        descriptor = stream->buffer().crash_descriptor();
        text.assign(stream->buffer().pending_text());
        if (!text.empty() && text.back() != '\n') text += '\n';
    }
    if (descriptor < 0 && open_in_writable_location(own_log, log_file_name(), io::mode_out | io::mode_trunc)) {
        descriptor = own_log.descriptor();
        if (report) note(report->log_path, own_log.path());
    }
    text += info.kind == platform::CrashInfo::Kind::UncaughtException ? "[] error: Unhandled exception: "
                                                                       : "[] error: Fatal signal: ";
    text += info.description;
    if (info.stack_overflow) text += " (stack overflow)";
    text += '\n';
    if (descriptor >= 0 && platform::crash_write(descriptor, text) && report) report->log_started.store(1);

    // The addresses first, quick and needing no debug information: the dump is whole with them.
    bool addresses_cut_short = false;
    const std::vector<std::uintptr_t> addresses =
        platform::capture_crash_addresses(info, kCallStackMaxFrames, time_for_work(), &addresses_cut_short);
    const CrashDump dump = make_crash_dump(info, addresses);
    if (g_first_dump_path[0] != '\0') {
        if (replace_crash_dump(g_first_dump_path, dump) && report) report->dump_has_stack.store(1);
    } else {
        std::string written;
        if (write_crash_dump(dump, &written) && report) {
            note(report->dump_path, written);
            report->dump_has_stack.store(1);
        }
    }

    // Then the names, lines and parameters for the log, one line at a time, so that what was
    // found is there when the copy is cut off.
    bool frames_cut_short = false;
    const auto frames = platform::capture_crash_stack(info, kCallStackMaxFrames, time_for_work(), &frames_cut_short);
    if (descriptor < 0) return;
    platform::crash_write(descriptor, call_stack_header());
    bool parameters_left_out = false;
    for (const auto& frame : frames) {
        // Reading the debug information is the slow part: past the time for work the frames
        // are written by their names alone.
        const bool with_parameters = !parameters_left_out && time_for_work() > 0;
        parameters_left_out = !with_parameters;
        platform::crash_write(descriptor, call_stack_frame_line(frame, with_parameters));
    }
    platform::crash_write(descriptor, "\n");
    const bool cut_short = frames_cut_short || addresses_cut_short;
    if (cut_short) platform::crash_write(descriptor, call_stack_cut_short_line(platform::crash_time_limit_ms()));
    if (report) report->stack_logged.store(cut_short ? 2 : 1);
}

void prepare_crash_texts() {
    static std::mutex preparing;
    std::lock_guard<std::mutex> lock(preparing);
    // (Not through log_file_name(), which keeps the first answer: the program may name its
    // module differently before it logs.)
    const std::string log_name = module_name_with_suffix(".log");
    const std::string folder = app_data_folder_for(log_name);
    const std::string place = folder.empty() ? std::string() : folder + "/";
    const std::string dump_name = crash_dump_file_name();
    const std::string dump_stem = dump_name.substr(0, dump_name.rfind('.'));
    PathBuffer temp;
    std::string temp_place = temp_path(temp) ? temp.str() : std::string();
    if (!temp_place.empty() && temp_place.back() != '/') temp_place += '/';

    const CrashTexts* current = g_current_texts.load();
    CrashTexts& texts = current == &g_texts[0] ? g_texts[1] : g_texts[0];
    const std::string program = module_name_with_suffix("");
    const std::size_t program_length = std::min(program.size(), sizeof texts.program - 1);
    std::memcpy(texts.program, program.data(), program_length);
    texts.program[program_length] = '\0';
    copy_text(texts.log_path, place + log_name);
    copy_text(texts.log_previous, place + module_name_with_suffix(".prev.log"));
    copy_text(texts.folder, folder);
    copy_text(texts.dump_path, folder.empty() ? std::string() : place + dump_name);
    copy_text(texts.dump_previous, folder.empty() ? std::string() : place + dump_stem + ".prev.dmp");
    copy_text(texts.temp_dump_path, temp_place.empty() ? std::string() : temp_place + dump_name);
    copy_text(texts.temp_dump_previous, temp_place.empty() ? std::string() : temp_place + dump_stem + ".prev.dmp");
    g_current_texts.store(&texts);
}

void install_crash_filter() {
    prepare_crash_texts();
    static std::atomic<int> installs{0};
    if (installs.fetch_add(1) != 0) return;
    platform::install_crash_hook(&crash_filter, &record_crash, &tell_crash);
    if (char* page = platform::crash_shared_page()) new (page) CopyReport{};
}

}  // namespace tovek
