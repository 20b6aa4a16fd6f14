#pragma once

#include <QString>
#include <QStringList>

// Finds a present USB device by vendor and product id and restarts it (with
// every further device of the same hardware id) by de- and re-authorising it
// in sysfs. The hardware id is built as "USB\VID_vvvv&PID_pppp&REV_rrrr".
class CSetupDIMgr {
 public:
  // enumerador: "USB"; raiz: the sysfs folder of the bus's devices.
  CSetupDIMgr(const QString& enumerador, bool somentePresentes,
              const QString& raiz = QStringLiteral("/sys/bus/usb/devices"));
  virtual ~CSetupDIMgr() = default;

  bool LocalizaDispositivo(const QString& vendedor, const QString& produto);
  bool ReiniciaDispositivo();
  bool PegaIdHardware(QString& id) const;

 private:
  bool IdHardware(const QString& dispositivo, QString& id) const;
  bool Reinicia(const QString& dispositivo) const;

  QString prefixo_, raiz_;
  QStringList dispositivos_;
  int indice_ = 0;
  int atual_ = -1;
};
