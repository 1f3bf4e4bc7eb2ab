#pragma once
// Frames of the sample game compared with golden pictures: folder/<name>.png is compared only
// where the content packages have the versions recorded in folder/versions.txt; with
// HARVORA_UPDATE_GOLDEN=1 the record is rewritten first (and golden_difference writes the
// picture). drawn_frame draws a running application's whole widget tree anew and reads the
// presented frame back, as a frame to compare.
//
//     EXPECT_EQ(test_support::golden_frame_difference(folder, "main_menu", frame, temp), "");
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "framework/app/LumoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/files.h"
#include "platform/presentation.h"
#include "tests/support/package_versions.h"
#include "tests/support/picture_files.h"

namespace test_support {

// "" when the frame matches, or when it is not compared (a note says so on standard output).
inline std::string golden_frame_difference(const std::string& folder, const std::string& name,
                                           const displaytest::Picture& frame, const TempFolder& temp) {
    // The versions do not change while the tests run: dpkg is asked once per test program.
    static const std::string lines = content_version_lines(temp);
    const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
    // Rewritten only when it differs, and without the safe write's copy of the old record
    // beside it (the fixtures' folders hold pictures and their record only).
    if (update != nullptr && std::string(update) == "1" && !missing_version_lines(folder + "versions.txt", lines).empty()) {
        platform::write_file_atomic(folder + "versions.txt", lines);
        std::error_code ignored;
        std::filesystem::remove(folder + "versions.txt.bak", ignored);
    }
    const std::string missing = missing_version_lines(folder + "versions.txt", lines);
    if (!missing.empty()) {
        std::cout << "The golden picture " << name << " is not compared: made with other versions than\n" << missing;
        return "";
    }
    return displaytest::golden_difference(folder + name + ".png", frame);
}

// The whole tree drawn anew (the frame does not depend on when the loop drew last), opaque;
// an empty picture when the window presented nothing.
inline displaytest::Picture drawn_frame(Lumo::LumoAppBase& app) {
    app.widgetManager->MarkTreeDirty();
    app.widgetManager->DrawWidgetTree();
    app.RedrawScreen(nullptr);
    displaytest::Picture picture;
    std::optional<platform::Frame> presented = platform::last_presented_frame(app.mainWindow);
    if (!presented)
        return picture;
    picture.width = presented->width;
    picture.height = presented->height;
    picture.argb = std::move(presented->argb);
    for (std::uint32_t& pixel : picture.argb)
        pixel |= 0xFF000000u;
    return picture;
}

}  // namespace test_support
