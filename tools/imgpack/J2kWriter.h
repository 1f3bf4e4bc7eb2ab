#pragma once
// Lossless JPEG 2000 through the platform codec (reversible wavelet, one quality layer): a bare code
// stream (".j2k") or a JP2 file (".jp2"). Colour only: the game's reader makes every
// JPEG 2000 picture opaque, so no alpha channel is written.
#include <optional>
#include <string>

#include "framework/media/ImageLib.h"

namespace imgpack {

enum class J2kContainer { CodeStream, Jp2 };

// The encoded file, or nothing when OpenJPEG refuses the picture.
std::optional<std::string> EncodeJ2k(const Lumo::ImageLib::Image& image, J2kContainer container);

}  // namespace imgpack
