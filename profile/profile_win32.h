#pragma once
// Windows side of the settings object: the platform services and the seam through which
// every page and mail link is opened (tests replace it, so no browser ever starts).
#include "profile/soft_profile.h"

// Signature of the shell-opening seam: the "open" verb on `file` with `parameters` (may be null).
using ShellOpenFunction = void (*)(const char* file, const char* parameters);

// Replaces the shell opener; null restores ShellExecuteA. Returns the previous one.
ShellOpenFunction SetShellOpenFunction(ShellOpenFunction function);

// The Windows services of g_softProfile.
ProfilePlatform& Win32ProfilePlatform();
