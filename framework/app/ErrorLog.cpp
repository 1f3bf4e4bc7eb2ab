/*
 * Writes time-stamped lines to a text file in the application-data folder, opening and closing it
 * for each line. WriteErrorLog goes through one process-wide log object, whose flag decides
 * whether a write replaces the file or extends it.
 */
#include "framework/app/ErrorLog.h"

#include "framework/app/LumoAppBase.h"
#include "framework/base/AppDataFolders.h"
#include "framework/base/FormatString.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/wall_clock.h"

namespace Lumo {

std::string FormatErrorLogLine(std::string_view text)
{
    // Without a zero byte this is npos, and substr then takes the whole text.
    const std::size_t end = text.find('\0');
    const platform::LocalTime now = platform::local_time();
    std::string line(text.substr(0, end));
    line += FormatToString(" %02d:%02d:%02d %u\n", now.hour, now.minute, now.second,
                           static_cast<unsigned>(platform::tick_count()));
    return line;
}

bool ErrorLogFile::Write(std::string_view folder, std::string_view text)
{
    // The exchange reads and clears the flag in one step, so of two threads writing at once only
    // one truncates.
    const bool truncate = nothingWritten_.exchange(false);
    if (folder.empty())
        return false;
    // A log grows line by line, so it is appended to in place rather than replaced whole.
    const std::string path = std::string(folder) + kErrorLogFileName;
    platform::File file = platform::File::open(
        path, platform::Access::Write,
        truncate ? platform::Disposition::CreateAlways : platform::Disposition::OpenAlways);
    if (!file.valid())
        return false;
    const std::string line = FormatErrorLogLine(text);
    if (!truncate && file.seek(0, platform::SeekOrigin::End) < 0)
        return false;
    const bool written = file.write(line.data(), line.size()) == static_cast<std::int64_t>(line.size());
    // close() stands first so that it also runs after a short write.
    return file.close() && written;
}

ErrorLogFile& ProcessErrorLog()
{
    static ErrorLogFile log;
    return log;
}

void LumoAppBase::WriteErrorLog(const std::string& text) { ProcessErrorLog().Write(GetAppDataFolder(), text); }

}  // namespace Lumo
