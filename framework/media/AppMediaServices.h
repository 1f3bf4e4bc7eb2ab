#pragma once
// The media library's side of the application object's media interface (see
// framework/media/AppMedia.h): the resource manager, the process-wide archive reader, image
// files with their alpha files and image links, the sound-effect manager and the music player.
// Without an audio device there is no sound manager (logged once) and the application runs
// silent.
//
// A program installs it before it constructs its application:
//
//     Lumo::MediaServices media;
//     Lumo::SetAppMedia(&media);
//     MyApp app;
#include <memory>

#include "framework/media/AppMedia.h"

namespace Lumo {

class PakInterface;

class MediaServices : public AppMedia {
public:
    MediaServices();
    ~MediaServices() override;
    MediaServices(const MediaServices&) = delete;
    MediaServices& operator=(const MediaServices&) = delete;

    ResourceManager* CreateResourceManager(ImageHost* host) override;
    void DeleteResourceManager(ResourceManager* manager) override;
    // Adds to the registered archive reader, making one when none is registered.
    bool AddArchive(const std::string& path) override;
    std::string ArchiveProblem(const std::string& path) override;
    // Deletes the reader AddArchive made (a reader registered by someone else stays).
    void DeleteArchiveReader() override;
    std::unique_ptr<DDImage> ResolveImageLink(const std::string& path, bool commitBits) override;
    void ReleaseLinkedTexture(MemoryImage* texture) override;
    bool LoadImagePixels(const std::string& path, std::vector<std::uint32_t>& pixels, int& width,
                         int& height) override;
    std::unique_ptr<SoundManager> CreateSoundManager(platform::WindowId owner, bool useFmod) override;
    std::unique_ptr<MusicInterface> CreateMusicInterface(platform::WindowId owner, bool useFmod) override;
    std::unique_ptr<Font> CreateSysFont(const std::string& faceName, int pointSize, bool bold, bool italic, bool underline) override;

private:
    std::unique_ptr<PakInterface> reader_;
};

}  // namespace Lumo
