// The X-Functions' directory of extended memory: EMDIR lists the files,
// EMDIRX names one, EMROOM and FLSIZE give the room left and a file's size.
// Sizes are counted in HP-41 registers of seven bytes, so programs written
// for an HP-41CX that check for room before making a file keep working.
#include <cstdio>

#include "base/host.h"
#include "base/textfiles.h"
#include "base/textutil.h"
#include "operations/alphafns.h"
#include "operations/printer.h"
#include "operations/stack.h"
#include "operations/xmem.h"
#include "operations/xmemfiles.h"
#include "state/calcstate.h"

namespace zelvan {

namespace {

const char* const kfile_not_found = "FL NOT FOUND";

bool is_number_step(const std::string& t) {
  if (t.empty()) return false;
  const char c = t[0] == '-' ? (t.size() > 1 ? t[1] : 0) : t[0];
  return (c >= '0' && c <= '9') || c == '.' || c == 'E';
}

// The bytes an HP-41 gives a step, as near as its text tells: a number a
// byte a character, a text its characters and one more, a global label its
// name and four, XEQ and GTO of a name the name and two, END three, a
// function with a parameter two, any other one.
int step_bytes(const std::string& step) {
  const std::string t = trim(step);
  if (t.empty()) return 0;
  const size_t quote = t.find('"');
  if (t == "END" || t == ".END.") return 3;
  if (quote != std::string::npos) {
    const int text = int(t.size() - quote) - 2 > 0 ? int(t.size() - quote) - 2 : 0;
    if (t.starts_with("LBL")) return text + 4;
    if (t.starts_with("XEQ") || t.starts_with("GTO")) return text + 2;
    return text + 1;
  }
  if (is_number_step(t)) return int(t.size());
  return t.find(' ') != std::string::npos ? 2 : 1;
}

// A program file's registers: its steps' bytes and the END it ends with.
int program_registers(const std::string& path) {
  std::string data, err;
  if (!readwholefile(path, data, err)) return 0;
  int bytes = 3;
  for (const std::string& l : filelines(data)) bytes += step_bytes(l);
  return (bytes + 6) / 7;
}

// The registers a file takes, its name and header not counted.
int file_registers(const xmem_entry& e) {
  if (e.type == 'P') return program_registers(e.path);
  std::vector<std::string> records;
  if (!xmem_file_records(e.path, records)) return 0;
  return e.type == 'A' ? ascii_file_registers(records) : int(records.size());
}

int free_registers(const std::vector<xmem_entry>& entries) {
  int used = 0;
  for (const xmem_entry& e : entries) used += file_registers(e) + kxmem_file_overhead;
  return used >= kxmem_registers ? 0 : kxmem_registers - used;
}

// The name as the directory shows it: upper case, padded to seven.
std::string directory_name(const std::string& name) {
  std::string n = to_upper(name);
  if (n.size() < 7) n.resize(7, ' ');
  return n;
}

// «ABC     D010»: the name, a blank, the type and the size in three digits.
std::string directory_line(const xmem_entry& e) {
  char size[16];
  std::snprintf(size, sizeof size, "%03d", file_registers(e));
  return directory_name(e.name).substr(0, 7) + " " + e.type + size;
}

void recall_into_x(const std::string& text) {
  if (cs.lift_enabled) lift_stack();
  set_stack_text(stack_register::x, text);
}

}  // namespace

// Each file shows for the catalogue pause, and prints when the printer is
// open; the room left then comes into X.
outcome list_directory(const argument&) {
  const std::vector<xmem_entry> entries = xmem_entries();
  if (entries.empty()) {
    cs.message_text = "DIR EMPTY";
    cs.message_shown = true;
  }
  for (const xmem_entry& e : entries) {
    const std::string line = directory_line(e);
    cs.display_text = line;
    print_module_line(line);
    current_host().run_progress();
    pause_for_count(cs.catalogue_pause);
  }
  recall_into_x(std::to_string(free_registers(entries)));
  return outcome::ok();
}

// The n-th file: its name into alpha, its type into X ("PR", "DA", "AS");
// past the last file alpha is empty and X 0.
outcome directory_entry(const argument&) {
  const value& x = stack_value(stack_register::x);
  if (x.is_alpha()) return outcome::fail("ALPHA DATA");
  const decimal n = x.number().abs().floor();
  if (n < decimal(1) || n >= decimal(1000)) return outcome::fail(kdataerror);
  const std::vector<xmem_entry> entries = xmem_entries();
  const size_t k = size_t(n.toint());
  set_stack_value(stack_register::l, x);
  if (k > entries.size()) {
    set_alpha_text("");
    set_stack_text(stack_register::x, "0");
    return outcome::ok();
  }
  const xmem_entry& e = entries[k - 1];
  set_alpha_text(directory_name(e.name));
  set_stack_value(stack_register::x, value::alpha(e.type == 'P' ? "PR" : e.type == 'D' ? "DA" : "AS"));
  return outcome::ok();
}

// Zelvan's ASCII files grow as records are added, so the room in one is
// what extended memory still lets it take: the characters of every
// register not held by another file, less what its records use.
outcome ascii_room(const argument&) {
  const std::string& c = cs.current_xmem_file;
  if (c.size() <= 4) return outcome::fail(kfile_not_found);
  if (to_upper(c.substr(c.size() - 4)) != ".ASC") return outcome::fail("FL TYPE ERR");
  const std::string path = find_xmem_file(c.substr(0, c.size() - 4), ".asc");
  std::vector<std::string> records;
  if (path.empty() || !xmem_file_records(path, records)) return outcome::fail(kfile_not_found);
  int others = 0;
  for (const xmem_entry& e : xmem_entries())
    if (e.path != path) others += file_registers(e) + kxmem_file_overhead;
  const int registers = kxmem_registers - others - kxmem_file_overhead;
  const int room = 7 * registers - ascii_file_bytes(records);
  recall_into_x(std::to_string(room > 0 ? room : 0));
  return outcome::ok();
}

outcome extended_memory_room(const argument&) {
  recall_into_x(std::to_string(free_registers(xmem_entries())));
  return outcome::ok();
}

// The named file (the data file, the ASCII file, then the program file of
// that name), or the current file when alpha is empty.
outcome file_size(const argument&) {
  std::string name = alpha_trimmed();
  std::vector<std::pair<std::string, char>> kinds = {{".dat", 'D'}, {".asc", 'A'}, {".prg", 'P'}};
  if (name.empty()) {
    const std::string& c = cs.current_xmem_file;
    if (c.size() <= 4) return outcome::fail(kfile_not_found);
    name = c.substr(0, c.size() - 4);
    const std::string ext = to_upper(c.substr(c.size() - 4));
    kinds = {{ext == ".ASC" ? ".asc" : ".dat", ext == ".ASC" ? 'A' : 'D'}};
  }
  for (const auto& [extension, type] : kinds) {
    const std::string path = find_xmem_file(name, extension);
    if (path.empty()) continue;
    recall_into_x(std::to_string(file_registers(xmem_entry{name, type, path})));
    return outcome::ok();
  }
  return outcome::fail(kfile_not_found);
}

}  // namespace zelvan
