// vynlq-lsp: a recorded session of the protocol against its golden answers, malformed messages
// answered with the protocol's error codes while the server keeps running, positions in UTF-16
// code units, and a session of a real client (neovim, headless) with the program.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "VYNLspServer.h"
#include "VYNLspText.h"
#include "VYNTestSupport.h"
#include "VYNToolRun.h"

namespace {

using nlohmann::json;
using vyntest::SourceDir;

std::string Frame(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

// The messages that a server wrote, in order.
std::vector<json> Messages(const std::string& written) {
  std::vector<json> messages;
  std::size_t at = 0;
  while ((at = written.find("Content-Length: ", at)) != std::string::npos) {
    const std::size_t length = std::stoul(written.substr(at + 16));
    const std::size_t body = written.find("\r\n\r\n", at) + 4;
    messages.push_back(json::parse(written.substr(body, length)));
    at = body + length;
  }
  return messages;
}

class LspTest : public vyntest::LiveObjectTest {
 protected:
  // Runs a server on the bundled knowledge base over `input`; answers what it wrote.
  std::vector<json> Exchange(const std::string& input, int* status = nullptr) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream log;
    int code = 0;
    {
      VYNLspServer server((SourceDir() / "kb").string(), log);
      code = server.Run(in, out);
    }
    if (status != nullptr) *status = code;
    return Messages(out.str());
  }
};

const std::string kInitialize = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})";

TEST_F(LspTest, ARecordedSessionGetsItsRecordedAnswers) {
  const vyntest::TempDir exportFolder;
  std::istringstream recorded(vyntest::ReadFile(SourceDir() / "tests/data/lsp/session.in.jsonl"));
  std::string input;
  for (std::string line; std::getline(recorded, line);) {
    for (std::size_t at; (at = line.find("$EXPORT")) != std::string::npos;) line.replace(at, 7, exportFolder.Path().string());
    if (!line.empty()) input += Frame(line);
  }
  int status = -1;
  std::string answers;
  for (const json& message : Exchange(input, &status)) {
    std::string text = message.dump();
    const std::string folder = "file://" + exportFolder.Path().string();
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "file://$EXPORT");
    answers += text + "\n";
  }
  EXPECT_EQ(status, 0);
  vyntest::ExpectGolden(answers, SourceDir() / "tests/data/lsp/session.out.jsonl");
}

TEST_F(LspTest, MalformedMessagesAreAnsweredWithTheProtocolsErrorsAndTheServerGoesOn) {
  struct Case {
    const char* name;
    std::string input;  // sent after a valid initialize
    int code;           // 0: no answer
  };
  const std::string hover = R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{}})";
  const Case cases[] = {
      {"NoJson", Frame("{bad"), -32700},
      {"InvalidUtf8", Frame("{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"x\",\"params\":{\"a\":\"\xff\"}}"), -32700},
      {"NotAnObject", Frame("[1, 2]"), -32600},
      {"NoMethod", Frame(R"({"jsonrpc":"2.0","id":2})"), -32600},
      {"IdIsAnObject", Frame(R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})"), -32600},
      {"NotVersion2", Frame(R"({"jsonrpc":"1.0","id":2,"method":"shutdown"})"), -32600},
      {"UnknownMethod", Frame(R"({"jsonrpc":"2.0","id":2,"method":"no/such"})"), -32601},
      {"MissingParameters", Frame(hover), -32602},
      {"ParametersOfTheWrongType",
       Frame(R"({"jsonrpc":"2.0","id":2,"method":"textDocument/completion","params":{"textDocument":{"uri":5}}})"), -32602},
      {"NoContentLength", "Content-Type: x\r\n\r\n", -32600},
      {"ContentLengthNotANumber", "Content-Length: twelve\r\n\r\n", -32600},
      {"NegativeContentLength", "Content-Length: -4\r\n\r\n", -32600},
      {"UnknownNotification", Frame(R"({"jsonrpc":"2.0","method":"no/such","params":{}})"), 0},
      {"NotificationWithBadParameters", Frame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{}})"), 0},
  };
  const std::string after = R"({"jsonrpc":"2.0","id":99,"method":"shutdown"})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<json> answers = Exchange(Frame(kInitialize) + c.input + Frame(after));
    ASSERT_EQ(answers.size(), c.code == 0 ? 2u : 3u);
    if (c.code != 0) {
      EXPECT_EQ(answers[1].at("error").at("code"), c.code) << answers[1].dump();
    }
    // The server is still there and answers the next request.
    EXPECT_EQ(answers.back().at("id"), 99);
    EXPECT_TRUE(answers.back().at("result").is_null());
  }

  // Before initialize, a request is refused; "exit" without "shutdown" ends with status 1.
  int status = 0;
  std::vector<json> answers = Exchange(Frame(hover) + Frame(R"({"jsonrpc":"2.0","method":"exit"})"), &status);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].at("error").at("code"), -32002);
  EXPECT_EQ(status, 1);
  // A body longer than the server reads is skipped; a body cut short by the end of input ends the run.
  answers = Exchange(Frame(kInitialize) + "Content-Length: 999999999999\r\n\r\n{}");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].at("error").at("code"), -32600);
  answers = Exchange(Frame(kInitialize) + "Content-Length: 500\r\n\r\n{\"jsonrpc\"");
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(LspTest, AKnowledgeBaseThatDoesNotOpenIsToldAndRequestsStillGetAnswers) {
  std::istringstream in(Frame(kInitialize) + Frame(R"({"jsonrpc":"2.0","method":"initialized","params":{}})") +
                        Frame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"a","text":"Hole.x"}}})") +
                        Frame(R"({"jsonrpc":"2.0","id":2,"method":"textDocument/completion","params":{"textDocument":{"uri":"a"},"position":{"line":0,"character":5}}})"));
  std::ostringstream out;
  std::ostringstream log;
  {
    VYNLspServer server("/no/such/folder", log);
    EXPECT_EQ(server.Run(in, out), 0);
  }
  const std::vector<json> answers = Messages(out.str());
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[1].at("method"), "window/showMessage");
  EXPECT_NE(answers[1].at("params").at("message").get<std::string>().find("/no/such/folder: no such folder"), std::string::npos);
  EXPECT_TRUE(answers[2].at("params").at("diagnostics").empty());
  EXPECT_TRUE(answers[3].at("result").at("items").empty());
}

TEST(LspText, PositionsCountUtf16CodeUnitsOfAccentedAndAstralCharacters) {
  // "é" is one code unit, "😀" two; lines end with "\r\n", "\n" or "\r".
  const VYNLspText text("a\xC3\xA9\xF0\x9F\x98\x80z\r\nb\n\xF0\x9F\x98\x80\rc");
  struct Case {
    int line, character;
    int offset;
  };
  const Case cases[] = {
      {0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 4, 3}, {0, 5, 4},
      {0, 3, 2},    // inside the surrogate pair: the character it belongs to
      {0, 99, 4},   // past the end of the line: its end, before "\r\n"
      {1, 0, 6}, {1, 1, 7}, {2, 2, 9}, {3, 0, 10}, {3, 1, 11},
      {9, 0, 11},   // past the last line: the end
      {-1, 5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text.Offset({c.line, c.character}), c.offset) << c.line << ":" << c.character;
  }
  for (const Case& c : {Case{0, 4, 3}, Case{1, 1, 7}, Case{2, 2, 9}, Case{3, 1, 11}}) {
    const VYNLspPosition at = text.Position(c.offset);
    EXPECT_EQ(at.line, c.line);
    EXPECT_EQ(at.character, c.character);
  }
  EXPECT_EQ(text.Replaced(1, 3, "-").Text().ConvertToChar(), "a-z\r\nb\n\xF0\x9F\x98\x80\rc");
}

// Neovim's own client, which nobody here wrote, on a formula file: the diagnostics it shows
// (at byte columns, which it computes from the server's UTF-16 positions), completion after
// "Hole." and the hover text of "Hole".
TEST(LspNeovim, NeovimsClientGetsDiagnosticsCompletionAndHover) {
  const vyntest::ProgramRun found = vyntest::RunCommand("sh", {"-c", "command -v nvim"});
  ASSERT_EQ(found.exitCode, 0) << "neovim is not installed (scripts/install-deps.sh installs it)";
  const vyntest::TempDir folder;
  folder.Write("formula.vynlq", "x\xC3\xA9 = Hole.Diamter\nResult = Hole.\n");
  const std::string home = folder.Path().string();
  const vyntest::ProgramRun run = vyntest::RunCommand(
      "env", {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data",
              "XDG_STATE_HOME=" + home + "/state", "XDG_CACHE_HOME=" + home + "/cache",
              "VYNLQ_LSP=" + (vyntest::BinaryDir() / "bin/vynlq-lsp").string(), "VYNLQ_KB=" + (SourceDir() / "kb").string(),
              "VYNLQ_FILE=" + (folder.Path() / "formula.vynlq").string(), "VYNLQ_OUT=" + (folder.Path() / "out.json").string(),
              "timeout", "120", "nvim", "--headless", "--clean", "-c",
              "luafile " + (SourceDir() / "tests/data/lsp/neovim-session.lua").string()});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const json results = json::parse(vyntest::ReadFile(folder.Path() / "out.json"));
  ASSERT_FALSE(results.contains("error")) << results.dump();
  EXPECT_EQ(results.at("diagnostics"),
            json::parse(R"([{"line": 0, "col": 11, "severity": 2,
                             "message": "`Hole` has no member `Diamter`; did you mean `Diameter`?"}])"));
  const std::vector<std::string> labels = results.at("completion").get<std::vector<std::string>>();
  const std::vector<std::string> expected{"Bottom", "BottomAngle", "Depth", "Diameter", "Fit", "SetDiameter",
                                          "Support", "ThreadDescription", "ThreadPitch", "Threaded", "Type",
                                          "Value", "Material", "Volume", "Color", "IsUpdated", "Name",
                                          "Status", "Updated", "Visible"};
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(results.at("hover"), "type Hole (Part Design)\nbased on Solid\nA drilled hole, positioned on a face");
}

}  // namespace
