#pragma once
// What the media library needs of the application object beyond its images: an error box
// for damaged descriptors, images made from files, and the sound-effect mixer. The
// application implements it and installs itself as the process-wide host; without one,
// fonts report errors only to the log, image files are not read and sounds stay silent.
#include <memory>
#include <string>

#include "framework/display/ImageHost.h"

namespace Lumo {

class DDImage;
class SoundManager;

class MediaHost : public ImageHost {
public:
    virtual void ShowErrorBox(const std::string& text) = 0;
    // A new image of the file's pixels, or empty when it cannot be read.
    virtual std::unique_ptr<DDImage> CreateImageFromFile(const std::string& path, bool commitBits) = 0;
    // The application's sound-effect mixer, or null when it plays no sound.
    virtual SoundManager* GetSoundManager() = 0;
};

MediaHost* GetMediaHost();
void SetMediaHost(MediaHost* host);

}  // namespace Lumo
