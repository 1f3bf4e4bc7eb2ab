#pragma once
// The 3-D renderer. While the display runs in 3-D mode, every primitive drawn onto the
// screen image comes here and is drawn on a device (platform/render_device.h) as
// pre-transformed vertices: untextured fills and lines, and images cut into texture pieces
// (TexturePieces.h). The device is opened on the display's window at each 3-D start; the
// frame-start states make the texture colour and alpha multiply the vertex colour, with
// alpha blending. A failing checked device call records its text (GetLastErrorText), and the
// display leaves 3-D mode at its next present. Driven from the main thread.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "framework/base/ResultCodes.h"
#include "framework/display/Color.h"
#include "framework/display/Matrix3.h"
#include "framework/display/Rect.h"
#include "framework/display/VertexArray.h"
#include "platform/render_device.h"

namespace Lumo {

class DDInterface;
class Image;
class MemoryImage;
class TexturePieces;
struct TriVertex;

// Texture format codes; also the bits of gSupportedTextureFormats.
enum TextureFormatCode : int {
    kTextureA8R8G8B8 = 1,
    kTextureA4R4G4B4 = 2,
    kTextureR5G6B5 = 4,
    kTexturePalette8 = 8,
};

// Limits of the running device (one display per process). Before any device: 64 x 64 to
// 64 x 64, aspect 1, no formats; a started device gives its own (at most 2048, at least 2).
extern int gMaxTextureWidth;
extern int gMaxTextureHeight;
extern int gMinTextureWidth;
extern int gMinTextureHeight;
extern int gMaxTextureAspectRatio;
extern unsigned gSupportedTextureFormats;
// Whether stage 0 filters linearly now; every frame starts with point filtering.
extern bool gLinearFilter;

class D3DInterface {
public:
    using DeviceFactory =
        std::function<HRESULT(const platform::RenderDeviceDesc&, std::unique_ptr<platform::RenderDevice>&)>;

    // Devices come from the running window system.
    D3DInterface();
    // Devices come from `factory` (tests hand in a recording device).
    explicit D3DInterface(DeviceFactory factory);
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;
    virtual ~D3DInterface();

    // --- The device, driven by the display ------------------------------------------------
    // Takes the window, back-buffer size, refresh rate and windowed flag of the display and
    // opens the device; false (with GetLastErrorText set) when it cannot.
    virtual bool Init(DDInterface* display);
    bool InitDevice();
    HRESULT SetViewport();
    // The frame start: false while the window is minimised (nothing is drawn); otherwise
    // begins the scene and sets the frame's states once per frame.
    bool BeginFrameDraw();
    // The frame end: ends the scene and shows it. False when the device is lost beyond a
    // reset (the display then restarts).
    virtual bool Present();
    // Ends the frame, drops every image's texture data and closes the device.
    virtual void Cleanup();
    virtual bool HasDevice() const { return device_ != nullptr; }
    // Blend factors of a draw mode (0 normal, 1 additive, 2 multiply; others unchanged).
    void SetBlendMode(int drawMode);
    // Point or linear filtering of stage 0, set only when it changes.
    void SetLinearFilter(platform::RenderDevice* device, bool linear);
    // The device format of a format code; other codes leave `out` unchanged.
    static void GetD3DFormat(int code, platform::TextureFormat* out);
    // False for a result that is not negative; otherwise records "what: error name" as the
    // last error text, reports it to the display's client and returns true.
    bool CheckD3DResult(HRESULT hr, const char* what);
    // Text of the last failed device call; empty while all went well.
    virtual std::string GetLastErrorText() const { return lastErrorText; }
    platform::RenderDevice* GetDevice() const { return device_.get(); }
    const platform::DeviceViewport& GetViewport() const { return viewport_; }

    // --- Textures ---------------------------------------------------------------------------
    // Makes the image drawable (its texture data made or brought up to date); true when it
    // has usable textures.
    bool PrepareImageTextures(MemoryImage* image);
    // Fills the image's 32-bit bits from its textures. False, bits untouched, when the image
    // has no texture data or the textures were built from another change count.
    virtual bool ReadBackTextureBits(MemoryImage* image);
    // Drops the image's texture data (its texture pointer becomes null).
    virtual void RemoveTextureData(MemoryImage* image);
    const std::set<MemoryImage*>& GetTexturedImages() const { return texturedImages_; }

    // --- Primitives on the screen (false: nothing drawn) ------------------------------------
    virtual bool FillRect(const Rect& rect, const Color& color, int drawMode);
    virtual bool DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual bool FillConvexPolygon(const Point* points, int count, const Rect* clip, const Color& color,
                                   int drawMode, int tx, int ty);
    // `srcRect` at (x, y); mirrored left to right by BlitFlipped.
    virtual bool BlitPlain(Image* source, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
                           bool linear);
    virtual bool BlitFlipped(Image* source, float x, float y, const Rect& srcRect, const Color& color,
                             int drawMode, bool linear);
    // `srcRect` at (x, y), filtered, clipped to `clip`.
    virtual bool BlitClippedFloat(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                                  const Color& color, int drawMode);
    // Scales `srcRect` onto `destRect` (mirrored: flipped left to right).
    virtual bool BlitScaled(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                            const Color& color, int drawMode, bool nearest, bool mirror);
    // Turns `srcRect` by `angle` about (centerX, centerY), relative to its top-left corner,
    // placed at (x, y), filtered.
    virtual bool BlitTurned(Image* source, float x, float y, const Rect& clip, const Color& color, int drawMode,
                            double angle, float centerX, float centerY, const Rect& srcRect);
    // Draws `srcRect` of `source` as a textured quad through `matrix` offset by (x, y); with
    // `center` the rectangle's centre is moved to the origin first. Clipped to `clip` when
    // given (an empty rect counts as given), point or linear filtering by `bilinear`.
    virtual bool BlitThroughMatrix(Image* source, const Rect& clip, const Color& color, int drawMode,
                                   const Rect& srcRect, const Matrix3& matrix, bool bilinear, float x, float y,
                                   bool center);
    // Textured triangles offset by (x, y), texture positions mapped by scale and offset onto
    // the whole image (0 to 1). The clip rectangle is not applied; a texture is required.
    virtual bool DrawTrianglesTex(const TriVertex (*triangles)[3], int count, const Color& color, int drawMode,
                                  Image* texture, float x, float y, bool bilinear, float uOffset, float vOffset,
                                  float uScale, float vScale);

    // True when `image` is the screen this renderer draws into.
    virtual bool IsRenderTarget(const Image* image) const;

protected:
    std::string lastErrorText;

private:
    bool WindowMinimized() const;
    void StoreRuntimeError(const std::string& text);
    void AddTexturedImage(MemoryImage* image);
    void DropTexturedImage(MemoryImage* image);
    // Draws `srcRect` of the prepared image piece by piece at (x, y) (BlitPlain's quads).
    void DrawPiecesPlain(TexturePieces& pieces, float x, float y, const Rect& srcRect, std::uint32_t color);
    bool BlitThroughMatrixClip(Image* source, const Rect* clip, const Color& color, int drawMode,
                               const Rect& srcRect, const Matrix3& matrix, bool bilinear, float x, float y,
                               bool center);
    void DrawPolyClipped(const Rect& clip, const VertexArray& polygon);
    void DrawChecked(platform::Primitive type, int count, const ScreenVertex* vertices, const char* what);
    void SetNoTexture();
    void SetAddressMode(std::uint32_t mode);

    DeviceFactory factory_;
    DDInterface* display_ = nullptr;
    platform::WindowId hwnd_ = 0;
    int width_ = 640;
    int height_ = 480;
    int refreshRate_ = 60;
    std::unique_ptr<platform::RenderDevice> device_;
    platform::DeviceViewport viewport_;
    bool sceneBegun_ = false;
    bool windowed_ = true;
    platform::RenderDeviceDesc presentParams_;
    // By address: looked up, and walked only to free every texture at the end.
    std::set<MemoryImage*> texturedImages_;
};

// True when `image` is the screen of a display running the 3-D renderer: for a surface
// image its own test, for any other image the renderer's word.
bool Check3DImage(const Image* image);

}  // namespace Lumo
