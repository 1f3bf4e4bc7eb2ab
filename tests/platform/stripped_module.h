#pragma once
// A shared object stripped of its symbol table, as a stripped program is: its two exported
// functions keep their dynamic symbols, the function between them, its own, keeps none.
extern "C" {

// The first function of the module; it lies before the module's own function.
int stripped_module_first(int value);

// Calls `callback` through the module's own function, so that the callback's stack holds a
// frame of that function and, above it, one of this one.
void stripped_module_call(void (*callback)(void* data), void* data);

}
