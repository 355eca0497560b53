// SPDX-License-Identifier: MIT
// itembuf-demo: runs the demonstration script. Arguments are ignored. Standard output gets
// the transcript, standard error only a fatal failure's report; the exit status is 0 after a
// complete run and 1 after a fatal failure.
#include "demo/script.h"
#include "itembuf/runtime/fatal.h"

int main() { return itembuf::RunProgram(itembuf::demo::RunScript); }
