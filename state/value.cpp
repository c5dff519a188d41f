#include "state/value.h"

#include <cstdio>

#include "base/numformat.h"
#include "store/stores.h"

namespace zelvan {

namespace {
bool blank(std::string_view t) { return t.find_first_not_of(' ') == std::string_view::npos; }
}  // namespace

value value::decode(std::string_view stored) {
  value v;
  v.text_.assign(stored);
  if (blank(stored)) {
    v.number_ = decimal();
    v.blank_ = true;
    return v;
  }
  v.alpha_ = !is_number_text(v.text_);
  v.number_ = decimal::read(stored);
  return v;
}


// Both makers agree with decode on a blank text, so that a value reads the
// same whether it was just written or decoded again after a reload.
value value::number(const decimal& n, std::string text) {
  value v;
  v.blank_ = blank(text);
  v.number_ = v.blank_ ? decimal() : n;
  v.text_ = std::move(text);
  return v;
}

value value::alpha(std::string text) {
  value v;
  v.blank_ = blank(text);
  v.alpha_ = !v.blank_;
  v.number_ = decimal::read(text);
  v.text_ = std::move(text);
  return v;
}

value value::deferred(const decimal& n, int form, textmaker make) {
  value v;
  v.number_ = n;
  v.text_.clear();
  v.make_ = make;
  v.form_ = form;
  return v;
}

void value::maketext() const {
  text_ = make_(number_, form_);
  make_ = nullptr;
}

void decoded_cells::see_changes() {
  const std::uint64_t g = store_.generation();
  if (g != generation_) {
    generation_ = g;
    ++epoch_;
    records_ = store_.record_count();
    fields_ = store_.fieldcount();
    // The store changed under cells not yet written (an operation undone, a
    // store closed): what they held is gone with it.
    pending_.clear();
  }
}

// Called after see_changes(), which keeps the store's size current.
decoded_cells::cell* decoded_cells::make_cell(int record, int field) {
  if (record < 1 || record > records_ || field < 0 || field >= fields_) return nullptr;
  if (rows_.size() < size_t(record)) rows_.resize(size_t(record));
  std::vector<cell>& row = rows_[size_t(record) - 1];
  if (row.size() <= size_t(field)) row.resize(size_t(fields_));
  return &row[size_t(field)];
}

void decoded_cells::write_pending() {
  see_changes();
  std::vector<std::pair<int, int>> todo;
  todo.swap(pending_);
  for (auto [record, field] : todo) {
    cell* c = at(record, field);
    if (!c || !c->unwritten) continue;
    c->unwritten = false;
    store_.set_in(record, field, c->v.text());
    // A text longer than the field is cut: the cell holds what the store kept.
    const std::string& kept = store_.raw_in(record, field);
    if (kept != c->v.text()) c->v = value::decode(kept);
  }
  // Every other cell is still as decoded: only these writes changed the store.
  generation_ = store_.generation();
  records_ = store_.record_count();
  fields_ = store_.fieldcount();
}

const value& decoded_cells::get(int record, int field) {
  static const value zero = value::decode("");
  see_changes();
  cell* c = at(record, field);
  if (!c) return zero;
  if (c->epoch != epoch_) {
    c->v = value::decode(store_.raw_in(record, field));
    // Reading the text wrote any pending cells; they changed nothing else.
    generation_ = store_.generation();
    records_ = store_.record_count();
    fields_ = store_.fieldcount();
    c->epoch = epoch_;
  }
  return c->v;
}

void decoded_cells::put(int record, int field, const value& v) {
  see_changes();
  cell* c = at(record, field);
  if (!c) return;
  // A copy first: v may be another cell of this store.
  value copy = v;
  c->v = std::move(copy);
  c->epoch = epoch_;
  if (!c->unwritten) {
    c->unwritten = true;
    pending_.emplace_back(record, field);
  }
  store_.defer_write([](void* self) { static_cast<decoded_cells*>(self)->write_pending(); }, this);
}

namespace {

decoded_cells& stack_cells() {
  static decoded_cells cells(db::stack);
  return cells;
}

decoded_cells& register_cells() {
  static decoded_cells cells(db::registers);
  return cells;
}

fieldref stack_fields[kstack_registers] = {
    {db::stack, "x"}, {db::stack, "y"}, {db::stack, "z"}, {db::stack, "t"}, {db::stack, "l"},
    {db::stack, "m"}, {db::stack, "n"}, {db::stack, "o"}, {db::stack, "p"}};

fieldref register_own_column(db::registers, "mem");

int level_field(int level) {
  if (level < 4 || level > 99) return -1;
  char name[8];
  std::snprintf(name, sizeof name, "st%02d", level);
  return db::stack.fieldindex(name);
}

int register_field(int column) {
  if (column == 0) return register_own_column.index();
  if (column < 1 || column > 25) return -1;
  return db::registers.fieldindex("mem" + std::to_string(column));
}

}  // namespace

bool stack_register_of(char letter, stack_register& r) {
  static const char kletters[] = "xyztlmnop";
  const char c = letter >= 'A' && letter <= 'Z' ? char(letter - 'A' + 'a') : letter;
  for (int i = 0; i < kstack_registers; ++i)
    if (c != 0 && kletters[i] == c) {
      r = stack_register(i);
      return true;
    }
  return false;
}

stack_register stack_register_at(char letter) {
  stack_register r = stack_register::x;
  stack_register_of(letter, r);
  return r;
}

const value& stack_value(stack_register r) {
  return stack_cells().get(1, stack_fields[int(r)].index());
}

void set_stack_value(stack_register r, const value& v) {
  stack_cells().put(1, stack_fields[int(r)].index(), v);
}

const value& stack_level_value(int level) { return stack_cells().get(1, level_field(level)); }

void set_stack_level_value(int level, const value& v) {
  stack_cells().put(1, level_field(level), v);
}

const value& register_value(int reg, int column) {
  return register_cells().get(reg + 1, register_field(column));
}

void set_register_value(int reg, int column, const value& v) {
  register_cells().put(reg + 1, register_field(column), v);
}

}  // namespace zelvan
