#include "EntradaPrograma.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "Dialogs.h"
#include "SinaisTermino.h"

int ExecutaEntrada(const QString& titulo, const std::function<int()>& entrada) {
  QString mensagem;
  try {
    return entrada();
  } catch (const std::exception& erro) {
    mensagem = QString::fromUtf8(erro.what());
  } catch (...) {
    mensagem = "Erro desconhecido.";
  }
  // A termination signal closes the message (TSinaisTermino ends the dialogs); the program still
  // ends with 1.
  std::optional<TSinaisTermino> sinais;
  try {
    sinais.emplace(nullptr);
  } catch (const std::exception&) {
    // Another instance answers the signals already.
  }
  std::fprintf(stderr, "%s: %s\n", qPrintable(titulo), mensagem.toUtf8().constData());
  MostraMensagem(mensagem, titulo, MB_OK, IconeDialogo::Erro);
  return 1;
}
