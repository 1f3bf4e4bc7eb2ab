#pragma once
// Flag sets that decide which passes reach a widget, the modifiers that change them for a
// subtree, and the record carried down the update and draw passes.
#include <cstdint>

namespace Lumo {

// Bits of a widget flag set.
enum WidgetFlag : std::int32_t {
    FlagUpdate = 1,     // Update runs once per manager update, UpdatePartial on fractional ones
    FlagMarkDirty = 2,  // the widget marks itself dirty on every update pass
    FlagDraw = 4,       // Draw runs in the draw pass
    FlagClip = 8,       // drawing is clipped to the widget's rectangle (when clipToBounds is set)
    FlagMouse = 16,     // the widget and its children take part in the mouse hit test
    FlagFocus = 32,     // the widget may hold the keyboard focus
};

// Every flag but FlagMarkDirty: the set of the whole tree while the application has focus.
inline constexpr std::int32_t kDefaultWidgetFlags = 0x3D;
inline constexpr std::int32_t kAllWidgetFlags = 63;

// Changes a flag set for a node and its subtree: (flags | addFlags) & ~removeFlags.
struct FlagsMod {
    std::int32_t addFlags = 0;
    std::int32_t removeFlags = 0;
};

inline std::int32_t ApplyFlagsMod(std::int32_t flags, const FlagsMod& mod)
{
    return (flags | mod.addFlags) & ~mod.removeFlags;
}

// Carried by pointer down the update and draw passes. Nodes drawn at or above the modal
// base widget use aboveFlags, those below it belowFlags; aboveModal tells which applies.
struct LayerFlags {
    std::int32_t aboveFlags = 0;
    std::int32_t belowFlags = 0;
    bool aboveModal = false;

    std::int32_t InForce() const { return aboveModal ? aboveFlags : belowFlags; }
    bool Has(std::int32_t flag) const { return (InForce() & flag) != 0; }
};

// Shrinks a widget's rectangle for hit testing.
struct EdgeInsets {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

}  // namespace Lumo
