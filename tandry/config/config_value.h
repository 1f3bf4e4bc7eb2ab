#pragma once
// Typed configuration values bound to a key of a store. A value registers on its store when
// it is made; when the store's file is loaded the store has every value load: a missing key
// gets the default, then the value is read. A text that does not convert is logged (file, key,
// text) and the default is used; the text itself stays in the store and the file until the
// program sets the value.
#include <optional>
#include <ostream>
#include <string>

#include "foundation/log.h"
#include "tandry/config/config_store.h"

namespace tovek::tandry {

class BasicConfigValue {
public:
    virtual ~BasicConfigValue() = default;
    // True when the store had to be changed.
    virtual bool load() = 0;
    // Back to what the value held before its store's first load.
    virtual void forget() {}
};

namespace config_detail {

template <class T>
T read_or_default(const ConfigStore& store, const std::string& key, const T& default_value) {
    if (std::optional<T> value = store.try_get<T>(key)) return *value;
    if (std::optional<std::string> text = store.text(key)) {
        warning_log.default_stream() << "Configuration '" << store.file_name() << "': the value of '" << key
                                     << "' cannot be read from the text '" << *text << "'; the default is used"
                                     << std::endl;
    }
    return default_value;
}

}  // namespace config_detail

// A value of the application configuration: bool, int or float.
template <class T>
class ConfigValueReadOnly : public BasicConfigValue {
public:
    ConfigValueReadOnly(std::string key, T default_value) : ConfigValueReadOnly(app_config(), std::move(key), default_value) {}
    ConfigValueReadOnly(ConfigStore& store, std::string key, T default_value)
        : store_(store), key_(std::move(key)), default_(default_value) {
        store_.register_value(this);
    }

    bool load() override {
        const bool stored = !store_.contains(key_);
        if (stored) store_.set(key_, default_);
        value_ = config_detail::read_or_default(store_, key_, default_);
        return stored;
    }
    void forget() override { value_ = T{}; }

    // The value read by the last load; zero before the first.
    T value() const { return value_; }
    T default_value() const { return default_; }
    const std::string& key() const { return key_; }
    // Replaces the value held (the store is not changed).
    void override_value(T value) { value_ = value; }

private:
    ConfigStore& store_;
    std::string key_;
    T default_;
    T value_{};
};

// A value of the user configuration: bool or int, read and written through the store.
template <class T>
class UserConfigValue : public BasicConfigValue {
public:
    UserConfigValue(std::string key, T default_value) : UserConfigValue(user_config(), std::move(key), default_value) {}
    UserConfigValue(ConfigStore& store, std::string key, T default_value)
        : store_(store), key_(std::move(key)), default_(default_value) {
        store_.register_value(this);
    }

    // Stores the default when the key is missing; always true.
    bool load() override {
        if (!store_.contains(key_)) store_.set(key_, default_);
        return true;
    }

    T get() const { return config_detail::read_or_default(store_, key_, default_); }
    void set(T value) { store_.set(key_, value); }
    const std::string& key() const { return key_; }

private:
    ConfigStore& store_;
    std::string key_;
    T default_;
};

}  // namespace tovek::tandry
