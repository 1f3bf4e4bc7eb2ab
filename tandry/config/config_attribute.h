#pragma once
// One configuration text with its conversions. A text that does not convert is reported at
// the ConfigAttribute source location and raised as std::domain_error ("Cannot convert value
// to Int" and so on). Numbers are written as Boost's lexical cast writes them (a float with
// nine significant digits: 0.032f is "0.0320000015").
#include <optional>
#include <string>

namespace tovek::tandry {

class ConfigAttribute {
public:
    ConfigAttribute() = default;
    explicit ConfigAttribute(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }

    explicit operator int() const;
    explicit operator unsigned int() const;
    explicit operator float() const;
    // "true" or "1" give true, "false" or "0" false (exact, case-sensitive).
    explicit operator bool() const;

    ConfigAttribute& operator=(const std::string& text);
    ConfigAttribute& operator=(const char* text);
    ConfigAttribute& operator=(int value);
    ConfigAttribute& operator=(unsigned int value);
    ConfigAttribute& operator=(float value);
    // "true" or "false".
    ConfigAttribute& operator=(bool value);

    // The conversions without the failure: nothing when the text does not convert.
    template <class T>
    std::optional<T> try_as() const;

private:
    std::string text_;
};

template <>
std::optional<int> ConfigAttribute::try_as<int>() const;
template <>
std::optional<unsigned int> ConfigAttribute::try_as<unsigned int>() const;
template <>
std::optional<float> ConfigAttribute::try_as<float>() const;
template <>
std::optional<bool> ConfigAttribute::try_as<bool>() const;

}  // namespace tovek::tandry
