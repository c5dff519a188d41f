// Extended-memory files: named data (.dat) and ASCII (.asc) files in the
// folder extendedmem, each a store whose first record holds the file
// pointer; one of them is the current file (configuration record 33).
#pragma once

#include <string>

namespace zelvan {

// Opens the current file named by `curfilextmem` at start-up; a name that
// does not lead to a valid file in extendedmem leaves no current file.
void reopenxmem();

// Whether `name` may name a file of extendedmem: not empty, no path
// separator, no "..", no leading point, no control character.
bool xmemname(const std::string& name);

void crflas();
void crfld();
void purfl();
void reszfl();
void clfl();
void seekpt();
void seekpta();
void rclpt();
void rclpta();
void getx();
void savex();
void getr();
void saver();
void getrx();
void saverx();
void apprec();
void insrec();
void delrec();
void appchr();
void inschr();
void delchr();
void arclrec();
void getrec();
void posfl();
void getsub();
void pack();

}  // namespace zelvan
