/*
 * Creates or reuses a per-user folder and returns it only after checking it.
 */
#include "PastaPrivada.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

QString PastaPrivada(const QString& pasta) {
  const QByteArray caminho = QFile::encodeName(pasta + QString("voran-%1").arg(getuid()));
  if (mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info {};
  // lstat does not follow links, so a symbolic link under that name fails S_ISDIR.
  if (lstat(caminho.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0)
    return {};
  return QFile::decodeName(caminho) + "/";
}
