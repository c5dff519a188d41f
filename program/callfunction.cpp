#include "program/callfunction.h"

#include "program/labels.h"
#include "program/runner.h"
#include "state/calcstate.h"
#include "store/stores.h"

namespace zelvan {

namespace {
const char* const kreturns[] = {"sub1", "sub2", "sub3", "sub4", "sub5", "sub6"};
}

bool run_label_as_function(const std::string& name) {
  store& s = db::stack;
  s.go_first();
  // The function's RTN must end its run, not return into the caller's
  // program: it starts with an empty return stack of its own.
  double saved[6];
  for (int i = 0; i < 6; ++i) {
    saved[i] = s.number(kreturns[i]);
    s.set_number(kreturns[i], 0);
  }
  const int keep = db::program.record_number();
  labelref l;
  l.ok = true;
  l.label = "\"" + name + "\"";
  bool ok = gotolabel(l);
  if (ok) {
    const bool running = cs.program_running;
    cs.program_running = true;
    run_program();
    cs.program_running = running;
    ok = !cs.operation_failed && !cs.stop_requested;
  }
  s.go_first();
  for (int i = 0; i < 6; ++i) s.set_number(kreturns[i], saved[i]);
  db::program.go(keep);
  return ok;
}

}  // namespace zelvan
