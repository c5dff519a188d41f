// What the extended-memory functions share between their files: the folder's
// files as the directory functions see them, and the sizes they take in the
// HP-41's extended memory.
#pragma once

#include <string>
#include <vector>

namespace zelvan {

// Extended memory holds what a fully equipped HP-41CX holds: its own 124
// registers and two X-Memory modules of 238; each file costs two registers
// more than its size (its name and its header).
inline constexpr int kxmem_registers = 600;
inline constexpr int kxmem_file_overhead = 2;

// A file of extendedmem that the directory lists.
struct xmem_entry {
  std::string name;  // as stored on disk, without the extension (Latin-1)
  char type = 'D';   // 'P' program (.prg), 'D' data (.dat), 'A' ASCII (.asc)
  std::string path;
};

// The data, ASCII and program files of extendedmem, by name without regard
// to case (a file is listed only when its name is one the file functions
// take and it lies inside the folder).
std::vector<xmem_entry> xmem_entries();
// The file of that name and extension ("abc", ".asc"), matched without
// regard to case; "" when there is none.
std::string find_xmem_file(const std::string& name, const std::string& extension);
// The folder itself.
std::string xmem_folder();
// The `data` texts of a data or ASCII file's numbered records (the header
// left out); the current file is read as this instance holds it. False when
// the file is no such store.
bool xmem_file_records(const std::string& path, std::vector<std::string>& records);

// The bytes an ASCII file's records take as the HP-41 keeps them (each
// record its characters and a length byte, one end mark) and the registers
// of seven bytes it takes: at least one a record (CRFLAS of n makes n
// records, the file's size as made), more when its text needs them.
int ascii_file_bytes(const std::vector<std::string>& records);
int ascii_file_registers(const std::vector<std::string>& records);

}  // namespace zelvan
