#include "CSetupDIMgr.h"

#include <QDir>
#include <QFile>

namespace {
QString LeLinha(const QString& caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.readLine()).trimmed();
}

bool Escreve(const QString& caminho, const char* valor) {
  QFile f(caminho);
  return f.open(QIODevice::WriteOnly) && f.write(valor) > 0 && f.flush();
}
}  // namespace

CSetupDIMgr::CSetupDIMgr(const QString& enumerador, bool, const QString& raiz)
    : prefixo_(enumerador + '\\'), raiz_(raiz) {
  QDir pasta(raiz);
  for (const QString& nome : pasta.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name))
    if (QFile::exists(pasta.filePath(nome + "/idVendor"))) dispositivos_ << pasta.filePath(nome);
}

bool CSetupDIMgr::IdHardware(const QString& dispositivo, QString& id) const {
  const QString vid = LeLinha(dispositivo + "/idVendor"), pid = LeLinha(dispositivo + "/idProduct");
  if (vid.isEmpty() || pid.isEmpty()) return false;
  const QString rev = LeLinha(dispositivo + "/bcdDevice");
  id = prefixo_ + "VID_" + vid.toUpper() + "&PID_" + pid.toUpper() +
       (rev.isEmpty() ? "" : "&REV_" + rev.toUpper());
  if (id.startsWith(prefixo_)) id = id.mid(prefixo_.size());
  return true;
}

bool CSetupDIMgr::PegaIdHardware(QString& id) const {
  return atual_ >= 0 && IdHardware(dispositivos_[atual_], id);
}

bool CSetupDIMgr::LocalizaDispositivo(const QString& vendedor, const QString& produto) {
  const QString alvo = ("VID_" + vendedor + "&PID_" + produto).toLower();
  for (indice_ = 0; indice_ < dispositivos_.size(); ++indice_) {
    QString id;
    if (IdHardware(dispositivos_[indice_], id) && id.toLower().contains(alvo)) {
      atual_ = indice_++;
      return true;
    }
  }
  atual_ = -1;
  return false;
}

bool CSetupDIMgr::Reinicia(const QString& dispositivo) const {
  const QString autorizado = dispositivo + "/authorized";
  return Escreve(autorizado, "0") && Escreve(autorizado, "1");
}

bool CSetupDIMgr::ReiniciaDispositivo() {
  QString h;
  if (!PegaIdHardware(h)) return false;
  if (!Reinicia(dispositivos_[atual_])) return false;
  const QString hMinusculo = h.toLower();
  for (; indice_ < dispositivos_.size(); ++indice_) {
    QString id;
    if (IdHardware(dispositivos_[indice_], id) && hMinusculo.contains(id.toLower()) &&
        !Reinicia(dispositivos_[indice_]))
      return false;
  }
  return true;
}
