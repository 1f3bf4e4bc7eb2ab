#pragma once
// What the start-up, settings and command-line tests share: a fresh folder per test that
// stands in for the user's configuration, data and runtime folders (and the working folder
// the program changes to), and a media library double that records what the application
// asks of it and hands out pictures from a table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "framework/base/AppDataFolders.h"
#include "framework/media/AppMedia.h"
#include "framework/media/MusicInterface.h"
#include "framework/display/DDImage.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace apptest {

// Sets an environment variable for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The user's folders and the working folder inside one temporary folder; everything is put
// back afterwards (the framework's data folder too). The temporary folder of processes started
// meanwhile lies inside it too: a death test's process repeats the test in a fresh process
// that dies before its own folders are removed, and they go with this one.
class IsolatedFolders {
public:
    IsolatedFolders()
        : config_("XDG_CONFIG_HOME", temp.make_folder("config")),
          data_("XDG_DATA_HOME", temp.make_folder("data")),
          runtime_("XDG_RUNTIME_DIR", temp.make_folder("run")),
          temporary_("TMPDIR", temp.path()),
          workingFolder_(platform::current_directory())
    {
        Lumo::SetAppDataFolder("");
    }
    ~IsolatedFolders()
    {
        platform::set_current_directory(workingFolder_);
        Lumo::SetAppDataFolder("");
    }
    IsolatedFolders(const IsolatedFolders&) = delete;
    IsolatedFolders& operator=(const IsolatedFolders&) = delete;

    test_support::TempFolder temp{"app-startup"};

private:
    ScopedEnvironment config_;
    ScopedEnvironment data_;
    ScopedEnvironment runtime_;
    ScopedEnvironment temporary_;
    std::string workingFolder_;
};

// A media library that records the application's requests. Pictures come from `pictures`
// (path -> pixels), links from `links` (path -> size of the image they make).
class FakeMedia : public Lumo::AppMedia {
public:
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };

    Lumo::ResourceManager* CreateResourceManager(Lumo::ImageHost* host) override
    {
        ++resourceManagersMade;
        lastHost = host;
        events.push_back("create resource manager");
        // Never dereferenced: only handed back to DeleteResourceManager.
        return reinterpret_cast<Lumo::ResourceManager*>(&resourceManagerToken);
    }
    void DeleteResourceManager(Lumo::ResourceManager* manager) override
    {
        deletedResourceManagers.push_back(manager);
        events.push_back("delete resource manager");
    }
    bool AddArchive(const std::string& path) override
    {
        archives.push_back(path);
        events.push_back("add archive " + path);
        return archiveAdds;
    }
    void DeleteArchiveReader() override { events.push_back("delete archive reader"); }
    std::unique_ptr<Lumo::DDImage> ResolveImageLink(const std::string& path, bool) override
    {
        linkRequests.push_back(path);
        const auto it = links.find(path);
        if (it == links.end())
            return nullptr;
        auto image = std::make_unique<Lumo::DDImage>();
        image->CreateEmpty(it->second.width, it->second.height);
        return image;
    }
    void ReleaseLinkedTexture(Lumo::MemoryImage* texture) override { releasedTextures.push_back(texture); }
    bool LoadImagePixels(const std::string& path, std::vector<std::uint32_t>& pixels, int& width,
                         int& height) override
    {
        ++loads;
        loadRequests.push_back(path);
        if (onLoad)
            onLoad(path);
        const auto it = pictures.find(path);
        if (it == pictures.end())
            return false;
        pixels = it->second.pixels;
        width = it->second.width;
        height = it->second.height;
        return true;
    }
    std::unique_ptr<Lumo::SoundManager> CreateSoundManager(platform::WindowId owner, bool useFmod) override
    {
        soundOwners.push_back(owner);
        soundFmod.push_back(useFmod);
        events.push_back("create sound manager");
        return nullptr;
    }
    std::unique_ptr<Lumo::MusicInterface> CreateMusicInterface(platform::WindowId owner, bool useFmod) override
    {
        musicOwners.push_back(owner);
        musicFmod.push_back(useFmod);
        events.push_back("create music player");
        return musicPlayer ? std::make_unique<RecordingMusic>() : nullptr;
    }

    int resourceManagerToken = 0;
    int resourceManagersMade = 0;
    Lumo::ImageHost* lastHost = nullptr;
    std::vector<Lumo::ResourceManager*> deletedResourceManagers;
    std::vector<std::string> archives;
    bool archiveAdds = false;
    std::map<std::string, Picture> pictures;
    std::map<std::string, Picture> links;
    std::vector<std::string> linkRequests;
    std::vector<std::string> loadRequests;
    std::function<void(const std::string&)> onLoad;
    int loads = 0;
    std::vector<Lumo::MemoryImage*> releasedTextures;
    std::vector<platform::WindowId> soundOwners;
    std::vector<bool> soundFmod;
    std::vector<platform::WindowId> musicOwners;
    std::vector<bool> musicFmod;
    bool musicPlayer = false;
    // Every request in order (tests add their own steps to it).
    std::vector<std::string> events;
};

// Installs a media library double for one scope.
class ScopedMedia {
public:
    explicit ScopedMedia(Lumo::AppMedia* media) { Lumo::SetAppMedia(media); }
    ~ScopedMedia() { Lumo::SetAppMedia(nullptr); }
    ScopedMedia(const ScopedMedia&) = delete;
    ScopedMedia& operator=(const ScopedMedia&) = delete;
};

// The application fixture in isolated folders, with the settings file inside them.
class StartupFixture : public AppFixture {
protected:
    // A fresh application whose settings live in the test's folder and whose working
    // folder is that folder; the command line counts as parsed.
    TestApp& MakeIsolatedApp(bool withWindow = false)
    {
        TestApp& app = MakeApp(withWindow);
        app.settingsFile = SettingsFile();
        app.changeDirTo = folders_.temp.path();
        app.commandLineParsed = true;
        return app;
    }
    std::string SettingsFile() const { return folders_.temp.file("config/settings.ini"); }

    IsolatedFolders folders_;
};

}  // namespace apptest
