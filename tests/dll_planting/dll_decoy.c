/* A decoy DLL for the planting test: copied beside a program under the name of a system DLL,
 * it adds a line to NAME.loaded beside itself each time a process loads it: "static" when it
 * came in with the process's imports at start-up (the loader passes a non-null reserved
 * pointer then), "dynamic" when something loaded it later. It imports only kernel32 and
 * exports nothing, so it also breaks whatever expected the real DLL: that is the point. */
#include <windows.h>

BOOL WINAPI DecoyEntry(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        WCHAR path[MAX_PATH + 8];
        DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            HANDLE marker;
            lstrcpyW(path + length, L".loaded");
            marker = CreateFileW(path, FILE_APPEND_DATA, 0, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
            if (marker != INVALID_HANDLE_VALUE) {
                const char* kind = reserved != NULL ? "static\n" : "dynamic\n";
                DWORD written = 0;
                WriteFile(marker, kind, (DWORD)lstrlenA(kind), &written, NULL);
                CloseHandle(marker);
            }
        }
    }
    return TRUE;
}
