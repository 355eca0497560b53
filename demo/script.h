// SPDX-License-Identifier: MIT
// The demonstration script: fills a buffer with three characters and three numbers, prints it,
// looks two items up, reverses it twice, rotates it by three, drains it, releases everything,
// and waits for one line of standard input. Its whole standard output is the fixed 14-line,
// 164-byte transcript. Failures are not caught here: RunProgram reports them (fatal.h).
#pragma once

namespace itembuf::demo {

void RunScript();

}  // namespace itembuf::demo
