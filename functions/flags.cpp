/*
 * Stores flags as numeric status fields, one per record. Writes move the store's current record
 * and then put it back, while reads address the record by number. A flag number outside the store
 * reads as clear.
 */
#include "functions/flags.h"

#include "core/calcstate.h"
#include "core/stores.h"

namespace zelvan {

namespace {
void writeflag(int n, int status) {
  store& f = db::flags;
  int save = f.recno();
  if (n >= 0 && f.go(n + 1)) f.setnum("status", status);
  f.go(save);
}
}  // namespace

void setflag(int n) { writeflag(n, 1); }
void clearflag(int n) { writeflag(n, 0); }

bool flagset(int n) {
  store& f = db::flags;
  int fi = f.fieldindex("status");
  return n >= 0 && n < f.reccount() && f.numat(n + 1, fi) != 0;
}

void refreshflags() {
  bool* ann[] = {&cs.ann_flag0, &cs.ann_flag1, &cs.ann_flag2, &cs.ann_flag3, &cs.ann_flag4};
  for (int i = 0; i < 5; ++i) *ann[i] = flagset(i);
}

}  // namespace zelvan
