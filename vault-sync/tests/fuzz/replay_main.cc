// Runs the fuzz entry point without libFuzzer: every file of the seed corpus, then a fixed number of
// deterministic mutations of them (byte changes, cuts, insertions of JSON tokens). A crash or a broken
// round trip aborts, which fails the test.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR [MUTATIONS]\n", argv[0]);
    return 2;
  }
  std::vector<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    seeds.push_back(buffer.str());
  }
  if (seeds.empty()) return 2;
  for (const auto& s : seeds) run(s);

  const long mutations = argc > 2 ? std::atol(argv[2]) : 20000;
  static const char* const kTokens[] = {"{", "}", "[", "]", ",", ":", "\"", "\\", "null", "-1", "1e400", "0.5",
                                        "\"files\"", "\"path\"", "\\ud800", "\xff", "\n", "18446744073709551616"};
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (long i = 0; i < mutations; ++i) {
    std::string input = seeds[next() % seeds.size()];
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = input.empty() ? 0 : next() % (input.size() + 1);
      switch (next() % 4) {
        case 0:
          if (at < input.size()) input[at] = static_cast<char>(next());
          break;
        case 1:
          input.resize(at);
          break;
        case 2:
          input.insert(at, kTokens[next() % (sizeof kTokens / sizeof *kTokens)]);
          break;
        default:
          if (at < input.size()) input.erase(at, 1 + next() % 8);
      }
    }
    run(input);
  }
  std::printf("%zu seeds and %ld mutations ran clean\n", seeds.size(), mutations);
  return 0;
}
