#include "foundation/file_stream.h"

#include <ostream>

#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/stream_registry.h"
#include "platform/file_check.h"
#include "platform/files.h"

namespace tovek::io {

IFStream::IFStream() : IStream(nullptr) { init(&file_buffer_, &file_buffer_, nullptr); }

IFStream::IFStream(std::string_view name, int mode, int exception_mask) : IFStream() {
    open(name, mode, exception_mask);
}

IFStream::~IFStream() { file_buffer_.close(); }

void IFStream::open(std::string_view name, int mode, int exception_mask) {
    if (file_buffer_.is_open()) {
        file_buffer_.close();
        reset_input();
    }
    state_ = 0;
    mask_ = exception_mask;
    if (!file_buffer_.open(name, mode | mode_in | mode_binary)) {
        // Named as the system names it, since the text reaches players' message boxes.
        const std::string file_name = platform::to_system_path(name);
        const ErrorInfo info(file_name.c_str(), file_buffer_.error_info());
        set_state(state_failed, info);
        return;
    }
    // A file written with its check beside it must still be what was written, and a check
    // that is there must be one.
    if (const platform::FileCheck check = platform::verify_file_check(name); platform::is_damaged(check)) {
        const std::string file_name = platform::to_system_path(name);
        const TextualErrorInfo info(platform::damage_text(check), file_name.c_str());
        set_state(state_failed, info);
        return;
    }
    if (!failed()) read_header();
}

void IFStream::close() {
    file_buffer_.close();
    reset_input();
}

OFStream::OFStream() : OStream(nullptr) { init(&file_buffer_, &file_buffer_, nullptr); }

OFStream::OFStream(std::string_view name, int mode, int exception_mask) : OFStream() {
    open(name, mode, exception_mask);
}

OFStream::~OFStream() {
    if (file_buffer_.is_open() && std::uncaught_exceptions() > exceptions_at_open_) {
        // Left by an exception half-way through the save: what was written is not the file.
        io_error_log.default_stream() << "The stream was left by an exception, the file was not replaced ('"
                                      << file_buffer_.file_name() << "')" << std::endl;
        file_buffer_.abandon();
        return;
    }
    try {
        close();
    } catch (...) {
        // Already reported and logged; a destructor cannot pass it on.
    }
}

void OFStream::reset_output() {
    reset_registries();
    reset_header();
}

void OFStream::open(std::string_view name, int mode, int exception_mask) {
    if (file_buffer_.is_open()) close();
    exceptions_at_open_ = std::uncaught_exceptions();
    state_ = 0;
    mask_ = exception_mask;
    if (!file_buffer_.open(name, mode | mode_out | mode_binary)) {
        // Named as the system names it, since the text reaches players' message boxes.
        const std::string failed_path = file_buffer_.failed_path();
        const ErrorInfo info(failed_path.c_str(), file_buffer_.error_info());
        set_state(state_failed, info);
        return;
    }
    if (!failed()) write_header();
}

void OFStream::close() {
    if (!file_buffer_.is_open()) {
        reset_output();
        return;
    }
    if (!good()) {
        io_error_log.default_stream() << "The stream failed while writing, the file was not replaced ('"
                                      << file_buffer_.file_name() << "')" << std::endl;
        file_buffer_.abandon();
        reset_output();
        return;
    }
    const bool written = file_buffer_.close() != nullptr;
    reset_output();
    if (!written) {
        // The path that could not be written (the file, its ".bak" or a check), as the system
        // names it, since the text reaches players' message boxes.
        const std::string failed_path = file_buffer_.failed_path();
        const ErrorInfo info(failed_path.c_str(), file_buffer_.error_info());
        set_state(state_failed, info);
    }
}

bool path_exists(const std::string& path) { return file_exists(path); }

}  // namespace tovek::io
