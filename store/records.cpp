// A store's records in memory: the cursor, the fields and their values,
// and the changes that the next commit writes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/numformat.h"
#include "base/textutil.h"
#include "store/filelayout.h"
#include "store/recordstore.h"

namespace zelvan {

using namespace filelayout;

const std::string store::empty_text_;

namespace {

// FNV-1a: field names are short, and every character counts.
inline std::uint32_t hash_field_name(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

// A number written into a text field.
std::string number_as_text(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return buf;
}

}  // namespace

void store::rebuild_field_index() {
  select_column_.clear();
  int col = 2;
  for (int i = 0; i < int(fields_.size()); ++i) select_column_.push_back(fields_[i].recno ? -1 : col++);
  // At most half the slots in use, so a probe ends soon.
  size_t n = 16;
  while (n < fields_.size() * 2) n *= 2;
  field_slots_.assign(n, -1);
  for (int i = 0; i < int(fields_.size()); ++i) {
    size_t h = hash_field_name(fields_[i].name) & (n - 1);
    while (field_slots_[h] >= 0) h = (h + 1) & (n - 1);
    field_slots_[h] = i;
  }
  ++schema_generation_;
}

void store::init_new_record(record& r) {
  r.cells.resize(fields_.size());
  r.identity = next_identity_++;
  r.changed = true;
}

// --- cursor ----------------------------------------------------------------

bool store::go(int n) {
  see_other_commits();
  if (n >= 1 && n <= int(records_.size()) && !records_[n - 1].deleted) {
    cursor_ = n;
    return true;
  }
  cursor_ = int(records_.size()) + 1;
  return false;
}

void store::go_first() {
  see_other_commits();
  cursor_ = 1;
  while (cursor_ <= int(records_.size()) && records_[cursor_ - 1].deleted) ++cursor_;
}

void store::go_last() {
  see_other_commits();
  int p = int(records_.size());
  while (p >= 1 && records_[p - 1].deleted) --p;
  cursor_ = p >= 1 ? p : int(records_.size()) + 1;
}

void store::skip(int k) {
  see_other_commits();
  int n = int(records_.size());
  while (k > 0) {
    if (cursor_ > n) return;
    ++cursor_;
    while (cursor_ <= n && records_[cursor_ - 1].deleted) ++cursor_;
    --k;
  }
  while (k < 0) {
    if (cursor_ <= 0) return;
    if (cursor_ > n + 1) cursor_ = n + 1;
    --cursor_;
    while (cursor_ >= 1 && records_[cursor_ - 1].deleted) --cursor_;
    ++k;
  }
}

int store::count() {
  see_other_commits();
  int c = 0;
  for (auto& r : records_) c += !r.deleted;
  return c;
}

// --- fields ----------------------------------------------------------------

int store::fieldindex(std::string_view name) {
  see_other_commits();
  // Routines look their fields up by name on every step of a running
  // program: one hash of the name and, mostly, one comparison.
  const size_t n = field_slots_.size();
  if (n == 0) return -1;
  for (size_t h = hash_field_name(name) & (n - 1);; h = (h + 1) & (n - 1)) {
    const int i = field_slots_[h];
    if (i < 0) return -1;
    if (fields_[i].name == name) return i;
  }
}

store::cell* store::current_cell(int field) {
  see_other_commits();
  if (cursor_ < 1 || cursor_ > int(records_.size()) || field < 0 || field >= int(fields_.size())) return nullptr;
  return &records_[cursor_ - 1].cells[field];
}

double store::number_at(int index, int field) const {
  const fielddef& f = fields_[field];
  if (f.recno) return index + 1;
  const cell& c = records_[index].cells[field];
  return f.kind == fieldkind::text ? text_to_double(c.text) : c.number;
}

const std::string& store::raw(int field) {
  write_deferred();
  cell* c = current_cell(field);
  return c && fields_[field].kind == fieldkind::text ? c->text : empty_text_;
}
double store::number(int field) {
  write_deferred();
  cell* c = current_cell(field);
  return c ? number_at(cursor_ - 1, field) : 0;
}
const std::string& store::raw(std::string_view field) { return raw(fieldindex(field)); }
std::string store::text(std::string_view field) {
  write_deferred();
  int f = fieldindex(field);
  if (f >= 0 && fields_[f].kind != fieldkind::text) {
    cell* c = current_cell(f);
    return c ? format_number(fields_[f], number_at(cursor_ - 1, f), false) : std::string();
  }
  return trim(raw(f));
}
double store::number(std::string_view field) { return number(fieldindex(field)); }
bool store::logical(std::string_view field) { return number(fieldindex(field)) != 0; }

// Called before a change of field f (-1: the deleted mark) of r: keeps what
// a failed commit puts back, and marks what the next commit writes.
void store::note_change(record& r, int f) {
  if (f >= 0) {
    cell& c = r.cells[f];
    if (!c.changed) {
      if (r.stored_key && !snapshot_) undo_log_.push_back({r.identity, f, cell{c.text, c.number, false}});
      c.changed = true;
    }
  } else if (!r.deleted_mark_changed) {
    if (r.stored_key && !snapshot_) undo_log_.push_back({r.identity, -1, cell{std::string(), r.deleted ? 1.0 : 0.0, false}});
    r.deleted_mark_changed = true;
  }
  r.changed = true;
  has_changes_ = true;
  ++generation_;
}

// Whether setting cell c of field f from a text, as the field's kind reads
// it, changes what the cell holds.
bool store::would_change(int f, const cell& c, std::string_view value) const {
  const fielddef& fd = fields_[f];
  if (fd.recno) return false;
  if (fd.kind == fieldkind::text) {
    if (int(value.size()) > fd.width) value = value.substr(0, fd.width);
    return c.text != value;
  }
  return c.number != number_from_text(fd.kind, value);
}

void store::set_in(int n, int field, std::string_view value) {
  write_deferred();
  see_other_commits();
  if (n < 1 || n > int(records_.size()) || field < 0 || field >= int(fields_.size())) return;
  record& r = records_[n - 1];
  cell& c = r.cells[field];
  if (!would_change(field, c, value)) return;
  note_change(r, field);
  const fielddef& fd = fields_[field];
  if (fd.kind == fieldkind::text) {
    c.text.assign(value.substr(0, std::min<size_t>(value.size(), size_t(fd.width))));
  } else if (fd.kind == fieldkind::logical) {
    c.number = c.number != 0 ? 0 : 1;  // it differs, and a logical has two values
  } else {
    c.number = text_to_double(std::string(value));
  }
}

void store::set_number_in(int n, int field, double value) {
  write_deferred();
  see_other_commits();
  if (n < 1 || n > int(records_.size()) || field < 0 || field >= int(fields_.size())) return;
  const fielddef& fd = fields_[field];
  if (fd.recno) return;
  if (fd.kind == fieldkind::text) {
    set_in(n, field, number_as_text(value));
    return;
  }
  if (fd.kind == fieldkind::logical) value = value != 0 ? 1 : 0;
  record& r = records_[n - 1];
  if (r.cells[field].number == value) return;
  note_change(r, field);
  r.cells[field].number = value;
}

void store::set(int field, std::string_view value) {
  if (current_cell(field)) set_in(cursor_, field, value);
}
void store::set_number(int field, double value) {
  if (current_cell(field)) set_number_in(cursor_, field, value);
}
void store::set(std::string_view field, std::string_view value) { set(fieldindex(field), value); }
void store::set_number(std::string_view field, double value) { set_number(fieldindex(field), value); }
void store::setlogical(std::string_view field, bool value) { set_number(fieldindex(field), value ? 1 : 0); }

const std::string& store::raw_in(int n, int field) {
  write_deferred();
  see_other_commits();
  if (n < 1 || n > int(records_.size()) || field < 0 || field >= int(fields_.size())) return empty_text_;
  return records_[n - 1].cells[field].text;
}
double store::number_in(int n, int field) {
  write_deferred();
  see_other_commits();
  if (n < 1 || n > int(records_.size()) || field < 0 || field >= int(fields_.size())) return 0;
  return number_at(n - 1, field);
}

// --- records ---------------------------------------------------------------

void store::appendblank() {
  write_deferred();
  see_other_commits();
  if (!connection_) return;
  record r;
  init_new_record(r);
  r.order_key = records_.empty() ? order_key_gap : records_.back().order_key + order_key_gap;
  records_.push_back(std::move(r));
  has_changes_ = true;
  ++generation_;
  cursor_ = int(records_.size());
}

// The order key for a new record in front of records_[i]: halfway between its
// neighbours; when they have no key left between them, the keys of a window
// of records around it, grown until it has room, are spread out anew.
std::int64_t store::order_key_before(int i) {
  const int n = int(records_.size());
  std::int64_t lo = i > 0 ? records_[i - 1].order_key : 0, hi = records_[i].order_key;
  if (hi - lo >= 2) return lo + (hi - lo) / 2;
  for (int w = 1;; w *= 2) {
    int a = std::max(0, i - w), b = std::min(n, i + w);
    std::int64_t low = a > 0 ? records_[a - 1].order_key : 0;
    std::int64_t count = (b - a) + 1;
    std::int64_t high = b < n ? records_[b].order_key : low + order_key_gap * (count + 1);
    std::int64_t step = (high - low) / (count + 1);
    if (step < 64 && !(a == 0 && b == n)) continue;
    std::int64_t k = low, mine = 0;
    for (int j = a; j < b; ++j) {
      if (j == i) mine = k += step;
      k += step;
      record& r = records_[j];
      if (r.order_key != k) {
        r.order_key = k;
        r.changed = true;
      }
    }
    has_changes_ = true;
    return mine;
  }
}

void store::insertblank(int n) {
  write_deferred();
  see_other_commits();
  if (!connection_) return;
  n = std::clamp(n, 1, int(records_.size()) + 1);
  if (n == int(records_.size()) + 1) {
    appendblank();
    return;
  }
  record r;
  init_new_record(r);
  r.order_key = order_key_before(n - 1);
  records_.insert(records_.begin() + (n - 1), std::move(r));
  has_changes_ = true;
  ++generation_;
  cursor_ = n;
}

void store::remove() {
  write_deferred();
  see_other_commits();
  if (cursor_ < 1 || cursor_ > int(records_.size())) return;
  record& r = records_[cursor_ - 1];
  if (r.deleted) return;
  note_change(r, -1);
  r.deleted = true;
}

void store::compact() {
  write_deferred();
  see_other_commits();
  if (!connection_) return;
  int n = int(records_.size());
  if (std::none_of(records_.begin(), records_.end(), [](const record& r) { return r.deleted; })) return;
  // The cursor keeps its record, or moves to the next one that survives.
  int before = 0;
  for (int i = 0; i < std::min(cursor_ - 1, n); ++i) before += !records_[i].deleted;
  // In place: a new array of every record would cost more than the moves.
  size_t kept = 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    record& r = records_[i];
    if (r.deleted) {
      if (r.stored_key) dropped_records_.push_back(std::move(r));
      continue;
    }
    if (kept != i) records_[kept] = std::move(r);
    ++kept;
  }
  records_.erase(records_.begin() + std::ptrdiff_t(kept), records_.end());
  has_changes_ = true;
  large_delete_ = true;
  ++generation_;
  if (cursor_ > 0) cursor_ = cursor_ > n ? int(records_.size()) + 1 : std::min(before + 1, int(records_.size()) + 1);
}

void store::empty() {
  write_deferred();
  see_other_commits();
  if (!connection_) return;
  for (auto& r : records_)
    if (r.stored_key) dropped_records_.push_back(std::move(r));
  records_.clear();
  emptied_ = true;
  has_changes_ = true;
  large_delete_ = true;
  ++generation_;
  cursor_ = 1;
}

bool store::locate(const std::function<bool()>& test, bool fromcurrent) {
  write_deferred();
  see_other_commits();
  int start = fromcurrent ? std::max(cursor_, 1) : 1;
  for (int i = start; i <= int(records_.size()); ++i) {
    if (records_[i - 1].deleted) continue;
    cursor_ = i;
    if (test()) return true;
  }
  cursor_ = int(records_.size()) + 1;
  return false;
}

// --- structure ---------------------------------------------------------------

// Field changes alter the table at the next commit; what memory held before
// is kept whole, for a commit that fails.
void store::begin_field_change() {
  if (!snapshot_) {
    snapshot_ = std::make_unique<memory_snapshot>();
    snapshot_->fields = fields_;
    snapshot_->records = records_;
    snapshot_->undo_mark = undo_log_.size();
    snapshot_->dropped_mark = dropped_records_.size();
  }
  fields_changed_ = true;
  has_changes_ = true;
}

bool store::addfield(const fielddef& f, std::string_view fill) {
  write_deferred();
  see_other_commits();
  if (!connection_ || !is_valid_field_name(f.name) || f.recno || fieldindex(f.name) >= 0) return false;
  begin_field_change();
  fields_.push_back(f);
  rebuild_field_index();
  ++generation_;
  const int nf = int(fields_.size()) - 1;
  for (int i = 0; i < int(records_.size()); ++i) {
    record& r = records_[i];
    r.cells.emplace_back();
    // Every row gets the new column's value at the commit.
    r.cells.back().changed = true;
    r.changed = true;
    if (fields_[nf].kind == fieldkind::text)
      r.cells.back().text.assign(fill.substr(0, std::min<size_t>(fill.size(), size_t(f.width))));
    else if (would_change(nf, r.cells.back(), fill))
      r.cells.back().number = number_from_text(f.kind, fill);
  }
  return true;
}

bool store::dropfield(std::string_view name) {
  write_deferred();
  int f = fieldindex(name);
  if (f < 0) return false;
  begin_field_change();
  fields_.erase(fields_.begin() + f);
  for (auto& r : records_) r.cells.erase(r.cells.begin() + f);
  rebuild_field_index();
  ++generation_;
  return true;
}

// The text of a number or logical field, as text() and the text files give
// it: the field's decimals, or a whole number without them.
std::string store::format_number(const fielddef& f, double d, bool fixedwidth) const {
  char buf[64];
  if (f.kind == fieldkind::logical) return d != 0 ? "T" : "F";
  if (f.decimals > 0)
    std::snprintf(buf, sizeof buf, "%.*f", f.decimals, d);
  else if (std::fabs(d) < 1e15 && d == std::floor(d))
    std::snprintf(buf, sizeof buf, "%.0f", d);
  else
    std::snprintf(buf, sizeof buf, "%.15g", d);
  std::string s = buf;
  if (s == "-0") s = "0";
  if (fixedwidth && int(s.size()) < f.width) s.insert(0, f.width - s.size(), ' ');
  return s;
}

}  // namespace zelvan
