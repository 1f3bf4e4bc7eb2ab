#include "tandry/audio/sound_functions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "foundation/broken_file.h"
#include "foundation/file_stream.h"
#include "foundation/game_random.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "framework/app/LumoAppBase.h"
#include "framework/base/PerfProfiler.h"
#include "framework/media/SoundManager.h"
#include "platform/file_check.h"
#include "platform/files.h"
#include "tandry/base/library_state.h"
#include "tandry/base/writable_copy.h"

namespace tovek::tandry {
namespace {

struct SoundState {
    std::recursive_mutex lock;
    std::map<int, Lumo::SoundInstance*> playing;
    int next_handle = 1;
    std::set<std::string> reported_missing;
};

SoundState& sound_state() { return LibraryState::in_use().part<SoundState>(); }

Lumo::SoundInstance* instance_of(int handle) {
    auto found = sound_state().playing.find(handle);
    return found != sound_state().playing.end() ? found->second : nullptr;
}

void report_missing_once(const std::string& name) {
    SoundState& s = sound_state();
    if (!s.reported_missing.insert(name).second) return;
    warning_log.default_stream() << "Sound '" << name << "' could not be loaded; it plays nothing"
                                 << std::endl;
}

// The forms the sound manager loads a name in, each a file of the name and its extension.
constexpr std::array<const char*, 4> sound_extensions = {".wav", ".ogg", ".mp3", ".au"};

// Looked for on the disk alone: variants inside an archive are not seen.
bool variant_exists(const std::string& variant, bool has_extension) {
    if (has_extension) return io::path_exists(variant);
    return std::any_of(sound_extensions.begin(), sound_extensions.end(),
                       [&](const char* extension) { return io::path_exists(variant + extension); });
}

// Whether the silent stand-in of a sound may be handed to the sound manager. It lies in the
// player's folder and is read as every file of the player's is: a regular file of no more
// than a player's file can be, which is never waited on. Anything else where the manager
// would look for it, in any of a sound's forms (a pipe would hang the game in its open), is
// kept aside as damage, so that the next stand-in can be written in its place.
bool stand_in_readable(const std::string& stand_in, const std::string& sound) {
    bool readable = false;
    for (const char* extension : sound_extensions) {
        const std::string path = platform::to_system_path(stand_in + extension);
        const std::optional<std::string> refused =
            platform::file_refusal(path, platform::read_limit(path, platform::user_file_limit));
        if (!refused) continue;
        if (refused->empty()) {
            readable = readable || std::string_view(extension) == ".wav";
            continue;
        }
        warning_log.default_stream() << "The silent stand-in '" << path << "' of sound '" << sound
                                     << "' is not read: " << *refused << std::endl;
        move_aside(path);
    }
    return readable;
}

void put_u16(std::array<std::uint8_t, 50>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(std::array<std::uint8_t, 50>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void put_tag(std::array<std::uint8_t, 50>& bytes, std::size_t at, const char (&tag)[5]) {
    std::copy(tag, tag + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

std::array<std::uint8_t, 50> empty_wav_bytes() {
    std::array<std::uint8_t, 50> bytes{};
    put_tag(bytes, 0, "RIFF");
    put_u32(bytes, 4, 42);
    put_tag(bytes, 8, "WAVE");
    put_tag(bytes, 12, "fmt ");
    put_u32(bytes, 16, 18);
    put_u16(bytes, 20, 1);      // PCM
    put_u16(bytes, 22, 1);      // mono
    put_u32(bytes, 24, 22050);  // samples per second
    put_u32(bytes, 28, 44100);  // bytes per second
    put_u16(bytes, 32, 2);      // block size
    put_u16(bytes, 34, 16);     // bits per sample
    put_u16(bytes, 36, 0);      // no extra format bytes
    put_tag(bytes, 38, "data");
    put_u32(bytes, 42, 4);
    return bytes;  // two silent samples follow as zeros
}

}  // namespace

void to_backslashes(std::string& path) { std::replace(path.begin(), path.end(), '/', '\\'); }

std::string sound_base_path(const std::string& path) {
    const SplitPath parts = split_path(StringRange(std::string_view(path)));
    if (parts.folder.empty()) return parts.name.str();
    return parts.folder.str() + "\\" + parts.name.str();
}

Lumo::SoundManager* sound_manager() {
    return Lumo::gApplication != nullptr ? Lumo::gApplication->soundManager.get() : nullptr;
}

int load_sound(const std::string& file_name) {
    Lumo::PerfScope scope("load_sound()");
    std::string name = file_name;
    to_backslashes(name);
    const std::string base = sound_base_path(name);
    Lumo::SoundManager* manager = sound_manager();
    int id = invalid_sound_id;
    if (manager != nullptr) {
        Lumo::PerfScope inner("LoadSound");
        id = manager->LoadSoundByName(base);
    }
    if (id != invalid_sound_id) return id;
    // The data folder is never written: the silent stand-in of a missing sound lies in the
    // writable copy of its path, where the next start finds it once the sound itself is not
    // found. A sound that turns up later plays in its place.
    const std::string stand_in = writable_copy_path(base);
    if (manager != nullptr && !stand_in.empty() && stand_in_readable(stand_in, name)) {
        id = manager->LoadSoundByName(stand_in);
        if (id != invalid_sound_id) return id;
    }
    {
        std::lock_guard guard(sound_state().lock);
        report_missing_once(name);
    }
    if (!stand_in.empty()) create_empty_wav(stand_in + ".wav");
    return invalid_sound_id;
}

void release_non_playing() {
    Lumo::PerfScope scope("release_non_playing()");
    SoundState& s = sound_state();
    std::lock_guard guard(s.lock);
    for (auto it = s.playing.begin(); it != s.playing.end();) {
        if (it->second->IsPlaying()) {
            ++it;
            continue;
        }
        it->second->Free();
        it = s.playing.erase(it);
    }
}

int play_sound(int sound_id, bool loop) {
    Lumo::PerfScope scope("play_sound(Int loaded_sound_id)");
    release_non_playing();
    if (sound_id == invalid_sound_id) return invalid_sound_handle;
    Lumo::SoundManager* manager = sound_manager();
    if (manager == nullptr) return invalid_sound_handle;
    Lumo::SoundInstance* instance = nullptr;
    {
        Lumo::PerfScope inner("GetSoundInstance");
        instance = manager->CreateSoundInstance(sound_id);
    }
    if (instance == nullptr) return invalid_sound_handle;

    SoundState& s = sound_state();
    std::lock_guard guard(s.lock);
    const int handle = s.next_handle;
    s.next_handle = handle == INT32_MAX ? 1 : handle + 1;
    instance->Play(loop, false);
    s.playing[handle] = instance;
    return handle;
}

int play_sound(const std::string& file_name, bool loop) {
    Lumo::PerfScope scope("play_sound(const std::string& fname)");
    return play_sound(load_sound(file_name), loop);
}

int play_random_sound(const std::string& file_name, bool loop) {
    const SplitPath parts = split_path(StringRange(std::string_view(file_name)));
    const std::string prefix =
        (parts.folder.empty() ? std::string() : parts.folder.str() + "\\") + parts.name.str() + "_";
    const std::string extension = parts.extension.str();
    std::vector<std::string> variants;
    for (int n = 0;; ++n) {
        std::string variant = prefix + std::to_string(n) + extension;
        if (!variant_exists(variant, !extension.empty())) break;
        variants.push_back(std::move(variant));
    }
    if (variants.empty()) return play_sound(file_name, loop);

    const int last = static_cast<int>(variants.size()) - 1;
    const double r = game_random().next();
    const int index = std::clamp(static_cast<int>(std::lround(last * r / GameRandom::max_value)), 0, last);
    return play_sound(variants[static_cast<std::size_t>(index)], loop);
}

bool stop_sound(int handle) {
    SoundState& s = sound_state();
    std::lock_guard guard(s.lock);
    auto found = s.playing.find(handle);
    if (found == s.playing.end()) return false;
    found->second->Stop();
    found->second->Free();
    s.playing.erase(found);
    return true;
}

bool is_sound_playing(int handle) {
    std::lock_guard guard(sound_state().lock);
    Lumo::SoundInstance* instance = instance_of(handle);
    return instance != nullptr && instance->IsPlaying();
}

double playing_volume(int handle) {
    std::lock_guard guard(sound_state().lock);
    Lumo::SoundInstance* instance = instance_of(handle);
    return instance != nullptr ? instance->GetVolume() : 0.0;
}

int playing_volume_percent(int handle) { return static_cast<int>(std::lround(playing_volume(handle) * 100.0)); }

void set_playing_volume(int handle, double volume) {
    std::lock_guard guard(sound_state().lock);
    if (Lumo::SoundInstance* instance = instance_of(handle)) instance->SetVolume(volume);
}

void set_playing_volume_percent(int handle, int percent) { set_playing_volume(handle, percent / 100.0); }

void release_sound(int sound_id) {
    if (Lumo::SoundManager* manager = sound_manager()) manager->FreeSound(sound_id);
}

bool create_empty_wav(const std::string& path) {
    Lumo::PerfScope scope("create_empty_wav()");
    if (!create_file_directories(path)) return false;
    platform::File file = platform::File::open(path, platform::Access::Write, platform::Disposition::CreateNew);
    if (!file.valid()) return false;
    const std::array<std::uint8_t, 50> bytes = empty_wav_bytes();
    const bool written = file.write(bytes.data(), bytes.size()) == static_cast<std::int64_t>(bytes.size());
    const bool closed = file.close();
    if (written && closed) return true;
    // A cut file would load as a broken sound on every later run.
    platform::remove_file(path);
    return false;
}

int sound_volume() {
    return Lumo::gApplication != nullptr ? static_cast<int>(Lumo::gApplication->GetSfxVolume() * 100.0) : 0;
}

void set_sound_volume(int percent) {
    if (Lumo::gApplication != nullptr) Lumo::gApplication->SetSfxVolume(percent / 100.0);
}

int music_volume() {
    return Lumo::gApplication != nullptr ? static_cast<int>(Lumo::gApplication->GetMusicVolume() * 100.0) : 0;
}

void set_music_volume(int percent) {
    if (Lumo::gApplication != nullptr) Lumo::gApplication->SetMusicVolume(percent / 100.0);
}

}  // namespace tovek::tandry
