/*
 * Decodes the pictures of main.pak and compares them with the rules for archive pictures and with
 * the picture list. Everything meets in one map from archive name to size: the pictures fill it
 * first, the image links add their rectangles, and the list's rows are looked up in it last. A
 * picture that fails to decode gets a finding and no entry, so a row naming it is reported as
 * well.
 */
#include "tools/contentcheck/image_check.h"

#include <algorithm>
#include <map>
#include <memory>

#include "foundation/path.h"
#include "framework/media/ImageLib.h"
#include "framework/media/ImageLinkTable.h"
#include "tools/contentcheck/attribute_line.h"
#include "tools/contentcheck/check_list.h"
#include "tools/contentcheck/game_files.h"
#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

// Bounds both the decoded pictures and the sizes a list row may give. The messages below spell out
// 1024, so they have to change with it.
constexpr int kLargestSide = 1024;
const char* const kPictureExtensions[] = {".png", ".jpg", ".tga", ".gif", ".jp2", ".j2k"};

tovek::SplitPath PartsOf(const std::string& path) { return tovek::split_path(std::string_view(path)); }

// The folder of the path with its last separator ("" for a bare name).
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of("\\/") + 1); }

// The comparison is exact, with the dot and in lower case: ".PNG" is not taken for a picture.
bool IsPicture(const std::string& extension) {
    return std::find_if(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                        [&](const char* known) { return extension == known; }) != std::end(kPictureExtensions);
}

std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// A PNG's header chunk comes first: its bit depth at byte 24, its interlace method at byte 28.
std::string PngLayoutFault(const std::string& entry) {
    std::string head;
    // After the 8 signature bytes and the 4 of the chunk's length, the chunk's name stands at byte
    // 12. Byte 28 is the last one used, so 29 bytes are the least that will do.
    if (!ReadGameFile(entry, head) || head.size() < 29 || head.compare(12, 4, "IHDR") != 0) return "its header cannot be read";
    // The cast makes the byte print as a number from 0 to 255: a depth of 16 reads "16 bits a
    // channel, not 8".
    if (head[24] != 8) return std::to_string(static_cast<unsigned char>(head[24])) + " bits a channel, not 8";
    if (head[28] != 0) return "interlaced";
    return {};
}

using Sizes = std::map<std::string, std::pair<int, int>>;  // archive name -> decoded width and height

void CheckRows(const std::string& imageList, const Sizes& sizes, Findings& findings) {
    // Exactly five columns are asked for, which the use of fields[4] below relies on.
    const auto rows = ReadCheckList(imageList, TableFormat{TableFormat::Split::Tabs, 5, 5}, "V14", "picture list", findings);
    if (!rows) return;
    for (const TableLine& row : *rows) {
        const std::string& output = row.fields[0];
        auto fault = [&](const std::string& text) { findings.Add(row.file, row.number, "V14", output, text); };
        long width = 0;
        long height = 0;
        if (!ParseInteger(row.fields[2], 1, kLargestSide, width) || !ParseInteger(row.fields[3], 1, kLargestSide, height)) {
            fault("the size is not two whole numbers from 1 to 1024");
            continue;
        }
        // The list's name is turned into the archive's form first, since the map is keyed by entry
        // names. A row that names an image link is measured by the link's rectangle.
        const auto decoded = sizes.find(ArchiveName(output));
        if (decoded == sizes.end()) {
            fault("no picture of main.pak decodes here with the game's loader");
            continue;
        }
        const auto [decodedWidth, decodedHeight] = decoded->second;
        if (decodedWidth != width || decodedHeight != height)
            fault("decodes at " + Size(decodedWidth, decodedHeight) + ", the list gives " +
                  Size(static_cast<int>(width), static_cast<int>(height)));
        if (row.fields[4] == "jpeg-alpha") {
            // For "art/tree.jpg" this gives "art/_tree.png". Only its presence is tested here;
            // CheckArchivePictures compares its size with the picture's.
            const std::string companion = FolderOf(output) + "_" + PartsOf(output).name.str() + ".png";
            if (sizes.find(ArchiveName(companion)) == sizes.end()) fault("its alpha companion " + companion + " does not decode");
        }
    }
}

// Every picture of the archive; gives the sizes of those that decode.
Sizes CheckArchivePictures(const std::vector<std::string>& mainEntries, Findings& findings) {
    std::map<std::string, std::string> byStem;  // path without extension -> the first picture of it
    Sizes sizes;
    for (const std::string& entry : mainEntries) {
        const std::string extension = PartsOf(entry).extension.str();
        if (!IsPicture(extension)) continue;
        auto fault = [&](const std::string& text) { findings.Add("main.pak", 0, "V14", entry, text); };
        // "data\a.png" and "data\a.jpg" both give the stem "data\a", and the second is reported
        // against the first. The stem is claimed before decoding, so a picture that does not
        // decode still counts as a clash.
        const auto [first, added] = byStem.emplace(entry.substr(0, entry.size() - extension.size()), entry);
        if (!added) fault("shares its name with " + first->second + " (a name without extension loads only one of them)");
        const Lumo::ImagePtr picture = Lumo::LoadImageByName(entry, false);
        if (!picture) {
            fault("does not decode with the game's " + extension + " reader");
            continue;
        }
        // Stored before the size and layout tests, so a picture that fails those can still be
        // compared with its row and its companion.
        sizes[entry] = {picture->GetWidth(), picture->GetHeight()};
        if (picture->GetWidth() > kLargestSide || picture->GetHeight() > kLargestSide)
            fault(Size(picture->GetWidth(), picture->GetHeight()) + " is larger than 1024 x 1024");
        if (extension == ".png")
            if (const std::string layout = PngLayoutFault(entry); !layout.empty()) fault("a PNG of 8 bits, not interlaced: " + layout);
    }
    // An alpha companion "<folder>\_<name>.png" of the picture "<folder>\<name>.jpg".
    for (const auto& [entry, size] : sizes) {
        const tovek::SplitPath parts = PartsOf(entry);
        // This second pass needs the full map, because a companion may be listed before its
        // picture.
        if (!parts.name.view().starts_with('_') || parts.extension.view() != ".png") continue;
        // Dropping the underscore turns "data\_tree.png" into "data\tree.jpg". If no such picture
        // decoded, the file is an ordinary picture whose name starts with an underscore, and
        // nothing is reported.
        const std::string picture = FolderOf(entry) + parts.name.str().substr(1) + ".jpg";
        const auto found = sizes.find(picture);
        if (found != sizes.end() && found->second != size)
            findings.Add("main.pak", 0, "V14", entry,
                         "the alpha of " + picture + " is " + Size(size.first, size.second) + ", the picture " +
                             Size(found->second.first, found->second.second) + " (the game drops it)");
    }
    return sizes;
}

// Every link file of the archive; a link whose rectangle lies inside its texture gets the
// rectangle's size, the size its picture has in play.
void CheckLinks(const std::vector<std::string>& mainEntries, Sizes& sizes, Findings& findings) {
    for (const std::string& entry : mainEntries) {
        if (PartsOf(entry).extension.view() != ".ilnk") continue;
        auto fault = [&](const std::string& text) { findings.Add("main.pak", 0, "V14", entry, text); };
        std::string text;
        ReadGameFile(entry, text);
        const Lumo::ImageLinkInfo link = Lumo::ImageLinkTable::ParseImageLink(text);
        // The link names its texture relative to its own folder. An empty name would leave just
        // the folder, so it is not passed to the loader.
        const std::string texture = FolderOf(entry) + link.texture;
        const Lumo::ImagePtr picture = link.texture.empty() ? nullptr : Lumo::LoadImageByName(texture, false);
        if (!picture) {
            fault("its texture \"" + link.texture + "\" does not decode");
            continue;
        }
        // Touching the edge is allowed: x 100 with width 28 fits a texture 128 wide, x 101 does
        // not. The sums are made in 64 bits because a link may hold numbers whose sum overflows an
        // int.
        if (link.x < 0 || link.y < 0 || link.width <= 0 || link.height <= 0 ||
            static_cast<std::int64_t>(link.x) + link.width > picture->GetWidth() ||
            static_cast<std::int64_t>(link.y) + link.height > picture->GetHeight()) {
            fault("the rectangle " + std::to_string(link.x) + "," + std::to_string(link.y) + "," + std::to_string(link.width) +
                  "," + std::to_string(link.height) + " leaves its " + Size(picture->GetWidth(), picture->GetHeight()) +
                  " texture");
            continue;
        }
        sizes[entry] = {link.width, link.height};
    }
}

}  // namespace

// The order matters: CheckRows reads the sizes that the two steps before it collect.
void CheckImages(const std::string& imageList, const std::vector<std::string>& mainEntries, Findings& findings) {
    Sizes sizes = CheckArchivePictures(mainEntries, findings);
    CheckLinks(mainEntries, sizes, findings);
    CheckRows(imageList, sizes, findings);
}

}  // namespace harvora::tools
