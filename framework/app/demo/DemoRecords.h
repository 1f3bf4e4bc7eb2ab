#pragma once
// The records of a demo log: what entered the program from outside, each stamped with the
// update at which it entered. A record is a header (the update delta in 4 bits, a mouse flag
// bit, then the kind in 1 bit for mouse records or 5 bits otherwise) and the kind's payload,
// all packed into a bit buffer least significant bit first. These bits are a file format.
#include <cstdint>
#include <string>

#include "framework/base/Buffer.h"

namespace Lumo {

// Kinds of records with the mouse flag set.
namespace demo_mouse {
inline constexpr int kMoveBy = 0;  // dx, dy: 6 bits signed each
inline constexpr int kButton = 1;  // down: 1 bit, click count: 3 bits signed
}  // namespace demo_mouse

// Kinds of records without the mouse flag.
namespace demo_kind {
inline constexpr int kMouseTo = 0;         // x, y: 12 bits each
inline constexpr int kActivate = 1;        // active: 1 bit
inline constexpr int kMinimize = 2;        // minimised: a boolean byte
inline constexpr int kKeyDown = 3;         // key: 8 bits
inline constexpr int kKeyUp = 4;           // key: 8 bits
inline constexpr int kChar = 5;            // wide: 1 bit, then 8 or 16 bits
inline constexpr int kClose = 6;
inline constexpr int kMouseEnter = 7;
inline constexpr int kMouseLeave = 8;
inline constexpr int kLoadingDone = 9;
inline constexpr int kRegistryRead = 11;   // success: 1 bit; on success type, length (longs), bytes
inline constexpr int kRegistryWrite = 12;  // success: 1 bit
inline constexpr int kFileRead = 15;       // success: 1 bit; on success length (long), bytes
inline constexpr int kTransfer = 17;       // transfer id: 32 bits, result: 8 bits, body: a string
inline constexpr int kRelayBuffer = 18;    // length (long), bytes
inline constexpr int kWheel = 21;          // steps: 8 bits signed
inline constexpr int kScreenMode = 23;     // windowed: a boolean byte, refresh rate: a byte
inline constexpr int kFiller = 31;
}  // namespace demo_kind

// The largest update delta one header holds; longer gaps are bridged by fillers.
inline constexpr int kDemoMaxDelta = 15;
// Mouse coordinates travel in 12 unsigned bits.
inline constexpr int kDemoMaxCoordinate = 4095;
// While a demo is recorded, the widget manager gets the mouse at the coordinates the log can
// hold, so that playback feeds it exactly what it got.
inline int ClampDemoCoordinate(int value) { return value < 0 ? 0 : value > kDemoMaxCoordinate ? kDemoMaxCoordinate : value; }
// The shortest record takes 10 bits; fewer bits left at a record's start are the padding of
// the last byte.
inline constexpr std::int64_t kDemoMinRecordBits = 10;

// One record with its payload. Which fields are used depends on the kind.
struct DemoRecord {
    bool mouse = false;
    int kind = 0;
    int x = 0;          // mouse position (kMouseTo) or movement (kMoveBy)
    int y = 0;
    bool flag = false;  // down, active, minimised, wide, success, windowed
    int value = 0;      // key, character, click count, wheel steps, refresh rate, value type, result
    std::uint32_t transferId = 0;
    std::string bytes;  // registry value, file contents, relayed data, transfer body
};

// Writes the header of a record `delta` updates after the previous one: fillers for every 15
// updates beyond the first 15, then the delta, the mouse flag and the kind.
void WriteDemoRecordStart(Buffer& buffer, int delta, bool mouse, int kind);
// Writes the payload of the record's kind. Lengths of text and bytes are the caller's to cap.
void WriteDemoPayload(Buffer& buffer, const DemoRecord& record);

enum class DemoReadResult {
    Record,   // a whole record was read
    End,      // fewer bits than a record needs are left: the log is over
    Damaged,  // a header was there but its payload does not fit in what is left
};
// Reads one whole record (header and payload). The delta goes to `delta`. Every length is
// checked against the bytes left before anything is read or allocated; after End or Damaged
// the read position is unspecified.
DemoReadResult ReadDemoRecord(Buffer& buffer, int& delta, DemoRecord& record);

// Bits not yet read.
std::int64_t DemoBitsLeft(const Buffer& buffer);

}  // namespace Lumo
