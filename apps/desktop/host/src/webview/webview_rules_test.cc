/*
 * Pins down the webview rules that work on plain values, without a window or a page: addresses,
 * texts, times and points go in, and verdicts or exact texts come out. The bridge tests compare
 * whole replies and event scripts, or search the generated script for fragments, so a change of
 * wording there has to be made here too. Times are passed in rather than read from a clock, which
 * lets the restart test cover minutes without waiting.
 */
#include <gtest/gtest.h>

#include "webview/bridge_protocol.h"
#include "webview/js_literal.h"
#include "webview/navigation_rule.h"
#include "webview/page_restarts.h"
#include "webview/resize_edge.h"

namespace velmora {
namespace {

// The table runs in the window "main", which holds the grant, so that clicked links get as far as
// the scheme check. The same https address appears with and without a click, which shows that the
// click alone decides between opening and refusing.
TEST(NavigationRule, OnlyTheEmbeddedOriginLoadsAndOnlyClickedWebLinksLeave) {
  using V = NavigationVerdict;
  const struct {
    const char* uri;
    bool clicked;
    V verdict;
  } cases[] = {
      {"velmora://localhost/index.html", false, V::Allow},
      {"velmora://localhost", false, V::Allow},
      {"velmora://localhost/assets/x.js", true, V::Allow},
      {"velmora://localhost.evil.example/index.html", false, V::Refuse},
      {"velmora://localhost@evil.example/", true, V::Refuse},
      {"velmora://other/index.html", true, V::Refuse},
      {"https://example.com/", true, V::OpenWithSystem},
      {"HTTP://example.com/", true, V::OpenWithSystem},
      {"mailto:someone@example.com", true, V::OpenWithSystem},
      {"tel:+4912345", true, V::OpenWithSystem},
      {"https://example.com/", false, V::Refuse},  // script-driven navigation and window.open stay refused
      {"file:///etc/passwd", true, V::Refuse},
      {"javascript:alert(1)", true, V::Refuse},
      {"data:text/html,hi", true, V::Refuse},
      {"about:blank", false, V::Refuse},
      {"", false, V::Refuse},
  };
  // The address is added to the failure text because every row reports the same source line.
  for (const auto& c : cases) EXPECT_EQ(decide_navigation("main", c.uri, c.clicked), c.verdict) << c.uri;
}

// The embedded page still loads in a window without the grant, because the origin is checked
// before the permission. An empty label holds no grant either.
TEST(NavigationRule, OnlyAWindowGrantedOpenUrlHandsLinksToTheSystem) {
  using V = NavigationVerdict;
  EXPECT_EQ(decide_navigation("main", "https://example.com/", true), V::OpenWithSystem);
  EXPECT_EQ(decide_navigation("floating-capture", "https://example.com/", true), V::Refuse);
  EXPECT_EQ(decide_navigation("floating-capture", "mailto:someone@example.com", true), V::Refuse);
  EXPECT_EQ(decide_navigation("floating-capture", "velmora://localhost/index.html", false), V::Allow);
  EXPECT_EQ(decide_navigation("", "https://example.com/", true), V::Refuse);
}

// The line separators are given as their UTF-8 bytes, and the lone FF byte shows that ill-formed
// input is replaced rather than making the JSON writer throw.
TEST(JsLiteral, EscapesEverythingThatCouldEndTheLiteralOrTheLine) {
  EXPECT_EQ(js_string_literal("plain"), "\"plain\"");
  EXPECT_EQ(js_string_literal("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\"");
  EXPECT_EQ(js_string_literal("\xE2\x80\xA8|\xE2\x80\xA9"), "\"\\u2028|\\u2029\"");
  EXPECT_EQ(js_string_literal("</script>"), "\"\\u003c/script>\"");
  EXPECT_EQ(js_string_literal("caf\xC3\xA9"), "\"caf\\u00e9\"");
  EXPECT_EQ(js_string_literal("bad\xFF"), "\"bad\\ufffd\"");
}

TEST(BridgeProtocol, ReadsCallsAndWritesRepliesAndEvents) {
  const auto request = parse_bridge_request(R"({"cmd":"check_vault","args":{"path":"/v"}})");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->command, "check_vault");
  EXPECT_EQ(request->args, Json::parse(R"({"path":"/v"})"));
  // A call without arguments is still a call; its args compare equal to null, not to an empty
  // object.
  EXPECT_EQ(parse_bridge_request(R"({"cmd":"pick_folder"})")->args, Json(nullptr));
  // Each text fails in its own way: empty, not JSON, JSON but not an object, a command that is not
  // a string, and no command.
  for (const char* bad : {"", "not json", "[]", R"({"cmd":5})", R"({"args":{}})"}) {
    EXPECT_FALSE(parse_bridge_request(bad)) << bad;
  }

  EXPECT_EQ(bridge_reply(CommandResult(Json::parse(R"({"bytes":1,"files":2})"))),
            R"({"ok":true,"value":{"bytes":1,"files":2}})");
  EXPECT_EQ(bridge_reply(command_error("Command nope not found")), R"({"ok":false,"error":"Command nope not found"})");

  // The event goes in as one string literal: nothing of the payload becomes script.
  const auto script = event_delivery_script("sync-poll-status", Json{{"error", "\");alert(1);//\xE2\x80\xA8"}});
  // The script tests for the delivery function before calling it, so it does nothing in a page
  // where that function is not defined.
  EXPECT_EQ(script,
            "window.__VELMORA_DELIVER__ && window.__VELMORA_DELIVER__(" +
                js_string_literal(R"({"event":"sync-poll-status","payload":{"error":"\");alert(1);//)"
                                  "\xE2\x80\xA8\"}}") +
                ");");
  EXPECT_EQ(script.find('\n'), std::string::npos);
  EXPECT_NE(bridge_script("floating-capture", "t").find("label: \"floating-capture\""), std::string::npos);
}

// The offer mixes long and short texts, a number and nested values with characters that need
// escaping, so the secret writer has to agree with the ordinary one on all of these.
TEST(BridgeProtocol, ASecretReplyIsTheSameTextAndLeavesTheResultWithoutItsTexts) {
  const Json offer = {{"qr_data", "eyJ2IjoxLCJtYXN0ZXJLZXkiOi" + std::string(600, 'Q')},
                      {"token", "QRS567"},
                      {"ip", "192.168.1.2"},
                      {"port", 40000},
                      {"nested", {"\u00e9\"\n", {{"deep", "x"}}}}};
  CommandResult result(offer);
  const std::string text = secret_bridge_reply(result);
  EXPECT_EQ(text, bridge_reply(CommandResult(offer)));
  ASSERT_TRUE(result.ok());
  // A moved-from nlohmann value becomes null, which is how a move is told from a copy here.
  EXPECT_TRUE(result.value().is_null()) << "the value was moved into the reply, not copied";

  // A failed result has no value to move out, yet its reply must also match the ordinary one.
  CommandResult failed = command_error("Unlock sync first before pairing.");
  EXPECT_EQ(secret_bridge_reply(failed), bridge_reply(command_error("Unlock sync first before pairing.")));
}

// Follows the token along its path: made, written into the script as a constant, posted with a
// call and read back.
TEST(BridgeProtocol, ACallCarriesTheFrameTokenOfTheScriptThatSentIt) {
  const std::string token = new_frame_token();
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  // 32 hexadecimal digits hold 128 bits, so two equal tokens in a row would mean that they are not
  // drawn at random.
  EXPECT_NE(new_frame_token(), token);
  const std::string script = bridge_script("main", token);
  EXPECT_NE(script.find("const frame = \"" + token + "\";"), std::string::npos);
  EXPECT_NE(script.find("frame })"), std::string::npos);
  EXPECT_EQ(parse_bridge_request(R"({"cmd":"trigger_sync","args":{},"frame":"abc"})")->frame, "abc");
  // A token that is missing or not a string reads as empty, and the call itself still parses.
  EXPECT_EQ(parse_bridge_request(R"({"cmd":"trigger_sync","args":{}})")->frame, "");
  EXPECT_EQ(parse_bridge_request(R"({"cmd":"trigger_sync","frame":5})")->frame, "");
}

// The fourth case is the subtle one: of three surrogates in a row only the first is alone, and the
// other two form U+10000, the bytes F0 90 80 80. A reader that replaced both high surrogates would
// break that pair.
TEST(BridgeProtocol, ALoneSurrogateReadsAsTheReplacementCharacter) {
  const struct {
    const char* sent;  // a JSON text as the page's JSON writer makes it
    std::string read;
  } cases[] = {
      {R"("a\ud800b")", "a\xEF\xBF\xBD" "b"},
      {R"("\udc00")", "\xEF\xBF\xBD"},
      {R"("x\ud800")", "x\xEF\xBF\xBD"},
      {R"("\ud800\ud800\udc00")", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a proper pair stays
      {R"("\\ud800")", "\\ud800"},               // an escaped backslash, then text
      {R"("\"\ud800")", "\"\xEF\xBF\xBD"},
      {R"("\u00e9")", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    // The sent text brings its own quotes, so the escapes reach the parser just as the page would
    // write them.
    const auto request =
        parse_bridge_request(std::string(R"({"cmd":"fs.write_text_file","args":{"contents":)") + c.sent + "}}");
    ASSERT_TRUE(request) << c.sent;
    EXPECT_EQ(request->args["contents"], c.read) << c.sent;
  }
  // Outside a string nothing is rewritten: still not JSON.
  EXPECT_FALSE(parse_bridge_request(R"({"cmd":"x","args":\ud800})"));
}

// The clock must be absent altogether when not asked for, and otherwise stand in the script as a
// bare number rather than a quoted text.
TEST(BridgeScript, CarriesAPinnedClockOnlyWhenAsked) {
  EXPECT_EQ(bridge_script("main", "t").find("pinnedClock"), std::string::npos);
  EXPECT_NE(bridge_script("main", "t", 1772442000000).find(", pinnedClock: 1772442000000 });"), std::string::npos);
}

// At 5 minutes the grant from 0 is exactly one period old and drops out, leaving those from 1 and
// 2, so one more fits. This works only because the refusals at 3 and 4:59 were not counted. At 7
// minutes the grants from 1 and 2 have gone as well.
TEST(PageRestarts, AllowsAFewRestartsInAPeriodAndMoreOnceTheOldestHaveAgedOut) {
  using namespace std::chrono_literals;
  // Any starting point would do, since only differences between times matter.
  const PageRestarts::Clock::time_point start{};
  PageRestarts restarts;
  EXPECT_TRUE(restarts.take(start));
  EXPECT_TRUE(restarts.take(start + 1min));
  EXPECT_TRUE(restarts.take(start + 2min));
  EXPECT_FALSE(restarts.take(start + 3min));  // the fourth within five minutes
  EXPECT_FALSE(restarts.take(start + 4min + 59s));
  EXPECT_TRUE(restarts.take(start + 5min));  // the first has aged out
  EXPECT_FALSE(restarts.take(start + 5min + 1s));
  EXPECT_TRUE(restarts.take(start + 7min));
}

// In a window of 100 by 80 with a border of 5, the right band starts at x = 95 and the bottom band
// at y = 75. The point (8, 1) lies outside the left band but within the corner's reach of 10.
TEST(ResizeEdge, FindsEdgesAndCornersWithinTheBorder) {
  EXPECT_EQ(resize_edge_at(1, 1, 100, 80, 5), ResizeEdge::NorthWest);
  EXPECT_EQ(resize_edge_at(8, 1, 100, 80, 5), ResizeEdge::NorthWest);  // corners are easier to hit
  EXPECT_EQ(resize_edge_at(50, 2, 100, 80, 5), ResizeEdge::North);
  EXPECT_EQ(resize_edge_at(99, 40, 100, 80, 5), ResizeEdge::East);
  EXPECT_EQ(resize_edge_at(2, 40, 100, 80, 5), ResizeEdge::West);
  EXPECT_EQ(resize_edge_at(50, 79, 100, 80, 5), ResizeEdge::South);
  EXPECT_EQ(resize_edge_at(99, 79, 100, 80, 5), ResizeEdge::SouthEast);
  EXPECT_EQ(resize_edge_at(50, 40, 100, 80, 5), std::nullopt);
  EXPECT_EQ(resize_edge_at(-1, 40, 100, 80, 5), std::nullopt);
}

}  // namespace
}  // namespace velmora
