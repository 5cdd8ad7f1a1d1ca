#pragma once
// The labels of the two windows: the keys by which commands are granted and the interface finds its windows.

namespace velmora {

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kFloatingWindowLabel = "floating-capture";

}  // namespace velmora
