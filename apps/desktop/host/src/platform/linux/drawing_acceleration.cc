/*
 * Decides whether GL on this machine would run on the processor and, if so, has WebKit paint there
 * directly. Facts are gathered first, from device files and one environment variable, into a plain
 * struct; a separate function judges that struct, so the rule can be tested against a made-up
 * device folder.
 */
#include "platform/linux/drawing_acceleration.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace velmora::gtk {
namespace {

// A missing or unreadable folder sets `error`, which ends the loop and gives false instead of
// throwing. With only card0 present the answer is false; renderD128 makes it true.
bool has_render_node(const std::string& dri) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(dri, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

// Mesa reads any value but "0" and "false" as a yes.
bool software_gl_forced() {
  const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  // Set but empty counts the same as unset.
  if (!value || !*value) return false;
  const std::string_view text(value);
  return text != "0" && text != "false";
}

}  // namespace

GraphicsDevices graphics_devices(const std::string& dev_root) {
  return GraphicsDevices{has_render_node(dev_root + "/dri"), ::access((dev_root + "/nvidiactl").c_str(), F_OK) == 0,
                         software_gl_forced()};
}

bool gl_is_emulated(const GraphicsDevices& devices) {
  // Forced software GL wins even over a present GPU; otherwise either kind of device is enough to
  // rule emulation out.
  return devices.software_forced || !(devices.render_node || devices.nvidia);
}

void paint_on_processor_without_gpu() {
  // Read by WebKit's web processes, which take the program's environment.
  if (gl_is_emulated(graphics_devices())) ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

}  // namespace velmora::gtk
