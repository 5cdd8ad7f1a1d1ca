/*
 * Simulates windows as records of flags and size in a map keyed by label. Each operation on a
 * window goes through find(), which logs the call before it looks up the label, so calls on
 * unknown labels are logged too. The changing operations share change(), which answers an unknown
 * label with a failure and otherwise applies a small lambda to the record. Reading through
 * labels() or state() logs nothing.
 */
#pragma once
// Windows for host tests: two windows by label with their visible, minimised and maximised flags and size, and a
// log of every call ("<operation> <label>"). Main thread only, like the real ones.

#include <map>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace velmora::fake {

class RecordingWindows : public platform::Windows {
 public:
  struct State {
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    int width = 0;
    int height = 0;
  };

  RecordingWindows() {
    // The values are visible, minimized, maximized, width and height: "main" starts visible at
    // 1100 by 700, "floating-capture" hidden at 56 by 56.
    windows_["main"] = {true, false, false, 1100, 700};
    windows_["floating-capture"] = {false, false, false, 56, 56};
  }

  std::vector<std::string> labels() override {
    std::vector<std::string> out;
    // The map is sorted, so "floating-capture" comes before "main".
    for (const auto& [label, state] : windows_) out.push_back(label);
    return out;
  }
  vault_sync::Result<bool, std::string> is_visible(const std::string& label) override {
    State* s = find(label, "is_visible");
    if (!s) return missing(label);
    return s->visible;
  }
  Done show(const std::string& label) override { return change(label, "show", [](State& s) { s.visible = true; }); }
  Done hide(const std::string& label) override { return change(label, "hide", [](State& s) { s.visible = false; }); }
  // Closing only hides: the record stays, so later calls on the label still succeed and show()
  // makes the window visible again.
  Done close(const std::string& label) override { return change(label, "close", [](State& s) { s.visible = false; }); }
  Done minimize(const std::string& label) override {
    // The visible flag isn't touched, so is_visible() still answers true for a shown window that
    // was minimised.
    return change(label, "minimize", [](State& s) { s.minimized = true; });
  }
  Done maximize(const std::string& label) override {
    return change(label, "maximize", [](State& s) { s.maximized = true; });
  }
  Done toggle_maximize(const std::string& label) override {
    return change(label, "toggle_maximize", [](State& s) { s.maximized = !s.maximized; });
  }
  Done start_dragging(const std::string& label) override { return change(label, "start_dragging", [](State&) {}); }
  Done set_size(const std::string& label, int width, int height) override {
    return change(label, "set_size", [&](State& s) {
      s.width = width;
      s.height = height;
    });
  }

  // Throws std::out_of_range for an unknown label. The reference is to the live record, so it
  // shows later changes as well.
  const State& state(const std::string& label) { return windows_.at(label); }
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  State* find(const std::string& label, const char* operation) {
    calls_.push_back(std::string(operation) + " " + label);
    const auto it = windows_.find(label);
    // The pointer stays valid because no record is ever erased.
    return it == windows_.end() ? nullptr : &it->second;
  }
  static std::string missing(const std::string& label) { return "no window labelled " + label; }
  template <class F>
  Done change(const std::string& label, const char* operation, F apply) {
    State* s = find(label, operation);
    if (!s) return missing(label);
    apply(*s);
    return {};
  }

  std::map<std::string, State> windows_;
  std::vector<std::string> calls_;
};

}  // namespace velmora::fake
