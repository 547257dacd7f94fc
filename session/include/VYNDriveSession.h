#ifndef VYNDriveSession_H
#define VYNDriveSession_H

#include <istream>
#include <ostream>
#include <string>

class VYNFormulaDialog;
class VYNDlgWindow;
class VYNDriveUser;
class VYNKnowledgeSession;

/// A scripted session of the headless host on the knowledge base that a knowledge session has
/// open: the embedding dialog "formula" with its editor and toolbar under the knowledge
/// session's main window, and the windows that the user opens from it. The frames end with
/// the scripted session.
///
/// A script holds one command a line; words are separated by one blank; blank lines and
/// lines starting with "#" are skipped. In a text argument (always the rest of the line)
/// \s, \t, \n and \\ stand for a blank, a tab, a line feed and a backslash. Queries print one
/// line each to `out`, fields separated by a tab, with a tab, line feed or backslash inside
/// a field written \t, \n, \\. A line that cannot be carried out prints
/// "error: LINE: what is wrong" to `err`, and the run goes on.
class VYNDriveSession {
 public:
  /// `user` acts on the controls and reads them (not owned); the toolkit's own user actions
  /// and controls when null.
  VYNDriveSession(VYNKnowledgeSession& knowledge, std::ostream& out, std::ostream& err, VYNDriveUser* user = nullptr);
  ~VYNDriveSession();
  VYNDriveSession(const VYNDriveSession&) = delete;
  VYNDriveSession& operator=(const VYNDriveSession&) = delete;

  /// Runs every line of `script`; answers the number of lines that failed. A script may
  /// start with a UTF-8 byte-order mark and end its lines with CR LF. With a `prompt`, it is
  /// written to `err` before each line is read, and each line's answer is flushed before the
  /// next prompt (for a person at a terminal).
  int Run(std::istream& script, const char* prompt = nullptr);
  /// Runs one line (numbered `lineNumber` in messages); answers whether it succeeded.
  bool RunLine(const std::string& line, int lineNumber);

 private:
  struct Impl;
  Impl* _impl;
};

#endif
