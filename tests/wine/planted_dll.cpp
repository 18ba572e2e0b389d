/* planted_dll.cpp -- a DLL dropped beside a program under a name Windows ships, as an attacker would */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// Found in a module only when the planted DLL, not the system's, was loaded.
extern "C" __declspec(dllexport) int VorelkPlanted() { return 1; }
