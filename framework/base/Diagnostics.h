#pragma once
// Diagnostic helpers: names of result codes for failure messages, and formatted text for
// the debugger output.
#include <string>

#include "framework/base/ResultCodes.h"

namespace Lumo {

// The symbolic name of a result code ("DDERR_NOTLOCKED", "S_OK"), or "Unknown".
std::string DirectXErrorName(HRESULT result);

// Formats like wprintf and sends the text, narrowed byte for character, to the debugger
// output. No line end is added. Text that cannot be narrowed goes out empty.
void DebugPrint(const wchar_t* format, ...);

}  // namespace Lumo
