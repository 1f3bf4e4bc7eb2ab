#pragma once
// Binary object streams: the persistence layer of every save file, the property file and the
// mesh-animation files.
//
// A stream carries plain values (little-endian integers, floats, bytes, narrow and wide
// strings) and polymorphic objects. An object is written as a record that names its class
// once per stream, so the reader makes the right class through its factory (factory.h); an
// object reached several times is written once and afterwards referred to by its tag, so
// shared and cyclic structures survive a round trip. With the flag for sized objects (the
// default) every object body carries its byte length, so a reader without a factory for a
// class skips the object and goes on.
//
//     std::stringbuf bytes;
//     io::OStream out(&bytes);
//     out.write_header();
//     out << std::int32_t(1) << std::string("name");
//     out.write_object(&vegetation);
//
//     io::IStream in(&bytes);
//     in.read_header();
//     in >> version >> name;
//     auto* plant = in.read_polymorphic_ptr<Vegetation>();   // null on failure or mismatch
//
// Stream layout: a 21-byte header (the 17 characters "tovek::io::Stream" and the int32 flags
// of the writer), then the values in the order the writer chose. Streams without the header
// (written by older versions) are read too, with their own factory records.
//
// Failures set state bits; bits that meet the exception mask (13: bad, failed, incomplete)
// raise io::Failure naming the file. Once a bit other than "incomplete" is set, every further
// value operation does nothing, so a reader can test the state once after a group of reads.
//
// Data from a file is not trusted: lengths and counts are checked against the bytes left,
// objects read through a typed pointer are checked for their class, and nested objects are
// limited in depth, so damaged or hostile streams fail cleanly.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "foundation/exception.h"
#include "foundation/factory.h"

namespace tovek::io {

class StreamBufEx;
class OStream;
class IStream;
class Registry;
class Registry1;
namespace stream {
class BoostRegistry;
}

// Base of every class an object stream writes and reads polymorphically. read() must consume
// exactly what write() produced.
class Object {
public:
    virtual ~Object() = default;
    virtual void write(OStream& out) const = 0;
    virtual void read(IStream& in) = 0;
};

// State bits.
inline constexpr int state_bad = 1;         // no buffer, or the buffer or an object threw
inline constexpr int state_eof = 2;         // fewer bytes than asked for
inline constexpr int state_failed = 4;      // an operation could not be done
inline constexpr int state_incomplete = 8;  // an object was skipped, or a length left unfilled
inline constexpr int default_exception_mask = state_bad | state_failed | state_incomplete;

// Stream flags.
inline constexpr int flag_sized_objects = 2;  // object records carry their body length

// The 17 bytes every current stream begins with, followed by the int32 flags.
inline constexpr std::string_view stream_magic = "tovek::io::Stream";
inline constexpr std::int64_t stream_header_size = 21;

// Deepest nesting of objects inside objects that a reader follows and a writer writes.
inline constexpr int max_object_depth = 256;

// The exception of object streams.
class Failure : public Exception {
public:
    // An empty or null text becomes "i/o error".
    explicit Failure(const char* text = nullptr);
    explicit Failure(const ErrorInfo& info);
    const char* class_name() const noexcept override { return "class tovek::io::Failure"; }
};

// The state, flags and registries shared by both directions.
class Stream {
public:
    virtual ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // The display name used in failure messages when the buffer has no file name.
    virtual std::string name() const { return std::string(); }

    int state() const { return state_; }
    // No bit other than "incomplete" is set.
    bool good() const { return (state_ & ~state_incomplete) == 0; }
    // Bad or failed.
    bool failed() const { return (state_ & (state_bad | state_failed)) != 0; }
    explicit operator bool() const { return !failed(); }
    // Adds the bits (and bad without a buffer), then raises when the state meets the mask.
    void set_state(int bits);
    // The same, raising with the information.
    void set_state(int bits, const ErrorInfo& info);

    int exceptions() const { return mask_; }
    void exceptions(int mask) { mask_ = mask; }
    int flags() const { return flags_; }
    void set_flags(int flags) { flags_ = flags; }

    std::streambuf* buffer() const { return buffer_; }
    Registry* registry() const { return registry_; }
    // Nothing when it is the current one; otherwise frees the shared-pointer registry, deletes
    // the current registry when owned and keeps the new one, not owned.
    void set_registry(Registry* registry);
    // The stream's registry of shared objects, made on first use.
    stream::BoostRegistry& boost_registry();

    // Raises Failure from the information (or "i/o error"), adding the stream's display name
    // unless the information carries a detail of its own.
    [[noreturn]] void throw_failure_(const ErrorInfo* info = nullptr);

    // Logs the text as an error on "tovek.io", then sets failed with the text as the failure's
    // information. Used for damaged data that the stream refuses.
    void fail(const std::string& text);

    // The registry, made (a Registry2 owned by the stream) when there is none.
    Registry& ensure_registry();

protected:
    Stream() = default;
    // State 0 (bad without a buffer), mask 13, flags 2, no shared-pointer registry.
    void init(std::streambuf* buffer, StreamBufEx* extended, Registry* registry);
    // Adds bits without raising (used while an exception is already passing).
    void add_state_quietly(int bits) { state_ |= bits | (buffer_ ? 0 : state_bad); }
    // Runs `operation` (a call into the buffer or an object's own read or write); when it
    // throws, the stream is left bad and failed and the exception passes on.
    template <class Operation>
    decltype(auto) failing_on_throw(Operation&& operation) {
        try {
            return operation();
        } catch (...) {
            add_state_quietly(state_bad | state_failed);
            throw;
        }
    }
    // Forgets all tags and factory ids and frees the shared-pointer registry.
    void reset_registries();

    std::int64_t buffer_position(std::ios_base::openmode which);
    bool buffer_seek(std::int64_t position, std::ios_base::openmode which);
    std::int64_t buffer_offset(std::int64_t offset, std::ios_base::seekdir direction, std::ios_base::openmode which);
    // The positions the streams' users see: -1 on a failed stream; a seek from the beginning
    // counts from after the header.
    std::int64_t user_position(std::ios_base::openmode which);
    std::int64_t user_seek(std::int64_t position, std::ios_base::openmode which);
    std::int64_t user_seek(std::int64_t offset, std::ios_base::seekdir direction, std::int64_t header_size,
                           std::ios_base::openmode which);

    std::streambuf* buffer_ = nullptr;
    StreamBufEx* extended_ = nullptr;
    Registry* registry_ = nullptr;
    bool registry_owned_ = false;
    int state_ = state_bad;
    int mask_ = default_exception_mask;
    int flags_ = flag_sized_objects;
    std::unique_ptr<stream::BoostRegistry> boost_registry_;

private:
    std::string display_name() const;
};

class IStream : public Stream {
public:
    explicit IStream(std::streambuf* buffer, Registry* registry = nullptr);
    ~IStream() override;

    // Reads the header, or switches to the legacy format when the stream has none.
    void read_header();
    std::int64_t header_size() const { return header_size_; }

    // count raw bytes; fewer set end of data and failed. Whether all arrived.
    bool read_bytes(void* data, std::size_t count);
    // Up to count raw bytes; fewer set end of data, and failed only when none arrived.
    std::size_t read_some(void* data, std::size_t count);

    IStream& operator>>(std::int32_t& value) { return read_value(value); }
    IStream& operator>>(std::uint32_t& value) { return read_value(value); }
    IStream& operator>>(std::int16_t& value) { return read_value(value); }
    IStream& operator>>(std::uint16_t& value) { return read_value(value); }
    IStream& operator>>(std::int64_t& value) { return read_value(value); }
    IStream& operator>>(std::uint64_t& value) { return read_value(value); }
    IStream& operator>>(std::int8_t& value) { return read_value(value); }
    IStream& operator>>(std::uint8_t& value) { return read_value(value); }
    IStream& operator>>(char& value) { return read_value(value); }
    IStream& operator>>(bool& value);
    IStream& operator>>(float& value) { return read_value(value); }
    IStream& operator>>(double& value) { return read_value(value); }
    IStream& operator>>(std::string& text) {
        read_string(text);
        return *this;
    }
    IStream& operator>>(std::wstring& text) {
        read_wstring(text);
        return *this;
    }

    // count little-endian values of element_size bytes each, through the input sentry; the
    // number that arrived whole (fewer set end of data and failed).
    std::size_t read_array(void* data, std::size_t count, std::size_t element_size);

    // Named forms of the same reads.
    IStream& read_bool(bool& value) { return *this >> value; }
    IStream& read_int32(std::int32_t& value) { return *this >> value; }
    IStream& read_bytes8(void* eight_bytes);

    // int32 length (-1 and 0 give the empty text), then the bytes; wide strings hold 16-bit
    // units, two bytes each. A length below -1 or beyond the bytes left fails the stream.
    void read_string(std::string& text);
    void read_wstring(std::wstring& text);

    // The object of the next object record, or null (null record, skipped object, failure).
    // With a factory given, it makes the object whatever the record names. The caller owns a
    // new object and keeps it while the stream reads (later records may refer to it); a
    // Ptr or shared pointer of the stream can then no longer take it over. A reference to an
    // earlier object is not the caller's. A registry that gives an earlier object and a body
    // with it (the shipped ones never do) raises Exception "NOT IMPLEMENTED", the stream's
    // state unchanged.
    Object* read_object(AbstractFactory* factory = nullptr);
    // read_object() checked against the expected class: an object of another class fails the
    // stream (a new one is destroyed through its factory) and gives null.
    template <class T>
    T* read_polymorphic_ptr();
    template <class T>
    void read_polymorphic_ptr(T*& pointer) {
        pointer = read_polymorphic_ptr<T>();
    }
    // The same check for the readers of Ptr and shared pointers, which take the object over.
    // An object that a plain read handed out as new fails the stream instead. skipped tells
    // whether the record stood for an object that was skipped (a class without a factory), so
    // that the count block after it is passed over instead of refused.
    template <class T>
    T* read_counted_object(bool* skipped = nullptr);

    // The storage of the next block record, or null. A new block is made by the allocator
    // (its create_obj; its block_size must equal the stored size), else by Allocator, and
    // belongs to the caller; a reference gives the storage of an earlier block of the same
    // kind (without an allocator: one made by Allocator). A reference that comes with a body
    // raises as for read_object().
    void* read_block(AbstractFactory* allocator = nullptr);
    template <class T>
    void read_block_ptr(T*& pointer, AbstractFactory* allocator = nullptr) {
        pointer = static_cast<T*>(read_block(allocator));
    }

    // The buffer's read position, or -1 when there is none or the stream has failed.
    std::int64_t tellg();
    // To a position as tellg gives it; the new position, or -1 (then nothing moved).
    std::int64_t seekg(std::int64_t position);
    // By an offset; from the beginning counts from the first byte after the header.
    std::int64_t seekg(std::int64_t offset, std::ios_base::seekdir direction);

    // Bytes between the read position and the end of the data, or -1 when unknown.
    std::int64_t bytes_left();
    // A stored length or count about to be used: fails the stream (with "Invalid <what>
    // (n).") when it is negative or larger than the bytes left. min_bytes_each is the least
    // that one unit takes in the stream.
    bool check_stored_count(std::int32_t count, const char* what, std::int64_t min_bytes_each = 1);
    // The int32 version that opens a saved record. Writers number their versions from 0 up, so
    // a negative one is damage: the stream fails with "<record>: unsupported version N.". False
    // then, and when the stream was not good or gave no int32 (version is left alone).
    bool read_version(const char* record, std::int32_t& version);

    // What one object record gave: the object, whether this read made it, and the factory.
    struct ObjectRead {
        Object* object = nullptr;
        bool created = false;
        AbstractFactory* factory = nullptr;
        std::int32_t tag = 0;
    };
    ObjectRead read_object_record(AbstractFactory* factory);
    // Fails the stream for an object of an unexpected class; a new object is forgotten by the
    // registry and destroyed through its factory.
    void reject_object(const ObjectRead& read);
    // A plain read's result: a new object is remembered as the caller's, unless a Ptr or
    // shared pointer of the stream took it over while it was read (then the stream fails).
    Object* hand_out(const ObjectRead& read);
    // Fails the stream when a plain read handed the object of the tag out. Whether it did.
    bool refuse_handed_out(std::int32_t tag);

    // Reads the body length of an object (when sized) and skips the body. Whether it worked.
    bool skip_object_data();

protected:
    // Forgets tags, factory ids, counted objects and objects handed out; the header size is 0.
    void reset_input();

private:
    template <class T>
    IStream& read_value(T& value);
    template <class T>
    T* read_typed(const ObjectRead& read);
    bool input_sentry();
    Object* load_object(AbstractFactory* factory, std::int32_t tag);
    template <class Char>
    void read_text(std::basic_string<Char>& text, std::size_t unit_size);

    std::unique_ptr<Registry1> legacy_registry_;
    std::int64_t header_size_ = 0;
    int depth_ = 0;
};

class OStream : public Stream {
public:
    explicit OStream(std::streambuf* buffer, Registry* registry = nullptr);
    ~OStream() override;

    void write_header();
    std::int64_t header_size() const { return header_size_; }

    // count raw bytes; 0 is success; fewer set end of data and failed. Whether all went.
    bool write_bytes(const void* data, std::size_t count);

    OStream& operator<<(std::int32_t value) { return write_value(value); }
    OStream& operator<<(std::uint32_t value) { return write_value(value); }
    OStream& operator<<(std::int16_t value) { return write_value(value); }
    OStream& operator<<(std::uint16_t value) { return write_value(value); }
    OStream& operator<<(std::int64_t value) { return write_value(value); }
    OStream& operator<<(std::uint64_t value) { return write_value(value); }
    OStream& operator<<(std::int8_t value) { return write_value(value); }
    OStream& operator<<(std::uint8_t value) { return write_value(value); }
    OStream& operator<<(char value) { return write_value(value); }
    OStream& operator<<(bool value) { return write_value(static_cast<std::uint8_t>(value ? 1 : 0)); }
    OStream& operator<<(float value) { return write_value(value); }
    OStream& operator<<(double value) { return write_value(value); }
    OStream& operator<<(std::string_view text);
    OStream& operator<<(const std::string& text) { return *this << std::string_view(text); }
    OStream& operator<<(const char* text) { return *this << std::string_view(text ? text : ""); }
    // Characters above U+FFFF (not expected in the program's 16-bit wide texts) are written as
    // surrogate pairs, so the stored count is the number of 16-bit units.
    OStream& operator<<(std::wstring_view text);
    OStream& operator<<(const std::wstring& text) { return *this << std::wstring_view(text); }
    OStream& operator<<(const wchar_t* text) { return *this << std::wstring_view(text ? text : L""); }
    // Any other pointer is a mistake (it would be written as a bool): write objects with
    // write_object() or through Ptr and shared pointers.
    template <class T>
    OStream& operator<<(T* pointer) = delete;

    // count values of element_size bytes each as little-endian, through the output sentry.
    OStream& write_array(const void* data, std::size_t count, std::size_t element_size);

    // Named forms of the same writes.
    OStream& write_bool(bool value) { return *this << value; }
    OStream& write_int32(std::int32_t value) { return *this << value; }
    OStream& write_string(std::string_view text) { return *this << text; }
    OStream& write_wstring(std::wstring_view text) { return *this << text; }
    OStream& write_bytes8(const void* eight_bytes);

    // One object record for the object (or a null record), under the class name. untracked
    // objects are written in full every time and never referred to. A tracked object is known
    // by its address for the life of the stream, so it must stay alive while the stream
    // writes (objects written through Ptr and shared pointers are held by the stream).
    void write_object(const Object* object, const char* class_name, bool untracked = false);
    // Tracked, under the name registered for the object's dynamic class. A class without a
    // registered name fails the stream unless it is T itself and T names itself.
    template <class T>
    void write_object(const T* object);

    // One block record: tag and factory record under the type name, then for a new block its
    // int32 size and bytes.
    void write_block(const void* address, std::int32_t size, const char* type_name, bool untracked = false);
    void write_value(const void* address, std::int32_t size, const char* type_name, bool untracked = false) {
        write_block(address, size, type_name, untracked);
    }

    std::int64_t tellp();
    std::int64_t seekp(std::int64_t position);
    std::int64_t seekp(std::int64_t offset, std::ios_base::seekdir direction);

    // The registered stream name of the object's dynamic class, or null.
    const char* stream_name_of(const Object& object);
    // The same, falling back to T::stream_name when the object is a T itself; "" for null.
    template <class T>
    const char* typed_stream_name(const T* object);

protected:
    void reset_header() { header_size_ = 0; }

private:
    template <class T>
    OStream& write_value(T value);
    bool output_sentry();

    std::int64_t header_size_ = 0;
    int depth_ = 0;
    const std::type_info* last_type_ = nullptr;
    const char* last_name_ = nullptr;
};

// ---- inline parts ----

namespace detail {

template <class T>
inline void to_little_endian(const T& value, unsigned char (&bytes)[sizeof(T)]) {
    std::memcpy(bytes, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
}

template <class T>
inline void from_little_endian(T& value, unsigned char (&bytes)[sizeof(T)]) {
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    std::memcpy(&value, bytes, sizeof(T));
}

}  // namespace detail

inline bool IStream::input_sentry() {
    if ((state_ & ~state_incomplete) == 0 && buffer_) return true;
    set_state(buffer_ ? state_failed : state_bad | state_failed);
    return false;
}

inline bool OStream::output_sentry() {
    if ((state_ & ~state_incomplete) == 0 && buffer_) return true;
    if (!buffer_) set_state(state_bad | state_failed);
    return false;
}

template <class T>
inline IStream& IStream::read_value(T& value) {
    if (!input_sentry()) return *this;
    unsigned char bytes[sizeof(T)];
    if (read_bytes(bytes, sizeof(T))) detail::from_little_endian(value, bytes);
    return *this;
}

template <class T>
inline OStream& OStream::write_value(T value) {
    if (!output_sentry()) return *this;
    unsigned char bytes[sizeof(T)];
    detail::to_little_endian(value, bytes);
    write_bytes(bytes, sizeof(T));
    return *this;
}

template <class T>
T* IStream::read_typed(const ObjectRead& read) {
    if (!read.object) return nullptr;
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Object>) {
        return read.object;
    } else {
        if (T* typed = dynamic_cast<T*>(read.object)) return typed;
        reject_object(read);
        return nullptr;
    }
}

template <class T>
T* IStream::read_polymorphic_ptr() {
    const ObjectRead read = read_object_record(nullptr);
    T* typed = read_typed<T>(read);
    return typed && hand_out(read) ? typed : nullptr;
}

template <class T>
T* IStream::read_counted_object(bool* skipped) {
    const ObjectRead read = read_object_record(nullptr);
    if (skipped) *skipped = !read.object && read.tag != 0 && !failed();
    if (read.object && !read.created && refuse_handed_out(read.tag)) return nullptr;
    return read_typed<T>(read);
}

template <class T>
const char* OStream::typed_stream_name(const T* object) {
    if (!object) return "";
    const char* name = stream_name_of(*object);
    if constexpr (StreamNamed<T>) {
        if (!name && typeid(*object) == typeid(T)) name = T::stream_name;
    }
    return name;
}

template <class T>
void OStream::write_object(const T* object) {
    const char* name = typed_stream_name(object);
    if (!name) {
        fail("Object of a class without a stream name.");
        return;
    }
    write_object(object, name, false);
}

}  // namespace tovek::io
