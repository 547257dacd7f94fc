#ifndef VYNTrace_H
#define VYNTrace_H

#include <string>

/// A trace channel. Channels are registered by name while they exist; a level of 0 writes
/// nothing.
class VYNTrace {
 public:
  VYNTrace(const char* name, const char* title, int level, const char* output, int bufferSize);
  ~VYNTrace();
  VYNTrace(const VYNTrace&) = delete;
  VYNTrace& operator=(const VYNTrace&) = delete;

  const std::string& Name() const { return _name; }
  const std::string& Title() const { return _title; }
  int Level() const { return _level; }
  const std::string& Output() const { return _output; }
  int BufferSize() const { return _bufferSize; }

  /// Writes one line to the output ("STDERR" or "STDOUT") when `level` is at most the
  /// channel's level and the channel's level is above 0.
  void Write(int level, const std::string& line) const;

  /// The live channel of that name, or null.
  static const VYNTrace* Find(const std::string& name);

 private:
  std::string _name;
  std::string _title;
  int _level;
  std::string _output;
  int _bufferSize;
};

/// The value of the environment variable, or null when it is not set.
const char* VYNGetEnv(const char* name);

#endif
