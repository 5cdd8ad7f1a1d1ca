/*
 * Checks the emulation rule end to end, from device files and the environment to the verdict. Each
 * case builds a temporary folder that stands in for /dev, sets the software GL variable for its
 * own duration, and compares the result. Empty ordinary files suffice as devices, because the code
 * under test looks only at names and existence.
 */
#include "platform/linux/drawing_acceleration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "files/temp_dir_for_test.h"

namespace velmora::gtk {
namespace {

// Sets LIBGL_ALWAYS_SOFTWARE for one case and puts back what was there.
class SoftwareGlSetting {
 public:
  explicit SoftwareGlSetting(const char* value) {
    // Copied into a string, since the pointer from getenv may not survive the setenv or unsetenv
    // that follows.
    if (const char* before = std::getenv(kName)) before_ = before;
    if (value) {
      ::setenv(kName, value, 1);
    } else {
      ::unsetenv(kName);
    }
  }
  ~SoftwareGlSetting() {
    // An empty optional means the variable was unset before, which is restored by unsetting it,
    // not by writing an empty value.
    if (before_) {
      ::setenv(kName, before_->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }

 private:
  static constexpr const char* kName = "LIBGL_ALWAYS_SOFTWARE";
  std::optional<std::string> before_;
};

struct DeviceCase {
  const char* name;
  std::vector<const char*> files;  // under the fake /dev
  const char* software_gl;         // LIBGL_ALWAYS_SOFTWARE, or null when unset
  bool emulated;
};

TEST(DrawingAcceleration, GlCountsAsEmulatedWhereNoGraphicsDeviceDrawsIt) {
  const std::vector<DeviceCase> cases = {
      {"no device at all (a virtual machine, a display server without a GPU)", {}, nullptr, true},
      {"a display card without a render node", {"dri/card0"}, nullptr, true},
      {"a render node", {"dri/card0", "dri/renderD128"}, nullptr, false},
      {"the NVIDIA driver without its DRM module", {"nvidiactl"}, nullptr, false},
      {"a render node, software GL asked for", {"dri/renderD128"}, "1", true},
      {"a render node, software GL turned off", {"dri/renderD128"}, "0", false},
      {"a render node, software GL set to false", {"dri/renderD128"}, "false", false},
      {"a render node, software GL set empty", {"dri/renderD128"}, "", false},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder and the setting are made anew in each round, so no file or value carries over
    // into the next case.
    const files::TempDir dev;
    for (const char* file : c.files) dev.write(file, "");
    // Must stay alive until the expectation below has read the environment; its destructor then
    // puts the old value back.
    const SoftwareGlSetting setting(c.software_gl);
    EXPECT_EQ(gl_is_emulated(graphics_devices(dev.path())), c.emulated);
  }
}

}  // namespace
}  // namespace velmora::gtk
