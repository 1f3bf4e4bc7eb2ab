/*
 * Keeps a set of system paths that only grows: saved and keep both turn a file's answer from
 * Replace to Keep for good.
 */
#include "platform/run_backups.h"

namespace platform {

Backup RunBackups::backup_for(std::string_view path) const {
    return saved_.count(to_system_path(path)) != 0 ? Backup::Keep : Backup::Replace;
}

void RunBackups::saved(std::string_view path) { saved_.insert(to_system_path(path)); }

void RunBackups::keep(std::string_view path) { saved_.insert(to_system_path(path)); }

}  // namespace platform
