#include "files/file_scope.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

namespace velmora::files {
namespace {

ScopeResult refuse(std::string text) { return ScopeResult(FileError{std::move(text)}); }

// Splits an absolute path into its non-empty components ("." dropped). False when a ".." appears.
bool split_components(std::string_view path, std::vector<std::string_view>& parts) {
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t slash = path.find('/', at);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view part = path.substr(at, end - at);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    at = end + 1;
  }
  return true;
}

std::string join(const std::vector<std::string_view>& parts, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    out += '/';
    out += parts[i];
  }
  return out;
}

// realpath() of `path`, or nullopt when it does not resolve (missing, dangling link, no access).
bool real_path(const std::string& path, std::string& out) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return false;
  out = resolved.get();
  return true;
}

std::string folder_of(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  return slash == 0 ? std::string("/") : file.substr(0, slash);
}

// The folder at the canonical path `path` as it stands now, when it is one (a link there is not followed).
WalkRoot root_at(std::string path) {
  WalkRoot root{std::move(path), std::nullopt};
  struct stat info;
  if (::lstat(root.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    root.identity = FolderIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  }
  return root;
}

}  // namespace

ScopeResult resolve_path(std::string_view path, LastComponent last) {
  if (path.empty()) return refuse("empty path");
  if (path.find('\0') != std::string_view::npos) return refuse("path contains a NUL byte");
  if (path.front() != '/') return refuse("path is not absolute: " + std::string(path));
  // The system resolves no path this long, and trying each shorter part in turn (below) would cost a walk of
  // thousands of folders per try: refused at once.
  if (path.size() >= PATH_MAX) return refuse(kPathTooLong);
  std::vector<std::string_view> parts;
  if (!split_components(path, parts)) return refuse("path contains a \"..\" component: " + std::string(path));
  if (parts.empty()) return std::string("/");

  const std::size_t resolvable = last == LastComponent::NoFollow ? parts.size() - 1 : parts.size();
  // The longest prefix that exists is resolved by the system; whatever follows does not exist yet and is kept
  // as written (it holds no links to follow).
  for (std::size_t n = resolvable;; --n) {
    std::string resolved;
    if (n == 0) {
      resolved = "/";
    } else if (!real_path(join(parts, 0, n), resolved)) {
      continue;
    }
    std::string base = resolved == "/" ? std::string() : resolved;
    if (n < resolvable) {
      // The first unresolved part must truly be missing. Something that exists but does not resolve (a dangling
      // link, a link loop, a folder we may not search) could lead anywhere once the operation follows it.
      struct stat info;
      const std::string first = base + "/" + std::string(parts[n]);
      if (lstat(first.c_str(), &info) == 0 || errno != ENOENT) {
        return refuse("path does not resolve: " + std::string(path));
      }
    }
    std::string tail = join(parts, n, parts.size());
    return base.empty() && tail.empty() ? std::string("/") : base + tail;
  }
}

bool path_is_within(std::string_view inner, std::string_view outer) {
  if (outer == "/") return !inner.empty() && inner.front() == '/';
  if (inner.size() < outer.size() || inner.substr(0, outer.size()) != outer) return false;
  return inner.size() == outer.size() || inner[outer.size()] == '/';
}

GrantResult FileScope::grant(std::string_view path, bool folder) {
  const char* what = folder ? "folder" : "file";
  if (path.empty()) return GrantResult(FileError{"cannot grant an empty path to the file scope"});
  ScopeResult resolved = resolve_path(path);
  if (!resolved.ok()) return GrantResult(FileError{"cannot grant " + std::string(what) + ": " + resolved.error().message});
  if (*resolved == "/") return GrantResult(FileError{"cannot grant the file-system root to the file scope"});
  WalkRoot root = root_at(folder ? *resolved : folder_of(*resolved));
  std::lock_guard lock(mutex_);
  for (Grant& g : grants_) {
    if (g.path == *resolved && g.folder == folder) {
      g.root = std::move(root);
      return {};
    }
  }
  grants_.push_back({std::move(resolved).value(), folder, std::move(root)});
  return {};
}

GrantResult FileScope::grant_folder(std::string_view path) { return grant(path, true); }
GrantResult FileScope::grant_file(std::string_view path) { return grant(path, false); }

ScopeResult FileScope::check(std::string_view path, LastComponent last) const {
  ScopeResult resolved = resolve_path(path, last);
  if (!resolved.ok()) return resolved;
  {
    std::lock_guard lock(mutex_);
    for (const Grant& g : grants_) {
      if (g.folder ? path_is_within(*resolved, g.path) : *resolved == g.path) return resolved;
    }
  }
  return refuse("path not allowed by the file scope: " + std::string(path));
}

std::optional<WalkRoot> FileScope::walk_root(std::string_view resolved) const {
  std::lock_guard lock(mutex_);
  const Grant* from = nullptr;
  for (const Grant& g : grants_) {
    if (g.folder && path_is_within(resolved, g.path)) {
      if (from == nullptr || !from->folder || g.path.size() < from->path.size()) from = &g;
    } else if (!g.folder && resolved == g.path && from == nullptr) {
      from = &g;
    }
  }
  if (from == nullptr) return std::nullopt;
  return from->root;
}

}  // namespace velmora::files
