/*
 * Decides whether the settings file can be used and otherwise swaps in a temporary one, so that a
 * QSettings object exists either way. The constructor has problemOf examine the path before
 * QSettings touches it, then asks QSettings whether the content parsed. A problem from either step
 * becomes the warning and leads to useScratch.
 */
#include "VYNAppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file QSettings' native format uses on this platform for the application's names.
QString defaultFile() {
  // The organization and application names must be set before this runs, as both are parts of the
  // path.
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" +
         QCoreApplication::organizationName() + "/" + QCoreApplication::applicationName() + ".conf";
}

// Why `file` cannot serve as the settings file; "" when it can (a missing one can: it is made).
QString problemOf(const QString& file) {
  const QByteArray path = QFile::encodeName(file);
  struct stat status {};
  // Follows links, so the target is judged; a link to nothing counts as missing.
  if (::stat(path.constData(), &status) != 0) {
    if (errno == ENOENT) return "";
    return QObject::tr("cannot be looked at (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  if (S_ISDIR(status.st_mode)) return QObject::tr("is a folder");
  if (S_ISFIFO(status.st_mode)) return QObject::tr("is a FIFO");
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return QObject::tr("is a device");
  if (!S_ISREG(status.st_mode)) return QObject::tr("is not a file");
  // A file of exactly kMaxBytes still passes.
  if (status.st_size > VYNAppSettings::kMaxBytes)
    return QObject::tr("is larger than %1 bytes").arg(VYNAppSettings::kMaxBytes);
  // Opened without waiting, in case a FIFO took the name since.
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return QObject::tr("cannot be read");
  ::close(fd);
  if (::access(path.constData(), W_OK) != 0) return QObject::tr("cannot be written");
  return "";
}

}  // namespace

VYNAppSettings::VYNAppSettings(const QString& file) : _file(file.isEmpty() ? defaultFile() : file) {
  _warning = problemOf(_file);
  if (_warning.isEmpty()) {
    _settings = std::make_unique<QSettings>(_file, QSettings::IniFormat);
    if (_settings->status() == QSettings::FormatError) _warning = QObject::tr("does not parse");
  }
  if (!_warning.isEmpty()) {
    // Both values go in one call, so a "%2" within the path is not taken for a place to fill.
    _warning = QObject::tr("the settings file %1 %2: default settings are used").arg(QDir::toNativeSeparators(_file), _warning);
    useScratch();
  }
}

VYNAppSettings::VYNAppSettings(ScratchTag) { useScratch(); }

std::unique_ptr<VYNAppSettings> VYNAppSettings::Scratch() {
  // The constructor is private, out of reach of std::make_unique.
  return std::unique_ptr<VYNAppSettings>(new VYNAppSettings(ScratchTag{}));
}

void VYNAppSettings::useScratch() {
  // QSettings writes pending changes when destroyed, so it goes before its folder is replaced. The
  // member order does the same at the end: _settings, declared after _scratch, is destroyed first.
  _settings.reset();
  _scratch = std::make_unique<QTemporaryDir>();
  _settings = std::make_unique<QSettings>(_scratch->filePath("settings.ini"), QSettings::IniFormat);
}
