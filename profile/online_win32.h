#pragma once
// Windows side of the online configuration: HTTP through WinInet, the online thread, and the
// stop at program exit.
#include "profile/online_config.h"

// Gives g_softProfile its online services (made once, kept for the life of the program):
// `showNotice` appends the notice to the message log, `showUpgrade` runs the forced upgrade.
void InstallOnlineServices(void (*showNotice)(const char* text), void (*showUpgrade)());

// At program exit: the online thread writes nothing more. Nothing waits for the thread; a
// download under way ends with the process.
void StopOnline();

unsigned long __stdcall OnlineThreadProc(void* profile);
