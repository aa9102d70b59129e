#pragma once
// Figures of the running assistant for the reliability runs (tools/reliability.sh).
#include <windows.h>

// Prints the assistant's process counters on one line, "name=value" pairs; a counter the system
// does not answer is printed as "n/a" (Wine keeps no GDI or USER object counts, for example).
int PrintProcessCounters(HWND main);

// Start and Stop through the panel `cycles` times, the pointer moved in turn to each of
// `points` (x, y pairs) before each Start so that new lock lines keep coming, Stop given after a
// random 0 to 1.2 s. Reports hangs, lines written after a Stop had returned, the thread count
// before and after, and whether the robot still locks a ball afterwards. 0 when all held.
int RunStartStopStress(HWND main, int cycles, const POINT* points, int pointCount);
