/*
 * Replaces a store's records in one exclusive pass, and lists the undeleted record numbers by
 * moving the cursor over them and putting it back.
 */
#include "store/storefill.h"

#include "store/stores.h"

namespace zelvan {

bool refill(store& s, const std::vector<std::vector<std::string>>& rows, std::string& err) {
  // Pending changes go out first, since reopening drops them.
  if (!s.flush(err)) return false;
  if (!s.reopen(true, err)) return false;
  s.empty();
  for (const auto& row : rows) {
    s.appendblank();
    for (size_t f = 0; f < row.size() && int(f) < s.fieldcount(); ++f) s.set(int(f), row[f]);
  }
  bool ok = s.flush(err);
  if (!ok) s.discard();
  // A separate string keeps a failed return to sharing from overwriting the message of the flush.
  std::string again;
  s.reopen(false, again);
  s.go_first();
  return ok;
}

std::vector<int> visiblerecords(store& s) {
  std::vector<int> v;
  int saved = s.record_number();
  int total = s.record_count();
  for (int n = 1; n <= total; ++n)
    if (s.go(n)) v.push_back(n);
  if (saved >= 1 && saved <= total && s.go(saved)) {
  } else if (saved <= 0) {
    // First record, then one back: this ends at position 0.
    s.go_first();
    s.skip(-1);
  } else {
    s.go_last();
    s.skip(1);
  }
  return v;
}

}  // namespace zelvan
