#pragma once
// The fields of a particle settings file (128 bytes, little-endian), as psigen writes them from
// a text source and as the content check reads them back, with the range each field must lie
// in: one table for both.
//
// The source (content/particles/<name>.psi.txt) gives every field on a line of its own, as
// "key = value" (a colour: "key = red green blue alpha"):
//
//     blend           = additive
//     emission        = 12
//     lifetime        = -1
//     life_min        = 0.6
//     ...
//     color_start     = 1 1 0.8 1
//
// blend is additive or normal; emission is particles a second (1 to 1000); lifetime is the
// seconds the emitter emits, or -1 for endless; relative is 0 or 1; every other field is a
// number in the range of the table below (particle_fields.cpp).
//
// Speeds are in pixels a second and gravity and accelerations in pixels a second squared, as
// the file stores them (the game's loader turns them into values a step).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace harvora::tools {

struct ParticleField {
    enum class Kind { Blend, Integer, Number, Flag, Colour };
    const char* key;
    std::size_t offset;
    Kind kind;
    double low;
    double high;
};

// Every field of the file, in file order.
const std::vector<ParticleField>& ParticleFields();

constexpr std::size_t kParticleFileSize = 128;
constexpr std::uint32_t kNormalBlendingWord = 0x00020000u;

// The 128 bytes of the settings in a source; a TableError at the line of a bad, repeated or
// unknown field, or at the file for a missing one.
std::string ParticleFileFromSource(const std::string& file, const std::string& text);
std::string ReadParticleSource(const std::string& path);

// What is wrong with the bytes of a settings file, one text a fault: a size other than 128,
// a field outside its range (or not a finite number), a minimum above its maximum, reserved
// bytes that are not zero. Empty when the file is sound.
std::vector<std::string> ParticleFileFaults(const std::string& bytes);

}  // namespace harvora::tools
