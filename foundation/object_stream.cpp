/*
 * Stores and loads numbers, strings, memory blocks and whole object graphs in binary form over a
 * std::streambuf. Trouble is gathered in state bits, and a state that touches the exception mask
 * becomes a thrown Failure. For an object, the registry first handles a tag that tells whether a
 * body follows or the object is already known; a factory then makes the object, whose own read may
 * come back here for nested ones. Writing mirrors this: tag, optional byte length, body. Headers
 * come before objects, because they settle whether lengths are present and, on reading, which
 * registry is used.
 */
#include "foundation/object_stream.h"

#include <algorithm>
#include <limits>
#include <ostream>

#include "foundation/allocator.h"
#include "foundation/error_report.h"
#include "foundation/file_buf.h"
#include "foundation/log.h"
#include "foundation/shared_objects.h"
#include "foundation/stream_registry.h"
#include "platform/files.h"

namespace tovek::io {

namespace {

// One level of object nesting, counted for as long as it lives.
class NestedObject {
public:
    // Counting in the constructor and destructor keeps the depth right even when an object's read
    // or write throws.
    explicit NestedObject(int& depth) : depth_(depth) { ++depth_; }
    ~NestedObject() { --depth_; }
    NestedObject(const NestedObject&) = delete;
    NestedObject& operator=(const NestedObject&) = delete;

private:
    int& depth_;
};

// Stored lengths up to this many bytes are used as they are: a short stream then fails on the
// read itself, and the storage made for it is small. Longer ones are checked against the
// bytes left first.
constexpr std::int64_t unchecked_length = 64 * 1024;

// Strings whose length cannot be checked are read in pieces of this many units, so the
// storage grows only with the data that really arrives.
constexpr std::size_t text_piece = 64 * 1024;

// A negative stored length is shown as the unsigned number with the same bits: -2 is printed as
// 4294967294.
std::string unsigned_text(std::int64_t value) { return std::to_string(static_cast<std::uint32_t>(value)); }

}  // namespace

// ---- Failure ----

Failure::Failure(const char* text) : Exception(text && *text ? text : "i/o error") {}

Failure::Failure(const ErrorInfo& info) : Exception(info) {}

// ---- Stream ----

Stream::~Stream() {
    boost_registry_.reset();
    // Only a registry made by ensure_registry is deleted; one passed in stays with the caller.
    if (registry_owned_) delete registry_;
}

// May be called again on a stream in use: an owned registry is deleted before the new pointer is
// stored. A null buffer starts the stream in the bad state without throwing, because the state is
// assigned here and does not go through set_state.
void Stream::init(std::streambuf* buffer, StreamBufEx* extended, Registry* registry) {
    buffer_ = buffer;
    extended_ = extended;
    boost_registry_.reset();
    if (registry_owned_) delete registry_;
    registry_ = registry;
    registry_owned_ = false;
    state_ = buffer ? 0 : state_bad;
    mask_ = default_exception_mask;
    flags_ = flag_sized_objects;
}

// Bits are only added here, and without a buffer the bad bit joins them. The test covers the whole
// state, so a masked bit left from earlier throws again even when the new bits are outside the
// mask.
void Stream::set_state(int bits) {
    state_ |= bits | (buffer_ ? 0 : state_bad);
    if (state_ & mask_) throw_failure_(nullptr);
}

void Stream::set_state(int bits, const ErrorInfo& info) {
    state_ |= bits | (buffer_ ? 0 : state_bad);
    if (state_ & mask_) throw_failure_(&info);
}

// The text is logged first, so it is recorded even when the mask lets state_failed pass. In that
// case this returns normally, and callers still have to leave by themselves.
void Stream::fail(const std::string& text) {
    io_error_log.default_stream() << text << std::endl;
    const TextualErrorInfo info(text.c_str());
    set_state(state_failed, info);
}

void Stream::set_registry(Registry* registry) {
    // Needed when the stream owns the registry it is given again: the lines below would delete it
    // and then store the dangling pointer.
    if (registry == registry_) return;
    boost_registry_.reset();
    if (registry_owned_) delete registry_;
    registry_ = registry;
    registry_owned_ = false;
}

Registry& Stream::ensure_registry() {
    if (!registry_) {
        registry_ = new Registry2;
        registry_owned_ = true;
    }
    return *registry_;
}

stream::BoostRegistry& Stream::boost_registry() {
    if (!boost_registry_) boost_registry_ = std::make_unique<stream::BoostRegistry>();
    return *boost_registry_;
}

// The tag registry stays in place with its ownership unchanged and is only told to reset, while
// the boost registry is dropped and made anew on demand.
void Stream::reset_registries() {
    boost_registry_.reset();
    if (registry_) registry_->reset();
}

std::string Stream::display_name() const {
    // Failures reach players' message boxes: a file is named as the system names it.
    if (extended_) return platform::to_system_path(extended_->file_name());
    return name();
}

// A cause with a non-empty detail goes into the Failure as it is. Any other cause, the fallback
// included, is combined with the stream's display name so the message can tell which stream
// failed.
void Stream::throw_failure_(const ErrorInfo* info) {
    const TextualErrorInfo fallback("i/o error");
    const ErrorInfo* cause = info ? info : &fallback;
    const std::string name = display_name();
    const ErrorInfo named(name.c_str(), cause);
    const bool has_detail = cause->detail() && *cause->detail();
    const Failure failure(has_detail ? *cause : named);
    report_and_throw(SourceLocation{"..\\src\\tovek\\stream", 75, "tovek::io::Stream::throw_failure_"}, failure);
}

// A seek by zero from the current place reports the position without moving. It ignores the stream
// state, so it also works on a failed stream, and gives -1 without a buffer.
std::int64_t Stream::buffer_position(std::ios_base::openmode which) {
    return buffer_offset(0, std::ios_base::cur, which);
}

std::int64_t Stream::buffer_offset(std::int64_t offset, std::ios_base::seekdir direction,
                                   std::ios_base::openmode which) {
    if (!buffer_) return -1;
    return failing_on_throw([&] { return static_cast<std::int64_t>(buffer_->pubseekoff(offset, direction, which)); });
}

// Unlike buffer_position, the calls behind tellg and tellp give -1 as soon as the stream has
// failed.
std::int64_t Stream::user_position(std::ios_base::openmode which) {
    if (!buffer_ || failed()) return -1;
    return buffer_position(which);
}

std::int64_t Stream::user_seek(std::int64_t position, std::ios_base::openmode which) {
    if (!buffer_ || failed()) return -1;
    return buffer_seek(position, which) ? position : -1;
}

std::int64_t Stream::user_seek(std::int64_t offset, std::ios_base::seekdir direction,
                               std::int64_t header_size, std::ios_base::openmode which) {
    if (!buffer_ || failed()) return -1;
    // Offsets from the beginning count from the end of the header, while tellg and the
    // one-argument seek use raw buffer positions. With a 21-byte header at the start of the
    // buffer, seeking to 10 from the beginning goes to raw position 31 and returns 31.
    if (direction == std::ios_base::beg) offset += header_size;
    return buffer_offset(offset, direction, which);
}

bool Stream::buffer_seek(std::int64_t position, std::ios_base::openmode which) {
    // A position query that failed gives -1, so its result can be handed on unchecked and is
    // refused here.
    if (!buffer_ || position < 0) return false;
    return failing_on_throw(
        [&] { return buffer_->pubseekpos(std::streampos(position), which) != std::streampos(std::streamoff(-1)); });
}

// ---- IStream ----

IStream::IStream(std::streambuf* buffer, Registry* registry) {
    // The cast gives null for a plain streambuf, and display_name then uses name() instead of a
    // file name.
    init(buffer, dynamic_cast<StreamBufEx*>(buffer), registry);
}

IStream::~IStream() {
    boost_registry_.reset();
    // The legacy registry dies with its unique_ptr member, before the base destructor runs, so the
    // base must not be left with a pointer to it. Without a legacy registry the two are equal only
    // when both are null.
    if (registry_ == legacy_registry_.get()) registry_ = nullptr;
}

// Tells two dialects apart by the first 17 bytes. With the magic, the flags follow and a registry
// is made when first needed. Without it, the stream goes back to where it began and is read with a
// Registry1 and without object lengths. A registry given earlier is let go in both cases.
void IStream::read_header() {
    const std::int64_t start = buffer_position(std::ios_base::in);
    if (start < 0) flags_ &= ~flag_sized_objects;
    set_registry(nullptr);
    boost_registry_.reset();
    legacy_registry_.reset();
    header_size_ = 0;

    // The probe reads four bytes without raising and without leaving a trace in the state.
    const int saved_state = state_;
    char probe[4] = {};
    std::streamsize probed = 0;
    if (buffer_ && good()) {
        probed = failing_on_throw([&] { return buffer_->sgetn(probe, sizeof probe); });
    }
    // Going back to the saved state drops any bit the probe may have set. A stream that was
    // already in a masked state, or has no buffer, throws at this point.
    state_ = saved_state | (buffer_ ? 0 : state_bad);
    if (state_ & mask_) throw_failure_(nullptr);

    // A stream shorter than four bytes fails this test and is taken as legacy. The other 13 bytes
    // are read only after the first four match.
    if (probed == 4 && std::equal(probe, probe + 4, stream_magic.begin())) {
        char rest[13];
        const std::size_t got = read_some(rest, sizeof rest);
        if (got == sizeof rest && std::equal(rest, rest + sizeof rest, stream_magic.begin() + 4)) {
            std::int32_t flags = 0;
            *this >> flags;
            if (failed()) return;
            // The stream's own sized-objects bit is removed before the two sets are joined, so
            // only the stored flags can bring it in. Bit 0 of the stored flags is not taken over.
            flags_ = (flags & ~1) | (flags_ & ~flag_sized_objects);
            const std::int64_t end = buffer_position(std::ios_base::in);
            header_size_ = start >= 0 && end >= 0 ? end - start : 0;
            return;
        }
    }

    // A stream without the header: the legacy dialect from its first byte.
    state_ = buffer_ ? 0 : state_bad;
    legacy_registry_ = std::make_unique<Registry1>();
    registry_ = legacy_registry_.get();
    // The unique_ptr owns this registry. Were the flag true, the base class would delete it a
    // second time.
    registry_owned_ = false;
    flags_ &= ~flag_sized_objects;
    // The probed bytes must be read again as data. When the buffer could not tell its position,
    // start is -1, the seek is refused and the stream fails, since those bytes cannot be put back.
    if (!buffer_seek(start, std::ios_base::in)) {
        const TextualErrorInfo info("Failed to open legacy stream.");
        set_state(state_failed, info);
    }
}

// False means that fewer bytes than asked for arrived; those that did are left in data, so a
// caller that keeps its target has to clear it.
bool IStream::read_bytes(void* data, std::size_t count) {
    if (!buffer_) {
        set_state(state_bad | state_failed);
        return false;
    }
    const std::streamsize got =
        failing_on_throw([&] { return buffer_->sgetn(static_cast<char*>(data), static_cast<std::streamsize>(count)); });
    if (got < static_cast<std::streamsize>(count)) {
        set_state(state_eof | state_failed);
        return false;
    }
    return true;
}

std::size_t IStream::read_some(void* data, std::size_t count) {
    if (!buffer_) {
        set_state(state_bad | state_failed);
        return 0;
    }
    const std::streamsize got =
        failing_on_throw([&] { return buffer_->sgetn(static_cast<char*>(data), static_cast<std::streamsize>(count)); });
    // A partial read counts only as end of file, an empty one also as a failure: 5 bytes out of 13
    // set state_eof and return 5.
    if (got < static_cast<std::streamsize>(count)) set_state(got == 0 ? state_eof | state_failed : state_eof);
    return static_cast<std::size_t>(got);
}

IStream& IStream::operator>>(bool& value) {
    std::uint8_t byte = 0;
    if (!input_sentry()) return *this;
    // Any non-zero byte reads as true, and a failed read leaves the caller's value as it was.
    if (read_bytes(&byte, 1)) value = byte != 0;
    return *this;
}

namespace {

// Numbers are little-endian in the stream, so only a big-endian machine has to reverse the bytes
// of each element.
void swap_elements(void* data, std::size_t count, std::size_t element_size) {
    if constexpr (std::endian::native == std::endian::big) {
        auto* bytes = static_cast<unsigned char*>(data);
        for (std::size_t i = 0; i < count; ++i, bytes += element_size) std::reverse(bytes, bytes + element_size);
    } else {
        (void)data;
        (void)count;
        (void)element_size;
    }
}

}  // namespace

std::size_t IStream::read_array(void* data, std::size_t count, std::size_t element_size) {
    if (count == 0 || !input_sentry()) return 0;
    const std::size_t size = count * element_size;
    const std::streamsize got =
        failing_on_throw([&] { return buffer_->sgetn(static_cast<char*>(data), static_cast<std::streamsize>(size)); });
    // Only whole elements count. If 10 bytes arrive for four elements of 4 bytes, the result is 2,
    // and the two odd bytes lie in data, neither swapped nor counted.
    const std::size_t whole = static_cast<std::size_t>(got) / element_size;
    swap_elements(data, whole, element_size);
    if (static_cast<std::size_t>(got) < size) set_state(state_eof | state_failed);
    return whole;
}

OStream& OStream::write_array(const void* data, std::size_t count, std::size_t element_size) {
    if (count == 0 || !output_sentry()) return *this;
    if constexpr (std::endian::native == std::endian::big) {
        // The caller's data is const, so the bytes are swapped in a copy.
        std::string copy(static_cast<const char*>(data), count * element_size);
        swap_elements(copy.data(), count, element_size);
        write_bytes(copy.data(), copy.size());
    } else {
        write_bytes(data, count * element_size);
    }
    return *this;
}

IStream& IStream::read_bytes8(void* eight_bytes) {
    if (input_sentry()) read_bytes(eight_bytes, 8);
    return *this;
}

// Measures by seeking to the end and back to the old position. A result of -1 means that the
// buffer cannot tell, which callers must keep apart from 0, nothing left.
std::int64_t IStream::bytes_left() {
    if (!buffer_) return -1;
    return failing_on_throw([&]() -> std::int64_t {
        const auto here = buffer_->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
        if (here == std::streampos(std::streamoff(-1))) return -1;
        const auto end = buffer_->pubseekoff(0, std::ios_base::end, std::ios_base::in);
        if (end == std::streampos(std::streamoff(-1))) return -1;
        buffer_->pubseekpos(here, std::ios_base::in);
        return std::max<std::int64_t>(std::streamoff(end) - std::streamoff(here), 0);
    });
}

// Keeps a damaged count from causing a huge allocation. 1000 items of 4 bytes pass at once; 20000
// items need 80000 bytes, more than 65536, and are refused if only 50000 are left. An unknown
// remainder passes too, so after true the read may still fall short. With min_bytes_each at zero
// or below, every non-negative count passes.
bool IStream::check_stored_count(std::int32_t count, const char* what, std::int64_t min_bytes_each) {
    const auto refuse = [&] {
        fail(std::string("Invalid ") + what + " (" + unsigned_text(count) + ").");
        return false;
    };
    if (count < 0) return refuse();
    const std::int64_t needed = static_cast<std::int64_t>(count) * std::max<std::int64_t>(min_bytes_each, 0);
    if (needed <= unchecked_length) return true;
    const std::int64_t left = bytes_left();
    if (left >= 0 && needed > left) return refuse();
    return true;
}

// Writes version only on success, so the caller's earlier value survives a failure. Negative
// numbers are refused here; an upper limit is not tested.
bool IStream::read_version(const char* record, std::int32_t& version) {
    if (!good()) return false;
    std::int32_t read = 0;
    *this >> read;
    if (failed()) return false;
    if (read < 0) {
        fail(std::string(record) + ": unsupported version " + std::to_string(read) + ".");
        return false;
    }
    version = read;
    return true;
}

// The stream holds a 32-bit count of units and then the units; unit_size is their width in the
// stream, Char their width in memory. Counts of 0 and -1 both give an empty text without an error.
// A read that falls short without throwing also leaves the text empty.
template <class Char>
void IStream::read_text(std::basic_string<Char>& text, std::size_t unit_size) {
    text.clear();
    if (!input_sentry()) return;
    std::int32_t length = 0;
    *this >> length;
    if (failed() || length == -1 || length == 0) return;
    if (!check_stored_count(length, unit_size == 1 ? "string length" : "wide string length",
                            static_cast<std::int64_t>(unit_size))) {
        return;
    }
    const auto units = static_cast<std::size_t>(length);
    if constexpr (sizeof(Char) == 1) {
        // Only short byte strings are sized in one go. Longer ones take the loop even after
        // passing the check, because the bytes left may have been unknown.
        if (units * unit_size <= static_cast<std::size_t>(unchecked_length)) {
            text.resize(units);
            if (!read_bytes(text.data(), units)) text.clear();
            return;
        }
    }
    // Piece by piece: 16-bit units are widened, and long texts grow only with what arrives.
    char bytes[2 * 4096];
    // Wide text goes through the buffer in pieces of 8192 / 2 = 4096 units, so 10000 units arrive
    // as 4096, 4096 and 1808. Byte strings are read straight into the text.
    const std::size_t piece_units = sizeof bytes / unit_size;
    std::size_t done = 0;
    while (done < units) {
        const std::size_t count = std::min(units - done, sizeof(Char) == 1 ? text_piece : piece_units);
        const std::size_t old_size = text.size();
        if constexpr (sizeof(Char) == 1) {
            text.resize(old_size + count);
            if (!read_bytes(text.data() + old_size, count)) {
                text.clear();
                return;
            }
        } else {
            if (!read_bytes(bytes, count * 2)) {
                text.clear();
                return;
            }
            text.resize(old_size + count);
            for (std::size_t i = 0; i < count; ++i) {
                // The low byte comes first: 34 12 in hex gives 0x1234. Without the unsigned casts,
                // a byte of 0x80 or more could be sign-extended and spoil the bits above it.
                const auto low = static_cast<unsigned char>(bytes[2 * i]);
                const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
                text[old_size + i] = static_cast<Char>(low | (high << 8));
            }
        }
        done += count;
    }
}

void IStream::read_string(std::string& text) { read_text(text, 1); }

void IStream::read_wstring(std::wstring& text) { read_text(text, 2); }

Object* IStream::read_object(AbstractFactory* factory) { return hand_out(read_object_record(factory)); }

// Lets a new object out as a raw pointer only if no shared pointer of this stream owns it, and
// marks its tag so that refuse_handed_out can turn down a later owner. Null and objects met before
// pass through without check or mark.
Object* IStream::hand_out(const ObjectRead& read) {
    if (!read.object || !read.created) return read.object;
    if (boost_registry_ && boost_registry_->owns(read.object)) {
        fail(stream::two_owners_message);
        return nullptr;
    }
    registry_->mark_handed_out(read.tag);
    return read.object;
}

// The other half of hand_out: true, with the stream failed, when the tag's object has already gone
// out as a raw pointer.
bool IStream::refuse_handed_out(std::int32_t tag) {
    if (!registry_ || !registry_->handed_out(tag)) return false;
    fail(stream::two_owners_message);
    return true;
}

void IStream::reset_input() {
    reset_registries();
    // Seeks from the beginning count from the start of the buffer again until another header is
    // read.
    header_size_ = 0;
}

// Has three good outcomes: an object known before (created is false), a skipped one (object is
// null) and a new one (created is true, factory set). Callers need created to tell whether there
// is something new to own or destroy.
IStream::ObjectRead IStream::read_object_record(AbstractFactory* factory) {
    ObjectRead result;
    Registry& registry = ensure_registry();
    ObjectRecord record;
    record.factory = factory;
    const bool body = registry.read_object_tag(*this, record, result.tag, object_kind);
    if (!body) {
        // The cast from void* holds because load_object registers the Object pointer and not the
        // address the factory returned; the two may differ.
        result.object = static_cast<Object*>(record.address);
        return result;
    }
    if (record.address) throw_exception("NOT IMPLEMENTED");
    // The caller's factory takes precedence over the one the registry found.
    AbstractFactory* maker = factory ? factory : record.factory;
    if (!maker) {
        if (!skip_object_data()) return result;
        // The tag is entered with a null object, so the skipped object still has its place in the
        // registry.
        registry.register_object(nullptr, object_kind, result.tag);
        io_warning_log.default_stream() << "Object skipped." << std::endl;
        set_state(state_incomplete);
        return result;
    }
    result.object = load_object(maker, result.tag);
    result.created = result.object != nullptr;
    result.factory = maker;
    return result;
}

// Works in a fixed order: length, depth check, creation, registration, body, length check. Null
// means that no object was made; a non-null result may still come with a failed state when the
// mask lets failures pass.
Object* IStream::load_object(AbstractFactory* factory, std::int32_t tag) {
    const bool sized = (flags_ & flag_sized_objects) != 0;
    std::int32_t length = 0;
    if (sized) {
        *this >> length;
        if (failed()) return nullptr;
    }
    // Nested objects recurse through their read methods, so this limit bounds the call stack
    // whatever the stream contains.
    if (depth_ >= max_object_depth) {
        fail("Objects nested too deeply.");
        return nullptr;
    }
    // Taken after the length field, because the stored length covers the body alone.
    const std::int64_t start = sized ? buffer_position(std::ios_base::in) : 0;
    // Two addresses are kept: created is the one the factory's destroy takes, object is the stream
    // base inside it.
    void* created = factory->create_obj();
    Object* object = factory->object(created);
    if (!object) {
        factory->destroy(created);
        fail("The factory of " + factory->class_name() + " makes no stream objects.");
        return nullptr;
    }
    // An object that a Ptr or shared pointer of this stream took over while it was being read
    // (a cycle back to it) belongs to that owner now and is not destroyed here.
    const auto discard = [&] {
        // The entry goes first, so the registry does not keep a pointer to a destroyed object.
        // Exceptions from that step are swallowed because the caller is about to rethrow the
        // original one.
        try {
            registry_->unregister_object(tag);
        } catch (...) {
        }
        if (!boost_registry_ || !boost_registry_->owns(object)) factory->destroy(created);
    };
    try {
        // Registered before its body is read, so that a reference back to it from inside the body
        // finds it.
        registry_->register_object(object, object_kind, tag);
    } catch (...) {
        factory->destroy(created);
        throw;
    }
    try {
        const NestedObject nested(depth_);
        failing_on_throw([&] { object->read(*this); });
    } catch (...) {
        discard();
        throw;
    }
    // A buffer that cannot tell positions leaves nothing to compare the length with.
    const std::int64_t end = sized && start >= 0 ? buffer_position(std::ios_base::in) : -1;
    if (end >= 0) {
        const std::int64_t consumed = end - start;
        // If 16 bytes are stored and read takes 12, "loaded less than must" is logged and the
        // stream becomes bad and failed. When the mask lets that pass, the object is still
        // returned and stays registered.
        if (consumed != length) {
            error_log.default_stream() << "Object: " << factory->class_name() << " - "
                                       << (consumed > length ? "loaded more than must" : "loaded less than must")
                                       << std::endl;
            try {
                set_state(state_bad | state_failed);
            } catch (...) {
                discard();
                throw;
            }
        }
    }
    return object;
}

// Puts null in place of a newly made object before destroying it, so its tag no longer leads to
// freed memory. An object known from before is only reported, since others may already use it.
void IStream::reject_object(const ObjectRead& read) {
    if (read.created) {
        registry_->register_object(nullptr, object_kind, read.tag);
        // The dynamic_cast to void* gives the address of the whole object, as destroy needs it,
        // and not that of its Object base.
        if (!boost_registry_ || !boost_registry_->owns(read.object)) read.factory->destroy(dynamic_cast<void*>(read.object));
    }
    const char* name = read.factory ? read.factory->class_name().c_str() : "";
    fail(std::string("Object: ") + (*name ? name : "(unknown class)") + " - not of the expected type.");
}

bool IStream::skip_object_data() {
    std::int32_t length = 0;
    *this >> length;
    if (failed()) return false;
    if (!(flags_ & flag_sized_objects)) {
        fail("Failed to skip object.");
        return false;
    }
    // This is the placeholder that write_object puts before a body; it stays when the writer could
    // not go back to fill in the length.
    if (length == -1) {
        fail("Data length is not available for skipping.");
        return false;
    }
    if (length < -1) {
        fail("Invalid object data length (" + unsigned_text(length) + ").");
        return false;
    }
    const std::int64_t left = bytes_left();
    // When the buffer cannot tell what is left, left is -1 and below any length that gets here,
    // even 0, so the skip fails. The test also prevents a seek beyond the end.
    bool moved = left >= length;
    if (moved) {
        moved = failing_on_throw([&] {
            return buffer_->pubseekoff(length, std::ios_base::cur, std::ios_base::in) !=
                   std::streampos(std::streamoff(-1));
        });
    }
    if (!moved) {
        fail("Seek failed while skipping data.");
        return false;
    }
    return true;
}

// Reads a tag, a size and that many raw bytes. A caller's allocator has to match the size exactly
// or the stream fails, while a factory found through the stream is dropped on a mismatch in favour
// of plain storage.
void* IStream::read_block(AbstractFactory* allocator) {
    Registry& registry = ensure_registry();
    ObjectRecord record;
    record.factory = allocator;
    std::int32_t tag = 0;
    const void* kind = allocator ? allocator->block_kind() : raw_block_kind;
    if (!registry.read_object_tag(*this, record, tag, kind)) return record.address;
    if (record.address) throw_exception("NOT IMPLEMENTED");

    std::int32_t size = 0;
    *this >> size;
    if (failed()) return nullptr;
    AbstractFactory* maker = allocator ? allocator : record.factory;
    if (maker && (maker->block_size() == 0 || maker->block_size() != static_cast<std::uint32_t>(size))) {
        if (allocator) {
            fail("Invalid block size (" + unsigned_text(size) + ").");
            return nullptr;
        }
        maker = nullptr;  // the class named is no block of this size: plain storage instead
    }
    // Only plain storage takes its size from the stream unchecked so far; with a maker the size
    // already equals block_size().
    if (!maker && !check_stored_count(size, "block size")) return nullptr;

    void* storage = maker ? maker->create_obj() : Allocator::allocate(static_cast<std::size_t>(size));
    const auto release = [&] {
        if (maker) {
            maker->destroy(storage);
        } else {
            Allocator::deallocate(storage);
        }
    };
    bool complete = false;
    try {
        complete = read_bytes(storage, static_cast<std::size_t>(size));
    } catch (...) {
        release();
        throw;
    }
    if (!complete) {
        release();
        return nullptr;
    }
    // Registered only once complete: raw bytes cannot refer back to the tag while they are read,
    // and a block cut short leaves no entry.
    registry.register_object(storage, maker ? maker->block_kind() : raw_block_kind, tag);
    return storage;
}

std::int64_t IStream::tellg() { return user_position(std::ios_base::in); }

std::int64_t IStream::seekg(std::int64_t position) { return user_seek(position, std::ios_base::in); }

std::int64_t IStream::seekg(std::int64_t offset, std::ios_base::seekdir direction) {
    return user_seek(offset, direction, header_size_, std::ios_base::in);
}

// ---- OStream ----

OStream::OStream(std::streambuf* buffer, Registry* registry) {
    init(buffer, dynamic_cast<StreamBufEx*>(buffer), registry);
}

OStream::~OStream() = default;

void OStream::write_header() {
    const std::int64_t start = buffer_position(std::ios_base::out);
    // Lengths are filled in later by seeking back, so a buffer without positions has to give them
    // up before the flags are written.
    if (start < 0) flags_ &= ~flag_sized_objects;
    if (good()) {
        if (buffer_) {
            write_bytes(stream_magic.data(), stream_magic.size());
        } else {
            set_state(state_bad | state_failed);
        }
    }
    *this << static_cast<std::int32_t>(flags_);
    const std::int64_t end = buffer_position(std::ios_base::out);
    header_size_ = start >= 0 && end >= 0 ? end - start : 0;
}

bool OStream::write_bytes(const void* data, std::size_t count) {
    // Writing nothing succeeds even without a buffer, so callers need not test for empty data.
    if (count == 0) return true;
    if (!buffer_) {
        set_state(state_bad | state_failed);
        return false;
    }
    const std::streamsize put = failing_on_throw(
        [&] { return buffer_->sputn(static_cast<const char*>(data), static_cast<std::streamsize>(count)); });
    if (put < static_cast<std::streamsize>(count)) {
        set_state(state_eof | state_failed);
        return false;
    }
    return true;
}

OStream& OStream::operator<<(std::string_view text) {
    // The length is stored as a signed 32-bit number, so a longer text could not be described.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        fail("String too long for a stream.");
        return *this;
    }
    *this << static_cast<std::int32_t>(text.size());
    if (good()) write_bytes(text.data(), text.size());
    return *this;
}

OStream& OStream::operator<<(std::wstring_view text) {
    // Count the 16-bit units first: characters above U+FFFF take two.
    std::size_t units = 0;
    // Has to agree unit for unit with the loop below, because the count is written first. With
    // 32-bit wchar_t, "A" followed by U+1F600 gives 1 + 2 = 3. Values above 0x10FFFF count as one,
    // since a single U+FFFD replaces them.
    for (wchar_t c : text) units += static_cast<std::uint32_t>(c) > 0xFFFF && static_cast<std::uint32_t>(c) <= 0x10FFFF ? 2 : 1;
    // Half the maximum, so that the size in bytes, two per unit, also fits 32 bits.
    if (units > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2)) {
        fail("String too long for a stream.");
        return *this;
    }
    *this << static_cast<std::int32_t>(units);
    char bytes[2 * 4096];
    std::size_t used = 0;
    const auto put_unit = [&](std::uint32_t unit) {
        // The buffer size is even and bytes go in by pairs, so testing for exactly full is enough
        // and no unit is split.
        if (used == sizeof bytes) {
            if (good()) write_bytes(bytes, used);
            used = 0;
        }
        bytes[used++] = static_cast<char>(unit & 0xFF);
        bytes[used++] = static_cast<char>((unit >> 8) & 0xFF);
    };
    for (wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code <= 0xFFFF) {
            put_unit(code);
        } else if (code <= 0x10FFFF) {
            // Builds a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
            // 0xD83D and whose lower ten bits 0x200 give 0xDE00.
            put_unit(0xD800 + ((code - 0x10000) >> 10));
            put_unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            put_unit(0xFFFD);
        }
    }
    if (good()) write_bytes(bytes, used);
    return *this;
}

OStream& OStream::write_bytes8(const void* eight_bytes) {
    if (output_sentry()) write_bytes(eight_bytes, 8);
    return *this;
}

// The registry writes the tag and says whether a body has to follow. With sized objects, -1 is
// written first, then the body, and the real length is put over the -1 afterwards.
void OStream::write_object(const Object* object, const char* class_name, bool untracked) {
    const bool body = ensure_registry().write_object_tag(*this, object, class_name, untracked);
    if (!body) return;
    // Readers follow nesting only so deep; a deeper stream would be written but never loaded.
    if (depth_ >= max_object_depth) {
        fail("Objects nested too deeply.");
        return;
    }
    const auto write_body = [&] {
        const NestedObject nested(depth_);
        failing_on_throw([&] { object->write(*this); });
    };
    if (!(flags_ & flag_sized_objects)) {
        write_body();
        return;
    }
    const std::int64_t length_at = buffer_position(std::ios_base::out);
    *this << std::int32_t(-1);
    if (failed()) return;
    write_body();
    const std::int64_t end = buffer_position(std::ios_base::out);
    // The body is already written, so a length that cannot be filled in makes the stream
    // incomplete, not failed.
    if (length_at < 0 || end < 0 || !buffer_seek(length_at, std::ios_base::out)) {
        set_state(state_incomplete);
        return;
    }
    // The 4 bytes of the length field are not part of the body: with the field at 100 and the end
    // at 124, the length is 20.
    const std::int64_t length = end - length_at - 4;
    if (length > std::numeric_limits<std::int32_t>::max()) {
        // Goes back behind the body before failing; the position is still on the length field
        // here.
        buffer_seek(end, std::ios_base::out);
        fail("Object too large for a stream.");
        return;
    }
    *this << static_cast<std::int32_t>(length);
    // Without this return to the end, the next write would land on the body just written.
    if (!failed() && !buffer_seek(end, std::ios_base::out)) set_state(state_failed);
}

void OStream::write_block(const void* address, std::int32_t size, const char* type_name, bool untracked) {
    if (!ensure_registry().write_object_tag(*this, address, type_name, untracked)) return;
    *this << size;
    // A size of 0 or less is written as the number alone, without bytes.
    if (good() && size > 0) write_bytes(address, static_cast<std::size_t>(size));
}

std::int64_t OStream::tellp() { return user_position(std::ios_base::out); }

std::int64_t OStream::seekp(std::int64_t position) { return user_seek(position, std::ios_base::out); }

std::int64_t OStream::seekp(std::int64_t offset, std::ios_base::seekdir direction) {
    return user_seek(offset, direction, header_size_, std::ios_base::out);
}

// Remembers the last class found, so a run of objects of one class needs a single lookup.
// Comparing type_info addresses can at worst miss a match and look up again. An unregistered class
// gives null and leaves the remembered pair alone.
const char* OStream::stream_name_of(const Object& object) {
    const std::type_info& type = typeid(object);
    if (last_type_ == &type) return last_name_;
    const char* name = registered_stream_name(type);
    if (name) {
        last_type_ = &type;
        last_name_ = name;
    }
    return name;
}

}  // namespace tovek::io
