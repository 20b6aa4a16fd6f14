#pragma once

#include <QList>
#include <Qt>

// Commands the console's function keys run.
enum class AcaoTecla {
  SaiTelaMetabolica,  // leave the metabolic screen first
  Tendencias,
  Medidas,
  Medias,
  BarraFerramentas,
  BarraDetalhes,
  TelaMetabolica,
  Marcadores,
  IniciaParaCrono,
  ZeraCrono,
  Fase,
  Pressao,
  RegistroRepouso,
  RegistroCurto,
  RegistroLongo,
  Congelar,
};

// What the key table looks at.
struct EstadoTeclas {
  int NumeroDerivacoes = 13;  // layout
  bool TelaMetabolicaVisivel = false;
  bool TelaMetabolicaHabilitada = true;
  bool MarcadoresHabilitados = false;
  bool Fase = false;             // pBotaoFase enabled
  bool Pressao = false;          // pBotaoRegistroPressao enabled
  bool RegistroRepouso = false;  // enabled and visible
  bool RegistroCurto = false;    // enabled and visible
  bool RegistroLongo = false;    // enabled and visible
  bool Congelar = false;         // enabled
};

struct RotaTecla {
  bool DaTabela = false;  // a key of the table: the form takes it (whether or not a command runs)
  QList<AcaoTecla> Acoes;
};

// Routes a key press with its modifiers (keyboard and mouse buttons) by the console's table.
RotaTecla RoteiaTecla(int tecla, Qt::KeyboardModifiers modificadores, Qt::MouseButtons botoes,
                      const EstadoTeclas& e);
