#ifndef VYNLspServer_H
#define VYNLspServer_H

// The language server: JSON-RPC 2.0 messages with Content-Length headers on a pair of
// streams, answered from the language over the reference index of one knowledge base.
//
//   VYNLspServer server(folder, std::cerr);
//   return server.Run(std::cin, std::cout);
//
// Requests: initialize, shutdown, textDocument/completion, completionItem/resolve,
// textDocument/hover, textDocument/signatureHelp, textDocument/definition,
// textDocument/codeAction, workspace/executeCommand ("vynlq.definition"). Notifications:
// initialized, exit, textDocument/didOpen, didChange, didClose, workspace/didChangeConfiguration
// (which reloads the knowledge base). Member warnings are published as diagnostics.

#include <filesystem>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "VYNLspText.h"
#include "VYNLQReferenceLanguage.h"

class VYNLspServer {
 public:
  /// A server on the knowledge base of `folder`; what goes wrong on loading is logged on `log`
  /// and told to the client.
  VYNLspServer(std::string folder, std::ostream& log);
  ~VYNLspServer();

  /// Reads and answers messages until "exit" or the end of `in`. Answers the process status:
  /// 0 after "shutdown" then "exit" or at the end of input, 1 for "exit" without "shutdown".
  int Run(std::istream& in, std::ostream& out);

  /// The largest message body read; a longer one is skipped and answered with an error.
  static constexpr std::size_t kMaxBody = 64u << 20;

 private:
  void load();
  void send(const nlohmann::json& message);
  void reply(const nlohmann::json& id, nlohmann::json result);
  void fail(const nlohmann::json& id, int code, const std::string& message);
  void notify(const std::string& method, nlohmann::json params);
  void handle(const std::string& body);
  void dispatch(const nlohmann::json& message);
  nlohmann::json request(const std::string& method, const nlohmann::json& params);
  void notification(const std::string& method, const nlohmann::json& params);
  void publish(const std::string& uri);
  const VYNLspText* document(const nlohmann::json& params, int& offset) const;

  nlohmann::json completion(const nlohmann::json& params);
  nlohmann::json resolveCompletion(const nlohmann::json& item);
  nlohmann::json hover(const nlohmann::json& params);
  nlohmann::json signatureHelp(const nlohmann::json& params);
  nlohmann::json definition(const nlohmann::json& params);
  nlohmann::json codeActions(const nlohmann::json& params);
  nlohmann::json definitionNames(const nlohmann::json& params);
  const VYNLQReferenceItem* findItem(const std::string& dictionary, const std::string& entry, const std::string& member) const;
  std::optional<std::string> exportedPage(const VYNLQDefinition& definition);

  std::string _folder;
  std::ostream& _log;
  std::ostream* _out = nullptr;
  VYNLQOpenedLanguage _language;
  std::string _loadError;
  bool _initialized = false;
  bool _shutdown = false;
  bool _exit = false;
  std::map<std::string, VYNLspText> _documents;
  std::filesystem::path _exportFolder;    ///< where definitions point; "" until one is asked for
  bool _exportConfigured = false;
  std::map<std::string, std::string> _pages;  ///< "dictionary\tentry\tmember" to "page#anchor"
  std::uint64_t _generation = 0;              ///< counts the loads: a completion item names its load
};

#endif
