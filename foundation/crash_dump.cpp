/*
 * Collects what is known about a crash and stores it in one binary layout, which it can also check
 * and print. Two writers produce that layout: encode_crash_dump() builds it in memory from a
 * CrashDump, and write_first_crash_dump() sends it straight to a descriptor without allocating.
 * decode_crash_dump() reads the same fields in the same order, so a change to the layout has to be
 * made in all three. During a crash the descriptor form is written first; make_crash_dump() then
 * gathers a fuller dump, which replace_crash_dump() puts in its place, or write_crash_dump()
 * stores when there was no first one.
 */
#include "foundation/crash_dump.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "foundation/file.h"
#include "foundation/path.h"
#include "foundation/writable_location.h"
#include "platform/files.h"

namespace tovek {

namespace {

constexpr char kMagic[8] = {'H', 'R', 'V', 'D', 'U', 'M', 'P', '\0'};
constexpr std::uint32_t kVersion = 1;
// The writers cut or bound their data by these limits and the decoder refuses anything above them.
// Lowering one makes existing larger dumps unreadable.
constexpr std::uint32_t kMaxRegisters = 64;
constexpr std::size_t kMaxRegisterName = 15;
constexpr std::uint32_t kMaxMaps = 8u * 1024 * 1024;

void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Walks a byte view that must outlive it. position_ stays within the view, so left() cannot wrap
// around, and a failed take moves nothing and leaves its output as it was.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool take(std::uint64_t& value, int count) {
        if (left() < static_cast<std::size_t>(count)) return false;
        value = 0;
        // Starts from the last byte because the lowest comes first in the file. The unsigned cast
        // matters: a plain char of 0xFF could be sign-extended and overwrite the bytes already
        // gathered.
        for (int i = count - 1; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes_[position_ + static_cast<std::size_t>(i)]);
        position_ += static_cast<std::size_t>(count);
        return true;
    }
    bool take_text(std::string& text, std::size_t count) {
        if (left() < count) return false;
        text.assign(bytes_.substr(position_, count));
        position_ += count;
        return true;
    }
    std::size_t left() const { return bytes_.size() - position_; }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

bool fail(std::string& error, const char* reason) {
    error = reason;
    return false;
}

// The mapping line of /proc/self/maps that holds the address, as "file+0xoffset".
std::string module_of(const std::string& maps, std::uint64_t address) {
    std::size_t start = 0;
    while (start < maps.size()) {
        std::size_t end = maps.find('\n', start);
        if (end == std::string::npos) end = maps.size();
        const std::string line = maps.substr(start, end - start);
        unsigned long long low = 0, high = 0, offset = 0;
        char permissions[8] = {};
        int name_at = 0;
        // The fourth conversion stored is the offset; %n does not count towards the result. It
        // records where the file name starts, and name_at stays 0 when the line ends before that.
        // Taking the rest of the line keeps names with spaces whole.
        if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %*s %*s %n", &low, &high, permissions, &offset, &name_at) >= 4 &&
            address >= low && address < high) {
            std::string name = name_at > 0 && static_cast<std::size_t>(name_at) < line.size() ? line.substr(static_cast<std::size_t>(name_at)) : "";
            char text[32];
            // Gives an offset in the file, not in the mapping: address 0x5234 in a mapping that
            // starts at 0x5000 with file offset 0x2000 prints as +0x2234. A mapping without a name
            // gives "?" with the offset, an address outside the mappings just "?".
            std::snprintf(text, sizeof text, "+0x%llx", static_cast<unsigned long long>(address - low + offset));
            return (name.empty() ? std::string("?") : name) + text;
        }
        start = end + 1;
    }
    return "?";
}

}  // namespace

std::string encode_crash_dump(const CrashDump& dump) {
    std::string out(kMagic, sizeof kMagic);
    put(out, kVersion, 4);
    // Going through the unsigned type keeps the bit pattern of a negative number: -6 is stored as
    // 0xFFFFFFFA and the decoder's casts turn it back into -6.
    put(out, static_cast<std::uint32_t>(dump.signal), 4);
    put(out, static_cast<std::uint32_t>(dump.code), 4);
    put(out, dump.fault_address, 8);
    put(out, dump.thread_id, 8);
    // The count written is the shortened one, so it matches the entries that follow. The frames,
    // maps and stack below are cut the same way, keeping their beginning.
    const std::size_t registers = std::min<std::size_t>(dump.registers.size(), kMaxRegisters);
    put(out, registers, 4);
    for (std::size_t i = 0; i < registers; ++i) {
        const std::string name = dump.registers[i].first.substr(0, kMaxRegisterName);
        put(out, name.size(), 1);
        out += name;
        put(out, dump.registers[i].second, 8);
    }
    const std::size_t frames = std::min(dump.frames.size(), kCrashDumpMaxFrames);
    put(out, frames, 4);
    for (std::size_t i = 0; i < frames; ++i) put(out, dump.frames[i], 8);
    const std::size_t maps = std::min<std::size_t>(dump.maps.size(), kMaxMaps);
    put(out, maps, 4);
    out.append(dump.maps, 0, maps);
    put(out, dump.stack_first, 8);
    const std::size_t stack = std::min(dump.stack.size(), kCrashDumpMaxStack);
    put(out, stack, 4);
    out.append(reinterpret_cast<const char*>(dump.stack.data()), stack);
    return out;
}

bool decode_crash_dump(std::string_view bytes, CrashDump& dump, std::string& error) {
    // Cleared first, so nothing of an earlier dump remains. On failure the fields read up to that
    // point stay filled in; use the dump only when the result is true.
    dump = CrashDump();
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail(error, "not a crash dump (no HRVDUMP mark)");
    Reader in(bytes.substr(sizeof kMagic));
    std::uint64_t value = 0;
    if (!in.take(value, 4)) return fail(error, "cut short in the header");
    if (value != kVersion) return fail(error, "unknown crash dump version");
    std::uint64_t signal = 0, code = 0;
    if (!in.take(signal, 4) || !in.take(code, 4) || !in.take(dump.fault_address, 8) || !in.take(dump.thread_id, 8))
        return fail(error, "cut short in the header");
    dump.signal = static_cast<std::int32_t>(static_cast<std::uint32_t>(signal));
    dump.code = static_cast<std::int32_t>(static_cast<std::uint32_t>(code));
    std::uint64_t count = 0;
    if (!in.take(count, 4)) return fail(error, "cut short before the registers");
    // Each count is checked against its limit before it is used, so a damaged file cannot make the
    // decoder gather huge amounts of data.
    if (count > kMaxRegisters) return fail(error, "too many registers");
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t length = 0, register_value = 0;
        std::string name;
        if (!in.take(length, 1)) return fail(error, "cut short in the registers");
        if (length == 0 || length > kMaxRegisterName) return fail(error, "bad register name length");
        if (!in.take_text(name, length) || !in.take(register_value, 8)) return fail(error, "cut short in the registers");
        dump.registers.emplace_back(std::move(name), register_value);
    }
    if (!in.take(count, 4)) return fail(error, "cut short before the frames");
    if (count > kCrashDumpMaxFrames) return fail(error, "too many frames");
    // With count at most 512 the product cannot overflow, and once this holds the reads in the
    // loop cannot fail, which is why their results are not tested.
    if (in.left() < count * 8) return fail(error, "cut short in the frames");
    for (std::uint64_t i = 0; i < count; ++i) {
        in.take(value, 8);
        dump.frames.push_back(value);
    }
    if (!in.take(count, 4)) return fail(error, "cut short before the memory maps");
    if (count > kMaxMaps) return fail(error, "memory maps too long");
    if (!in.take_text(dump.maps, count)) return fail(error, "cut short in the memory maps");
    if (!in.take(dump.stack_first, 8) || !in.take(count, 4)) return fail(error, "cut short before the stack");
    if (count > kCrashDumpMaxStack) return fail(error, "stack copy too long");
    std::string stack;
    if (!in.take_text(stack, count)) return fail(error, "cut short in the stack");
    dump.stack.assign(stack.begin(), stack.end());
    // A dump must end exactly after its stack bytes; leftovers mean that some length does not fit
    // the contents.
    if (in.left() != 0) return fail(error, "bytes after the end of the dump");
    return true;
}

std::string print_crash_dump(const CrashDump& dump) {
    std::string out;
    // Holds just the pieces with a bounded length. Module names and the maps' text can be longer
    // and are appended to out directly.
    char line[160];
    std::snprintf(line, sizeof line, "Signal: %d (code %d)\nFault address: 0x%016" PRIx64 "\nThread: %" PRIu64 "\n",
                  dump.signal, dump.code, dump.fault_address, dump.thread_id);
    out += line;
    out += "\nRegisters:\n";
    for (const auto& [name, value] : dump.registers) {
        std::snprintf(line, sizeof line, "  %-4s %016" PRIx64 "\n", name.c_str(), value);
        out += line;
    }
    out += "\nFrames:\n";
    for (std::size_t i = 0; i < dump.frames.size(); ++i) {
        std::snprintf(line, sizeof line, "  #%-3zu 0x%016" PRIx64 " ", i, dump.frames[i]);
        out += line;
        out += module_of(dump.maps, dump.frames[i]);
        out += '\n';
    }
    std::snprintf(line, sizeof line, "\nStack (%zu bytes from 0x%016" PRIx64 "):\n", dump.stack.size(), dump.stack_first);
    out += line;
    // Prints sixteen bytes a line, each line starting with the address of its first byte. A stack
    // of 40 bytes gives lines of 16, 16 and 8.
    for (std::size_t at = 0; at < dump.stack.size(); at += 16) {
        std::snprintf(line, sizeof line, "  %016" PRIx64 ":", dump.stack_first + at);
        out += line;
        for (std::size_t i = at; i < at + 16 && i < dump.stack.size(); ++i) {
            std::snprintf(line, sizeof line, " %02x", dump.stack[i]);
            out += line;
        }
        out += '\n';
    }
    out += "\nMemory maps:\n";
    out += dump.maps;
    return out;
}

CrashDump make_crash_dump(const platform::CrashInfo& info, const std::vector<std::uintptr_t>& frames) {
    CrashDump dump;
    dump.signal = info.signal_number;
    dump.code = info.signal_code;
    dump.fault_address = info.fault_address;
    dump.thread_id = static_cast<std::uint64_t>(info.thread_id);
    dump.registers = platform::crash_registers(info);
    for (const std::uintptr_t address : frames) {
        if (dump.frames.size() == kCrashDumpMaxFrames) break;
        dump.frames.push_back(address);
    }
    dump.maps = platform::memory_maps_text();
    // Asks for no more than encode_crash_dump() would keep.
    const platform::StackBytes stack = platform::crash_stack_bytes(info, kCrashDumpMaxStack);
    dump.stack_first = stack.first;
    dump.stack = stack.bytes;
    return dump;
}

std::string crash_dump_file_name() {
    PathBuffer module;
    // Called only to learn whether the program file has a path; the name itself comes from
    // module_name_with_suffix().
    if (module_file_path(module) == 0) return "minidump.dmp";
    return module_name_with_suffix(".dmp");
}

bool write_crash_dump(const CrashDump& dump, std::string* written_path) {
    io::File file;
    if (!open_in_writable_location(file, crash_dump_file_name(), io::mode_out | io::mode_trunc | io::mode_binary))
        return false;
    const std::string bytes = encode_crash_dump(dump);
    const bool written = file.write(bytes.data(), bytes.size()) == static_cast<std::int64_t>(bytes.size());
    // Set as soon as a file was opened, so the caller may get a path together with a false result
    // when the write came up short.
    if (written_path) *written_path = file.path();
    file.close();
    return written;
}

bool replace_crash_dump(const std::string& path, const CrashDump& dump) {
    const std::string part = path + ".part";
    io::File file;
    if (!file.open(part, io::mode_out | io::mode_trunc | io::mode_binary)) return false;
    const std::string bytes = encode_crash_dump(dump);
    const bool written = file.write(bytes.data(), bytes.size()) == static_cast<std::int64_t>(bytes.size());
    file.close();
    // The rename is tried only after a complete write. On either failure the partial file is
    // removed and the dump at path is left alone. Keeping the partial file in the same folder lets
    // the rename replace the old dump in one step.
    if (!written || !platform::rename_file(part, path)) {
        platform::remove_file(part);
        return false;
    }
    return true;
}

namespace {

// Puts little-endian numbers and bytes to a descriptor without allocating, counting what it
// wrote; after the first failure it writes nothing more.
class SignalSafeDumpWriter {
public:
    explicit SignalSafeDumpWriter(int descriptor) : descriptor_(descriptor) {}
    // Takes at most 8 bytes, the size of the buffer. The method call needs this-> because the
    // parameter bytes hides the method of that name.
    void number(std::uint64_t value, int bytes) {
        char digits[8];
        for (int i = 0; i < bytes; ++i) digits[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        this->bytes(digits, static_cast<std::size_t>(bytes));
    }
    void bytes(const void* data, std::size_t count) {
        if (!good_ || count == 0) return;
        good_ = platform::crash_write(descriptor_, std::string_view(static_cast<const char*>(data), count));
        // Equals the position in the file only because the descriptor starts out at an empty file;
        // memory_maps() depends on that.
        if (good_) offset_ += count;
    }
    // The maps' text, with its length put in front once it is known.
    void memory_maps() {
        if (!good_) return;
        const std::uint64_t length_at = offset_;
        // Reserves the length field with zeros, since the text goes straight to the file and its
        // size is known only afterwards. A text of 5000 bytes (0x1388) later puts 88 13 00 00 at
        // length_at.
        number(0, 4);
        if (!good_) return;
        const std::size_t length = platform::crash_write_memory_maps(descriptor_, kMaxMaps);
        // Counts the text too, so that offset_ still matches the end of the file for whatever is
        // written next.
        offset_ += length;
        char digits[4];
        for (int i = 0; i < 4; ++i) digits[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        good_ = platform::crash_write_at(descriptor_, length_at, std::string_view(digits, sizeof digits));
    }
    bool good() const { return good_; }

private:
    int descriptor_;
    bool good_ = true;
    std::uint64_t offset_ = 0;
};

}  // namespace

bool write_first_crash_dump(int descriptor, const platform::CrashInfo& info) {
    SignalSafeDumpWriter out(descriptor);
    out.bytes(kMagic, sizeof kMagic);
    out.number(kVersion, 4);
    out.number(static_cast<std::uint32_t>(info.signal_number), 4);
    out.number(static_cast<std::uint32_t>(info.signal_code), 4);
    out.number(info.fault_address, 8);
    out.number(static_cast<std::uint64_t>(info.thread_id), 8);
    // A fixed array on the stack, because this runs in the crashed process, where the heap may be
    // damaged or locked.
    platform::CrashRegister registers[platform::kCrashRegisterCount];
    const std::size_t register_count = platform::crash_register_values(info, registers);
    out.number(register_count, 4);
    for (std::size_t i = 0; i < register_count; ++i) {
        const std::size_t length = std::min(std::strlen(registers[i].name), kMaxRegisterName);
        out.number(length, 1);
        out.bytes(registers[i].name, length);
        out.number(registers[i].value, 8);
    }
    const std::uintptr_t stopped_at = platform::crash_stop_address(info);
    // Without a stop address the frame count is 0 and no address may follow, or the decoder would
    // take it for the maps' length.
    out.number(stopped_at != 0 ? 1 : 0, 4);
    if (stopped_at != 0) out.number(stopped_at, 8);
    out.memory_maps();
    const platform::StackRange stack = platform::crash_stack_range(info, kCrashDumpMaxStack);
    out.number(stack.first, 8);
    out.number(stack.count, 4);
    // Writes directly from the crashed thread's stack memory, with no copy in between. The address
    // and count come from the same range as the two numbers before it, so the header fits the
    // bytes.
    out.bytes(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(stack.first)), stack.count);
    // One check at the end is enough: after a failed write the writer ignores the remaining calls
    // and good() stays false.
    return out.good();
}

}  // namespace tovek
