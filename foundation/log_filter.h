#pragma once
// The log filter file: a small free-form text that opens and closes log levels per channel.
//
//   ; comment            // comment            #directive rest-of-line (ignored)
//   [channel.name]       ["quoted \] name"]    selects the record: "!" global, "*" default
//   e / err / error      w... / i...           kind selector for the next level
//   +N  -N  =N  *  +*  -*                      level lines (see apply_log_filter)
//
// A level line changes the limits of the kind named by the token just before it, or of all
// three kinds when that token was not a kind selector. In the section "*" a level line also
// copies the default record into every channel's entry.
#include <istream>
#include <string>

#include "foundation/log_levels.h"

namespace tovek {

// Reads the filter text and applies every token to the table. Unknown characters are ignored;
// "+=" or "-=" ends the reading with Exception "NOT IMPLEMENTED", which goes out through
// read_log_filter_file() and the opening of the message that started the reading, the tokens
// before it applied. `line`, when given, receives the line (from 1) where the reading ended:
// that of the token it ended at, else of the last token read.
void apply_log_filter(std::istream& in, LogLevelTable& table, int* line = nullptr);

// The filter file that was read, and the line where its reading ended.
struct LogFilterPlace {
    std::string file;  // empty: no filter file was read
    int line = 0;
};

// "<module>.log.ini" ("_tovek.log.ini" when the module path cannot be had).
std::string log_filter_file_name();

// Reads the process's filter file, through the writable-location search for reading (the
// program's folder, then the log's folder under the application data), with the logging
// of the reading thread suspended meanwhile. A missing file changes nothing. An exception
// of the reading leaves the suspension and the lock as they were before it. `place`, when
// given, tells the file read and the line where its reading ended (the exception's too).
void read_log_filter_file(LogFilterPlace* place = nullptr);

}  // namespace tovek
