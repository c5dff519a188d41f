// The contents a new working folder starts with. Regular stores (the stack,
// the registers, the flags, the key map) are generated here; the others come
// from the text files under assets/stores, compiled into the program.
#include "core/shipped.h"

#include <charconv>
#include <filesystem>
#include <sstream>

#include "core/stores.h"
#include "core/textutil.h"

namespace zelvan {

// Pairs of relative path and text; a path starting with docs/ is a help page, while the stores
// look theirs up by name.
const std::vector<std::pair<std::string_view, std::string_view>>& shipped_files();

namespace fs = std::filesystem;

namespace {

// Field definitions in short: C is text of width w, N a number with d decimals.
fielddef C(const char* n, int w) { return {n, fieldkind::text, w, 0}; }
fielddef N(const char* n, int w, int d = 0) { return {n, fieldkind::number, w, d}; }

// A store's start contents: the values of a row stand in field order, all as text, and are
// converted when build sets them.
struct table {
  std::vector<fielddef> fields;
  std::vector<std::vector<std::string>> rows;
};

std::string_view shippedtext(std::string_view rel) {
  for (auto& [name, text] : shipped_files())
    if (name == rel) return text;
  // An empty view means the name was not found; createmissingstores takes it as an error.
  return {};
}

// Reads the text form of a store: lines starting with # and empty lines are skipped, @fields lines
// add definitions, and each other line is a record of tab-separated values. Fields and rows are
// appended to t, which should come in empty.
bool parsetable(std::string_view text, table& t, std::string& err) {
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (begins(line, "@fields")) {
      // The 7 skips the word @fields. Each definition is name:kind:width with optional decimals,
      // so x:N:6:2 is a number 6 wide with 2 decimals; a kind other than N or L is text.
      std::istringstream ws(line.substr(7));
      std::string def;
      while (ws >> def) {
        fielddef f;
        std::vector<std::string> parts;
        size_t p = 0;
        while (true) {
          size_t q = def.find(':', p);
          parts.push_back(def.substr(p, q == std::string::npos ? std::string::npos : q - p));
          if (q == std::string::npos) break;
          p = q + 1;
        }
        if (parts.size() < 3) { err = "bad field " + def; return false; }
        f.name = parts[0];
        f.kind = parts[1] == "N" ? fieldkind::number : parts[1] == "L" ? fieldkind::logical : fieldkind::text;
        std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), f.width);
        if (parts.size() > 3) std::from_chars(parts[3].data(), parts[3].data() + parts[3].size(), f.decimals);
        t.fields.push_back(f);
      }
      continue;
    }
    std::vector<std::string> vals;
    size_t p = 0;
    while (true) {
      // Two tabs in a row give an empty value, so later values keep their fields: A, tab, tab, B
      // gives three.
      size_t q = line.find('\t', p);
      vals.push_back(utf8_to_latin1(line.substr(p, q == std::string::npos ? std::string::npos : q - p)));
      if (q == std::string::npos) break;
      p = q + 1;
    }
    t.rows.push_back(std::move(vals));
  }
  if (t.fields.empty()) { err = "no @fields line"; return false; }
  return true;
}

// Fills a store under a temporary name and then renames it, so path appears only with its rows in
// it. Surplus values in a row are ignored; fields without a value stay blank.
bool build(const std::string& path, const table& t, std::string& err) {
  store s("new");
  if (!s.create(path + ".fill", t.fields, err)) return false;
  if (!s.open(path + ".fill", true, err)) return false;
  for (auto& row : t.rows) {
    s.appendblank();
    for (size_t i = 0; i < row.size() && i < t.fields.size(); ++i) s.set(int(i), row[i]);
  }
  bool ok = s.flush(err);
  // Closing comes before the rename: SQLite then folds the write-ahead log into the file, so the
  // renamed file is complete alone.
  s.close();
  std::error_code ec;
  if (ok) {
    fs::rename(path + ".fill", path, ec);
    if (ec) { err = ec.message(); ok = false; }
  }
  if (!ok) fs::remove(path + ".fill", ec);
  fs::remove(path + ".fill-lock", ec);
  fs::remove(path + ".fill-wal", ec);
  fs::remove(path + ".fill-shm", ec);
  return ok;
}

// One record holds the whole stack: its fields start at 0, except alpha, which is empty, and
// decimals, which is 4.
table stacktable() {
  table t;
  for (const char* n : {"x", "y", "z", "t", "l"}) t.fields.push_back(C(n, 24));
  t.fields.push_back(C("alpha", 26));
  t.fields.push_back(N("decimals", 1));
  for (const char* n : {"m", "n", "o", "p"}) t.fields.push_back(C(n, 24));
  for (const char* n : {"sub1", "sub2", "sub3", "sub4", "sub5", "sub6"}) t.fields.push_back(N(n, 6));
  for (const char* n : {"x1", "y1", "z1", "t1", "x2", "y2", "z2", "t2", "x3", "y3", "z3", "t3"})
    t.fields.push_back(C(n, 24));
  std::vector<std::string> row;
  for (auto& f : t.fields) row.push_back(f.name == "alpha" ? "" : f.name == "decimals" ? "4" : "0");
  t.rows.push_back(row);
  return t;
}

// Records 1 to 100 carry memnumber 0 to 99, so a register's number is one below its record number.
table memtable() {
  table t;
  t.fields.push_back(N("memnumber", 5));
  t.fields.push_back(C("mem", 24));
  for (int i = 1; i <= 25; ++i) {
    std::string n = "mem" + std::to_string(i);
    t.fields.push_back({n, fieldkind::text, 24, 0});
  }
  for (int r = 0; r < 100; ++r) {
    std::vector<std::string> row{std::to_string(r), "0"};
    for (int i = 1; i <= 25; ++i) row.push_back("0");
    t.rows.push_back(row);
  }
  return t;
}

// Flags 0 to 55, with 26 alone set; flag n is record n + 1.
table flagtable() {
  table t{{N("flagnumber", 3), N("status", 1)}, {}};
  for (int i = 0; i <= 55; ++i) t.rows.push_back({std::to_string(i), i == 26 ? "1" : "0"});
  return t;
}

// A 0 in the grid pads the shorter rows and gives no record. The 34 keys are listed once as they
// are and once with a minus sign, 68 records in all, each mapped to the text NULL.
table mapusertable() {
  table t{{C("keycod", 4), C("keyproc", 15)}, {}};
  const int rows[][5] = {{11, 12, 13, 14, 15}, {21, 22, 23, 24, 25}, {32, 33, 34, 35, 0},
                         {41, 42, 43, 44, 0},  {51, 52, 53, 54, 0},  {61, 62, 63, 64, 0},
                         {71, 72, 73, 74, 0},  {81, 82, 83, 84, 0}};
  for (auto& r : rows)
    for (int k : r)
      if (k) t.rows.push_back({std::to_string(k), "NULL"});
  for (auto& r : rows)
    for (int k : r)
      if (k) t.rows.push_back({"-" + std::to_string(k), "NULL"});
  return t;
}

// Either shipped or generate is set; createmissingstores tries generate first.
struct storefile {
  const char* rel;        // path in the working folder
  const char* shipped;    // text under assets/, or nullptr when generated
  table (*generate)();
};

const storefile kstores[] = {
    {"dat/stack.41c", nullptr, stacktable},
    {"mem.41c", nullptr, memtable},
    // A step's number is its record number: inserting a step renumbers nothing.
    {"template.41c", nullptr, [] { return table{{{"step", fieldkind::number, 5, 0, true}, C("line", 48)}, {}}; }},
    {"dat/flags.41c", nullptr, flagtable},
    {"dat/mapuser.41c", nullptr, mapusertable},
    {"dat/tones.41c", "stores/tones.txt", nullptr},
    {"dat/prgcolors.41c", "stores/prgcolors.txt", nullptr},
    {"dat/prgdictionary.41c", "stores/prgdictionary.txt", nullptr},
    {"dat/trace.41c", nullptr,
     [] {
       return table{{C("row", 6), N("step", 5), C("x", 24), C("y", 24), C("z", 24), C("t", 24),
                     C("alpha", 26), C("line", 48)},
                    {}};
     }},
    {"dat/xtoa.41c", "stores/xtoa.txt", nullptr},
    {"dat/objects.41c", nullptr, [] { return table{{C("object", 40)}, {}}; }},
    {"dat/config.41c", "stores/config.txt", nullptr},
    {"dat/back_picts.41c", "stores/back_picts.txt", nullptr},
    {"dat/xeqcommands.41c", "stores/xeqcommands.txt", nullptr},
};

}  // namespace

std::vector<std::string> shippedstorefiles() {
  std::vector<std::string> r;
  for (auto& s : kstores) r.push_back(s.rel);
  return r;
}

// Stops at the first failure; stores already built stay, and a later call goes on with those still
// missing. The folders must exist, as nothing here creates them.
bool createmissingstores(const std::string& folder, std::string& err) {
  for (auto& s : kstores) {
    std::string path = folder + "/" + s.rel;
    std::error_code ec;
    if (fs::exists(path, ec)) continue;
    table t;
    if (s.generate) {
      t = s.generate();
    } else {
      std::string_view text = shippedtext(s.shipped);
      std::string e;
      if (text.empty() || !parsetable(text, t, e)) {
        err = std::string("shipped contents of ") + s.rel + " are missing or malformed" +
              (e.empty() ? "" : " (" + e + ")");
        return false;
      }
    }
    if (!build(path, t, err)) {
      err = path + ": " + err;
      return false;
    }
  }
  return true;
}

bool installshippeddocs(const std::string& folder, std::string& err) {
  for (auto& [name, text] : shipped_files()) {
    // The docs/ prefix stays in the path, so the page lands in that subfolder, which must exist.
    if (!begins(name, "docs/")) continue;
    std::string path = folder + "/" + std::string(name);
    std::error_code ec;
    if (fs::exists(path, ec)) continue;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) { err = path + ": cannot write"; return false; }
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return true;
}

}  // namespace zelvan
