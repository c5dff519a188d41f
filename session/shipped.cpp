// The contents a new working folder starts with. Regular stores (the stack,
// the registers, the flags, the key map) are generated here; the others come
// from the text files under assets/stores, compiled into the program.
#include "session/shipped.h"

#include "base/textfiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

#include "store/stores.h"
#include "base/textutil.h"

namespace zelvan {

const std::vector<std::pair<std::string_view, std::string_view>>& shipped_files();

namespace fs = std::filesystem;

namespace {

fielddef text_field(const char* n, int w) { return {n, fieldkind::text, w, 0}; }
fielddef number_field(const char* n, int w, int d = 0) { return {n, fieldkind::number, w, d}; }

struct table {
  std::vector<fielddef> fields;
  std::vector<std::vector<std::string>> rows;
};

std::string_view shippedtext(std::string_view rel) {
  for (auto& [name, text] : shipped_files())
    if (name == rel) return text;
  return {};
}

bool parsetable(std::string_view text, table& t, std::string& err) {
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (begins_with(line, "@fields")) {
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

void removebuildfiles(const std::string& tmp) {
  std::error_code ec;
  for (const char* suffix : {"", "-lock", "-wal", "-shm", "-journal", ".new", ".new-wal", ".new-shm", ".new-journal"})
    fs::remove(tmp + suffix, ec);
}


// The store is written whole, in one transaction and without a write-ahead
// log, synced and only then put under its name: a failed write (a full
// disk) leaves nothing under the name, and the next start builds it again.
bool build(const std::string& path, const table& t, std::string& err) {
  const std::string tmp = tempname(path);
  removebuildfiles(tmp);
  bool ok;
  {
    store s("new");
    ok = s.create(tmp, t.fields, t.rows, err);
    // create() names the file it made; the caller names the store.
    if (!ok && begins_with(err, tmp + ": ")) err = err.substr(tmp.size() + 2);
  }
  if (ok) ok = publish(tmp, path, err);
  removebuildfiles(tmp);
  return ok;
}

// What a start killed while building left beside a store: its temporary
// files (and those of earlier versions, named ".fill"). Only called while
// this process holds the build lock, so no other instance is building them.
void removeleftovers(const std::string& path) {
  fs::path p(path);
  std::string stem = p.filename().string() + ".fill";
  std::error_code ec;
  std::vector<fs::path> old;
  for (fs::directory_iterator it(p.parent_path(), ec), end; !ec && it != end; it.increment(ec))
    if (begins_with(it->path().filename().string(), stem)) old.push_back(it->path());
  for (auto& o : old) fs::remove(o, ec);
}

// The working folder's build lock: one instance at a time creates missing
// stores; the others wait, then find them there. Held until destroyed.
class buildlock {
 public:
  explicit buildlock(const std::string& file) {
    fd_ = db::open_lock_file(file);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~buildlock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

table stacktable() {
  table t;
  for (const char* n : {"x", "y", "z", "t", "l"}) t.fields.push_back(text_field(n, 24));
  t.fields.push_back(text_field("alpha", 26));
  t.fields.push_back(number_field("decimals", 1));
  for (const char* n : {"m", "n", "o", "p"}) t.fields.push_back(text_field(n, 24));
  for (const char* n : {"sub1", "sub2", "sub3", "sub4", "sub5", "sub6"}) t.fields.push_back(number_field(n, 6));
  for (const char* n : {"x1", "y1", "z1", "t1", "x2", "y2", "z2", "t2", "x3", "y3", "z3", "t3"})
    t.fields.push_back(text_field(n, 24));
  std::vector<std::string> row;
  for (auto& f : t.fields) row.push_back(f.name == "alpha" ? "" : f.name == "decimals" ? "4" : "0");
  t.rows.push_back(row);
  return t;
}

table memtable() {
  table t;
  t.fields.push_back(number_field("memnumber", 5));
  t.fields.push_back(text_field("mem", 24));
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

table flagtable() {
  table t{{number_field("flagnumber", 3), number_field("status", 1)}, {}};
  for (int i = 0; i <= 55; ++i) t.rows.push_back({std::to_string(i), i == 26 ? "1" : "0"});
  return t;
}

table mapusertable() {
  table t{{text_field("keycod", 4), text_field("keyproc", 15)}, {}};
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

struct storefile {
  const char* rel;        // path in the working folder
  const char* shipped;    // text under assets/, or nullptr when generated
  table (*generate)();
};

const storefile kstores[] = {
    {"dat/stack.41c", nullptr, stacktable},
    {"mem.41c", nullptr, memtable},
    // A step's number is its record number: inserting a step renumbers nothing.
    {"template.41c", nullptr, [] { return table{{{"step", fieldkind::number, 5, 0, true}, text_field("line", 48)}, {}}; }},
    {"dat/flags.41c", nullptr, flagtable},
    {"dat/mapuser.41c", nullptr, mapusertable},
    {"dat/tones.41c", "stores/tones.txt", nullptr},
    {"dat/prgcolors.41c", "stores/prgcolors.txt", nullptr},
    {"dat/prgdictionary.41c", "stores/prgdictionary.txt", nullptr},
    {"dat/trace.41c", nullptr,
     [] {
       return table{{text_field("row", 6), number_field("step", 5), text_field("x", 24), text_field("y", 24), text_field("z", 24), text_field("t", 24),
                     text_field("alpha", 26), text_field("line", 48)},
                    {}};
     }},
    {"dat/xtoa.41c", "stores/xtoa.txt", nullptr},
    {"dat/objects.41c", nullptr, [] { return table{{text_field("object", 40)}, {}}; }},
    // The Time module's alarms: when each is due (hundredths since 1970),
    // its repeat interval (hundredths, 0 none), its message, and whether it
    // has been shown past due.
    {"dat/alarms.41c", nullptr,
     [] {
       return table{{text_field("due", 16), text_field("interval", 16), text_field("message", 24), text_field("pastdue", 1)}, {}};
     }},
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

namespace {

bool tablefor(const storefile& s, table& t, std::string& err) {
  if (s.generate) {
    t = s.generate();
    return true;
  }
  std::string_view text = shippedtext(s.shipped);
  std::string e;
  if (text.empty() || !parsetable(text, t, e)) {
    err = std::string("shipped contents of ") + s.rel + " are missing or malformed" +
          (e.empty() ? "" : " (" + e + ")");
    return false;
  }
  return true;
}

bool anymissing(const std::string& folder) {
  for (auto& s : kstores) {
    std::error_code ec;
    if (!fs::exists(folder + "/" + s.rel, ec)) return true;
  }
  return false;
}

}  // namespace

bool createmissingstores(const std::string& folder, std::string& err) {
  if (!anymissing(folder)) return true;
  buildlock lock(folder + "/dat/.build-lock");
  if (!lock.held()) {
    err = folder + "/dat: cannot take the build lock";
    return false;
  }
  for (auto& s : kstores) {
    std::string path = folder + "/" + s.rel;
    removeleftovers(path);
    std::error_code ec;
    if (fs::exists(path, ec)) continue;
    table t;
    if (!tablefor(s, t, err)) return false;
    if (!build(path, t, err)) {
      err = path + ": " + err;
      return false;
    }
  }
  return true;
}

std::string checkstorecontents(const std::string& rel, store& s) {
  for (auto& sf : kstores) {
    if (rel != sf.rel) continue;
    table t;
    std::string err;
    if (!tablefor(sf, t, err)) return err;
    std::string missing;
    for (auto& f : t.fields)
      if (!s.hasfield(f.name)) missing += (missing.empty() ? "" : ", ") + f.name;
    if (!missing.empty()) return "the store has no field " + missing;
    // The records the calculator reads by number: the one stack record and
    // every flag.
    int need = rel == "dat/stack.41c" ? 1 : rel == "dat/flags.41c" ? int(t.rows.size()) : 0;
    if (s.count() < need)
      return "the store has " + std::to_string(s.count()) + " records, " + std::to_string(need) + " needed";
    return "";
  }
  return "";
}

bool installshippeddocs(const std::string& folder, std::string& err) {
  for (auto& [name, text] : shipped_files()) {
    if (!begins_with(name, "docs/")) continue;
    if (!writenewfile(folder + "/" + std::string(name), text.data(), text.size(), err)) return false;
  }
  return true;
}

}  // namespace zelvan
