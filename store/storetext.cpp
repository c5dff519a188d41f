// Copies of a store to and from text files, in the three forms of fileform.
#include <filesystem>
#include <fstream>

#include "base/textutil.h"
#include "store/recordstore.h"

namespace zelvan {

namespace fs = std::filesystem;

namespace {

// The indexes of the fields named in `only`, in its order, or of every field
// when it is empty; a name the store lacks is an error.
std::vector<int> fields_to_copy(store& st, const std::vector<std::string>& only, std::string& err) {
  std::vector<int> indexes;
  if (only.empty()) {
    for (int i = 0; i < st.fieldcount(); ++i) indexes.push_back(i);
    return indexes;
  }
  for (auto& name : only) {
    int f = st.fieldindex(name);
    if (f < 0) { err = "no field " + name; return {}; }
    indexes.push_back(f);
  }
  return indexes;
}

// A line of the fixed form, cut at the fields' widths.
std::vector<std::string> split_fixed(const std::string& line, const std::vector<int>& widths) {
  std::vector<std::string> values;
  size_t p = 0;
  for (int w : widths) {
    values.push_back(p < line.size() ? line.substr(p, w) : std::string());
    p += w;
  }
  return values;
}

// A line of the blank form: `count` fields between runs of blanks, the last
// taking the rest of the line when `restinlast` is set.
std::vector<std::string> split_blank(const std::string& line, size_t count, bool restinlast) {
  std::vector<std::string> values;
  size_t p = 0;
  for (size_t k = 0; k < count; ++k) {
    while (p < line.size() && line[p] == ' ') ++p;
    if (restinlast && k + 1 == count) {
      values.push_back(rtrim(line.substr(std::min(p, line.size()))));
      break;
    }
    size_t q = line.find(' ', p);
    if (q == std::string::npos) q = line.size();
    values.push_back(line.substr(std::min(p, line.size()), q - std::min(p, line.size())));
    p = q;
  }
  return values;
}

// A line of the comma form: at most `count` fields, each trimmed or between
// double quotes (a doubled quote inside stands for one).
std::vector<std::string> split_comma(const std::string& line, size_t count) {
  std::vector<std::string> values;
  size_t p = 0;
  while (values.size() < count && p <= line.size()) {
    while (p < line.size() && line[p] == ' ') ++p;
    std::string v;
    if (p < line.size() && line[p] == '"') {
      ++p;
      while (p < line.size()) {
        if (line[p] == '"') {
          if (p + 1 < line.size() && line[p + 1] == '"') { v += '"'; p += 2; continue; }
          ++p;
          break;
        }
        v += line[p++];
      }
      size_t q = line.find(',', p);
      p = q == std::string::npos ? line.size() + 1 : q + 1;
    } else {
      size_t q = line.find(',', p);
      if (q == std::string::npos) q = line.size();
      v = trim(line.substr(p, q - p));
      p = q + 1;
    }
    values.push_back(v);
  }
  return values;
}

}  // namespace

bool store::copyto(const std::string& file, fileform form, std::string& err,
                   const std::vector<std::string>& only) {
  write_deferred();
  see_other_commits();
  if (!connection_) { err = name_ + ": not open"; return false; }
  std::string e;
  auto indexes = fields_to_copy(*this, only, e);
  if (!e.empty()) { err = e; return false; }
  // Written beside the file and renamed over it, so that a failed write
  // leaves the old file whole.
  std::string tmp = file + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) { err = file + ": cannot write"; return false; }
    for (size_t ri = 0; ri < records_.size(); ++ri) {
      const record& r = records_[ri];
      if (r.deleted) continue;
      std::string line;
      bool first = true;
      for (int f : indexes) {
        const fielddef& fd = fields_[f];
        const cell& c = r.cells[f];
        if (form == fileform::fixed) {
          if (fd.kind == fieldkind::text) {
            std::string v = c.text.substr(0, fd.width);
            v.resize(fd.width, ' ');
            line += v;
          } else {
            std::string v = format_number(fd, number_at(int(ri), f), true);
            if (int(v.size()) > fd.width) v = std::string(fd.width, '*');
            line += v;
          }
          continue;
        }
        if (!first) line += form == fileform::comma ? "," : " ";
        first = false;
        if (fd.kind == fieldkind::text) {
          std::string v = trim(c.text);
          if (form == fileform::comma) {
            std::string q = "\"";
            for (char ch : v) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            line += q + "\"";
          } else {
            line += v;
          }
        } else {
          line += format_number(fd, number_at(int(ri), f), false);
        }
      }
      out << line << "\r\n";
    }
    out.flush();
    if (!out) { err = file + ": cannot write"; return false; }
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  if (ec) { err = file + ": " + ec.message(); fs::remove(tmp, ec); return false; }
  return true;
}

bool store::appendfrom(const std::string& file, fileform form, std::string& err,
                       const std::vector<std::string>& only, bool restinlast) {
  see_other_commits();
  if (!connection_) { err = name_ + ": not open"; return false; }
  std::ifstream in(file, std::ios::binary);
  if (!in) { err = file + ": cannot read"; return false; }
  std::string e;
  auto indexes = fields_to_copy(*this, only, e);
  if (!e.empty()) { err = e; return false; }
  std::vector<int> widths;
  for (int f : indexes) widths.push_back(fields_[f].width);
  // Parse everything first: a file that cannot be read adds nothing.
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line == "\x1a") continue;
    if (form == fileform::fixed)
      rows.push_back(split_fixed(line, widths));
    else if (form == fileform::blank)
      rows.push_back(split_blank(line, indexes.size(), restinlast));
    else
      rows.push_back(split_comma(line, indexes.size()));
  }
  if (in.bad()) { err = file + ": read error"; return false; }
  for (auto& values : rows) {
    appendblank();
    for (size_t k = 0; k < values.size() && k < indexes.size(); ++k) set_in(cursor_, indexes[k], values[k]);
  }
  return true;
}

}  // namespace zelvan
