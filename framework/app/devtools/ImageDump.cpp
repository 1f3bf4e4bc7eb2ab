/*
 * Writes a picture of the image memory to disk: an HTML list, then a thumbnail and a full picture
 * for each image whose pixels can be read. DumpImages measures the registered images, sorts them
 * by cost, and gives the sorted list to ImageDumpHtml before it writes the pictures. An image's
 * position in that sorted list ties everything together, as it numbers the table row and both
 * picture files. The text is built with plain line feeds and gets its carriage returns in one last
 * pass.
 */
#include "framework/app/devtools/ImageDump.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "framework/app/LumoAppBase.h"
#include "framework/base/AppDataFolders.h"
#include "framework/base/FileUtils.h"
#include "framework/base/FormatString.h"
#include "framework/base/NumberUtils.h"
#include "framework/base/StringUtils.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "platform/debug.h"
#include "platform/files.h"

namespace Lumo {

namespace {

constexpr int kThumbnailQuality = 80;
// A cell with nothing to show gets a non-breaking space, since some browsers draw no border around
// an empty cell.
constexpr const char* kNoCell = "&nbsp;";

std::string Thousands(std::uint64_t value) { return NarrowString(FormatThousands(value)); }

std::string Cell(const std::string& text) { return "<TD>" + text + "</TD>\n"; }

// Zero bytes stand for a form the image does not have, which leaves the cell blank.
std::string MemoryCell(const char* label, std::uint64_t bytes)
{
    return Cell(bytes != 0 ? std::string(label) + "<BR>" + Thousands(bytes) : kNoCell);
}

std::string FlagCell(const char* label, bool set) { return Cell(set ? label : kNoCell); }

// Makes 14 cells; ImageDumpHtml's totals row follows the same column order, so a column added here
// needs a cell there too. The file names must match those DumpImages writes: index 7 gives
// img0007.png and thumb0007.jpg.
std::string ImageRow(int index, const DumpedImage& image)
{
    const ImageMemoryUse& use = image.use;
    std::string row = "<TR>\n";
    row += FormatToString("<TD><A HREF=img%04d.png><IMG SRC=thumb%04d.jpg WIDTH=%d HEIGHT=%d></A></TD>\n", index,
                          index, kThumbnailSize, kThumbnailSize);
    row += FormatToString("<TD ALIGN=RIGHT>%d x %d<BR>%s bytes</TD>\n", image.width, image.height,
                          Thousands(use.Total()).c_str());
    row += MemoryCell("mBits", use.bits);
    row += MemoryCell("Palletized", use.palette);
    row += MemoryCell("DDSurface", use.surface);
    // This cell goes by hasTexture and not by the byte count, so a texture counted at 0 bytes
    // still shows its format.
    row += Cell(use.hasTexture ? std::string("Texture<BR>") + TextureFormatName(use.textureFormat) + "<BR>" +
                                     Thousands(use.texture)
                               : kNoCell);
    row += FlagCell("Volatile", use.drawsFromBits);
    row += FlagCell("Forced", use.alphaForced);
    row += FlagCell("HasAlpha", use.hasTranslucency);
    row += FlagCell("HasTrans", use.hasTransparency);
    row += MemoryCell("NativeAlpha", use.nativeAlpha);
    row += MemoryCell("RLAlpha", use.alphaRuns);
    row += MemoryCell("RLAdditive", use.nonBlackRuns);
    row += Cell(image.filePath.empty() ? kNoCell : image.filePath);
    row += "</TR>\n";
    return row;
}

// Text-file line breaks.
std::string WithCrLf(const std::string& text)
{
    std::string result;
    // The extra sixteenth is only a guess at the number of line breaks; with more of them the
    // string just grows again.
    result.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            result.push_back('\r');
        result.push_back(c);
    }
    return result;
}

}  // namespace

std::string FormatDumpDate(const platform::LocalTime& time)
{
    static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* weekday = time.weekday >= 0 && time.weekday < 7 ? kWeekdays[time.weekday] : "???";
    const char* month = time.month >= 1 && time.month <= 12 ? kMonths[time.month - 1] : "???";
    // No space stands before %3d, because its padding supplies it: day 5 gives "Dec  5" and day 12
    // gives "Dec 12".
    return FormatToString("%s %s%3d %02d:%02d:%02d %d", weekday, month, time.day, time.hour, time.minute,
                          time.second, time.year);
}

std::string ImageDumpHtml(const platform::LocalTime& time, const std::vector<DumpedImage>& images)
{
    // Only the byte counts are added up here; the flags and the texture format of the totals keep
    // their defaults and are not shown.
    ImageMemoryUse totals;
    std::uint64_t grandTotal = 0;
    for (const DumpedImage& image : images) {
        grandTotal += image.use.Total();
        totals.bits += image.use.bits;
        totals.palette += image.use.palette;
        totals.surface += image.use.surface;
        totals.texture += image.use.texture;
        totals.nativeAlpha += image.use.nativeAlpha;
        totals.alphaRuns += image.use.alphaRuns;
        totals.nonBlackRuns += image.use.nonBlackRuns;
    }
    std::string html = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>" + FormatDumpDate(time) +
                       "\n</B></FONT><BR>\n";
    html += "Total Image Allocation: " + Thousands(grandTotal) + " bytes<BR>";
    html += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";
    for (std::size_t i = 0; i < images.size(); ++i)
        html += ImageRow(static_cast<int>(i), images[i]);
    // One label, five sums, four blanks under the flag columns, three sums and a blank under the
    // path make the 14 cells of an image row. The grand total stands in the size column.
    html += Cell("Totals");
    for (std::uint64_t total : {grandTotal, totals.bits, totals.palette, totals.surface, totals.texture})
        html += Cell(Thousands(total));
    for (int i = 0; i < 4; ++i)
        html += Cell(kNoCell);
    for (std::uint64_t total : {totals.nativeAlpha, totals.alphaRuns, totals.nonBlackRuns})
        html += Cell(Thousands(total));
    html += Cell(kNoCell);
    html += "</TABLE></CENTER></BODY></HTML>\n";
    return WithCrLf(html);
}

// Needs a positive width and height and width * height values at `bits`. Adding 0.5 samples the
// middle of each step: a width of 640 takes columns 5, 15 and so on up to 635. The factor never
// exceeds 63.5 / 64, so the last row and column are not overrun, and a 1 x 1 image repeats its one
// pixel. The picture is stretched to the square, whatever its proportions.
std::vector<std::uint32_t> MakeThumbnail(const std::uint32_t* bits, int width, int height)
{
    std::vector<std::uint32_t> thumbnail(static_cast<std::size_t>(kThumbnailSize) * kThumbnailSize);
    for (int i = 0; i < kThumbnailSize; ++i) {
        const int row = static_cast<int>(height * (i + 0.5)) / kThumbnailSize;
        for (int j = 0; j < kThumbnailSize; ++j) {
            const int column = static_cast<int>(width * (j + 0.5)) / kThumbnailSize;
            thumbnail[static_cast<std::size_t>(i) * kThumbnailSize + j] =
                bits[static_cast<std::size_t>(row) * width + column];
        }
    }
    return thumbnail;
}

// The result tells only whether the HTML list was written; a picture that fails does not change
// it.
bool LumoAppBase::DumpImages()
{
    const std::string appData = GetAppDataFolder();
    if (appData.empty()) {
        platform::debug_output("Image dump not written: no application-data folder\r\n");
        return false;
    }
    const std::string dir = appData + kImageDumpFolder;
    // The old dump goes whole; links inside it are removed, never followed.
    DeleteFolderTree(dir);
    if (!platform::make_directories(dir)) {
        platform::debug_output("Image dump not written: cannot make " + dir + "\r\n");
        return false;
    }

    // The image set stays locked throughout, so no image goes away while it is read.
    std::lock_guard<CriticalSection> hold(ImagesLock());
    // Each measurement stays paired with its image, because the sort needs the figures and the
    // picture loop below needs the image itself.
    std::vector<std::pair<MemoryImage*, DumpedImage>> list;
    list.reserve(memoryImages.size());
    for (MemoryImage* image : memoryImages) {
        DumpedImage entry;
        entry.width = image->GetWidth();
        entry.height = image->GetHeight();
        entry.use = MeasureImageMemory(*image);
        entry.filePath = image->GetFilePath();
        list.emplace_back(image, std::move(entry));
    }
    // Images of equal size keep the order they registered in, the same on every run.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.second.use.Total() > b.second.use.Total();
    });

    // The rows are copied after the sort, so that row i of the list and picture k of the loop
    // below mean the same image.
    std::vector<DumpedImage> rows;
    rows.reserve(list.size());
    for (const auto& item : list)
        rows.push_back(item.second);
    // The list goes out before the pictures, so it names each image, even one whose picture is
    // then left out.
    const bool listed = platform::write_file_atomic(dir + "\\imagelist.html", ImageDumpHtml(platform::local_time(), rows));

    // A picture that cannot be read or written is left out; the others still go.
    std::vector<std::uint32_t> pixels;
    for (std::size_t k = 0; k < list.size(); ++k) {
        MemoryImage& image = *list[k].first;
        // Past this check the size is positive and the buffer holds width * height values, which
        // MakeThumbnail relies on. The buffer is reused from image to image.
        if (!ReadImagePixels(image, pixels))
            continue;
        const int width = image.GetWidth();
        const int height = image.GetHeight();
        const std::vector<std::uint32_t> thumbnail = MakeThumbnail(pixels.data(), width, height);
        // The number is the list position and not a count of pictures written, so a skipped image
        // leaves a gap and the later names still match their rows.
        const int index = static_cast<int>(k);
        WriteJpegImage(dir + FormatToString("\\thumb%04d.jpg", index), kThumbnailSize, kThumbnailSize,
                       thumbnail.data(), kThumbnailQuality);
        WritePngImage(dir + FormatToString("\\img%04d.png", index), width, height, pixels.data());
    }
    return listed;
}

}  // namespace Lumo
