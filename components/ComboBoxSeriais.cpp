#include "ComboBoxSeriais.h"

#include "VaComm.h"

TComboBoxSeriais::TComboBoxSeriais(QWidget* owner) : QComboBox(owner) {
  setEditable(false);
  resize(100, sizeHint().height());
  connect(this, &QComboBox::activated, this, &TComboBoxSeriais::Change);
  Loaded();
}

void TComboBoxSeriais::Loaded() { EnumeraSeriais(); }

void TComboBoxSeriais::EnumeraSeriais() {
  clear();
  for (const QString& nome : PortasPresentes())
    if (nome != QLatin1String("0")) addItem(nome);
  // Filling selects nothing.
  setCurrentIndex(-1);
}

std::optional<int> TComboBoxSeriais::NumeroDaPorta(const QString& texto) {
  const qsizetype inicio = texto.indexOf(QLatin1String("COM"), 0, Qt::CaseInsensitive);
  if (inicio < 0) return std::nullopt;
  const QStringView resto = QStringView(texto).mid(inicio + 3);
  qsizetype i = 0;
  if (i < resto.size() && (resto[i] == u'+' || resto[i] == u'-')) ++i;
  if (i == resto.size()) return std::nullopt;
  for (; i < resto.size(); ++i)
    if (resto[i] < u'0' || resto[i] > u'9') return std::nullopt;
  bool ok = false;
  const int numero = resto.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return numero;
}

int TComboBoxSeriais::GetSelectedPort() const {
  if (count() == 0) return -1;
  return NumeroDaPorta(currentText()).value_or(-1);
}

bool TComboBoxSeriais::SetSelectedPort(int porta) {
  setCurrentIndex(-1);
  for (int i = 0; i < count(); ++i)
    if (NumeroDaPorta(itemText(i)) == porta) {
      setCurrentIndex(i);
      return true;
    }
  return false;
}
