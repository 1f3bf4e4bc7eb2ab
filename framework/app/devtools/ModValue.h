#pragma once
// Marks a tuning value for the developer reload: M(12), M(0.5f), M("text") read as their
// literal until Alt+R reloads the source file, then as the literal the file holds now on the
// value's line. Write the literal directly after the parenthesis, at most one M() a line.
//
// Include this only in files that mark values: it defines the macro M. The marker names the
// file by __FILE__, or by LUMO_MODVAL_FILE where the build defines it (for a source that the
// compiler sees under another name than the one to re-parse).
#include "framework/app/devtools/ModValRecords.h"

#define LUMO_MODVAL_TEXT_(x) #x
#define LUMO_MODVAL_TEXT(x) LUMO_MODVAL_TEXT_(x)

#ifndef LUMO_MODVAL_FILE
#define LUMO_MODVAL_FILE __FILE__
#endif

// The marker is a constant array in the image, read through a volatile pointer: registering
// the value rewrites its first five bytes, which the compiler must not assume it knows.
#define M(value)                                                                                                       \
    (::Lumo::ReadModValue(                                                                                             \
        [] {                                                                                                           \
            static const char lumoModValMarker[] =                                                                     \
                "\x01\0\0\0\0"                                                                                         \
                "LUMOMODVAL" LUMO_MODVAL_FILE LUMO_MODVAL_TEXT(__LINE__) "," LUMO_MODVAL_TEXT(__COUNTER__);            \
            return static_cast<const volatile char*>(lumoModValMarker);                                                \
        }(),                                                                                                           \
        (value)))
