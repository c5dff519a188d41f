#include "interchange/statefiles.h"

#include <vector>

#include "state/instance.h"
#include "state/modes.h"
#include "store/storefill.h"
#include "store/stores.h"
#include "base/textfiles.h"
#include "base/textutil.h"

namespace zelvan {

namespace {

// Cuts the right end only; leading spaces are part of a register's value and stay.
std::string rtrimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n' || s.back() == '\t'))
    s.pop_back();
  return s;
}

bool readlines(const std::string& path, std::vector<std::string>& lines, std::string& err) {
  std::string data;
  if (!readwholefile(path, data, err)) return false;
  lines = filelines(data);
  return true;
}

// n counts from 1, so callers pass their loop index plus one.
std::string lineerror(const std::string& path, int n, const std::string& what) {
  return path + ": line " + std::to_string(n) + ": " + what;
}

// One CSV line: fields separated by commas, a field between double quotes
// may hold commas and doubled quotes. False for an unterminated quote.
bool splitcsv(const std::string& line, std::vector<std::string>& out) {
  out.clear();
  std::string cur;
  size_t i = 0;
  while (true) {
    cur.clear();
    // A field counts as quoted only when the quote is its very first character. In `1, "b"` the
    // space comes first, so the second field is read as plain text and keeps its quotes.
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (true) {
        if (i >= line.size()) return false;
        if (line[i] == '"') {
          // A doubled quote stands for one: `"5""A"` gives 5"A. A single quote ends the field.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            cur += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cur += line[i++];
      }
      while (i < line.size() && line[i] == ' ') ++i;
      // After the closing quote only spaces may come before the comma or the line's end, so `"a"b`
      // is refused too.
      if (i < line.size() && line[i] != ',') return false;
    } else {
      while (i < line.size() && line[i] != ',') cur += line[i++];
      cur = trim(cur);
    }
    out.push_back(cur);
    // Tested after the push, so a trailing comma yields a last empty field: `1,` gives "1" and "".
    if (i >= line.size()) return true;
    ++i;  // the comma
  }
}

}  // namespace

bool saveflagfile(const std::string& path, std::string& err) {
  store& f = db::flags;
  int sf = f.fieldindex("status");
  std::string text;
  for (int n : visiblerecords(f)) {
    text += f.number_in(n, sf) != 0 ? "1" : "0";
    text += "\r\n";
  }
  return writewholefile(path, text, err);
}

bool loadflagfile(const std::string& path, std::string& err) {
  err.clear();
  if (refusedwithinstances()) return false;
  std::vector<std::string> lines;
  if (!readlines(path, lines, err)) return false;
  while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
  if (lines.empty()) {
    err = path + ": no flags";
    return false;
  }
  std::vector<std::vector<std::string>> rows;
  for (size_t k = 0; k < lines.size(); ++k) {
    std::string s = trim(lines[k]);
    // A blank line between flags is refused here, as only trailing ones were dropped; skipping it
    // would shift the number of every later flag.
    if (s != "0" && s != "1") {
      err = lineerror(path, int(k) + 1, "a flag's status is 0 or 1");
      return false;
    }
    // The flags that are modes keep the modes as they are: a flag set is
    // not a way into program mode or another display format.
    if (ismodeflag(int(k))) s = flagset(int(k)) ? "1" : "0";
    rows.push_back({std::to_string(k), s});
  }
  // A failure that leaves err empty is taken as a refusal because of running instances, which has
  // its own message.
  if (!refill(db::flags, rows, err)) {
    if (err.empty()) instancesmessage();
    return false;
  }
  return true;
}

bool saveregisterfile(const std::string& path, std::string& err) {
  store& m = db::registers;
  const auto& fields = m.fields();
  std::string text;
  for (size_t f = 0; f < fields.size(); ++f) text += (f ? "," : "") + fields[f].name;
  text += "\r\n";
  int nf = m.fieldindex("memnumber");
  for (int n : visiblerecords(m)) {
    text += std::to_string(int(m.number_in(n, nf)));
    for (size_t f = 0; f < fields.size(); ++f) {
      // The number already opens the line, unquoted.
      if (int(f) == nf) continue;
      std::string v = rtrimmed(m.raw_in(n, int(f)));
      std::string q;
      for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
      text += ",\"" + q + "\"";
    }
    text += "\r\n";
  }
  return writewholefile(path, text, err);
}

bool loadregisterfile(const std::string& path, std::string& err) {
  err.clear();
  if (refusedwithinstances()) return false;
  std::vector<std::string> lines;
  if (!readlines(path, lines, err)) return false;
  while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
  if (lines.empty()) {
    err = path + ": not a register file (no header line)";
    return false;
  }
  store& m = db::registers;
  const auto& fields = m.fields();
  int nf = m.fieldindex("memnumber");
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> vals;
  // The header's names are not compared; values go to fields by position.
  for (size_t k = 1; k < lines.size(); ++k) {
    int ln = int(k) + 1;
    if (!splitcsv(lines[k], vals)) {
      err = lineerror(path, ln, "a quote is not closed");
      return false;
    }
    if (vals.size() > fields.size()) {
      err = lineerror(path, ln, "more values than a register holds");
      return false;
    }
    std::vector<std::string> row(fields.size());
    for (size_t f = 0; f < vals.size(); ++f) {
      // The number column is exempt from the width check because its text is replaced below.
      if (int(f) != nf && int(vals[f].size()) > fields[f].width) {
        err = lineerror(path, ln, "a value is longer than its field");
        return false;
      }
      row[f] = vals[f];
    }
    // Registers are numbered by their place in the file.
    if (nf >= 0) row[size_t(nf)] = std::to_string(rows.size());
    // Added only after numbering: until then rows.size() is this register's own index, 0 for the
    // first.
    rows.push_back(std::move(row));
  }
  // A file with only a header line ends here instead of emptying the store.
  if (rows.empty()) {
    err = path + ": no registers";
    return false;
  }
  if (!refill(m, rows, err)) {
    if (err.empty()) instancesmessage();
    return false;
  }
  return true;
}

}  // namespace zelvan
