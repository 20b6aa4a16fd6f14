#include "RegrasConfiguracao.h"

#include <stdexcept>

int PortaEfetiva(int selecionada, int mantida) { return selecionada >= 0 ? selecionada : mantida; }

bool HaConflitoDePortas(const TUsoPortas& u) {
  const auto mesma = [](bool usaA, int a, bool usaB, int b) { return usaA && usaB && a >= 0 && a == b; };
  return mesma(u.analisador, u.portaAnalisador, u.oximetro, u.portaOximetro) ||
         mesma(u.analisador, u.portaAnalisador, u.esteira, u.portaEsteira) ||
         mesma(u.esteira, u.portaEsteira, u.oximetro, u.portaOximetro);
}

std::optional<std::pair<int, int>> MedidasEscolhidas(const bool marcadas[4]) {
  int codigos[4], n = 0;
  for (int i = 0; i < 4; ++i)
    if (marcadas[i]) codigos[n++] = i;
  if (n != 2) return std::nullopt;
  return std::make_pair(codigos[0], codigos[1]);
}

int IncrementoDoTexto(const QString& texto) {
  const QString limpo = texto.trimmed();
  if (limpo.isEmpty()) return 0;
  bool ok = false;
  const int valor = limpo.toInt(&ok);
  if (!ok) throw std::invalid_argument(("'" + limpo + "' não é um valor inteiro válido").toStdString());
  return valor;
}

int DerivacoesDoIndice(int indice) {
  switch (indice) {
    case 1:
      return 12;
    case 2:
      return 3;
    case 3:
      return 1;
    default:
      return 13;
  }
}

int IndiceDasDerivacoes(int derivacoes) {
  switch (derivacoes) {
    case 12:
      return 1;
    case 3:
      return 2;
    case 1:
      return 3;
    default:
      return 0;
  }
}
