#pragma once
// What images need of the application object: the registry of memory images, the
// display's pixel layout and 3-D state, the shared-image map and the image-link table.
// The application object implements it and installs itself as the process-wide host;
// with no host installed images still work (no registration, no display, 2-D only).
#include <string>

#include "framework/display/SharedImageRef.h"

namespace Lumo {

class D3DInterface;
class DDInterface;
class MemoryImage;
struct NativeDisplay;

class ImageHost {
public:
    virtual ~ImageHost() = default;

    // Every MemoryImage registers when it is made and leaves when it is destroyed; the
    // host guards its set with the display's lock. Removal also drops the 3-D data.
    virtual void AddMemoryImage(MemoryImage* image) = 0;
    virtual void RemoveMemoryImage(MemoryImage* image) = 0;
    // Has the 3-D renderer drop the image's texture data (its texture pointer becomes null).
    virtual void Remove3DData(MemoryImage* image) = 0;

    // True when the display runs the 3-D renderer.
    virtual bool Is3DAccelerated() const = 0;
    // The display's pixel layout, or null while there is no display.
    virtual const NativeDisplay* GetNativeDisplay() const = 0;
    // The 3-D renderer while the display runs it, else null.
    virtual D3DInterface* Get3DInterface() const = 0;
    // The display that surface images made without one go on, or null (no display, or one
    // without surfaces).
    virtual DDInterface* GetSurfaceDisplay() const { return nullptr; }

    // The shared image for (path, variant), created on first request (`created` tells
    // whether this call created it; it may be null). A failed load gives an entry without
    // an image.
    virtual SharedImageRef AcquireSharedImage(const std::string& path, const std::string& variant,
                                              bool* created) = 0;
    // Removes the entries whose count is 0 and deletes their images, when marked dirty.
    virtual void CleanSharedImages() = 0;
    // Called by SharedImageRef when an entry's count reaches 0.
    virtual void MarkSharedImagesDirty() = 0;

    // A linked sub-image is going away: one use of its atlas image is dropped.
    virtual void ReleaseImageLink(MemoryImage* atlas) = 0;
};

// The process-wide host, null until the application object installs itself.
ImageHost* GetImageHost();
void SetImageHost(ImageHost* host);

}  // namespace Lumo
