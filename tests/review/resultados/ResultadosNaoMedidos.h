#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// The derived results of an exam with each of their inputs in turn not measured: the table shared by
// the calculator's, the results window's and the printed report's tests.

// An exam (a woman of 40, AHA table) whose every input of the derived results was measured.
inline QVariantMap ResultadosTodosMedidos() {
  return {{"VO2RELMAXAVAL", 35.0}, {"VO2RELLAAVAL", 20.0}, {"VO2MAXRELPREV", 40.0},
          {"VO2ABSMAXAVAL", 2.5},  {"VO2MINIMO", 0.4},     {"VEMAXAVAL", 80.0},
          {"MVV", 100.0},          {"POTMAXAVAL", 200.0},  {"FCMAXAVAL", 170},
          {"FCMAXPREV", 200},      {"FCPREESF", 80},       {"PSMAX", 180},
          {"PSPREESF", 120},       {"PDMAX", 90},          {"PDPREESF", 80},
          {"PESO", 70.0},          {"FCMARCADOR1", 136},   {"VO2ABSMARCADOR1", 1.25}};
}

// Columns of that exam that are not inputs.
inline QVariantMap ResultadosOutrasColunas() {
  return {{"IDADE", 40}, {"TABELA", "AHA"}, {"GRUPOALTERADO", 0}, {"ERGOMETRO", "Bicicleta"}};
}

// A derived result: its column, or "PAINEL n" for the window's percentage panel n; the inputs it
// uses; its text with all of them measured; the label and unit it prints between (none: not read
// from paper).
struct ResultadoDerivado {
  QString nome;
  QStringList entradas;
  QString texto;
  QString rotulo, unidade;
};

inline QList<ResultadoDerivado> ResultadosDerivados() {
  return {
      {"RESERVACRONO", {"FCMAXAVAL", "FCPREESF"}, "90", "Reserva Cronotrópica:", "bpm"},
      {"VARIACAOPAS", {"VO2RELMAXAVAL", "PSMAX", "PSPREESF"}, "6,0", "Variação da PAS:", "mmHg/MET"},
      {"VARIACAOPAD", {"VO2RELMAXAVAL", "PDMAX", "PDPREESF"}, "1,0", "Variação da PAD:", "mmHg/MET"},
      {"CT", {"VO2RELMAXAVAL", "VO2MAXRELPREV"}, "87,5", "Capacidade de Trabalho:", "%"},
      {"RLA", {"VO2RELLAAVAL", "VO2MAXRELPREV"}, "50,0", "VO2 LA Aval / VO2 Máx Prev:", "%"},
      {"RR", {"VEMAXAVAL", "MVV"}, "20,0", "Reserva Respiratória:", "%"},
      {"RFC", {"FCMAXAVAL", "FCMAXPREV"}, "15,0", "Reserva de Freqüência Cardíaca:", "%"},
      {"RELACAOVO2POTENCIA",
       {"VO2ABSMAXAVAL", "VO2MINIMO", "POTMAXAVAL"},
       "10,5",
       "Delta VO2 / Delta Potência:",
       "ml/W.min"},
      {"GRUPOFUNCIONAL", {"VO2RELMAXAVAL"}, "I", "Grupo Funcional:", "(NYHA)"},
      {"PAINEL 0", {"VO2RELMAXAVAL", "PESO", "FCMAXAVAL"}, "14,4", {}, {}},
      {"PAINEL 1", {"VO2MAXRELPREV", "PESO", "FCMAXPREV"}, "14,0", {}, {}},
      {"PAINEL 2", {"VO2RELMAXAVAL", "PESO", "FCMAXAVAL", "VO2MAXRELPREV", "FCMAXPREV"}, "102,9", {}, {}},
      {"PAINEL 3", {"VO2RELMAXAVAL", "VO2MAXRELPREV"}, "87,5", {}, {}},
      {"PAINEL 4", {"FCMAXAVAL", "FCMAXPREV"}, "85,0", {}, {}},
      {"PAINEL 5", {"VEMAXAVAL", "MVV"}, "80,0", {}, {}},
      {"PAINEL 6", {"FCMARCADOR1", "FCMAXAVAL"}, "80,0", {}, {}},
      {"PAINEL 9", {"VO2ABSMARCADOR1", "VO2ABSMAXAVAL"}, "50,0", {}, {}},
  };
}

// One input not measured (0, or never stored), or none (the first case).
struct CasoNaoMedido {
  QString entrada;
  QVariant valor;

  QString Descricao() const {
    return entrada.isEmpty() ? QString("all measured") : entrada + (valor.isNull() ? " null" : " 0");
  }
  QVariantMap Colunas() const {
    QVariantMap colunas = ResultadosTodosMedidos();
    colunas.insert(ResultadosOutrasColunas());
    if (!entrada.isEmpty()) colunas[entrada] = valor;
    return colunas;
  }
  // The text of the result in this case: empty when it uses the input not measured.
  QString Texto(const ResultadoDerivado& r) const {
    return r.entradas.contains(entrada) ? QString() : r.texto;
  }
};

inline QList<CasoNaoMedido> CasosNaoMedidos() {
  QList<CasoNaoMedido> casos{{}};
  const QVariantMap medidos = ResultadosTodosMedidos();
  for (auto it = medidos.cbegin(); it != medidos.cend(); ++it) {
    casos.append({it.key(), 0});
    casos.append({it.key(), QVariant()});
  }
  return casos;
}

// "name: text" of each result (of each printed beside its label), one a line.
inline QString ResultadosEmLinhas(const std::function<QString(const ResultadoDerivado&)>& texto,
                                  bool soImpressos = false) {
  QStringList linhas;
  for (const ResultadoDerivado& r : ResultadosDerivados())
    if (!soImpressos || !r.rotulo.isEmpty()) linhas << r.nome + ": " + texto(r);
  return linhas.join('\n');
}
