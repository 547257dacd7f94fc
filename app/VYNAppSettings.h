#ifndef VYNAppSettings_H
#define VYNAppSettings_H

#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <memory>

/// The settings that the application keeps between runs (recent knowledge bases, window
/// geometry), or default settings kept nowhere when the file cannot serve.
///
/// The file is looked at before it is read: one that is a FIFO, a device or a folder, that
/// cannot be read or written, that is larger than kMaxBytes or that does not parse is never
/// given to QSettings (a FIFO would block the start before the first window); `Warning` then
/// says why, and the settings are the defaults, in a scratch file that goes with this object.
class VYNAppSettings {
 public:
  /// The largest settings file that is read.
  static constexpr qint64 kMaxBytes = 1024 * 1024;

  /// The settings in `file`; the application's own file (the platform's configuration folder)
  /// when `file` is empty.
  explicit VYNAppSettings(const QString& file = QString());
  /// Scratch settings only, for runs that keep nothing (replays, screenshots).
  static std::unique_ptr<VYNAppSettings> Scratch();

  QSettings& Settings() { return *_settings; }
  /// The file that was asked for.
  const QString& File() const { return _file; }
  /// Why the defaults are used ("" when the file serves), for a line on standard error.
  const QString& Warning() const { return _warning; }

 private:
  struct ScratchTag {};
  explicit VYNAppSettings(ScratchTag);
  void useScratch();

  QString _file;
  QString _warning;
  std::unique_ptr<QTemporaryDir> _scratch;
  std::unique_ptr<QSettings> _settings;
};

#endif
