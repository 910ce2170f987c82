// The library has no start-up or teardown work: the pool is zero-filled
// static storage, and nothing that runs at load or unload touches it.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
