// The application's persistent settings: a few typed values under one key of the platform's
// settings store, "SOFTWARE\" followed by registryKey. Every read and write is mirrored into
// a demo being recorded, and taken from the demo while one plays, so a replayed run sees the
// settings the recorded run saw.
#include <algorithm>
#include <cstring>

#include "framework/app/LumoAppBase.h"
#include "framework/base/PathUtils.h"
#include "framework/base/StringUtils.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/settings.h"

namespace Lumo {

namespace {

constexpr std::uint32_t kTypeString = static_cast<std::uint32_t>(platform::SettingType::String);
constexpr std::uint32_t kTypeDword = static_cast<std::uint32_t>(platform::SettingType::Dword);
constexpr int kPercent = 100;

std::uint32_t DwordOf(int value) { return static_cast<std::uint32_t>(value); }

}  // namespace

std::string LumoAppBase::RegistryKeyPath(const std::string& name, std::string* valueName) const
{
    std::string key = "SOFTWARE\\";
    key.append(RemoveTrailingSlash(registryKey));
    const std::size_t split = name.rfind('\\');
    if (split != std::string::npos)
        key.append(1, '\\').append(name, 0, split);
    if (valueName != nullptr)
        *valueName = split == std::string::npos ? name : name.substr(split + 1);
    return key;
}

platform::SettingsStore& LumoAppBase::GetSettingsStore()
{
    if (!settingsStore_) {
        const std::string file =
            settingsFile.empty() ? platform::SettingsStore::default_file(companyName, productName) : settingsFile;
        settingsStore_ = std::make_unique<platform::SettingsStore>(file);
        if (!settingsStore_->load_warning().empty())
            platform::tell_user(productName, settingsStore_->load_warning());
    }
    return *settingsStore_;
}

bool LumoAppBase::WriteRegistryValue(const std::string& name, std::uint32_t type, const void* data,
                                     std::uint32_t length)
{
    if (registryKey.empty())
        return false;
    if (playingDemo && demoStarted)
        return demoEnded || ReplayDemoRegistryWrite();

    std::string valueName;
    const std::string key = RegistryKeyPath(name, &valueName);
    // A write that does not reach the file is a failure, in the demo log too.
    const bool written = GetSettingsStore().set(key, valueName, static_cast<platform::SettingType>(type), data, length);
    if (!written)
        NoteSettingsSaved(false);
    if (recordingDemo)
        RecordDemoRegistryWrite(written);
    return written;
}

bool LumoAppBase::WriteRegistryString(const std::string& name, const std::string& text)
{
    return WriteRegistryValue(name, kTypeString, text.data(), static_cast<std::uint32_t>(text.size()));
}

bool LumoAppBase::WriteRegistryInteger(const std::string& name, int value)
{
    const std::uint32_t dword = DwordOf(value);
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(dword >> (8 * i));
    return WriteRegistryValue(name, kTypeDword, bytes, sizeof(bytes));
}

bool LumoAppBase::WriteRegistryBoolean(const std::string& name, bool value)
{
    return WriteRegistryInteger(name, value ? 1 : 0);
}

bool LumoAppBase::ReadRegistryValue(const std::string& name, std::uint32_t& type, void* data, std::uint32_t& length)
{
    if (registryKey.empty())
        return false;
    if (playingDemo && demoStarted)
        return !demoEnded && ReplayDemoRegistryRead(type, data, length);

    std::string valueName;
    const std::string key = RegistryKeyPath(name, &valueName);
    const std::optional<platform::SettingValue> value = GetSettingsStore().get(key, valueName);
    bool found = false;
    if (value) {
        const auto size = static_cast<std::uint32_t>(value->data.size());
        // A buffer too small fails and tells the length it would need.
        found = size <= length;
        length = size;
        if (found) {
            type = static_cast<std::uint32_t>(value->type);
            if (size > 0)
                std::memcpy(data, value->data.data(), size);
        }
    }
    if (recordingDemo)
        RecordDemoRegistryRead(found, type, data, found ? length : 0);
    return found;
}

bool LumoAppBase::ReadRegistryInteger(const std::string& name, int& value)
{
    std::uint8_t bytes[4] = {};
    std::uint32_t type = 0;
    std::uint32_t length = sizeof(bytes);
    if (!ReadRegistryValue(name, type, bytes, length) || type != kTypeDword || length != sizeof(bytes))
        return false;
    std::uint32_t dword = 0;
    for (int i = 0; i < 4; ++i)
        dword |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    value = static_cast<int>(dword);
    return true;
}

bool LumoAppBase::ReadRegistryBoolean(const std::string& name, bool& value)
{
    int number = 0;
    if (!ReadRegistryInteger(name, number))
        return false;
    value = number != 0;
    return true;
}

void LumoAppBase::DeleteRegistryValue(const std::wstring& name)
{
    if (registryKey.empty())
        return;
    // A name with characters beyond the narrow range names no stored value; narrowed, it would
    // come out empty and name the key's unnamed value instead.
    const std::string narrowName = NarrowString(name);
    if (narrowName.empty() && !name.empty())
        return;
    std::string valueName;
    const std::string key = RegistryKeyPath(narrowName, &valueName);
    GetSettingsStore().remove_value(key, valueName);
}

void LumoAppBase::LoadSettings()
{
    // Set first, so that shutdown saves the settings even when nothing could be read.
    settingsLoaded = true;
    // A language file may move the settings to another key.
    registryKey = NarrowString(GetTableText("RegistryKey", WidenString(registryKey)));
    if (registryKey.empty())
        return;

    int value = 0;
    // Volumes are whole percentages; a value out of range from a damaged file is clamped.
    if (ReadRegistryInteger("MusicVolume", value))
        musicVolume = std::clamp(value, 0, kPercent) / static_cast<double>(kPercent);
    if (ReadRegistryInteger("SfxVolume", value))
        sfxVolume = std::clamp(value, 0, kPercent) / static_cast<double>(kPercent);
    if (ReadRegistryInteger("Muted", value))
        muteCount = value != 0 ? 1 : 0;
    if (ReadRegistryInteger("ScreenMode", value))
        windowed = value == 0;
    if (ReadRegistryInteger("PreferredX", value))
        preferredX = value;
    if (ReadRegistryInteger("PreferredY", value))
        preferredY = value;
    if (ReadRegistryInteger("CustomCursors", value))
        EnableCustomCursors(value != 0);
    bool flag = false;
    if (ReadRegistryBoolean("WaitForVSync", flag))
        waitForVSync = flag;
    if (ReadRegistryInteger("InProgress", value))
        lastRunEndedCleanly = value == 0;

    // Cleared again by a normal end: a start that finds it set knows the last run broke off.
    if (!screenSaverMode)
        WriteRegistryInteger("InProgress", 1);
}

void LumoAppBase::SaveSettings()
{
    if (registryKey.empty())
        return;
    // Only the user's own mutes are kept; the program's automatic ones (focus loss,
    // minimising) are not a choice.
    const bool userMuted = muteCount - autoMuteCount > 0;
    // One write of the file for all of them (none while a demo plays: its log answers).
    const bool batch = !(playingDemo && demoStarted);
    if (batch)
        GetSettingsStore().begin_batch();
    WriteRegistryInteger("MusicVolume", static_cast<int>(musicVolume * kPercent));
    WriteRegistryInteger("SfxVolume", static_cast<int>(sfxVolume * kPercent));
    WriteRegistryInteger("Muted", userMuted ? 1 : 0);
    WriteRegistryInteger("ScreenMode", windowed ? 0 : 1);
    WriteRegistryInteger("PreferredX", preferredX);
    WriteRegistryInteger("PreferredY", preferredY);
    WriteRegistryInteger("CustomCursors", customCursorsEnabled ? 1 : 0);
    WriteRegistryInteger("InProgress", 0);
    WriteRegistryBoolean("WaitForVSync", waitForVSync);
    if (batch)
        NoteSettingsSaved(GetSettingsStore().commit_batch());
}

void LumoAppBase::NoteSettingsSaved(bool written)
{
    if (written) {
        settingsFailureTold_ = false;
        return;
    }
    if (settingsFailureTold_)
        return;
    settingsFailureTold_ = true;
    const std::string& file = GetSettingsStore().file();
    const std::string error = platform::error_text(platform::last_error());
    const std::string& problem = GetSettingsStore().save_problem();
    const std::string reason = problem.empty() ? error : problem;
    platform::tell_user(productName, "The settings file \"" + file + "\" could not be saved (" + reason + ").\n\n" +
                                         (platform::exists(file) ? "The previous file was kept, and the game goes on."
                                                                 : "The settings are not kept after the game ends."));
}

}  // namespace Lumo
