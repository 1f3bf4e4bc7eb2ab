#pragma once
// A decoder's byte source over an archive-aware file (archive entry or loose file).
#include <memory>
#include <string>

#include "platform/audio_decoders.h"

namespace Lumo {

// Null when the file cannot be opened.
std::unique_ptr<platform::ByteSource> OpenPakByteSource(const std::string& path);

}  // namespace Lumo
