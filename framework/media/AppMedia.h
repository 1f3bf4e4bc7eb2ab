#pragma once
// What the application object needs of the media library: its resource manager, the
// process-wide archive reader, image files and image links, and the sound and music
// players. The media library builds on this one, so the application reaches it through this
// interface: the program installs the media library's implementation before it constructs
// its application. Without one installed the application still runs: it has no resource
// manager, adds no archive, loads no image files and plays no sound.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_messages.h"

namespace Lumo {

class DDImage;
class Font;
class ImageHost;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SoundManager;

class AppMedia {
public:
    virtual ~AppMedia() = default;

    // The application's resource manager: made by the application's constructor, deleted by
    // its destructor.
    virtual ResourceManager* CreateResourceManager(ImageHost* host) = 0;
    virtual void DeleteResourceManager(ResourceManager* manager) = 0;

    // Maps an archive into the process-wide archive reader (made on first use). False when
    // the file is missing or is not an archive.
    virtual bool AddArchive(const std::string& path) = 0;
    // What AddArchive found wrong with that archive, as one sentence naming it; empty when
    // nothing was (or the file is missing).
    virtual std::string ArchiveProblem(const std::string&) { return std::string(); }
    // Deletes the process-wide archive reader that AddArchive made (the application's
    // destructor does this last).
    virtual void DeleteArchiveReader() = 0;

    // The new image a link file makes of the path, or empty when the path has no usable link.
    virtual std::unique_ptr<DDImage> ResolveImageLink(const std::string& path, bool commitBits) = 0;
    // One linked image of `texture` is gone.
    virtual void ReleaseLinkedTexture(MemoryImage* texture) = 0;
    // The file's pixels (0xAARRGGBB, top row first, alpha files merged); false when the file
    // cannot be read.
    virtual bool LoadImagePixels(const std::string& path, std::vector<std::uint32_t>& pixels, int& width,
                                 int& height) = 0;

    // The sound-effect mixer and the music player on a window (none for sound effects: no
    // window). Null when there is no such player or no audio device: the program then runs
    // silent.
    virtual std::unique_ptr<SoundManager> CreateSoundManager(platform::WindowId owner, bool useFmod);
    virtual std::unique_ptr<MusicInterface> CreateMusicInterface(platform::WindowId owner, bool useFmod);

    // A system font of the face (given to the font matcher unchanged) at a point size; the
    // caller owns it. Null without a media library.
    virtual std::unique_ptr<Font> CreateSysFont(const std::string& faceName, int pointSize, bool bold, bool italic, bool underline);
};

// The installed media library, or null. The caller keeps it alive while installed.
AppMedia* GetAppMedia();
void SetAppMedia(AppMedia* media);

}  // namespace Lumo
