#pragma once
// Environment variables changed for one scope and put back as they were when it ends (set
// again, or removed if they were not set). Header-only, for every test folder:
//
//     test_support::ScopedEnv env("DISPLAY", ":7");                 // one variable
//     test_support::ScopedEnv env({{"HOME", "/x"}, {"TMP", std::nullopt}});  // nullopt removes
//     env.keep("PATH");   // the test changes PATH itself; it is restored with the others
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

class ScopedEnv {
public:
    using Value = std::optional<std::string>;

    ScopedEnv() = default;
    // A null value removes the variable.
    ScopedEnv(const char* name, const char* value) { set(name, value ? Value(value) : std::nullopt); }
    ScopedEnv(const char* name, Value value) { set(name, std::move(value)); }
    ScopedEnv(std::initializer_list<std::pair<const char*, Value>> values) {
        for (const auto& [name, value] : values) set(name, value);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }

    // Sets (or with nullopt removes) one more variable.
    void set(const std::string& name, const Value& value) {
        keep(name);
        apply(name, value);
    }
    // Leaves the variable as it is now but restores this value at the end.
    void keep(const std::string& name) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? Value(old) : std::nullopt);
    }

private:
    static void apply(const std::string& name, const Value& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    std::vector<std::pair<std::string, Value>> saved_;
};

}  // namespace test_support
