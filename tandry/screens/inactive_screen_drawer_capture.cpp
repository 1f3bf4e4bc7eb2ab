// Pictures of a screen, of the widget tree and of the frame on the display.
#include "foundation/profiler.h"
#include "foundation/reported_exceptions.h"
#include "framework/app/LumoAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/screens/inactive_screen_drawer.h"
#include "tandry/screens/root_control.h"

namespace tovek::tandry {

namespace {

// Clearing matters to the callers: whatever their drawing does not reach keeps the cleared value.
std::unique_ptr<Lumo::MemoryImage> cleared_image(int width, int height) {
    auto image = std::make_unique<Lumo::MemoryImage>();
    image->CreateEmpty(width, height);
    image->ClearPixels();
    return image;
}

}  // namespace

// Pictures one screen through its root control, at the screen's own size. The root is drawn at 0,
// 0, so the picture does not depend on where the screen is placed.
std::unique_ptr<Lumo::MemoryImage> create_screen_image(BasicScreen& screen) {
    ProfileNode scope("create_screen_image");
    const math::Dimensions2I size = screen.dimensions();
    std::unique_ptr<Lumo::MemoryImage> image = cleared_image(size.width, size.height);
    ScreenControl* root = screen.control();
    const bool visible = root->is_visible();
    // A hidden screen can be pictured too: the flag is forced on for the drawing, and the
    // remembered value is put back afterwards.
    root->set_visible(true);
    Lumo::Graphics graphics(image.get());
    root->render_at(graphics, 0, 0);
    root->set_visible(visible);
    return image;
}

// The result is not null even when there is nothing to draw: no application gives a 0 by 0 image,
// and an application without a widget manager gives a cleared one of the window's size.
std::shared_ptr<Lumo::MemoryImage> create_screen_image() {
    Lumo::LumoAppBase* app = Lumo::gApplication;
    if (!app)
        return std::shared_ptr<Lumo::MemoryImage>(cleared_image(0, 0));
    std::shared_ptr<Lumo::MemoryImage> image = cleared_image(app->width, app->height);
    if (app->widgetManager) {
        Lumo::Graphics graphics(image.get());
        app->widgetManager->DrawTreeInto(&graphics);
    }
    return image;
}

// The image must match the application's width and height exactly; a different size, or no
// application, throws. When the display has no surface to read, the image is left as the caller
// passed it.
void capture_screen(Lumo::MemoryImage& image) {
    ProfileNode scope("capture_screen");
    Lumo::LumoAppBase* app = Lumo::gApplication;
    if (!app || image.GetWidth() != app->width || image.GetHeight() != app->height) {
        throw_runtime_error(SourceLocation{"utils", 93, "tovek::tandry::capture_screen"},
                            "Attempt to capture the screen in the invalid size of the image");
    }
    auto* display = dynamic_cast<Lumo::DDInterface*>(app->display.get());
    if (!display || !display->drawSurface)
        return;  // the 3-D renderer keeps no frame in memory
    // This reference holds the surface while the display's own is emptied, so that it can be put
    // back once the frame has let go of it.
    const Lumo::SurfacePtr surface = display->drawSurface;
    display->drawSurface.reset();
    Lumo::DDImage frame(display);
    frame.SetSurface(surface);
    {
        ProfileNode read_scope("dd_image.GetBits()");
        // The pixels must be read before the surface is released, since the drawing below works
        // from these bits.
        frame.GetBits();
    }
    frame.ReleaseSurface();
    display->drawSurface = surface;
    if (frame.HasBits()) {
        ProfileNode draw_scope("g.DrawImage(&dd_image, 0, 0)");
        Lumo::Graphics graphics(&image);
        graphics.DrawImage(&frame, 0, 0);
    }
}

}  // namespace tovek::tandry
