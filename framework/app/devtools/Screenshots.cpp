/*
 * Saves the current screen as the next numbered PNG. SaveScreenshot lists the files in the folder,
 * takes the number after the highest name that parses, gets the pixels by the path that suits the
 * screen and writes the file. The number is settled before the pixels are read, so no pixels are
 * copied when no number is left.
 */
#include "framework/app/devtools/Screenshots.h"

#include <charconv>
#include <climits>
#include <cstdint>

#include "framework/app/devtools/ImageMemory.h"
#include "framework/app/LumoAppBase.h"
#include "framework/base/AppDataFolders.h"
#include "framework/base/FileUtils.h"
#include "framework/base/FormatString.h"
#include "framework/display/AppDisplay.h"
#include "framework/display/DDImage.h"
#include "framework/media/ImageLib.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/presentation.h"

namespace Lumo {

namespace {

constexpr std::string_view kPrefix = "image";
constexpr std::string_view kSuffix = ".png";

// Folds the case of ASCII letters, so "image5.PNG" takes part in the numbering too; the prefix,
// compared separately, must match exactly.
bool EndsWithPng(std::string_view name)
{
    if (name.size() < kSuffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - kSuffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
        if (c != kSuffix[i])
            return false;
    }
    return true;
}

// The screen's pixels as 32-bit ARGB. A screen drawn by the 3-D renderer is read from the
// last frame presented; any other from its image, which keeps its state.
bool ReadScreenPixels(Image* screen, platform::WindowId window, std::vector<std::uint32_t>& pixels, int& width,
                      int& height)
{
    if (DDImage::Check3DImage(screen)) {
        std::optional<platform::Frame> frame = platform::last_presented_frame(window);
        if (!frame || frame->width <= 0 || frame->height <= 0)
            return false;
        width = frame->width;
        height = frame->height;
        // The frame belongs to this call alone, so its pixel buffer can be moved out instead of
        // copied.
        pixels = std::move(frame->argb);
        return true;
    }
    // Outside the 3-D renderer only a MemoryImage can give its pixels; any other image type ends
    // in false.
    auto* memoryScreen = dynamic_cast<MemoryImage*>(screen);
    if (memoryScreen == nullptr || !ReadImagePixels(*memoryScreen, pixels))
        return false;
    width = memoryScreen->GetWidth();
    height = memoryScreen->GetHeight();
    return true;
}

}  // namespace

bool ParseScreenshotNumber(const std::string& name, int& number)
{
    const std::string_view text(name);
    if (text.substr(0, kPrefix.size()) != kPrefix || !EndsWithPng(text) ||
        text.size() <= kPrefix.size() + kSuffix.size())
        return false;
    // The size check above leaves at least one character, which front() needs. "image12.png" has
    // 11 characters, so 11 - 5 - 4 = 2 are taken from position 5: "12".
    std::string_view digits = text.substr(kPrefix.size(), text.size() - kPrefix.size() - kSuffix.size());
    // from_chars takes a minus but no plus, so the plus is dropped first: "image+7.png" gives 7.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    const std::size_t firstDigit = !digits.empty() && digits.front() == '-' ? 1 : 0;
    // A sign alone is no number: "image-.png" leaves one character with the first digit expected
    // at 1, and is refused.
    if (digits.size() <= firstDigit || digits.find_first_not_of("0123456789", firstDigit) != std::string_view::npos)
        return false;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A run of digits can still be too large for an int; the name is then refused and number keeps
    // its old value.
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    number = value;
    return true;
}

int NextScreenshotNumber(const std::vector<std::string>& names)
{
    // Starting from 0 leaves negative numbers without effect. Gaps are not filled: 3 and 7 give 8.
    int highest = 0;
    for (const std::string& name : names) {
        int number = 0;
        if (ParseScreenshotNumber(name, number) && number > highest)
            highest = number;
    }
    return highest == INT_MAX ? 0 : highest + 1;
}

bool LumoAppBase::SaveScreenshot()
{
    if (display == nullptr || display->GetScreenImage() == nullptr)
        return false;
    const std::string appData = GetAppDataFolder();
    if (appData.empty()) {
        ReportProblem("The screenshot could not be saved: there is no application-data folder");
        return false;
    }
    std::string folder = appData + kScreenshotFolder;
    CreateFolderPath(folder);
    folder += "/";

    std::vector<platform::DirectoryEntry> entries;
    platform::list_directory(folder + "*.png", entries);
    std::vector<std::string> names;
    for (const platform::DirectoryEntry& entry : entries) {
        // A folder named like a screenshot does not use up a number.
        if (!entry.is_directory)
            names.push_back(entry.name);
    }
    const int number = NextScreenshotNumber(names);
    if (number == 0) {
        ReportProblem("The screenshot could not be saved: no screenshot number is left in " +
                      platform::to_system_path(folder));
        return false;
    }

    std::vector<std::uint32_t> pixels;
    int screenWidth = 0;
    int screenHeight = 0;
    if (!ReadScreenPixels(display->GetScreenImage(), mainWindow, pixels, screenWidth, screenHeight))
        return false;
    const std::string file = folder + FormatToString("image%d.png", number);
    const bool written = WritePngImage(file, screenWidth, screenHeight, pixels.data());
    if (!written)
        ReportProblem("The screenshot could not be saved to " + platform::to_system_path(file));
    // Reached after a failed write as well, but not after the early returns above.
    ResetFrameTiming();
    return written;
}

}  // namespace Lumo
