/*
 * Maps a function key, its modifiers and the held mouse buttons to a list of commands, without
 * running them. Shift is tested first, then Control, then Alt and the buttons, so a combination
 * follows the first one that matches. The state passed in decides whether a known key yields a
 * command or an empty list.
 */
#include "TeclasConsole.h"

RotaTecla RoteiaTecla(int tecla, Qt::KeyboardModifiers mod, Qt::MouseButtons botoes, const EstadoTeclas& e) {
  RotaTecla r;
  const bool funcao = tecla >= Qt::Key_F1 && tecla <= Qt::Key_F12;
  if (!funcao) return r;
  r.DaTabela = true;
  if (mod & Qt::ShiftModifier) {
    // The key still counts as one of the table, so it comes back claimed but with no command.
    if (e.NumeroDerivacoes == 1 || tecla > Qt::Key_F6) return r;
    const bool telaMet = tecla == Qt::Key_F6;
    if (telaMet) {
      if (e.TelaMetabolicaHabilitada) r.Acoes << AcaoTecla::TelaMetabolica;
      return r;
    }
    // Goes into the list ahead of the command, which must find the metabolic screen already left.
    if (e.TelaMetabolicaVisivel) r.Acoes << AcaoTecla::SaiTelaMetabolica;
    switch (tecla) {
      case Qt::Key_F1:
        r.Acoes << AcaoTecla::Tendencias;
        break;
      case Qt::Key_F2:
        if (e.NumeroDerivacoes != 3) r.Acoes << AcaoTecla::Medidas;
        break;
      case Qt::Key_F3:
        r.Acoes << AcaoTecla::Medias;
        break;
      case Qt::Key_F4:
        r.Acoes << AcaoTecla::BarraFerramentas;
        break;
      default:
        r.Acoes << AcaoTecla::BarraDetalhes;
        break;
    }
    return r;
  }
  if (mod & Qt::ControlModifier) {
    if (tecla == Qt::Key_F1 && e.MarcadoresHabilitados) r.Acoes << AcaoTecla::Marcadores;
    return r;
  }
  // A held right button does not block the plain keys.
  if ((mod & Qt::AltModifier) || (botoes & (Qt::LeftButton | Qt::MiddleButton))) return r;
  switch (tecla) {
    case Qt::Key_F1:
      r.Acoes << AcaoTecla::IniciaParaCrono;
      break;
    case Qt::Key_F4:
      r.Acoes << AcaoTecla::ZeraCrono;
      break;
    case Qt::Key_F5:
      if (e.Fase) r.Acoes << AcaoTecla::Fase;
      break;
    case Qt::Key_F6:
      if (e.Pressao) r.Acoes << AcaoTecla::Pressao;
      break;
    case Qt::Key_F7:
      if (e.RegistroRepouso) r.Acoes << AcaoTecla::RegistroRepouso;
      break;
    case Qt::Key_F8:
      if (e.RegistroCurto) r.Acoes << AcaoTecla::RegistroCurto;
      break;
    case Qt::Key_F9:
      if (e.RegistroLongo) r.Acoes << AcaoTecla::RegistroLongo;
      break;
    case Qt::Key_F10:
      if (e.Congelar) r.Acoes << AcaoTecla::Congelar;
      break;
    default:
      break;
  }
  return r;
}
