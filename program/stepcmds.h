// Step-level commands: reading and rewriting program steps by number (X)
// with the step text in the alpha register, and EVAL of a name held in the
// alpha register.
#pragma once

#include "state/calcstate.h"
#include "state/commands.h"
#include "store/stores.h"

namespace zelvan {

// The store and record that were current when a command was called. In a
// running program that is program memory on the calling step, so the run
// goes on after it; from the keyboard the pointer stays where the command
// left it.
struct callerplace {
  store* s = db::current();
  int rec = s ? s->record_number() : 0;

  void back() const {
    if (!s) return;
    db::select(*s);
    if (s != &db::program || cs.runner_active) {
      if (rec >= 1 && rec <= s->record_count())
        s->go(rec);
      else if (s == &db::program)
        s->go(s->record_count() + 1);
    }
  }
};

// None of these changes the stack or the lift.
outcome store_alpha_in_step(const argument&);   // POKE, STOSTEP: step X gets the alpha text
outcome recall_step_to_alpha(const argument&);  // PEEK, RCLSTEP: alpha gets the text of step X
outcome append_alpha_step(const argument&);     // APPSTEP: a new last step with the alpha text
outcome delete_step_x(const argument&);         // DELSTEP: step X is deleted
outcome insert_alpha_step(const argument&);     // INSSTEP: a new step X with the alpha text

}  // namespace zelvan
