#pragma once
// How the web views paint. Where the machine has no graphics device, GL is a software emulation (Mesa's
// llvmpipe): it compiles every shader to machine code and rasterises on the processor, which costs several times
// what painting with the processor directly does (opening a vault of tens of thousands of notes spent more than a
// second in it), and in loaded runs it crashed the page. Such a machine has WebKit paint on the processor; any
// other keeps WebKit's GPU painting.

#include <string>

namespace velmora::gtk {

// What the machine shows of its graphics devices.
struct GraphicsDevices {
  bool render_node = false;      // a DRM render node (/dev/dri/renderD*): a GPU that Mesa drives
  bool nvidia = false;           // the NVIDIA driver's own control device (/dev/nvidiactl)
  bool software_forced = false;  // LIBGL_ALWAYS_SOFTWARE asks for software GL whatever the device
};

// The devices under `dev_root` (normally "/dev") and the environment's LIBGL_ALWAYS_SOFTWARE.
GraphicsDevices graphics_devices(const std::string& dev_root = "/dev");

// Whether GL on such a machine could only be emulated on the processor.
bool gl_is_emulated(const GraphicsDevices& devices);

// Has WebKit paint on the processor where GL is emulated, by the environment setting its web processes read
// (one the user set is left as it is). Call first thing in main, before any thread starts: it sets the
// environment.
void paint_on_processor_without_gpu();

}  // namespace velmora::gtk
