/*
 * Holds the yes/no choices that tell a print job what to put on paper, all off until set. The
 * print dialog in frmImpressao.cpp fills them from its boxes, and AlgumaSecaoDeRelatorio tells
 * whether any of them calls for report pages.
 */
#pragma once

// The sections of a print job, one byte each, in the driver's order.
struct TSecoesDaImpressao {
  bool Dados = false;
  bool Anamnese = false;
  bool ResumoResultados = false;
  bool ResPrevAval = false;
  bool ComportamentoPressao = false;
  bool Calculos = false;
  bool ValoresMarcadores = false;
  bool TabelaDadosMetabolicos = false;
  bool Calorimetria = false;
  bool Laudo = false;
  bool Graficos = false;
  bool GraficosMetabolicos = false;
  bool GraficoMetabolicoGrande = false;
  bool MarcadoresNosGraficos = false;
  bool RegTodos = false;
  bool RegOnLine1 = false;
  bool RegSelecionados1 = false;
  bool RegAtual = false;
  bool RegMarcados = false;
  bool RegOnLinePar = false;
  bool TabelaRegistros = false;
  bool TabelaPressao = false;
  bool TodoRitmo = false;
  bool TrechoRitmo = false;
  bool RegistrosRitmo = false;
  bool ProgramaCondFisico = false;
  bool IndiceVagalCardiaco = false;

  // Any section printed on report pages (not records or rhythm).
  bool AlgumaSecaoDeRelatorio() const {
    // MarcadoresNosGraficos is left out along with the record and rhythm flags, so on its own it
    // gives false.
    return Dados || Anamnese || ResumoResultados || ResPrevAval || ComportamentoPressao || Calculos ||
           ValoresMarcadores || Calorimetria || TabelaRegistros || TabelaPressao || TabelaDadosMetabolicos || Laudo ||
           Graficos || GraficosMetabolicos || GraficoMetabolicoGrande || ProgramaCondFisico || IndiceVagalCardiaco;
  }
};
// 27 flags of one byte each: adding, removing or widening a field must change this number too.
static_assert(sizeof(TSecoesDaImpressao) == 27);
