// The conditional tests of X against 0, against Y, and against the data
// register whose number is in Y. Each comes in two forms: the keyboard
// form (tx...) shows "YES" or "NO"; the program form (x...) shows nothing
// and, when the test is false, moves the program pointer one step on so
// the runner's own advance passes over the next step.
//
// Ordering tests compare numbers. The equality tests compare numbers when
// X is a number (the program forms: when X and Y both are), and otherwise
// the texts exactly, blanks at both ends aside.
#pragma once

namespace zelvan {

// Keyboard forms.
void txigual0();   // X=0?
void txdif0();     // X#0?
void txmenor0();   // X<0?
void txmenig0();   // X<=0?
void txmayor0();   // X>0?
void txigualy();   // X=Y?
void txdify();     // X#Y?
void txmenory();   // X<Y?
void txmenigy();   // X<=Y?
void txmayory();   // X>Y?
void txequalnn();  // X=NN?
void txdifnn();    // X#NN?
void txmenornn();  // X<NN?
void txmeneqnn();  // X<=NN?
void txmayornn();  // X>NN?
void txmayeqnn();  // X>=NN?

// Program forms.
void xigual0();
void xdif0();
void xmenor0();
void xmenigu0();
void xmayor0();
void xigualy();
void xdify();
void xmenory();
void xmeniguy();
void xmayory();
void xequalnn();
void xdifnn();
void xmenornn();
void xmeneqnn();
void xmayornn();
void xmayeqnn();

}  // namespace zelvan
