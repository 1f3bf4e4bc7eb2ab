#pragma once
// The framework's catalogue of named images, sounds and fonts. Resource manifests (XML with
// the root "ResourceManifest") declare them in named groups:
//
//     <ResourceManifest>
//       <Resources id="menu">
//         <SetDefaults path="images" idprefix="IMG_"/>
//         <Image path="button.png" rows="2" anim="loop" framedelay="5"/>
//         <Sound path="click.ogg" volume="0.5"/>
//         <Font path="!sys:Arial" size="12" bold="1"/>
//       </Resources>
//     </ResourceManifest>
//
// Reading keeps one record per id and kind, and the records of each group in declaration
// order. Records are never removed: unloading keeps them, so every id stays declared until
// the manager goes. The first error is kept (with the manifest's line and file while one is
// read) until a group load clears it.
//
// Loading (ResourceLoading.cpp) turns records into images, sounds and fonts: a whole group,
// or one record per call from a loading thread while the main thread looks resources up and
// plays sounds. Records are added only while manifests are read, before any load; a lock
// guards each record's loaded state, the error and the group counts.
//
// The pictures and sounds loaded (decoded pixels and samples, font strips included) are kept
// within a budget, kDefaultDecodedBudget unless set: a load that would go past it is refused
// with an error naming its file, and unloading gives its bytes back.
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "framework/media/SoundManager.h"
#include "framework/display/AnimInfo.h"
#include "framework/display/SharedImageRef.h"
#include "framework/media/XMLParser.h"

namespace Lumo {

class DDImage;
class Font;
class ImageHost;
class MemoryImage;

// What a throwing lookup raises; the text travels in `message`.
class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string text) : message(std::move(text)) {}
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
};

// Makes the fonts of font entries: system fonts and image fonts unless a test installs its
// own (null puts this library's back).
class ResourceFontFactory {
public:
    virtual ~ResourceFontFactory() = default;
    // A system font by face name.
    virtual Font* CreateSysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline) = 0;
    // An image font from a glyph strip (not taken) and the file of its character widths; null
    // when its font data did not load.
    virtual Font* CreateImageFontWithImage(DDImage* strip, const std::string& widthsPath) = 0;
    // An image font from a descriptor file (its errors shown in the application's error box);
    // null when its font data did not load.
    virtual Font* CreateImageFont(const std::string& descriptorPath) = 0;
    // For image fonts made above: adds the tags in order, then prepares the font's layers.
    virtual void ApplyTags(Font* font, const std::vector<std::string>& tags) = 0;
};
ResourceFontFactory* GetResourceFontFactory();
void SetResourceFontFactory(ResourceFontFactory* factory);

class ResourceManager {
public:
    enum ResKind : std::int32_t { kImageRes = 0, kSoundRes = 1, kFontRes = 2 };

    struct BaseRes {
        virtual ~BaseRes() = default;
        // Releases what the record loaded; the record stays declared.
        virtual void DeleteEntry() {}

        std::int32_t kind = kImageRes;
        std::string id;
        std::string group;
        // The file with the default path in front; a path beginning with "!" as written
        // ("!sys:" cut off for system fonts).
        std::string path;
        std::map<std::wstring, std::wstring> attributes;  // every attribute of the element
        bool programMade = false;  // "!program": the program supplies it, group loading skips it
        std::uint64_t decodedBytes = 0;  // what the loaded entry counts against the budget
    };

    struct ImageRes : BaseRes {
        ImageRes() { kind = kImageRes; }
        void DeleteEntry() override { image.Release(); }

        SharedImageRef image;
        std::string alphaImagePath;
        std::string alphaGridPath;
        std::string variant;
        bool autoFindAlpha = true;
        bool palettize = true;
        bool useA4R4G4B4 = false;
        bool useA8R8G8B8 = false;
        bool wantSurface = false;
        bool discardBits = false;
        bool minimizeSubdivisions = false;
        std::int32_t rows = 1;
        std::int32_t cols = 1;
        std::uint32_t alphaColor = 0x00FFFFFF;
        AnimInfo animInfo;
    };

    struct SoundRes : BaseRes {
        SoundRes() { kind = kSoundRes; }
        void DeleteEntry() override;

        std::int32_t soundId = -1;  // in the application's sound manager; -1 while not loaded
        double volume = -1.0;       // negative: not given
        std::int32_t pan = 0;       // 0: not given
        SoundManager* manager = nullptr;  // where soundId lives while loaded
    };

    struct FontRes : BaseRes {
        FontRes() { kind = kFontRes; }
        void DeleteEntry() override;

        Font* font = nullptr;              // owned once loaded
        DDImage* fontImage = nullptr;      // owned once loaded: the glyph strip of an "image" font
        std::string imagePath;
        std::string tags;                  // see SplitFontTags
        bool systemFont = false;           // the path named "!sys:" and a face
        bool bold = false;
        bool italic = false;
        bool underline = false;
        std::int32_t pointSize = 0;
    };

    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;
    using ResList = std::vector<BaseRes*>;

    // `app` answers whether the display runs the 3-D renderer (for "nobits3d" and
    // "nobits2d"); without one the display counts as 2-D.
    explicit ResourceManager(ImageHost* app);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Reads one manifest into the manager; true when no error is recorded afterwards.
    bool ReadManifestFile(const std::string& fileName);

    // The most bytes of decoded pictures and sounds the loaded entries may hold together.
    static constexpr std::uint64_t kDefaultDecodedBudget = std::uint64_t{1} << 30;
    void SetDecodedBudget(std::uint64_t bytes);
    std::uint64_t GetDecodedBudget() const;
    // What the loaded entries hold now.
    std::uint64_t GetDecodedBytes() const;

    bool HasError() const;
    std::string GetLastErrorText() const;
    // Keeps the first error only; always false, so callers can return it.
    bool RecordError(const std::string& text);
    // Forgets the kept error.
    void ClearError();

    // Declared records (for loading and for callers that inspect a manifest).
    const ResMap& GetImageMap() const { return images_; }
    const ResMap& GetSoundMap() const { return sounds_; }
    const ResMap& GetFontMap() const { return fonts_; }
    // The records of a group in declaration order; null for a group never named.
    const ResList* GetGroupEntries(const std::string& group) const;

    // Sounds load into this manager; without one set, into the application's, and without
    // that into a silent one of the resource manager's own.
    void SetSoundManager(SoundManager* manager) { soundManager_ = manager; }
    SoundManager* GetSoundManager() const;

    // --- Group loading --------------------------------------------------------------------
    virtual void BeginGroupLoad(const std::string& group);
    // Loads the next record of the current group that is not loaded; false when the group is
    // done or an error is recorded.
    virtual bool LoadNextEntry();
    virtual void MarkGroupLoaded(const std::string& group);
    bool IsGroupLoaded(const std::string& group) const;
    virtual bool LoadGroup(const std::string& group);
    // Drops one load; at a count of 0 the group's resources are released (an empty name:
    // every record).
    virtual void UnloadGroup(const std::string& group);
    virtual void DeleteEntryMap(ResMap& map, const std::string& group);
    std::int32_t CountGroupEntries(const std::string& group, const ResMap& map) const;
    std::int32_t CountGroupImages(const std::string& group) const;
    std::int32_t CountGroupSounds(const std::string& group) const;
    std::int32_t CountGroupFonts(const std::string& group) const;
    std::int32_t CountGroupResources(const std::string& group) const;
    // The load count of a group (0 while absent).
    std::int32_t GetGroupLoadCount(const std::string& group) const;

    // --- Entry loaders --------------------------------------------------------------------
    virtual bool LoadImageEntry(ImageRes* record);
    virtual bool LoadSoundEntry(SoundRes* record);
    virtual bool LoadFontEntry(FontRes* record);
    virtual void OnEntryLoaded(BaseRes* record);
    bool LoadAlphaImage(ImageRes* record, MemoryImage* image);
    bool LoadAlphaGridImage(ImageRes* record, MemoryImage* image);
    // Counts the bytes of a loaded entry against the budget; false (nothing counted) when
    // they do not fit, with the error recorded as `failure` and the budget named.
    bool TakeFromBudget(BaseRes* record, std::uint64_t bytes, const std::string& failure);
    // Gives back what the entry counted; before its resources are released.
    void ReturnToBudget(BaseRes* record);

    // --- Lookups --------------------------------------------------------------------------
    SharedImageRef GetImage(const std::string& id);
    SharedImageRef LoadImage(const std::string& id);
    Font* GetFont(const std::string& id);
    Font* LoadFont(const std::string& id);
    virtual SharedImageRef GetImageOrThrow(const std::string& id);
    virtual std::int32_t GetSoundOrThrow(const std::string& id);
    virtual Font* GetFontOrThrow(const std::string& id);

protected:
    bool ReadManifestGroups();
    virtual bool ReadResourceCommon(const XMLElement& element, std::unique_ptr<BaseRes>& record, ResMap& map);
    virtual bool ReadSoundEntry(const XMLElement& element);
    virtual bool ReadImageEntry(const XMLElement& element);
    virtual bool ReadFontEntry(const XMLElement& element);
    virtual bool ReadGroupDefaults(const XMLElement& element);
    virtual bool ReadGroupElements();

    ResMap images_;
    ResMap sounds_;
    ResMap fonts_;
    std::unique_ptr<XMLParser> parser_;
    std::string errorText_;
    bool hasError_ = false;
    ImageHost* app_ = nullptr;
    std::string currentGroup_;
    std::string defaultPath_;      // empty or ending in "/"
    std::string defaultIdPrefix_;
    std::map<std::string, ResList> groups_;
    // While reading: the list new records join. While loading: the list being walked.
    ResList* loadList_ = nullptr;
    std::size_t loadPosition_ = 0;
    std::set<std::string> loadedGroups_;
    std::map<std::string, std::int32_t> groupLoadCounts_;
    SoundManager* soundManager_ = nullptr;
    std::uint64_t decodedBudget_ = kDefaultDecodedBudget;
    std::uint64_t decodedBytes_ = 0;
    mutable std::unique_ptr<SoundManager> silentSounds_;  // when the program has no sound manager
    // Guards the records' loaded state, the error, the group counts and the load position.
    mutable std::recursive_mutex stateMutex_;
};

}  // namespace Lumo
