// Whole files read and written by the calculator's file functions (program,
// trace, key, configuration, flag and register files, listings).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zelvan {

// Reads the whole file. False, with `err` saying why ("F: is a folder",
// "F: cannot read", "F: is too large"), for a folder, a file that cannot be
// read, or one larger than `limit` bytes.
bool readwholefile(const std::string& path, std::string& data, std::string& err,
                   std::size_t limit = std::size_t(64) << 20);

// The lines of a file's text, without their CR LF or LF; an end-of-file
// mark (Ctrl+Z) alone on the last line is no line.
std::vector<std::string> filelines(const std::string& data);

// Replaces the file with `data`: written under a temporary name of this
// process's own beside it and renamed over it, so a failed write never
// leaves half a file where a good one was. False with `err` ("F: cannot
// write" or the system's reason) when it cannot be written.
bool writewholefile(const std::string& path, const std::string& data, std::string& err);

// The process that a temporary file of this program's own naming belongs
// to: the files writewholefile (".tmp-PID"), tempname (".fill.PID.HEX") and
// the store layer (".new-PID") build beside the real ones, with the side
// files SQLite keeps next to them ("-journal", "-wal", "-shm", "-lock").
// 0 for every other name.
long temporaryowner(const std::string& filename);
// Removes the temporary files of processes that no longer run from `dir`
// (not its subfolders): what runs killed in the middle of a write left.
void removedeadtemporaries(const std::string& dir);

// A temporary name beside `path` that no other process uses: files being
// built by parallel first starts never touch each other.
std::string tempname(const std::string& path);
// Puts the finished file `tmp` under the name `path` unless a file already
// stands there (another instance was quicker): nothing is ever replaced.
bool publish(const std::string& tmp, const std::string& path, std::string& err);
// Writes `data` as a new file at `path` unless one is there already: written
// whole under a name of this process's own, then put in place, so instances
// starting at the same moment never see or write half a file.
bool writenewfile(const std::string& path, const void* data, size_t size, std::string& err);

}  // namespace zelvan
