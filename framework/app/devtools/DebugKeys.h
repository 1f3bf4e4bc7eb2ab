#pragma once
// The developer keys, taken while they are switched on (Ctrl+Alt+D). Each row names a key,
// the modifier it needs (rows of one key are tried in order, the first that fits acts), what
// it does and whether the key is then kept from the widget tree.
#include <span>

namespace Lumo {

class LumoAppBase;

struct DebugKey {
    enum class Needs { Nothing, Alt, Shift, Ctrl };
    int key;
    Needs needs;
    void (*action)(LumoAppBase& app);
    bool taken;
    const char* description;
};

std::span<const DebugKey> DebugKeyTable();

}  // namespace Lumo
