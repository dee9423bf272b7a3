// The terminal settings each open serial line found, kept for the whole
// program: a line gives them back when it closes, and a program that ends at
// once (a second Ctrl-C, a signal that kills the desktop program) gives every
// terminal back before it dies, from its signal handler.
#pragma once

#include <termios.h>

namespace lumo {

// Keeps the settings found on the terminal at `fd`; the slot that holds them,
// or -1 when more lines are open than ever happens (closing the line still
// gives its terminal back then).
int keepTerminal(int fd, const termios& settings);

// Gives the terminal of a slot its settings and its use by others (which
// TIOCEXCL kept from them) back, and frees the slot.
void giveBackKeptTerminal(int slot);

// The same for every terminal still kept. Safe in a signal handler.
void giveBackEveryKeptTerminal() noexcept;

// Makes Ctrl-C, SIGTERM and SIGHUP give every kept terminal back before the
// program ends as the signal asks. A signal the program was started to
// ignore stays ignored.
void giveBackKeptTerminalsWhenKilled();

}  // namespace lumo
