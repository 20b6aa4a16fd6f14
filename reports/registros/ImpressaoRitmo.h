#pragma once

#include <functional>
#include <memory>

#include "PaginasRitmo.h"

class TpFrmRelatorio;
class TDataSource;
class TClientDataSet;
class TRitmoOnLine;
class TRitmoOffLine;

// Puts the rhythm blocks on the report page form's "Ritmo" tab sheet: the page's
// second header (birth date from pacientes), a compressed line and a strip at
// 25 mm/s (the note of the current row of registrosRitmo).
void CriaBlocosRitmo(TpFrmRelatorio& relatorio, TDataSource* pacientes, TDataSource* registrosRitmo);

// The rhythm to print: the recorder's file while it holds strips, else the RITMO
// rows (linhasRitmo of them).
std::unique_ptr<TRitmoOffLine> AbreRitmoImpressao(const TRitmoOnLine* gravador, int linhasRitmo);

// The rhythm sections of a report: the whole rhythm or the flagged excerpt
// compressed at 12,5 mm/s, the excerpt at 25 mm/s, and the records cut from the
// rhythm. Headers are set here; the page header block pPanelDadosBasicos comes first.
class ImpressaoRitmo {
 public:
  explicit ImpressaoRitmo(TpFrmRelatorio& relatorio);

  std::function<bool(int)> Progresso;  // true: cancelled; none: never
  std::array<QString, CanaisImpressao> Nomes;
  int EspessuraTracado = 1;
  EscalaTracado Escala;  // no-data value and sample scale; the vertical resolution is the page's
  int Taxa = 600, S = 4400;

  // faixas strips read by leitor; the flags are sample positions in the whole rhythm.
  void ImprimeRitmoComprimido(const LeitorFaixaRitmo& leitor, int faixas, bool inteiro, int bandeiraInicio,
                              int bandeiraFim);
  void ImprimeTrechoRitmoNormal(const LeitorFaixaRitmo& leitor, int faixas, int bandeiraInicio,
                                int bandeiraFim);
  void ImprimeRegistrosRitmo(TClientDataSet& registrosRitmo);

 private:
  void Cabecalhos(const QString& titulo, const QString& velocidade);
  void Caneta();
  bool Cancelado(int percentual) { return Progresso && Progresso(percentual); }
  EscalaTracado EscalaPagina() const;

  TpFrmRelatorio& relatorio_;
};
