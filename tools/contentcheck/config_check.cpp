/*
 * Loads each shipped configuration file into its own store and tests its keys against a table of
 * names and types. CheckFile reports what is missing or does not convert and hands back the raw
 * text, which LineOf searches because the findings need a line. CheckConfiguration then tests the
 * few values that must have a certain setting, and passes over those that CheckFile has already
 * reported.
 */
#include "tools/contentcheck/config_check.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "tandry/config/config_store.h"

namespace harvora::tools {

namespace {

// Chooses the typed read that a key's text must pass in CheckFile, and the wording when it does
// not.
enum class Kind { Bool, Int, Float };

struct Key {
    const char* key;
    Kind kind;
};

// CheckFile takes an array of exactly seven keys, so a key added here or to the user's table does
// not compile until that size changes too. Each name needs its "/@", where LineOf cuts it.
constexpr Key kApplicationKeys[] = {
    {"app/@dt", Kind::Float},
    {"app/@mouse_hover_time", Kind::Float},
    {"app/@use_visual_property_holders", Kind::Bool},
    {"debug/@cheats_enabled", Kind::Bool},
    {"debug/@debug_quests", Kind::Bool},
    {"debug/@product_placement", Kind::Bool},
    {"debug/@show_load_progress", Kind::Bool},
};

constexpr Key kUserKeys[] = {
    {"options/@acceleration", Kind::Bool},  {"options/@custom_cursor", Kind::Bool}, {"options/@full_screen", Kind::Bool},
    {"options/@game_warnings", Kind::Bool}, {"options/@music_volume", Kind::Int},   {"options/@show_capacity", Kind::Int},
    {"options/@sound_volume", Kind::Int},
};

// The line of the file where the key's attribute is written, for the message; 0 when it is
// not found.
int LineOf(const std::string& text, const std::string& key) {
    // "app/@dt" becomes "dt=". The element is not looked at, so the line found is that of the
    // first attribute with this name anywhere in the file.
    const std::string attribute = key.substr(key.find("/@") + 2) + "=";
    for (std::size_t at = text.find(attribute); at != std::string::npos; at = text.find(attribute, at + 1)) {
        // Only a blank, a tab or a line end may stand before the name, or "dt=" would also be
        // found at the end of a longer name such as "width_dt=".
        if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '\t' && text[at - 1] != '\n') continue;
        int line = 1;
        for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n';
        return line;
    }
    return 0;
}

// Loads the file into the store and checks its keys; returns the file's text.
std::string CheckFile(const std::string& folder, const std::string& name, const Key (&keys)[7], Findings& findings,
                      tovek::tandry::ConfigStore& store) {
    const std::string path = folder + "/" + name;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unreadable file gives one finding instead of one for every key.
    if (!store.load(path)) {
        findings.Add(name, 0, "V16", name, "the configuration reader cannot read it");
        return text;
    }
    for (const Key& key : keys) {
        if (!store.contains(key.key)) {
            findings.Add(name, 0, "V16", key.key, "missing (every key the program reads is shipped)");
            continue;
        }
        const bool converts = key.kind == Kind::Bool  ? store.try_get<bool>(key.key).has_value()
                              : key.kind == Kind::Int ? store.try_get<int>(key.key).has_value()
                                                      : store.try_get<float>(key.key).has_value();
        if (!converts) {
            std::string problem(1, '"');
            problem += store.text(key.key).value_or("");
            problem += "\" does not convert to ";
            problem += key.kind == Kind::Bool ? "a truth value" : key.kind == Kind::Int ? "a whole number" : "a number";
            findings.Add(name, LineOf(text, key.key), "V16", key.key, problem);
        }
    }
    return text;
}

}  // namespace

void CheckConfiguration(const std::string& gameFolder, Findings& findings) {
    tovek::tandry::ConfigStore application;
    const std::string appText = CheckFile(gameFolder, "config/config.cfg.xml", kApplicationKeys, findings, application);
    // The value is read as a float, so it is compared within a small tolerance: 0.0101 is off by
    // 0.0001 and is reported. A missing or unreadable step is skipped here, since CheckFile has
    // reported it.
    if (const auto dt = application.try_get<float>("app/@dt"); dt && std::fabs(*dt - 0.01f) > 1e-6f)
        findings.Add("config/config.cfg.xml", LineOf(appText, "app/@dt"), "V16", "app/@dt", "the step is not 0.01 s");
    // A key that is missing or does not convert counts as off, which avoids a second finding for
    // it.
    if (application.try_get<bool>("debug/@cheats_enabled").value_or(false))
        findings.Add("config/config.cfg.xml", LineOf(appText, "debug/@cheats_enabled"), "V16", "debug/@cheats_enabled",
                     "cheats are on in the shipped configuration");

    tovek::tandry::ConfigStore user;
    const std::string userText = CheckFile(gameFolder, "config/config_user.cfg.xml", kUserKeys, findings, user);
    if (user.try_get<bool>("options/@acceleration").value_or(false))
        findings.Add("config/config_user.cfg.xml", LineOf(userText, "options/@acceleration"), "V16", "options/@acceleration",
                     "the acceleration option is on in the shipped defaults");
}

}  // namespace harvora::tools
