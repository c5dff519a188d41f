/*
 * Writes the configuration store out as text lines and fills it again from such lines. Loading
 * collects every row and checks its widths first, and hands the whole set to refill only at the
 * end, so one bad line rejects the file.
 */
#include "interchange/configfile.h"

#include <utility>
#include <vector>

#include "state/instance.h"
#include "store/storefill.h"
#include "store/stores.h"
#include "base/textfiles.h"
#include "base/textutil.h"

namespace zelvan {

namespace {

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.pop_back();
  return s;
}

}  // namespace

bool saveconfigfile(const std::string& path, std::string& err) {
  store& c = db::config;
  // A field the store lacks gives a negative index and is written as empty text.
  int vf = c.fieldindex("value"), cf = c.fieldindex("comment");
  std::string text;
  for (int n : visiblerecords(c)) {
    std::string v = vf >= 0 ? rtrim(c.raw_in(n, vf)) : "";
    std::string m = cf >= 0 ? rtrim(c.raw_in(n, cf)) : "";
    text += v + ' ' + m + "\r\n";
  }
  return writewholefile(path, text, err);
}

bool loadconfigfile(const std::string& path, std::string& err) {
  // Cleared before the instances test, because an empty err on failure is how the caller
  // recognises that refusal.
  err.clear();
  if (refusedwithinstances()) return false;
  std::string data;
  if (!readwholefile(path, data, err)) return false;
  store& c = db::config;
  // The limits follow the store's own field widths; 60 and 80 serve only when a field is absent.
  const int vw = c.hasfield("value") ? c.fields()[c.fieldindex("value")].width : 60;
  const int cw = c.hasfield("comment") ? c.fields()[c.fieldindex("comment")].width : 80;
  std::vector<std::pair<std::string, std::string>> rows;
  int n = 0;
  for (std::string line : filelines(data)) {
    ++n;
    line = rtrim(line);
    size_t b = line.find_first_not_of(" \t");
    std::string value, comment;
    // A blank line skips this and still adds an empty record, so later records keep their
    // positions.
    if (b != std::string::npos) {
      size_t e = line.find_first_of(" \t", b);
      value = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
      if (e != std::string::npos) {
        // With "12  print mode" the value is "12" and the comment "print mode"; blanks inside the
        // comment stay.
        size_t m = line.find_first_not_of(" \t", e);
        if (m != std::string::npos) comment = line.substr(m);
      }
    }
    if (int(value.size()) > vw || int(comment.size()) > cw) {
      err = path + ": line " + std::to_string(n) + " is longer than its field";
      return false;
    }
    rows.emplace_back(std::move(value), std::move(comment));
  }
  if (rows.empty()) {
    err = path + ": no configuration records";
    return false;
  }
  std::vector<std::vector<std::string>> records;
  for (auto& [v, m] : rows) records.push_back({v, m});
  if (!refill(c, records, err)) {
    // A failure without text is taken as the instances refusal, so its message is shown here.
    if (err.empty()) instancesmessage();
    return false;
  }
  return true;
}

}  // namespace zelvan
