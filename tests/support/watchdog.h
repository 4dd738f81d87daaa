// The one watchdog of every test program: a hung test (a modal loop nobody
// ends, a FIFO opened by mistake, a child that never returns) ends the
// process instead of blocking the whole run.
#pragma once

namespace watchdog {

// Ends the process with exit status 124, after writing `message` and a
// newline to the descriptor `fd`, unless `seconds` have not passed. A later
// call replaces the deadline and the message. It is an alarm(): a forked
// child does not inherit the deadline (it may arm one of its own, and it
// does inherit the handler). `message` must stay valid (a string literal).
void Arm(unsigned seconds, const char* message, int fd = 2);

}  // namespace watchdog
