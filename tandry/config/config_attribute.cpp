/*
 * Keeps one setting as text and converts it to and from int, unsigned int, float and bool. Reading
 * goes through try_as, which gives nothing for a text that does not fit; the conversion operators
 * build on it and report a domain error instead. Each assignment replaces the text, so the type
 * last written does not limit the type read next.
 */
#include "tandry/config/config_attribute.h"

#include <boost/lexical_cast.hpp>

#include "foundation/reported_exceptions.h"

namespace tovek::tandry {

namespace {

// The whole text must be a number: "12" gives 12, while "12px", " 12" and an empty text give
// nothing.
template <class T>
std::optional<T> cast(const std::string& text) {
    T value{};
    if (!boost::conversion::try_lexical_convert(text, value)) return std::nullopt;
    return value;
}

// The line goes only into the reported source location. A failure throws before the caller
// assigns, so the old text survives.
template <class T>
std::string to_text(T value, int line) {
    std::string text;
    if (!boost::conversion::try_lexical_convert(value, text)) {
        throw_domain_error(SourceLocation{"ConfigAttribute", line, "tovek::tandry::ConfigAttribute::operator ="},
                           "Cannot convert value to string");
    }
    return text;
}

}  // namespace

template <>
std::optional<int> ConfigAttribute::try_as<int>() const {
    return cast<int>(text_);
}
template <>
std::optional<unsigned int> ConfigAttribute::try_as<unsigned int>() const {
    // A sign is no part of an unsigned text ("-1" would wrap round).
    if (!text_.empty() && text_.front() == '-') return std::nullopt;
    return cast<unsigned int>(text_);
}
template <>
std::optional<float> ConfigAttribute::try_as<float>() const {
    return cast<float>(text_);
}
// Matches these four spellings exactly, so "TRUE" or "yes" gives nothing. The words are compared
// here because the lexical conversion reads only digits as bool.
template <>
std::optional<bool> ConfigAttribute::try_as<bool>() const {
    if (text_ == "true" || text_ == "1") return true;
    if (text_ == "false" || text_ == "0") return false;
    return std::nullopt;
}

ConfigAttribute::operator int() const {
    if (auto value = try_as<int>()) return *value;
    throw_domain_error(SourceLocation{"ConfigAttribute", 49, "tovek::tandry::ConfigAttribute::operator int"},
                       "Cannot convert value to Int");
}

ConfigAttribute::operator unsigned int() const {
    if (auto value = try_as<unsigned int>()) return *value;
    throw_domain_error(SourceLocation{"ConfigAttribute", 61, "tovek::tandry::ConfigAttribute::operator unsigned int"},
                       "Cannot convert value to UInt");
}

ConfigAttribute::operator float() const {
    if (auto value = try_as<float>()) return *value;
    throw_domain_error(SourceLocation{"ConfigAttribute", 73, "tovek::tandry::ConfigAttribute::operator float"},
                       "Cannot convert value to float");
}

ConfigAttribute::operator bool() const {
    if (auto value = try_as<bool>()) return *value;
    throw_domain_error(SourceLocation{"ConfigAttribute", 84, "tovek::tandry::ConfigAttribute::operator bool"},
                       "Cannot convert value to bool");
}

ConfigAttribute& ConfigAttribute::operator=(const std::string& text) {
    text_ = text;
    return *this;
}

// Without this overload a string literal would go to operator=(bool), since pointer to bool is
// preferred over building a std::string. Null becomes an empty text.
ConfigAttribute& ConfigAttribute::operator=(const char* text) {
    text_ = text ? text : "";
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(int value) {
    text_ = to_text(value, 109);
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(unsigned int value) {
    text_ = to_text(value, 122);
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(float value) {
    text_ = to_text(value, 135);
    return *this;
}

// Stored as a word, the value reads back as bool but not as a number.
ConfigAttribute& ConfigAttribute::operator=(bool value) {
    text_ = value ? "true" : "false";
    return *this;
}

}  // namespace tovek::tandry
