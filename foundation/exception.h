#pragma once
// Exceptions of the in-house library and the chains of error information they are made from.
//
// Raising code builds a chain on its own stack, for example
//     SystemErrorInfo system(0, file_name);              // the thread's last system error
//     TextualErrorInfo info("i/o error", nullptr, &system);
//     Exception failure(info);                           // "i/o errorNo such file ... ('name')"
// then reports it with report_failure() (error_report.h) and throws it.
#include <cstddef>
#include <exception>
#include <ostream>

namespace tovek {

// Where a failure was detected. The texts are not owned (normally literals).
struct SourceLocation {
    const char* file = nullptr;
    int line = 0;
    const char* function = nullptr;
};

// "file(line) : function : " — each part only when present.
std::ostream& operator<<(std::ostream& out, const SourceLocation& location);

#define TOVEK_SOURCE_LOCATION (::tovek::SourceLocation{__FILE__, __LINE__, __func__})

// One link of an error description: an optional detail text and an optional cause. A link
// owns neither; chains live on the stack until the exception has been made from them.
class ErrorInfo {
public:
    explicit ErrorInfo(const char* detail = nullptr, const ErrorInfo* cause = nullptr)
        : detail_(detail), cause_(cause) {}
    virtual ~ErrorInfo() = default;

    // Writes the description into buffer (always zero-terminated, cut to size - 1 characters)
    // and returns its length. The cause comes first, then " ('detail')" when there is a
    // detail. Nothing is written when buffer is null or size is 0.
    virtual std::size_t format(char* buffer, std::size_t size) const;

    const char* detail() const { return detail_; }
    const ErrorInfo* cause() const { return cause_; }

protected:
    // The ErrorInfo part of format(): cause and detail appended behind what is in the buffer.
    std::size_t format_tail(char* buffer, std::size_t size, std::size_t used) const;

private:
    const char* detail_;
    const ErrorInfo* cause_;
};

// A message text written before the rest of the chain.
class TextualErrorInfo : public ErrorInfo {
public:
    explicit TextualErrorInfo(const char* message, const char* detail = nullptr,
                              const ErrorInfo* cause = nullptr)
        : ErrorInfo(detail, cause), message_(message) {}
    std::size_t format(char* buffer, std::size_t size) const override;

private:
    const char* message_;
};

// A system error code (errno value) whose text is written before the rest of the chain.
// The code 0 stands for the calling thread's last platform error.
class SystemErrorInfo : public ErrorInfo {
public:
    explicit SystemErrorInfo(int code = 0, const char* detail = nullptr,
                             const ErrorInfo* cause = nullptr);
    std::size_t format(char* buffer, std::size_t size) const override;

    int code() const { return code_; }
    void set_code(int code);

private:
    int code_;
};

// Formats the information into a 4096-character buffer and writes it.
std::ostream& operator<<(std::ostream& out, const ErrorInfo& info);

// The exception of the in-house library. Its message is given, formatted from an error chain,
// or (when empty) formatted on the first what() by format_message(), which writes the class
// name. Every derived class names itself through class_name().
class Exception : public std::exception {
public:
    static constexpr std::size_t message_capacity = 2048;

    Exception() noexcept;
    // Copies at most 2047 characters; an empty or null text leaves the message unformatted.
    explicit Exception(const char* text) noexcept;
    explicit Exception(const ErrorInfo& info) noexcept;

    const char* what() const noexcept override;
    // The class name in the form "class tovek::Exception".
    virtual const char* class_name() const noexcept;

protected:
    // Writes the message of an exception made without text; the base writes class_name().
    virtual void format_message(char* buffer, std::size_t size) const noexcept;

private:
    mutable char message_[message_capacity];
};

// Throws Exception(text) without reporting it.
[[noreturn]] void throw_exception(const char* text);

// The class name of any exception in the form the logs and boxes show: "class
// tovek::io::Failure" for the library's own (through class_name()), "class std::runtime_error"
// and so on for the standard ones, "class std::exception" for anything else.
const char* exception_class_name(const std::exception& exception) noexcept;

}  // namespace tovek
