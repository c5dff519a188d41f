// Program files and the catalogues. A program file holds nothing but the
// step texts; loading one replaces the whole program memory, so it is read
// and checked completely before the store is touched, and the store is
// rebuilt while this instance holds it alone.
#include "program/progfiles.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "state/instance.h"
#include "store/storefill.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/textfiles.h"
#include "view/display.h"
#include "operations/alphafns.h"
#include "operations/stack.h"
#include "state/programmemory.h"
#include "program/catalog.h"

namespace zelvan {

namespace fs = std::filesystem;

namespace {

std::uint64_t g_loads = 0;

int linewidth() {
  store& t = db::program;
  int f = t.fieldindex("line");
  return f < 0 ? 0 : t.fields()[size_t(f)].width;
}

std::string lowercase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The files of a folder, in name order without regard to case (the order
// CAT shows them in).
std::vector<fs::path> folderfiles(const std::string& dir) {
  std::vector<fs::path> r;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (it->is_regular_file(e2)) r.push_back(it->path());
  }
  std::sort(r.begin(), r.end(), [](const fs::path& a, const fs::path& b) {
    std::string ua = to_upper(a.filename().string()), ub = to_upper(b.filename().string());
    return ua != ub ? ua < ub : a.filename().string() < b.filename().string();
  });
  return r;
}

// Files the store layer and the atomic writers keep beside the real ones,
// for a moment or, after a run that was killed, until the next start.
bool helperfile(const std::string& name) {
  if (temporaryowner(name) != 0) return true;
  for (const char* tail : {"-lock", "-wal", "-shm", "-journal", ".tmp"})
    if (name.size() > std::string_view(tail).size() && name.ends_with(tail)) return true;
  return false;
}

std::string alphaname() { return trim(alpha_stored()); }

// Program memory as CAT 1 lists it: every global label and every END, the
// last program closed by the .END. (an END that is the last step is it).
void memoryentries(std::vector<catentry>& r) {
  const int n = stepcount();
  for (int k = 1; k <= n; ++k) {
    const std::string t = trim(steplinetext(k));
    if (isendstep(t)) {
      if (k < n) r.push_back({"END", "", k});
    } else if (begins_with(to_upper(t), "LBL \"")) {
      r.push_back({t, "", k});
    }
  }
  r.push_back({".END. REG 999", "", n});
}

}  // namespace

bool plainfilename(const std::string& name) {
  // A hidden name is a file no catalogue shows and PURFL does not find.
  if (name.empty() || name[0] == '.') return false;
  if (name.find_first_of("/\\:") != std::string::npos) return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

std::string findfile(const std::string& folder, const std::string& name, const std::string& ext,
                     bool& exists) {
  exists = false;
  std::string file = latin1_to_utf8(name) + "." + ext;
  std::string want = to_upper(file);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
    if (to_upper(it->path().filename().string()) == want && !fileinside(folder, it->path().filename().string()).empty()) {
      exists = true;
      return it->path().string();
    }
  }
  return (fs::path(folder) / (latin1_to_utf8(name) + "." + lowercase(ext))).string();
}

bool readprogramfile(const std::string& path, std::vector<std::string>& lines, std::string& err) {
  lines.clear();
  std::string data;
  if (!readwholefile(path, data, err)) return false;
  const int width = linewidth();
  std::vector<std::string> out;
  int n = 0;
  for (std::string l : filelines(data)) {
    ++n;
    for (char c : l)
      if (static_cast<unsigned char>(c) < 32) {
        err = path + ": line " + std::to_string(n) + " is not a step text";
        return false;
      }
    std::string step = rtrim(utf8_to_latin1(l));
    if (width > 0 && int(step.size()) > width) {
      err = path + ": line " + std::to_string(n) + " is longer than a step (" + std::to_string(width) +
            " characters)";
      return false;
    }
    out.push_back(std::move(step));
  }
  lines = std::move(out);
  return true;
}

bool writeprogramfile(const std::string& path, std::string& err) {
  store& t = db::program;
  const int li = t.fieldindex("line");
  if (li < 0) {
    err = "program memory has no step field";
    return false;
  }
  const int width = linewidth();
  std::string data;
  const int n = stepcount();
  for (int r = 1; r <= n; ++r) {
    std::string s = t.raw_in(r, li).substr(0, size_t(width));
    s.resize(size_t(width), ' ');
    data += latin1_to_utf8(s);
    data += "\r\n";
  }
  return writewholefile(path, data, err);
}

loadresult loadsteps(const std::vector<std::string>& steps, bool refuseinstances, std::string& err) {
  if (refuseinstances && refusedwithinstances()) {
    err.clear();
    return loadresult::refused;
  }
  const int width = linewidth();
  for (size_t i = 0; i < steps.size(); ++i)
    if (width > 0 && int(rtrim_view(steps[i]).size()) > width) {
      err = "step " + std::to_string(i + 1) + " is longer than " + std::to_string(width) + " characters";
      return loadresult::failed;
    }
  store& t = db::program;
  // Pending changes go out first: reopening keeps the records, but a store
  // held by this instance alone must start from what is on disk.
  if (!t.flush(err)) return loadresult::failed;
  const int keep = t.record_number();
  if (!t.reopen(true, err)) {
    t.go(keep);
    return loadresult::locked;
  }
  std::vector<std::string> trimmed;
  trimmed.reserve(steps.size());
  for (const std::string& s : steps) trimmed.push_back(rtrim(s));
  replaceprogram(trimmed);
  bool ok = t.flush(err);
  if (!ok) t.discard();
  // Shared again; the new program is committed whatever this says.
  std::string e2;
  t.reopen(false, e2);
  if (!ok) {
    t.go(keep);
    progchanged();
    return loadresult::failed;
  }
  t.go(1);
  progchanged();
  ++g_loads;
  if (cs.open[sidewindow::program]) current_host().window(sidewindow::program, windowaction::close);
  return loadresult::loaded;
}

loadresult loadprogramfile(const std::string& path, std::string& err) {
  std::vector<std::string> lines;
  if (!readprogramfile(path, lines, err)) return loadresult::failed;
  return loadsteps(lines, false, err);
}

bool loadprogram(const std::string& path, std::string& err) {
  return loadprogramfile(path, err) == loadresult::loaded;
}

std::uint64_t programloads() { return g_loads; }

// --- GETP and SAVEP --------------------------------------------------------------

// GETP and SAVEP keep the lift as it was when alpha is empty (a wait
// message, not an error) and enable it when they did their work; the
// command table's column cannot say both, so they set it here.
void enablelift() { cs.lift_enabled = true; }

outcome get_program(const argument&) {
  const std::string name = alphaname();
  if (name.empty()) {
    current_host().message("Alpha Empty");
    return outcome::ok();
  }
  if (!plainfilename(name)) return outcome::fail("NAME ERR");
  bool exists = false;
  std::string path = findfile(working_path("extendedmem"), name, "prg", exists);
  if (!exists) return outcome::fail("FL NOT FOUND");
  std::string err;
  switch (loadprogramfile(path, err)) {
    case loadresult::loaded:
      // A new program starts with no return addresses into the old one.
      clear_return_stack();
      if (cs.open[sidewindow::subroutines]) current_host().window(sidewindow::subroutines, windowaction::refresh);
      break;
    case loadresult::locked:
      // Another instance holds program memory: the reason in a message box,
      // and a running program stops here.
      instancesmessage();
      return outcome::fail("FILE ERROR");
    case loadresult::refused:
    case loadresult::failed:
      return outcome::fail("FILE ERROR");
  }
  enablelift();
  return outcome::ok();
}

outcome save_program(const argument&) {
  std::string name = alphaname();
  if (name.empty()) {
    current_host().message("Alpha Empty");
    return outcome::ok();
  }
  if (name[0] == ',') name = trim(name.substr(1));
  if (name.empty()) {
    current_host().message("Alpha Empty");
    return outcome::ok();
  }
  if (!plainfilename(name)) return outcome::fail("NAME ERR");
  bool exists = false;
  std::string path = findfile(working_path("extendedmem"), name, "prg", exists);
  std::string err;
  if (!writeprogramfile(path, err)) return outcome::fail(err.ends_with(": disk full") ? "disk full" : "FILE ERROR");
  enablelift();
  return outcome::ok();
}

// --- CAT -------------------------------------------------------------------------

std::vector<catentry> catalogentries(int n) {
  std::vector<catentry> r;
  auto stem = [](const fs::path& p) { return utf8_to_latin1(p.stem().string()); };
  switch (n) {
    case 1:
      memoryentries(r);
      for (const std::string& dir : {workfolder(), working_path("programs")})
        for (const fs::path& p : folderfiles(dir))
          if (to_upper(p.extension().string()) == ".PRG") r.push_back({stem(p), ""});
      break;
    case 2:
    case 3:
    case 7: {
      store& d = db::function_dictionary;
      int kf = d.fieldindex("keycommand"), cf = d.fieldindex("catalog");
      if (kf < 0 || cf < 0) break;
      for (int k : visiblerecords(d))
        if (int(d.number_in(k, cf)) == n) r.push_back({trim(d.raw_in(k, kf)), ""});
      break;
    }
    case 4:
      for (const fs::path& p : folderfiles(working_path("extendedmem"))) {
        std::string f = p.filename().string();
        if (helperfile(f)) continue;
        std::string ext = p.extension().string();
        std::string letter = ext.size() > 1 ? to_upper(ext.substr(1, 1)) : "";
        r.push_back({stem(p), "  " + letter});
      }
      break;
    case 6: {
      store& m = db::user_keys;
      int cf = m.fieldindex("keycod"), pf = m.fieldindex("keyproc");
      if (cf < 0 || pf < 0) break;
      for (int k : visiblerecords(m)) {
        std::string routine_name = trim(m.raw_in(k, pf));
        if (!routine_name.empty() && routine_name != "NULL") r.push_back({routine_name, trim(m.raw_in(k, cf))});
      }
      break;
    }
    default:
      break;
  }
  return r;
}

outcome show_catalog(const argument& digit) {
  // The digit as keyed; an IND or stack form names no catalogue.
  const char d = digit.indirect || digit.stack || digit.text.empty() ? 0 : digit.text[0];
  if (!std::strchr("123467", d) || d == 0) return outcome::ok();
  const int n = d - '0';
  std::vector<catentry> entries = catalogentries(n);
  // Program memory alone, empty, with no file beside it is nothing to list.
  if (n == 1 && stepcount() == 0 && entries.size() == 1) entries.clear();
  if (entries.empty()) {
    cs.message_text = "CAT EMPTY";
    cs.message_shown = true;
    showdisplay();
    return outcome::ok();
  }
  start_catalogue(std::move(entries), n == 4 || n == 6);
  return outcome::ok();
}

}  // namespace zelvan
