#pragma once
// The XML document the reader benchmarks read: a resource manifest of groups of pictures with
// a comment, an entity and a text each, of at least `bytes` bytes.
#include <cstddef>
#include <string>

namespace benchsupport {

inline std::string ManifestDocument(std::size_t bytes)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<ResourceManifest>\n";
    for (int i = 0; xml.size() < bytes; ++i) {
        xml += "  <Resources id=\"group" + std::to_string(i) + "\">\n";
        xml += "    <!-- pictures of group " + std::to_string(i) + " -->\n";
        for (int j = 0; j < 8; ++j)
            xml += "    <Image id=\"IMG_" + std::to_string(j) + "\" path=\"images/item_" + std::to_string(j) +
                   ".png\" rows=\"2\" cols=\"4\" anim=\"loop\" framedelay=\"5\"/>\n";
        xml += "    <Text>Caption &amp; text of the group, with several words in it.</Text>\n";
        xml += "  </Resources>\n";
    }
    xml += "</ResourceManifest>\n";
    return xml;
}

}  // namespace benchsupport
