// Step-level commands: reading and rewriting program steps by number (X)
// with the step text in the alpha register, and EVAL of a name held in the
// alpha register.
#pragma once

namespace zelvan {

void poke();     // POKE, STOSTEP: step X gets the alpha text
void peek();     // PEEK, RCLSTEP: alpha gets the text of step X
void appstep();  // APPSTEP: a new last step with the alpha text
void delstep();  // DELSTEP: step X is deleted
void insstep();  // INSSTEP: a new step X with the alpha text
void eval41();   // EVAL: the name in alpha runs as XEQ by name runs it

}  // namespace zelvan
