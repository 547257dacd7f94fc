/*
 * Reads length-prefixed JSON-RPC messages from a stream and answers them one at a time, so no
 * state here needs a lock. Run cuts out a body, handle parses it, and dispatch checks its envelope
 * and passes it to request, which yields a result, or to notification, which yields no reply.
 * Notifications keep the open texts in _documents up to date; the editor requests look a text up
 * through document() and put a character offset to _language. A load replaces the language and its
 * index, and with them goes what was derived from them: the page map and the validity of
 * completion items already sent.
 */
#include "VYNLspServer.h"

#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "VYNLQReferenceExport.h"
#include "VYNToolSupport.h"

using nlohmann::json;

namespace {

// The protocol's error codes.
enum ErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  // This code comes from the Language Server Protocol; the ones above are those of JSON-RPC
  // itself.
  kServerNotInitialized = -32002,
};

// Not derived from std::exception, so dispatch needs a handler of its own for it; the general
// handler would let it through.
struct MethodNotFound {
  std::string method;
};

// The protocol's kinds of completion items.
int completionKind(VYNLQCandidateKind kind) {
  // There is no default case, so a compiler that checks switches can report a kind added later;
  // until it is mapped, such a kind falls through to 1, plain text.
  switch (kind) {
    case VYNLQCandidateKind::Type: return 7;       // Class
    case VYNLQCandidateKind::Attribute: return 5;  // Field
    case VYNLQCandidateKind::Method: return 2;     // Method
    case VYNLQCandidateKind::Function: return 3;   // Function
    case VYNLQCandidateKind::Unit: return 11;      // Unit
    case VYNLQCandidateKind::Constant: return 21;  // Constant
  }
  return 1;
}

json position(const VYNLspText& text, int offset) {
  const VYNLspPosition at = text.Position(offset);
  return {{"line", at.line}, {"character", at.character}};
}

json range(const VYNLspText& text, int start, int end) {
  return {{"start", position(text, start)}, {"end", position(text, end)}};
}

// A missing or wrongly typed field throws json::exception, which dispatch answers as invalid
// parameters for a request and logs for a notification.
int offsetOf(const VYNLspText& text, const json& at) {
  return text.Offset({at.at("line").get<int>(), at.at("character").get<int>()});
}

// A file URI of a path: what is not unreserved is percent-encoded.
std::string fileUri(const std::filesystem::path& path, const std::string& fragment) {
  std::string uri = "file://";
  // The path is made absolute because a file URI has no working directory to start from. The bytes
  // are taken as unsigned so that the shift below gives 0 to 15 for bytes above 127 too.
  for (unsigned char c : std::filesystem::absolute(path).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      static const char* const hex = "0123456789ABCDEF";
      uri += '%';
      // High half first, then low half: a space, 0x20, becomes "%20".
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  // The "#" is added after the encoding, since one inside the path would have become "%23" and no
  // longer separate the fragment.
  return fragment.empty() ? uri : uri + "#" + fragment;
}

// The tab keeps the two parts apart. exportedPage builds the key here both when it fills _pages
// and when it looks a page up, so the two forms must stay the same.
std::string pageKey(const std::string& dictionary, const std::string& path) { return dictionary + "\t" + path; }

}  // namespace

VYNLspServer::VYNLspServer(std::string folder, std::ostream& log) : _folder(std::move(folder)), _log(log) { load(); }

// A folder the client named is left alone, as it may hold an export meant to outlast the server.
VYNLspServer::~VYNLspServer() {
  // An export made for definitions in a folder of the server's own goes with it.
  if (!_exportConfigured && !_exportFolder.empty()) {
    std::error_code ignored;
    // The overload with an error code is used so that a failed removal does not throw out of the
    // destructor.
    std::filesystem::remove_all(_exportFolder, ignored);
  }
}

// Runs from the constructor and again on a configuration change. When the folder does not open,
// _language.language stays null, which the other methods test before they use the language or the
// index.
void VYNLspServer::load() {
  // The language object holds the index: it goes first.
  _language.language.reset();
  _language.index.reset();
  std::ostringstream said;
  if (VYNToolCheckFolder(_folder, said)) {
    std::vector<std::string> errors;
    _language = VYNLQOpenLanguage(_folder, errors);
    for (const std::string& line : errors) said << line << '\n';
  }
  _loadError = _language.language == nullptr ? "the knowledge base " + _folder + " did not open:\n" + said.str() : "";
  // The text is also kept in _loadError, because during construction there is no output stream
  // yet; the client is told on "initialized".
  if (!_loadError.empty()) _log << _loadError;
  // Counted even when the load failed, so items handed out before it no longer match. The
  // constructor's load makes it 1, which leaves 0 free to mean "no generation given" in
  // resolveCompletion.
  ++_generation;
  _pages.clear();
  // The server's own export describes the index just replaced. Removing it and clearing the path
  // makes the next definition request export again.
  if (!_exportConfigured && !_exportFolder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(_exportFolder, ignored);
    _exportFolder.clear();
  }
}

void VYNLspServer::send(const json& message) {
  // Invalid UTF-8 in a string is replaced rather than thrown on, so odd bytes in a description
  // cannot stop a reply. The length sent is that of the dumped text in bytes, not in characters.
  const std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
  *_out << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  // The client waits for the whole message, so it must not linger in the buffer.
  _out->flush();
}

void VYNLspServer::reply(const json& id, json result) { send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}); }

void VYNLspServer::fail(const json& id, int code, const std::string& message) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void VYNLspServer::notify(const std::string& method, json params) {
  send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

// Each turn of the outer loop reads one header block and then its body. The status is 0 if the
// input ends between messages or after "shutdown", and 1 if it ends inside a message or "exit"
// comes without "shutdown".
int VYNLspServer::Run(std::istream& in, std::ostream& out) {
  _out = &out;
  std::string line;
  while (!_exit) {
    // Optional, so that a missing header differs from a valid length of 0.
    std::optional<std::size_t> length;
    // Tells the blank line that ends a header block from blank lines before one.
    bool header = false;
    bool badLength = false;
    for (;;) {
      if (!std::getline(in, line)) return _shutdown || !header ? 0 : 1;
      // getline removes the "\n" of the "\r\n" ending; the "\r" has to go before the test for a
      // blank line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) {
        if (header) break;
        continue;  // blank lines between messages
      }
      header = true;
      const std::size_t colon = line.find(':');
      std::string name = line.substr(0, colon);
      // Header names are matched without regard to case. The cast to unsigned char is needed
      // because tolower is undefined for negative values.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Other headers, such as Content-Type, are passed over.
      if (colon == std::string::npos || name != "content-length") continue;
      try {
        std::size_t used = 0;
        const std::string value = line.substr(colon + 1);
        const unsigned long long parsed = std::stoull(value, &used);
        // stoull accepts a minus sign and wraps the value round, and stops quietly at the first
        // non-digit, so both are checked here. " 12 " passes, while "-1" and "12abc" are refused;
        // a number too large throws out of stoull itself.
        if (value.find('-') != std::string::npos || value.find_first_not_of(" \t", used) != std::string::npos)
          throw std::invalid_argument(value);
        length = static_cast<std::size_t>(parsed);
      } catch (const std::exception&) {
        badLength = true;
      }
    }
    if (!length || badLength) {
      fail(nullptr, kInvalidRequest, "a message needs a Content-Length header with a number of bytes");
      continue;
    }
    if (*length > kMaxBody) {
      // The body is still consumed, so that the next read starts at the following message's
      // header.
      in.ignore(static_cast<std::streamsize>(*length));
      fail(nullptr, kInvalidRequest, "a message longer than " + std::to_string(kMaxBody) + " bytes is not read");
      continue;
    }
    std::string body(*length, '\0');
    in.read(body.data(), static_cast<std::streamsize>(*length));
    // Fewer bytes than announced means that the input ended inside the body; the fragment is not
    // handled.
    if (static_cast<std::size_t>(in.gcount()) < *length) return _shutdown ? 0 : 1;
    handle(body);
  }
  return _shutdown ? 0 : 1;
}

void VYNLspServer::handle(const std::string& body) {
  json message;
  try {
    message = json::parse(body);
  } catch (const json::exception& error) {
    // The id is inside the text that did not parse, so the error carries a null id.
    fail(nullptr, kParseError, std::string("the message is no JSON: ") + error.what());
    return;
  }
  dispatch(message);
}

// The envelope is checked before the method is looked at. A message without an id is a
// notification and gets no reply, even on failure; one with a valid id gets a result or an error.
void VYNLspServer::dispatch(const json& message) {
  if (!message.is_object()) {
    fail(nullptr, kInvalidRequest, "a message is a JSON object");
    return;
  }
  const auto id = message.find("id");
  // An id that is null, a fraction or a structure is not valid. It is refused below rather than
  // mistaken for a missing one, which would make the message a notification.
  const bool validId = id != message.end() && (id->is_number_integer() || id->is_string());
  const json replyId = validId ? *id : json(nullptr);
  const auto method = message.find("method");
  if (method == message.end()) {
    // A response to a request of ours: the server sends none, so there is nothing to match.
    if (validId && (message.contains("result") || message.contains("error"))) return;
    fail(replyId, kInvalidRequest, "a request needs a method");
    return;
  }
  if (!method->is_string() || message.value("jsonrpc", json()) != "2.0" || (id != message.end() && !validId)) {
    fail(replyId, kInvalidRequest, "a request has \"jsonrpc\": \"2.0\", a method name and an id that is a number or a string");
    return;
  }
  const std::string name = method->get<std::string>();
  const json params = message.value("params", json::object());
  // Notifications branch off before the shutdown test, so "exit" still gets through after
  // "shutdown".
  if (!validId) {
    try {
      notification(name, params);
    } catch (const std::exception& error) {
      _log << name << ": " << error.what() << '\n';
    }
    return;
  }
  // Until "initialize" has succeeded, other requests are refused, even "shutdown".
  if (!_initialized && name != "initialize") {
    fail(replyId, kServerNotInitialized, "the server is not initialized yet");
    return;
  }
  if (_shutdown) {
    fail(replyId, kInvalidRequest, "the server is shutting down");
    return;
  }
  try {
    reply(replyId, request(name, params));
  } catch (const MethodNotFound& missing) {
    fail(replyId, kMethodNotFound, "no such method: " + missing.method);
  } catch (const json::exception& error) {
    // json::exception derives from std::exception, so it must be caught first; otherwise bad
    // parameters would be reported as internal errors.
    fail(replyId, kInvalidParams, std::string("invalid parameters: ") + error.what());
  } catch (const std::exception& error) {
    fail(replyId, kInternalError, error.what());
  }
}

// Returns the result for dispatch to send; failures leave as exceptions, which dispatch turns into
// error codes.
json VYNLspServer::request(const std::string& method, const json& params) {
  if (method == "initialize") {
    const json options = params.value("initializationOptions", json::object());
    if (options.is_object() && options.contains("exportFolder")) {
      _exportFolder = options.at("exportFolder").get<std::string>();
      // Marks the folder as the client's, which keeps load and the destructor from deleting it.
      _exportConfigured = true;
    }
    // Set after the options are read: an exportFolder that is no string throws above, and the
    // server stays uninitialized. Of the capabilities below, "change" 2 announces incremental
    // edits, which the didChange branch applies by range.
    _initialized = true;
    return {{"capabilities",
             {{"positionEncoding", "utf-16"},
              {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
              {"completionProvider", {{"triggerCharacters", {".", ">"}}, {"resolveProvider", true}}},
              {"hoverProvider", true},
              {"signatureHelpProvider", {{"triggerCharacters", {"(", ","}}, {"retriggerCharacters", {","}}}},
              {"definitionProvider", true},
              {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
              {"executeCommandProvider", {{"commands", {"vynlq.definition"}}}}}},
            {"serverInfo", {{"name", "vynlq-lsp"}, {"version", VYNToolVersion()}}}};
  }
  if (method == "shutdown") {
    // This just sets the flag; Run goes on reading until "exit" and takes its status from it.
    _shutdown = true;
    return nullptr;
  }
  if (method == "textDocument/completion") return completion(params);
  if (method == "completionItem/resolve") return resolveCompletion(params);
  if (method == "textDocument/hover") return hover(params);
  if (method == "textDocument/signatureHelp") return signatureHelp(params);
  if (method == "textDocument/definition") return definition(params);
  if (method == "textDocument/codeAction") return codeActions(params);
  if (method == "workspace/executeCommand") {
    // Another command is reported as an unknown method, with "command " before its name.
    if (params.at("command").get<std::string>() != "vynlq.definition") throw MethodNotFound{"command " + params.at("command").get<std::string>()};
    // The first argument has the form of a definition request: a textDocument and a position.
    return definitionNames(params.at("arguments").at(0));
  }
  throw MethodNotFound{method};
}

void VYNLspServer::notification(const std::string& method, const json& params) {
  if (method == "exit") {
    _exit = true;
  } else if (method == "initialized") {
    // The first load ran before there was a client to tell, so its error is passed on now.
    if (!_loadError.empty()) notify("window/showMessage", {{"type", 1}, {"message", _loadError}});
  } else if (method == "textDocument/didOpen") {
    const json& document = params.at("textDocument");
    const std::string uri = document.at("uri").get<std::string>();
    _documents[uri] = VYNLspText(document.at("text").get<std::string>());
    publish(uri);
  } else if (method == "textDocument/didChange") {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    VYNLspText& text = _documents[uri];
    // The changes of one message build on each other: each range refers to the text left by the
    // change before it. The offsets are therefore worked out from the current text inside the
    // loop.
    for (const json& change : params.at("contentChanges")) {
      // A change without a range carries the whole new text.
      if (!change.contains("range")) {
        text = VYNLspText(change.at("text").get<std::string>());
        continue;
      }
      const json& at = change.at("range");
      text = text.Replaced(offsetOf(text, at.at("start")), offsetOf(text, at.at("end")), change.at("text").get<std::string>());
    }
    publish(uri);
  } else if (method == "textDocument/didClose") {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    _documents.erase(uri);
    // The empty list makes the client drop the warnings it still shows for the closed document.
    notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
  } else if (method == "workspace/didChangeConfiguration") {
    const json settings = params.value("settings", json::object());
    const json ours = settings.is_object() ? settings.value("vynlq", json::object()) : json::object();
    // A setting that is absent keeps its earlier value, and the reload below happens either way.
    if (ours.is_object() && ours.contains("knowledgeBase")) _folder = ours.at("knowledgeBase").get<std::string>();
    if (ours.is_object() && ours.contains("exportFolder")) {
      _exportFolder = ours.at("exportFolder").get<std::string>();
      _exportConfigured = true;
    }
    load();
    if (!_loadError.empty()) notify("window/showMessage", {{"type", 1}, {"message", _loadError}});
    // Warnings depend on the knowledge base, so the open documents are checked again. publish
    // finds an existing entry for each of these uris, so the map does not change during the loop.
    for (const auto& [uri, text] : _documents) publish(uri);
  }
  // Other notifications ($/cancelRequest, $/setTrace, ...) need nothing.
}

void VYNLspServer::publish(const std::string& uri) {
  // Starts as an array so that a text without warnings sends [], which replaces the earlier list
  // in the client. The same happens when no knowledge base is loaded.
  json diagnostics = json::array();
  const VYNLspText& text = _documents[uri];
  if (_language.language != nullptr)
    for (const VYNLQMemberWarning& warning : _language.language->Lint(text.Text())) {
      json diagnostic = {{"range", range(text, warning.start, warning.end)},
                         {"severity", 2},
                         {"source", "vynlq"},
                         {"code", "unknown-member"},
                         {"message", warning.message}};
      if (!warning.suggestion.empty()) diagnostic["data"] = {{"suggestion", warning.suggestion}};
      diagnostics.push_back(std::move(diagnostic));
    }
  notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", std::move(diagnostics)}});
}

// Null means that the document is not open or that no knowledge base is loaded, so a caller with a
// text may use _language.language without a further test. The pointer leads into _documents and
// holds until that entry is erased. Without a position the offset is 0.
const VYNLspText* VYNLspServer::document(const json& params, int& offset) const {
  const auto found = _documents.find(params.at("textDocument").at("uri").get<std::string>());
  if (found == _documents.end()) return nullptr;
  offset = params.contains("position") ? offsetOf(found->second, params.at("position")) : 0;
  return _language.language == nullptr ? nullptr : &found->second;
}

json VYNLspServer::completion(const json& params) {
  int caret = 0;
  const VYNLspText* text = document(params, caret);
  json items = json::array();
  if (text == nullptr) return {{"isIncomplete", false}, {"items", items}};
  const VYNLQCompletionList list = _language.language->Complete(text->Text(), caret);
  // One range serves all candidates: the part of the text that an accepted item replaces.
  const json edited = range(*text, list.start, list.end);
  for (std::size_t i = 0; i < list.candidates.size(); ++i) {
    const VYNLQCandidate& candidate = list.candidates[i];
    // Clients sort by this text, not by number, so the index is padded to six digits to keep the
    // language's order: 9 and 10 become "000009" and "000010", where plain "10" would come before
    // "9".
    std::string order = std::to_string(i);
    order.insert(0, order.size() < 6 ? 6 - order.size() : 0, '0');
    json item = {{"label", candidate.label},
                 {"kind", completionKind(candidate.kind)},
                 {"detail", candidate.inheritedFrom.empty() ? candidate.detail : candidate.detail + " (" + candidate.inheritedFrom + ")"},
                 {"sortText", order},
                 {"filterText", candidate.label},
                 {"textEdit", {{"range", edited}, {"newText", candidate.insertText}}},
                 {"data", {{"generation", _generation}, {"dictionary", candidate.item->dictionary},
                           {"entry", candidate.item->entry}, {"member", candidate.item->attribute}}}};
    items.push_back(std::move(item));
  }
  return {{"isIncomplete", false}, {"items", std::move(items)}};
}

// Adds the documentation when the client asks about one item, which spares completion from looking
// it up for the whole list. If anything does not fit, the item goes back unchanged.
json VYNLspServer::resolveCompletion(const json& item) {
  json resolved = item;
  if (_language.language == nullptr || !item.contains("data") || !item.at("data").is_object()) return resolved;
  const json& data = item.at("data");
  // An item of an earlier load is not looked up in this one.
  if (data.value("generation", std::uint64_t{0}) != _generation) return resolved;
  const VYNLQReferenceItem* found = findItem(data.value("dictionary", ""), data.value("entry", ""), data.value("member", ""));
  if (found == nullptr) return resolved;
  std::string text = found->description;
  const std::string help = _language.language->HelpId(*found);
  // The blank line is put in just when a description precedes it; otherwise the text starts with
  // "Help: ".
  if (!help.empty()) text += (text.empty() ? "" : "\n\n") + std::string("Help: ") + help;
  resolved["documentation"] = {{"kind", "plaintext"}, {"value", text}};
  return resolved;
}

// Looks first among the types named `entry` and their members, then falls back to a search by
// name. It uses the index without a test, so the caller must have made sure that a knowledge base
// is loaded.
const VYNLQReferenceItem* VYNLspServer::findItem(const std::string& dictionary, const std::string& entry,
                                                 const std::string& member) const {
  const VYNLQReferenceIndex& index = *_language.index;
  for (const VYNLQReferenceItem* type : index.FindTypes(entry)) {
    if (type->dictionary != dictionary) continue;
    if (member.empty()) return type;
    for (const VYNLQReferenceItem* found : index.Members(*type))
      if (found->attribute == member) return found;
  }
  const std::string name = member.empty() ? entry : member;
  // A search may bring up other items too, so a hit counts only if dictionary, entry and member
  // all agree.
  for (const VYNLQReferenceHit& hit : index.Search(name))
    if (hit.item->dictionary == dictionary && hit.item->entry == entry && hit.item->attribute == member) return hit.item;
  return nullptr;
}

json VYNLspServer::hover(const json& params) {
  int at = 0;
  const VYNLspText* text = document(params, at);
  if (text == nullptr) return nullptr;
  const std::optional<VYNLQHover> found = _language.language->Hover(text->Text(), at);
  // A null result tells the client that there is nothing to show here; it is not an error.
  if (!found) return nullptr;
  return {{"contents", {{"kind", "plaintext"}, {"value", found->text}}}, {"range", range(*text, found->start, found->end)}};
}

json VYNLspServer::signatureHelp(const json& params) {
  int caret = 0;
  const VYNLspText* text = document(params, caret);
  if (text == nullptr) return nullptr;
  const std::optional<VYNLQSignatureHelp> help = _language.language->SignatureHelp(text->Text(), caret);
  if (!help) return nullptr;
  json parameters = json::array();
  for (const std::string& parameter : help->parameters) parameters.push_back({{"label", parameter}});
  json signature = {{"label", help->label}, {"parameters", std::move(parameters)}};
  // The description is left out when it would repeat the label.
  if (!help->description.empty() && help->description != help->label)
    signature["documentation"] = {{"kind", "plaintext"}, {"value", help->description}};
  return {{"signatures", json::array({signature})}, {"activeSignature", 0}, {"activeParameter", help->activeParameter}};
}

// Gives "page#anchor" relative to _exportFolder. The export and the page map are made on the first
// call that needs them, and the map is kept until the next load.
std::optional<std::string> VYNLspServer::exportedPage(const VYNLQDefinition& definition) {
  if (_pages.empty()) {
    if (_exportFolder.empty()) {
      // The process id keeps servers running at the same time from sharing a folder, which matters
      // because each deletes its own.
      _exportFolder = std::filesystem::temp_directory_path() / ("vynlq-lsp-" + std::to_string(::getpid()));
    }
    // This file is taken as the sign that an export is already there, which is then used as it
    // stands.
    if (!std::filesystem::exists(_exportFolder / "search-data.js")) {
      const std::string problem = VYNLQReferenceExport(*_language.index, _exportFolder, VYNLQReferenceFormat::Html, !_exportConfigured);
      if (!problem.empty()) {
        _log << "export for definitions: " << problem << '\n';
        // _pages is still empty here, so the next definition request tries the export again.
        return std::nullopt;
      }
    }
    // Where the export put each item, by dictionary and path ("entry" or "entry › member").
    const std::vector<std::string> locations = VYNLQReferenceLocations(*_language.index);
    const std::vector<VYNLQReferenceItem>& items = _language.index->Items();
    // The locations run parallel to the items, so one index serves both. An item with an empty
    // location has no page and is not entered.
    for (std::size_t at = 0; at < items.size(); ++at) {
      if (locations[at].empty()) continue;
      const VYNLQReferenceItem& item = items[at];
      const std::string itemPath = item.attribute.empty() ? item.entry : item.entry + " \u203a " + item.attribute;
      _pages.emplace(pageKey(item.dictionary, itemPath), locations[at]);
    }
  }
  // Must be spelled exactly as the paths above: entry "Beam" with member "Length" gives "Beam ›
  // Length", and an entry alone gives "Beam".
  const std::string path = definition.member.empty() ? definition.entry : definition.entry + " \u203a " + definition.member;
  const auto found = _pages.find(pageKey(definition.dictionary, path));
  if (found == _pages.end()) return std::nullopt;
  return found->second;
}

json VYNLspServer::definition(const json& params) {
  int at = 0;
  const VYNLspText* text = document(params, at);
  if (text == nullptr) return nullptr;
  const std::optional<VYNLQDefinition> found = _language.language->Definition(text->Text(), at);
  if (!found) return nullptr;
  const std::optional<std::string> page = exportedPage(*found);
  if (!page) return nullptr;
  // The anchor is split off before fileUri, which would otherwise encode the "#" as part of the
  // file name. "a.html#b" gives "a.html" and "b"; without a "#" the whole text is the file.
  const std::size_t hash = page->find('#');
  const std::string file = page->substr(0, hash);
  const std::string anchor = hash == std::string::npos ? "" : page->substr(hash + 1);
  // The target is an exported HTML page, so the range is a mere placeholder at its start and the
  // anchor carries the place.
  return {{"uri", fileUri(_exportFolder / file, anchor)},
          {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}}};
}

// Finds the same definition as the method above but answers with its names, so no export is
// needed.
json VYNLspServer::definitionNames(const json& params) {
  int at = 0;
  const VYNLspText* text = document(params, at);
  if (text == nullptr) return nullptr;
  const std::optional<VYNLQDefinition> found = _language.language->Definition(text->Text(), at);
  if (!found) return nullptr;
  return {{"dictionary", found->dictionary}, {"entry", found->entry}, {"member", found->member}};
}

json VYNLspServer::codeActions(const json& params) {
  int ignored = 0;
  const VYNLspText* text = document(params, ignored);
  json actions = json::array();
  if (text == nullptr) return actions;
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const int from = offsetOf(*text, params.at("range").at("start"));
  const int to = offsetOf(*text, params.at("range").at("end"));
  // The warnings are worked out afresh from the current text, not taken from the diagnostics the
  // client sends along.
  for (const VYNLQMemberWarning& warning : _language.language->Lint(text->Text())) {
    // Ends that just touch count as overlap, so a caret right behind the word still gets the fix:
    // for a warning from 3 to 8, a request from 8 to 8 passes.
    if (warning.suggestion.empty() || warning.end < from || warning.start > to) continue;
    const json where = range(*text, warning.start, warning.end);
    // If the flagged range starts with a backtick, the quotes are part of what is replaced, so the
    // new text has to bring its own.
    const bool quoted = text->Text().Characters()[static_cast<std::size_t>(warning.start)] == U'`';
    const std::string replacement = quoted ? "`" + warning.suggestion + "`" : warning.suggestion;
    actions.push_back({{"title", "Replace with `" + warning.suggestion + "`"},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", json::array({{{"range", where}, {"severity", 2}, {"source", "vynlq"},
                                                     {"code", "unknown-member"}, {"message", warning.message}}})},
                       {"edit", {{"changes", {{uri, json::array({{{"range", where}, {"newText", replacement}}})}}}}}});
  }
  return actions;
}
