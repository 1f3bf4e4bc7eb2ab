#pragma once
// V14, the pictures of main.pak, decoded with the game's own loaders (framework/media's
// readers, JPEG 2000 through the platform codec, image links through the link reader):
// - each row of the picture list (content/art/images.tsv: output, source, width, height,
//   steps) is in main.pak and decodes at the row's size; a "jpeg-alpha" row has its alpha
//   companion "_<name>.png" beside it;
// - every picture decodes with the reader of its extension; no two pictures share a name
//   without extension (the loader would take only one); none is larger than 1024 x 1024; a
//   PNG is 8 bits a channel and not interlaced; an alpha companion has its picture's size
//   (the loader drops an alpha of another size);
// - every image link (".ilnk") names a texture that decodes, and its rectangle lies inside.
// Row findings name the list's line, the others main.pak. Runs inside GameFiles.
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"

namespace harvora::tools {

void CheckImages(const std::string& imageList, const std::vector<std::string>& mainEntries, Findings& findings);

}  // namespace harvora::tools
