#pragma once

#include <QComboBox>
#include <QString>
#include <optional>

// Drop-down list of the serial ports present ("COM3", ...), in the order the system lists
// them. Ports are selected and read by number. Change() fires on a user's pick only, never
// on a selection made in code.
class TComboBoxSeriais : public QComboBox {
  Q_OBJECT
 public:
  explicit TComboBoxSeriais(QWidget* owner = nullptr);

  // After the owning form is built: enumerates the ports.
  void Loaded();
  void EnumeraSeriais();
  int GetSelectedPort() const;      // number of the selected port, -1 when none
  bool SetSelectedPort(int porta);  // selects the first item with that number

  // Number after the first "COM" of an item text (any case); none when the rest is not an integer.
  static std::optional<int> NumeroDaPorta(const QString& texto);

 signals:
  void Change();
};
