// A trace of the start-up for the benchmarks. When the environment variable
// KR_TRACE names a file, every TraceMark appends one line to it:
//   <monotonic clock, ns> <peak resident memory, KiB> <what>
// Without the variable a mark costs one test of a flag and writes nothing.
#pragma once

void TraceMark(const char* what);
// The same with a number after the text, e.g. "screen 1000".
void TraceMark(const char* what, int number);
