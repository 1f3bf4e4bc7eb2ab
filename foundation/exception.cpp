/*
 * Builds exception messages in fixed buffers from chains of error information, and names exception
 * classes for logs and boxes. Each link writes its own text first, then format_tail() lets the
 * cause format itself into the rest of the buffer and adds the detail. The used length is handed
 * from step to step, so text that does not fit is cut while the buffer stays terminated. An
 * Exception keeps the finished text, so the chain may go once it is constructed; an empty message
 * is filled in by the first what().
 */
#include "foundation/exception.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <ios>
#include <new>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <typeinfo>
#include <variant>

#include "platform/error.h"

namespace tovek {

namespace {

// Appends text behind the used part, cut to the buffer; returns the new length.
std::size_t append(char* buffer, std::size_t size, std::size_t used, const char* text) {
    if (!text) return used;
    // Needs used < size, or the subtraction wraps round; the result keeps to that too. With size 8
    // and used 5, "abcd" has room for 2: "ab" is copied, the terminator goes to index 7 and 7 is
    // returned, after which further appends add nothing.
    const std::size_t room = size - 1 - used;
    const std::size_t length = std::min(std::strlen(text), room);
    std::memcpy(buffer + used, text, length);
    buffer[used + length] = '\0';
    return used + length;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const SourceLocation& location) {
    if (location.file && *location.file) out << location.file << '(' << location.line << ") : ";
    if (location.function && *location.function) out << location.function << " : ";
    return out;
}

std::size_t ErrorInfo::format(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    return format_tail(buffer, size, 0);
}

std::size_t ErrorInfo::format_tail(char* buffer, std::size_t size, std::size_t used) const {
    // The cause sees the rest of the buffer as its own, at least one byte, and starts it with a
    // terminator. Its own causes and detail are written by the same call, so they come before this
    // link's detail.
    if (cause_) used += cause_->format(buffer + used, size - used);
    if (detail_ && *detail_) {
        used = append(buffer, size, used, " ('");
        used = append(buffer, size, used, detail_);
        used = append(buffer, size, used, "')");
    }
    return used;
}

std::size_t TextualErrorInfo::format(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    // The inner append() runs first as an argument, which puts the message before the cause; a
    // null message counts as length 0.
    return format_tail(buffer, size, append(buffer, size, 0, message_));
}

SystemErrorInfo::SystemErrorInfo(int code, const char* detail, const ErrorInfo* cause)
    : ErrorInfo(detail, cause), code_(code ? code : platform::last_error()) {}

void SystemErrorInfo::set_code(int code) { code_ = code ? code : platform::last_error(); }

std::size_t SystemErrorInfo::format(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    // The code is still 0 if the platform had no error to give either; then only cause and detail
    // are written.
    std::string text = code_ ? platform::error_text(code_) : std::string();
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return format_tail(buffer, size, append(buffer, size, 0, text.c_str()));
}

std::ostream& operator<<(std::ostream& out, const ErrorInfo& info) {
    char buffer[4096];
    info.format(buffer, sizeof buffer);
    return out << buffer;
}

// An empty message marks one not yet formatted. It can't be made here, because a virtual call in
// this constructor would not reach a derived class's class_name().
Exception::Exception() noexcept { message_[0] = '\0'; }

Exception::Exception(const char* text) noexcept {
    message_[0] = '\0';
    if (text && *text) append(message_, message_capacity, 0, text);
}

Exception::Exception(const ErrorInfo& info) noexcept {
    message_[0] = '\0';
    try {
        // Formatting a system error makes a std::string and may throw, which would end the program
        // if it left this noexcept constructor.
        info.format(message_, message_capacity);
    } catch (...) {
        message_[0] = '\0';  // an unreadable system text leaves the class name as the message
    }
}

const char* Exception::what() const noexcept {
    if (message_[0] == '\0') format_message(message_, message_capacity);
    return message_;
}

const char* Exception::class_name() const noexcept { return "class tovek::Exception"; }

void Exception::format_message(char* buffer, std::size_t size) const noexcept {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    // class_name() is virtual, so a derived class gets its own name without overriding this
    // method.
    append(buffer, size, 0, class_name());
}

void throw_exception(const char* text) { throw Exception(text); }

const char* exception_class_name(const std::exception& e) noexcept {
    // The library's own classes answer for themselves, so this comes before the standard types. A
    // cast also matches classes derived from its target: a std::filesystem::filesystem_error, for
    // one, is reported as std::system_error.
    if (auto* own = dynamic_cast<const Exception*>(&e)) return own->class_name();
    // Most derived first.
    if (dynamic_cast<const std::domain_error*>(&e)) return "class std::domain_error";
    if (dynamic_cast<const std::invalid_argument*>(&e)) return "class std::invalid_argument";
    if (dynamic_cast<const std::length_error*>(&e)) return "class std::length_error";
    if (dynamic_cast<const std::out_of_range*>(&e)) return "class std::out_of_range";
    if (dynamic_cast<const std::future_error*>(&e)) return "class std::future_error";
    if (dynamic_cast<const std::logic_error*>(&e)) return "class std::logic_error";
    if (dynamic_cast<const std::range_error*>(&e)) return "class std::range_error";
    if (dynamic_cast<const std::overflow_error*>(&e)) return "class std::overflow_error";
    if (dynamic_cast<const std::underflow_error*>(&e)) return "class std::underflow_error";
    // ios_base::failure derives from system_error and that from runtime_error, so these tests must
    // keep this order or the broader name would win.
    if (dynamic_cast<const std::ios_base::failure*>(&e)) return "class std::ios_base::failure";
    if (dynamic_cast<const std::regex_error*>(&e)) return "class std::regex_error";
    if (dynamic_cast<const std::system_error*>(&e)) return "class std::system_error";
    if (dynamic_cast<const std::runtime_error*>(&e)) return "class std::runtime_error";
    // Must precede bad_alloc, its base class.
    if (dynamic_cast<const std::bad_array_new_length*>(&e)) return "class std::bad_array_new_length";
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "class std::bad_alloc";
    if (dynamic_cast<const std::bad_cast*>(&e)) return "class std::bad_cast";
    if (dynamic_cast<const std::bad_typeid*>(&e)) return "class std::bad_typeid";
    if (dynamic_cast<const std::bad_function_call*>(&e)) return "class std::bad_function_call";
    if (dynamic_cast<const std::bad_optional_access*>(&e)) return "class std::bad_optional_access";
    if (dynamic_cast<const std::bad_variant_access*>(&e)) return "class std::bad_variant_access";
    if (dynamic_cast<const std::bad_exception*>(&e)) return "class std::bad_exception";
    return "class std::exception";
}

}  // namespace tovek
