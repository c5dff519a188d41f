// The extended-memory file functions and PACK. A file is a store in the
// folder extendedmem with the fields register, length and data; its first
// record is the header, whose data is the file pointer, and the records
// after it are numbered "000", "001", ... without gaps. The current file is
// the store extmem; every operation writes through to it.
#include "operations/xmem.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "operations/alphafns.h"
#include "base/digits.h"
#include "operations/registers.h"
#include "operations/stack.h"
#include "operations/xmemfiles.h"
#include "base/textfiles.h"
#include "state/programmemory.h"

namespace zelvan {

namespace fs = std::filesystem;

namespace {

constexpr int kmax_records = 1000;
// A record's text: character positions have three digits.
constexpr int kmax_text = 999;

const char* const knonexistent = "NONEXISTENT";
const char* const kduplicate_file = "DUP FL";
const char* const kfile_not_found = "FL NOT FOUND";
const char* const kwrong_file_type = "FL TYPE ERR";
const char* const kend_of_file = "END OF FL";
const char* const kend_of_record = "END OF REC";
const char* const kno_room = "NO ROOM";

// A failing file function leaves the lift as it was, as every HP-41 error
// does.
outcome fail_enabling_lift(std::string message) { return outcome::fail(std::move(message)); }

const std::vector<fielddef>& file_fields() {
  static const std::vector<fielddef> f = {
      {"register", fieldkind::text, 3, 0},
      {"length", fieldkind::text, 3, 0},
      {"data", fieldkind::text, kmax_text, 0},
  };
  return f;
}

std::string lower_case(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

std::string three_digits(long n) {
  char b[24];
  std::snprintf(b, sizeof b, "%03ld", n);
  return b;
}

std::string files_folder() { return working_path("extendedmem"); }

// The file of that name and extension in extendedmem, matched without regard
// to case; "" when there is none.
std::string find_file(const std::string& name, const std::string& extension) {
  if (!is_valid_file_name(name)) return "";
  const std::string wanted = to_upper(latin1_to_utf8(name) + extension);
  std::error_code ec;
  for (fs::directory_iterator it(files_folder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    // Only a regular file, and a link only when it stays inside the folder.
    if (to_upper(n) == wanted && !fileinside(files_folder(), n).empty()) return it->path().string();
  }
  return "";
}

bool is_file_store(store& s) {
  return s.hasfield("register") && s.hasfield("length") && s.hasfield("data") && s.count() >= 1;
}

void close_file_window() {
  if (!cs.open[sidewindow::xmem_file]) return;
  current_host().window(sidewindow::xmem_file, windowaction::close);
  cs.open[sidewindow::xmem_file] = false;
}

// Makes the file at `path` the current file under the name `current`
// (lower case, with its extension). A file that is not a valid store leaves
// the current file as it was.
outcome make_current(const std::string& path, const std::string& current) {
  {
    store probe("probe");
    std::string err;
    if (!probe.open(path, false, err) || !is_file_store(probe)) return outcome::fail(knonexistent);
  }
  close_file_window();
  std::string err;
  // Opening closes the previous file, which would drop what it has not
  // written yet.
  if (db::xmem_file.isopen() && !db::xmem_file.flush(err)) return outcome::fail(knonexistent);
  if (!db::xmem_file.open(path, false, err)) {
    cs.current_xmem_file = "";
    setconfigvalue(cfg::xmem_file, "");
    return outcome::fail(knonexistent);
  }
  cs.current_xmem_file = current;
  setconfigvalue(cfg::xmem_file, current);
  return outcome::ok();
}

// --- the current file -------------------------------------------------------

struct current_file {
  store& file = db::xmem_file;
  int register_field = -1, length_field = -1, data_field = -1;
  std::vector<int> records;  // store record numbers: records[0] is the header

  // False when there is no current file.
  bool load() {
    records.clear();
    if (cs.current_xmem_file.empty() || !file.isopen()) return false;
    register_field = file.fieldindex("register");
    length_field = file.fieldindex("length");
    data_field = file.fieldindex("data");
    if (register_field < 0 || length_field < 0 || data_field < 0) return false;
    for (file.go_first(); !file.at_end(); file.skip()) records.push_back(file.record_number());
    return !records.empty();
  }

  int record_count() const { return int(records.size()) - 1; }
  std::string kind() const {
    const std::string& n = cs.current_xmem_file;
    return to_upper(n.size() >= 3 ? n.substr(n.size() - 3) : "");
  }
  bool is_ascii() const { return kind() == "ASC"; }
  bool is_data() const { return kind() == "DAT"; }

  std::string pointer_text() { return file.raw_in(records[0], data_field); }
  void set_pointer(const std::string& p) { file.set_in(records[0], data_field, p); }

  // The position (1-based among the numbered records) of record `n`, 0
  // when there is none.
  int position_of(long n) {
    if (n < 0 || n >= kmax_records) return 0;
    const std::string wanted = three_digits(n);
    for (int i = 1; i < int(records.size()); ++i)
      if (trim(file.raw_in(records[i], register_field)) == wanted) return i;
    return 0;
  }

  long number_at(int i) { return digits_as_long(trim(file.raw_in(records[i], register_field))); }
  std::string data_at(int i) { return file.raw_in(records[i], data_field); }
  std::string text_at(int i) { return trim(data_at(i)); }
  // An ASCII record's text, with its length.
  void set_text(int i, const std::string& t) {
    std::string v = t.substr(0, kmax_text);
    file.set_in(records[i], data_field, v);
    file.set_in(records[i], length_field, three_digits(long(v.size())));
  }
  void set_data(int i, const std::string& v) { file.set_in(records[i], data_field, v); }

  void append(long number, const std::string& length, const std::string& value) {
    file.appendblank();
    file.set(register_field, three_digits(number));
    file.set(length_field, length);
    file.set(data_field, value);
    records.push_back(file.record_number());
  }

  void renumber_from(int from) {
    for (int i = from; i < int(records.size()); ++i) file.set_in(records[i], register_field, three_digits(i - 1));
  }

  void remove_at(int i) {
    file.go(records[i]);
    file.remove();
    file.compact();
    load();
  }

  // Drops the numbered records from position `from` on.
  void drop_from(int from) {
    if (from >= int(records.size())) return;
    for (int i = from; i < int(records.size()); ++i) {
      file.go(records[i]);
      file.remove();
    }
    file.compact();
    load();
  }
};

// The pointer: the record (integer part) and the character position (the
// first three decimals).
struct file_pointer {
  long record = -1;
  int character = 0;
};

file_pointer read_pointer(const std::string& text) {
  file_pointer p;
  split_number d = split_at_point(text, 9);
  if (d.negative) return p;
  p.record = digits_as_long(d.whole);
  p.character = int(digits_as_long(d.frac.substr(0, 3)));
  return p;
}

// «3.012»: record and character as the character functions write the pointer.
std::string record_and_character(long record, long character) {
  return std::to_string(record) + "." + three_digits(character);
}

// The name in alpha for the functions that create or select a file.
bool name_from_alpha(std::string& name) {
  name = lower_case(alpha_trimmed());
  return !name.empty();
}

long count_from_x() {
  const decimal& x = stack_value(stack_register::x).number();
  if (!(x >= decimal(1))) return 0;
  return x >= decimal(2000000000) ? 2000000000L : long(x.floor().toint());
}

// CRFLAS and CRFLD.
outcome create_file(const char* extension) {
  std::string name;
  if (!name_from_alpha(name)) return outcome::ok();
  // A hidden name makes a file no catalogue shows and PURFL cannot find.
  if (name[0] == '.') return outcome::fail("NAME ERR");
  if (!is_valid_file_name(name)) return outcome::fail(knonexistent);
  if (!find_file(name, ".asc").empty() || !find_file(name, ".dat").empty()) return outcome::fail(kduplicate_file);
  const long n = count_from_x();
  if (n > kmax_records) return outcome::fail(kno_room);
  const bool ascii = std::string_view(extension) == ".asc";
  const std::string current = name + extension;
  const std::string path = files_folder() + "/" + latin1_to_utf8(current);
  // The file appears whole, header and records, or not at all: a process
  // killed meanwhile leaves no empty file under the name.
  std::vector<std::vector<std::string>> rows;
  rows.reserve(size_t(n) + 1);
  rows.push_back({"", "", "0"});
  for (long k = 0; k < n; ++k) rows.push_back({three_digits(k), ascii ? "000" : "", ascii ? "" : "0"});
  std::string err;
  store s("new");
  if (!s.create(path, file_fields(), rows, err)) {
    for (const char* why : {"disk full", "file size limit reached"})
      if (err.ends_with(std::string(": ") + why)) return outcome::fail(why);
    return outcome::fail(knonexistent);
  }
  return make_current(path, current);
}

// RCLPTA of a name: the .dat file, then the .asc file, when they exist,
// each made current with its pointer put in X.
outcome recall_pointer_of(const std::string& name) {
  if (find_file(name, ".dat").empty() && find_file(name, ".asc").empty()) return outcome::fail(kfile_not_found);
  for (const char* extension : {".dat", ".asc"}) {
    std::string p = find_file(name, extension);
    if (p.empty()) continue;
    outcome made = make_current(p, name + extension);
    if (made.failed()) return made;
    current_file f;
    if (!f.load()) return outcome::fail(knonexistent);
    set_stack_text(stack_register::x, f.pointer_text());
  }
  return outcome::ok();
}

// GETR and SAVER: a name in alpha selects that file first; X stays.
outcome select_file_from_alpha() {
  std::string name;
  if (!name_from_alpha(name)) return outcome::ok();
  const std::string x = stack_value(stack_register::x).text();
  outcome selected = recall_pointer_of(name);
  set_stack_text(stack_register::x, x);
  return selected;
}

// SEEKPT on the current file.
outcome seek_in_current_file() {
  current_file f;
  if (!f.load()) return outcome::fail(knonexistent);
  const std::string x = stack_value(stack_register::x).text();
  file_pointer p = read_pointer(x);
  int i = f.position_of(p.record);
  if (!i) return outcome::fail(kend_of_file);
  if (f.is_ascii() && p.character > int(f.text_at(i).size())) return outcome::fail(kend_of_record);
  f.set_pointer(trim(x));
  return outcome::ok();
}

// The first steps of GETR and SAVER: the file named in alpha, if any,
// becomes current; it must be a data file, and SAVER needs a record for
// every data register.
outcome data_file_ready(bool saving) {
  outcome selected = select_file_from_alpha();
  if (selected.failed()) return selected;
  current_file f;
  if (!f.load()) return outcome::fail(knonexistent);
  if (!f.is_data()) return outcome::fail(kwrong_file_type);
  if (saving && f.record_count() < regcount()) return outcome::fail(kend_of_file);
  return outcome::ok();
}

// An error of GETR or SAVER leaves the lift as it was unless a name was
// given, whose RCLPTA has already enabled it.
outcome copy_whole_file(bool saving) {
  const bool named = !alpha_trimmed().empty();
  outcome ready = data_file_ready(saving);
  if (ready.failed()) return named ? fail_enabling_lift(ready.message) : ready;
  current_file f;
  f.load();
  const int registers = regcount();
  if (saving) {
    for (int k = 0; k < registers; ++k) f.set_data(k + 1, trim(register_value(k).text()));
  } else {
    for (int k = 0; k < f.record_count() && k < registers; ++k)
      set_register_value(k, 0, value::decode(f.text_at(k + 1)));
  }
  f.set_pointer(std::to_string(f.record_count()));
  return outcome::ok();
}

// GETRX and SAVERX: bbb.eee in X, from the pointer's record on.
outcome copy_register_block(bool to_file) {
  current_file f;
  if (!f.load()) return outcome::fail(knonexistent);
  if (!f.is_data()) return outcome::fail(kwrong_file_type);
  split_number d = split_at_point(stack_value(stack_register::x).text(), 9);
  long first = d.negative ? 0 : digits_as_long(d.whole);
  long last = d.negative ? -1 : digits_as_long(d.frac.substr(0, 3));
  int i = f.position_of(read_pointer(f.pointer_text()).record);
  const long registers = regcount();
  for (long n = first, reg = first; n <= last && i >= 1 && i <= f.record_count() && reg < registers;
       ++n, ++i, ++reg) {
    if (to_file)
      f.set_data(i, trim(register_value(int(reg)).text()));
    else
      set_register_value(int(reg), 0, value::decode(f.text_at(i)));
  }
  return outcome::ok();
}

// The record under the pointer of the current ASCII file, for the
// character functions: `index` is 0 when the pointer names no record.
outcome character_record(current_file& f, file_pointer& p, int& index) {
  index = 0;
  if (!f.load()) return outcome::fail(knonexistent);
  if (!f.is_ascii()) return outcome::fail(kwrong_file_type);
  p = read_pointer(f.pointer_text());
  index = f.position_of(p.record);
  return outcome::ok();
}

// ARCLREC and GETREC: 24 characters of the pointer's record from its
// character on, appended to alpha or replacing it; the pointer moves past
// what alpha took.
outcome read_record_into_alpha(bool replace) {
  current_file f;
  if (!f.load()) return fail_enabling_lift(knonexistent);
  file_pointer p = read_pointer(f.pointer_text());
  int i = f.position_of(p.record);
  if (!i) {
    if (p.record >= 0) f.set_pointer(record_and_character(p.record, p.character));
    if (replace) set_alpha_text("");
    return outcome::ok();
  }
  const std::string d = f.data_at(i);
  const std::string piece = size_t(p.character) < d.size() ? d.substr(size_t(p.character), 24) : "";
  long grown;
  if (replace) {
    set_alpha_text(piece);
    grown = long(alpha_trimmed().size());
  } else {
    const long before = long(alpha_trimmed().size());
    set_alpha_text(alpha_trimmed() + piece);
    grown = long(alpha_trimmed().size()) - before;
  }
  f.set_pointer(record_and_character(p.record, p.character + grown));
  return outcome::ok();
}

}  // namespace

bool is_valid_file_name(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 32 || c == '/' || c == '\\' || c == ':' || c == 127) return false;
  return true;
}

void reopen_current_file() {
  const std::string name = cs.current_xmem_file;
  if (name.empty()) return;
  std::string path;
  if (is_valid_file_name(name)) {
    path = files_folder() + "/" + latin1_to_utf8(name);
    if (fileinside(files_folder(), latin1_to_utf8(name)).empty()) path.clear();
  }
  std::string err;
  if (path.empty() || !db::xmem_file.open(path, false, err) || !is_file_store(db::xmem_file)) {
    db::xmem_file.close();
    cs.current_xmem_file = "";
  }
}

// Of CRFLAS's errors only DUP FL has ever enabled the lift.
outcome create_ascii_file(const argument&) {
  outcome created = create_file(".asc");
  if (created.failed() && created.message == kduplicate_file) return fail_enabling_lift(created.message);
  return created;
}

outcome create_data_file(const argument&) {
  outcome created = create_file(".dat");
  return created.failed() ? fail_enabling_lift(created.message) : created;
}

outcome purge_file(const argument&) {
  const std::string name = alpha_trimmed();
  std::vector<std::string> found;
  for (const char* extension : {".dat", ".asc", ".prg"}) {
    std::string p = find_file(name, extension);
    if (!p.empty()) found.push_back(p);
  }
  if (found.empty()) return fail_enabling_lift(kfile_not_found);
  std::error_code ec;
  for (const std::string& p : found) {
    // The current file goes with its store: nothing may be written to a
    // file that no longer exists.
    if (db::xmem_file.isopen() && fs::equivalent(p, db::xmem_file.path(), ec)) {
      close_file_window();
      db::xmem_file.close();
      cs.current_xmem_file = "";
      setconfigvalue(cfg::xmem_file, "");
    }
    fs::remove(p, ec);
    for (const char* side : {"-lock", "-wal", "-shm"}) fs::remove(p + side, ec);
  }
  return outcome::ok();
}

outcome resize_file(const argument&) {
  current_file f;
  if (!f.load()) return outcome::fail(knonexistent);
  const long wanted = count_from_x();
  if (wanted > kmax_records) return outcome::fail(kno_room);
  const int n = f.record_count();
  if (wanted > n) {
    for (long k = n; k < wanted; ++k) f.append(k, f.is_ascii() ? "000" : "", f.is_ascii() ? "" : "0");
  } else if (wanted < n) {
    f.drop_from(int(wanted) + 1);
  }
  return outcome::ok();
}

outcome clear_file(const argument&) {
  current_file f;
  if (!f.load()) return fail_enabling_lift(knonexistent);
  f.drop_from(1);
  return outcome::ok();
}

outcome seek_pointer(const argument&) {
  outcome sought = seek_in_current_file();
  return sought.failed() ? fail_enabling_lift(sought.message) : sought;
}

// The .dat file and then the .asc file of the name, each made current and
// sought in turn, so that with both present the ASCII file ends current; a
// failed seek in the first does not keep the second from being sought.
outcome seek_pointer_by_name(const argument&) {
  std::string name;
  if (!name_from_alpha(name)) return outcome::ok();
  const std::string dat = find_file(name, ".dat"), asc = find_file(name, ".asc");
  if (dat.empty() && asc.empty()) return fail_enabling_lift(kfile_not_found);
  outcome result = outcome::ok();
  for (const auto& [path, extension] : {std::pair{dat, ".dat"}, std::pair{asc, ".asc"}}) {
    if (path.empty()) continue;
    outcome made = make_current(path, name + extension);
    if (made.failed()) return fail_enabling_lift(made.message);
    outcome sought = seek_in_current_file();
    if (sought.failed()) result = sought;
  }
  return result.failed() ? fail_enabling_lift(result.message) : result;
}

outcome recall_pointer(const argument&) {
  current_file f;
  if (!f.load()) return outcome::fail(knonexistent);
  set_stack_text(stack_register::x, trim(f.pointer_text()));
  return outcome::ok();
}

outcome recall_pointer_by_name(const argument&) {
  std::string name;
  if (!name_from_alpha(name)) return outcome::ok();
  outcome recalled = recall_pointer_of(name);
  return recalled.failed() ? fail_enabling_lift(recalled.message) : recalled;
}

// GETX lifts the stack whatever the lift says.
outcome get_file_register(const argument&) {
  current_file f;
  if (!f.load()) return fail_enabling_lift(knonexistent);
  file_pointer p = read_pointer(f.pointer_text());
  int i = f.position_of(p.record);
  if (!i) return fail_enabling_lift(kend_of_file);
  lift_for_recall();
  set_stack_text(stack_register::x, f.text_at(i));
  f.set_pointer(std::to_string(p.record + 1));
  return outcome::ok();
}

outcome save_x_to_file(const argument&) {
  current_file f;
  if (!f.load()) return fail_enabling_lift(knonexistent);
  file_pointer p = read_pointer(f.pointer_text());
  int i = f.position_of(p.record);
  if (!i) return fail_enabling_lift(kend_of_file);
  f.set_data(i, trim(stack_value(stack_register::x).text()));
  f.set_pointer(std::to_string(p.record + 1));
  return outcome::ok();
}

outcome get_all_registers(const argument&) { return copy_whole_file(false); }
outcome save_all_registers(const argument&) { return copy_whole_file(true); }

outcome get_register_block(const argument&) { return copy_register_block(false); }
outcome save_register_block(const argument&) { return copy_register_block(true); }

outcome append_record(const argument&) {
  current_file f;
  if (!f.load()) return outcome::fail(knonexistent);
  long number = 0;
  if (f.record_count() > 0) number = f.number_at(f.record_count()) + 1;
  if (f.record_count() >= kmax_records || number >= kmax_records) return outcome::fail(kno_room);
  const std::string a = alpha_trimmed().substr(0, kmax_text);
  f.append(number, three_digits(long(a.size())), a);
  f.set_pointer(three_digits(number) + ".000");
  return outcome::ok();
}

outcome insert_record(const argument&) {
  current_file f;
  if (!f.load()) return outcome::fail(knonexistent);
  int i = f.position_of(read_pointer(f.pointer_text()).record);
  if (!i) return outcome::fail(kend_of_file);
  if (f.record_count() >= kmax_records) return outcome::fail(kno_room);
  // A new last record, then every record from the pointer's on moved one
  // place back into it.
  f.append(f.record_count(), "000", "");
  for (int k = f.record_count(); k > i; --k) {
    f.file.set_in(f.records[k], f.data_field, f.file.raw_in(f.records[k - 1], f.data_field));
    f.file.set_in(f.records[k], f.length_field, f.file.raw_in(f.records[k - 1], f.length_field));
  }
  f.set_text(i, alpha_trimmed());
  f.renumber_from(i);
  return outcome::ok();
}

outcome delete_record(const argument&) {
  current_file f;
  if (!f.load()) return fail_enabling_lift(knonexistent);
  int i = f.position_of(read_pointer(f.pointer_text()).record);
  if (!i) return outcome::ok();
  f.remove_at(i);
  f.renumber_from(i);
  return outcome::ok();
}

outcome append_characters(const argument&) {
  current_file f;
  file_pointer p;
  int i;
  outcome found = character_record(f, p, i);
  if (found.failed()) return fail_enabling_lift(found.message);
  if (!i) return outcome::ok();
  f.set_text(i, f.text_at(i) + alpha_trimmed());
  f.set_pointer(record_and_character(p.record, long(f.text_at(i).size())));
  return outcome::ok();
}

outcome insert_characters(const argument& a) {
  current_file f;
  file_pointer p;
  int i;
  outcome found = character_record(f, p, i);
  if (found.failed()) return fail_enabling_lift(found.message);
  if (!i) return outcome::ok();
  const std::string t = f.text_at(i);
  if (size_t(p.character) >= t.size()) return append_characters(a);
  f.set_text(i, t.substr(0, size_t(p.character)) + alpha_trimmed() + t.substr(size_t(p.character)));
  const long added = long(f.text_at(i).size()) - long(t.size());
  f.set_pointer(record_and_character(p.record, p.character + added));
  return outcome::ok();
}

outcome delete_characters(const argument&) {
  current_file f;
  file_pointer p;
  int i;
  outcome found = character_record(f, p, i);
  if (found.failed()) return fail_enabling_lift(found.message);
  if (!i) return outcome::ok();
  std::string t = f.text_at(i);
  const decimal count = stack_value(stack_register::x).number().floor();
  if (count > decimal(0) && size_t(p.character) < t.size())
    t.erase(size_t(p.character), count < decimal((long long)t.size()) ? size_t(count.toint()) : t.size());
  f.set_text(i, t);
  return outcome::ok();
}

outcome append_record_to_alpha(const argument&) { return read_record_into_alpha(false); }
outcome get_record_into_alpha(const argument&) { return read_record_into_alpha(true); }

outcome find_in_file(const argument&) {
  current_file f;
  if (!f.load()) return outcome::fail(knonexistent);
  const std::string wanted = alpha_trimmed();
  for (int i = 1; i <= f.record_count(); ++i) {
    size_t at = rtrim(f.data_at(i)).find(wanted);
    if (at == std::string::npos) continue;
    char b[32];
    std::snprintf(b, sizeof b, "%7s", record_and_character(f.number_at(i), long(at)).c_str());
    f.set_pointer(b);
    set_stack_text(stack_register::x, b);
    return outcome::ok();
  }
  set_stack_text(stack_register::x, "-1");
  return outcome::ok();
}

outcome load_file_as_program(const argument&) {
  current_file f;
  if (!f.load()) return outcome::fail(knonexistent);
  store& t = db::program;
  int n = stepcount();
  int from = 0;
  for (int k = n; k >= 1 && !from; --k)
    if (begins_with(to_upper(steplinetext(k)), "LBL \"")) from = k;
  if (from == 0) from = 1;
  if (n >= from) {
    t.go(from);
    deletesteps(n - from + 1);
  }
  // Each new step goes after the last.
  auto append_step = [&](const std::string& text) {
    int last = stepcount();
    if (last > 0) t.go(last);
    insertstep(text);
  };
  std::string name = to_upper(cs.current_xmem_file);
  name = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
  append_step("LBL \"" + name + "\"");
  const int label = stepcount();
  for (int i = 1; i <= f.record_count(); ++i) append_step(f.text_at(i));
  t.go(label);
  progchanged();
  return outcome::ok();
}

// Refused while other instances run; the refusal is a message box, not a
// calculator error.
outcome pack_program_memory(const argument&) {
  if (refusedwithinstances()) return outcome::ok();
  store& t = db::program;
  std::string err;
  if (!t.flush(err) || !t.reopen(true, err)) {
    instancesmessage();
    return outcome::ok();
  }
  t.compact();
  bool packed = t.flush(err);
  if (!packed) t.discard();
  if (cs.open[sidewindow::program]) current_host().window(sidewindow::program, windowaction::close);
  cs.display_text = "PACKING";
  current_host().redraw();
  current_host().pause_ns(cs.command_pause * 10);
  std::string reopen_err;
  t.reopen(false, reopen_err);
  t.go(1);
  progchanged();
  return packed ? outcome::ok() : outcome::fail(knonexistent);
}

// --- what the directory functions and the mass-storage copies share --------

std::string xmem_folder() { return files_folder(); }

std::string find_xmem_file(const std::string& name, const std::string& extension) {
  return find_file(name, extension);
}

std::vector<xmem_entry> xmem_entries() {
  std::vector<xmem_entry> r;
  std::error_code ec;
  for (fs::directory_iterator it(files_folder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    const std::string upper = to_upper(file);
    char type = 0;
    if (upper.ends_with(".DAT")) type = 'D';
    else if (upper.ends_with(".ASC")) type = 'A';
    else if (upper.ends_with(".PRG")) type = 'P';
    if (!type) continue;
    const std::string name = utf8_to_latin1(file.substr(0, file.size() - 4));
    // The same files the file functions would find by that name.
    if (!is_valid_file_name(name) || fileinside(files_folder(), file).empty()) continue;
    r.push_back({name, type, it->path().string()});
  }
  std::sort(r.begin(), r.end(), [](const xmem_entry& a, const xmem_entry& b) {
    const std::string ua = to_upper(a.name), ub = to_upper(b.name);
    return ua != ub ? ua < ub : a.type < b.type;
  });
  return r;
}

bool xmem_file_records(const std::string& path, std::vector<std::string>& records) {
  records.clear();
  std::error_code ec;
  if (db::xmem_file.isopen() && fs::equivalent(path, db::xmem_file.path(), ec)) {
    current_file f;
    if (!f.load()) return false;
    for (int i = 1; i <= f.record_count(); ++i) records.push_back(f.data_at(i));
    return true;
  }
  store probe("probe");
  std::string err;
  if (!probe.open(path, false, err) || !is_file_store(probe)) return false;
  const int data = probe.fieldindex("data");
  bool header = true;
  for (probe.go_first(); !probe.at_end(); probe.skip()) {
    if (!header) records.push_back(probe.raw(data));
    header = false;
  }
  probe.close();
  return true;
}

int ascii_file_bytes(const std::vector<std::string>& records) {
  int bytes = 1;
  for (const std::string& r : records) bytes += int(trim(r).size()) + 1;
  return bytes;
}

int ascii_file_registers(const std::vector<std::string>& records) {
  return std::max(int(records.size()), (ascii_file_bytes(records) + 6) / 7);
}

namespace {

// The ASCII file and the text file that SAVEAS and GETAS copy between:
// "NAME" names both, "FROM,TO" the ASCII file and the text file, an empty
// alpha the current file and a text file of its name.
bool mass_storage_names(std::string& ascii, std::string& text) {
  std::string a = alpha_trimmed();
  a.erase(std::remove(a.begin(), a.end(), '\0'), a.end());
  const size_t comma = a.find(',');
  ascii = lower_case(trim(a.substr(0, comma)));
  text = comma == std::string::npos ? ascii : lower_case(trim(a.substr(comma + 1)));
  if (ascii.empty()) {
    const std::string& c = cs.current_xmem_file;
    if (c.size() <= 4) return false;
    ascii = c.substr(0, c.size() - 4);
    if (text.empty()) text = ascii;
  }
  return is_valid_file_name(ascii) && is_valid_file_name(text);
}

// The named ASCII file made current, for SAVEAS and GETAS.
outcome current_ascii_file(const std::string& name) {
  const std::string asc = find_file(name, ".asc");
  if (asc.empty()) return outcome::fail(find_file(name, ".dat").empty() ? kfile_not_found : kwrong_file_type);
  if (to_upper(cs.current_xmem_file) == to_upper(name + ".asc")) return outcome::ok();
  return make_current(asc, name + ".asc");
}

}  // namespace

// The text file is written whole (a temporary file renamed over the old
// one), one record a line.
outcome save_ascii_file(const argument&) {
  std::string ascii, text;
  if (!mass_storage_names(ascii, text)) return outcome::fail(alpha_trimmed().empty() ? kfile_not_found : "NAME ERR");
  outcome made = current_ascii_file(ascii);
  if (made.failed()) return made;
  current_file f;
  if (!f.load()) return outcome::fail(kfile_not_found);
  std::string data;
  for (int i = 1; i <= f.record_count(); ++i) data += latin1_to_utf8(f.text_at(i)) + "\r\n";
  std::string path = find_file(text, ".txt");
  if (path.empty()) path = files_folder() + "/" + latin1_to_utf8(text) + ".txt";
  std::string err;
  if (!writewholefile(path, data, err)) return outcome::fail(knonexistent);
  return outcome::ok();
}

// The records are read and checked whole before the file changes; those
// past the last record a file may hold are not taken (END OF FL).
outcome get_ascii_file(const argument&) {
  std::string ascii, text;
  if (!mass_storage_names(ascii, text)) return outcome::fail(alpha_trimmed().empty() ? kfile_not_found : "NAME ERR");
  const std::string path = find_file(text, ".txt");
  if (path.empty()) return outcome::fail(kfile_not_found);
  std::string data, err;
  if (!readwholefile(path, data, err)) return outcome::fail(kfile_not_found);
  std::vector<std::string> lines;
  for (const std::string& l : filelines(data)) {
    std::string t = utf8_to_latin1(l);
    for (char& c : t)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    if (t.size() > size_t(kmax_text)) return outcome::fail("REC TOO LONG");
    lines.push_back(trim(t));
  }
  outcome made = current_ascii_file(ascii);
  if (made.failed()) return made;
  current_file f;
  if (!f.load()) return outcome::fail(kfile_not_found);
  f.drop_from(1);
  const bool too_many = lines.size() > size_t(kmax_records);
  for (size_t k = 0; k < lines.size() && k < size_t(kmax_records); ++k)
    f.append(long(k), three_digits(long(lines[k].size())), lines[k]);
  f.set_pointer("0");
  return too_many ? outcome::fail(kend_of_file) : outcome::ok();
}

outcome open_ascii_file_for_editing(std::vector<std::string>& records) {
  records.clear();
  std::string name = lower_case(alpha_trimmed());
  if (name.empty()) {
    const std::string& c = cs.current_xmem_file;
    if (c.empty()) return outcome::fail(kfile_not_found);
    if (to_upper(c.size() >= 3 ? c.substr(c.size() - 3) : "") != "ASC") return outcome::fail(kwrong_file_type);
    name = c.substr(0, c.size() - 4);
  }
  if (!is_valid_file_name(name)) return outcome::fail("NAME ERR");
  outcome made = current_ascii_file(name);
  if (made.failed()) return made;
  current_file f;
  if (!f.load()) return outcome::fail(kfile_not_found);
  for (int i = 1; i <= f.record_count(); ++i) records.push_back(f.text_at(i));
  return outcome::ok();
}

void write_ascii_record(int index, const std::string& text) {
  current_file f;
  if (!f.load() || !f.is_ascii() || index < 0 || index >= f.record_count()) return;
  f.set_text(index + 1, text);
}

void rewrite_ascii_file(const std::vector<std::string>& records) {
  current_file f;
  if (!f.load() || !f.is_ascii()) return;
  f.drop_from(1);
  for (size_t k = 0; k < records.size() && k < size_t(kmax_records); ++k) {
    const std::string t = records[k].substr(0, kmax_text);
    f.append(long(k), three_digits(long(t.size())), t);
  }
}

}  // namespace zelvan
