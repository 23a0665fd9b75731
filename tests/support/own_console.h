#pragma once

namespace nimbo::testing {

// Windows only. Gives the process a console of its own, once: the console it started with is
// left, a new one is made, and the standard handles stay the pipes and files they were. A
// Ctrl-C on that console reaches this process and the children that inherit it, no other
// test process.
void UseOwnConsole();

}  // namespace nimbo::testing
