#pragma once
// A panel of text over the demonstration scene: coloured and word-wrapped text in the
// sample bitmap font (with its shadow layer) and in a system font.
#include <memory>
#include <string>

#include "framework/widgets/Widget.h"

namespace Lumo {
class ImageFont;
class MediaHost;
class SysFont;
}  // namespace Lumo

namespace tovek::harvora {

class TextDemoScene : public Lumo::Widget {
public:
    // The bitmap font is read from `descriptorFile`; without it only the system font shows.
    // Layer images come through the host, which also shows descriptor errors.
    TextDemoScene(Lumo::MediaHost* host, const std::string& descriptorFile);
    ~TextDemoScene() override;

    void Draw(Lumo::Graphics* graphics) override;

    bool HasBitmapFont() const;

private:
    std::unique_ptr<Lumo::ImageFont> bitmapFont_;
    std::unique_ptr<Lumo::SysFont> systemFont_;
};

}  // namespace tovek::harvora
