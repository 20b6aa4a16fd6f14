/*
 * Connects to the device by type and port, retrying and, when needed, searching through types and
 * ports. Inicia picks between a direct connection and a search; both go through Tentativas, which
 * creates the module with the function it is given and then connects. The type and port travel by
 * reference, so the caller ends up with the last ones tried.
 */
#include "ConexaoEletro.h"

namespace {
constexpr int ErroInicializacaoConexao = 9;
constexpr int TentativasComCabo = 4;
constexpr int TentativasSemFioPorPorta = 3;
constexpr int TipoBluetoothConexao = 3;

// These results end the attempts at once; the rest are retried.
bool FimImediatoConexao(int erro) { return erro == 0 || erro == 6 || erro == 8 || erro == 11; }
}  // namespace

bool TipoEletroSemFio(int tipo) { return tipo == 3 || tipo == 4; }

int NumeroDaPortaEletro(const QString& porta) {
  // Drops three leading characters and the last one: "COM12:" gives 12, while "COM3" is too short
  // and gives 0.
  if (porta.size() <= 4) return 0;
  return porta.mid(3, porta.size() - 4).toInt();
}

int TConexaoEletro::Tentativas(const std::function<int(int&)>& cria, int& tipo, QString& porta) {
  QStringList portas;
  for (const QString& p : g_.ListaPortasCOM ? g_.ListaPortasCOM() : QStringList())
    if (!PortasOcupadas.contains(NumeroDaPortaEletro(p))) portas << p;
  int proxima = 0;
  int tentativa = 0;
  for (;;) {
    // May change tipo and EletroSemFio, so the retry limit below is chosen only after it.
    int erro = cria(tipo);
    if (g_.Progresso) g_.Progresso(10);
    if (erro == 0) erro = g_.Conecta();
    if (FimImediatoConexao(erro)) return erro;
    ++tentativa;
    if (!EletroSemFio) {
      if (tentativa >= TentativasComCabo) return erro;
      g_.Libera();
      if (g_.EsperaNovaTentativa) g_.EsperaNovaTentativa();
    } else if (tentativa >= TentativasSemFioPorPorta) {
      // Type 3 gets three tries on the given port, then three on each listed free one: two listed
      // ports allow nine. Writing porta redirects the next creation, which reads the same
      // variable.
      if (tipo != TipoBluetoothConexao || ReconectandoEletro || proxima >= portas.size()) return erro;
      porta = portas[proxima++];
      tentativa = 0;
      g_.Libera();
    } else {
      g_.Libera();
    }
    if (g_.Progresso) g_.Progresso(0);
  }
}

int TConexaoEletro::CriaModulo(int tipo, const QString& porta) {
  if (tipo == TipoBluetoothConexao && PortasOcupadas.contains(NumeroDaPortaEletro(porta)))
    return ErroInicializacaoConexao;
  return g_.Cria(tipo, porta);
}

int TConexaoEletro::ConectaEletro(int tipo, QString& porta) {
  if (tipo < 1 || tipo > 4) tipo = 2;
  EletroSemFio = TipoEletroSemFio(tipo);
  return Tentativas([&](int& t) { return CriaModulo(t, porta); }, tipo, porta);
}

int TConexaoEletro::ProcuraEletro(int& tipo, QString& porta) {
  return Tentativas(
      [&](int& t) {
        EletroSemFio = false;
        for (int candidato : {2, 1, 4}) {
          t = candidato;
          EletroSemFio = TipoEletroSemFio(candidato);
          const int erro = CriaModulo(candidato, porta);
          // Only error 9 moves on to the next type; success or another error settles on this one.
          // Each new attempt starts again from type 2.
          if (erro != ErroInicializacaoConexao) return erro;
          g_.Libera();
        }
        t = TipoBluetoothConexao;
        return CriaModulo(t, porta);
      },
      tipo, porta);
}

int TConexaoEletro::Inicia(int versao, int versaoAtual, QString& porta, int& tipoGravado) {
  int achado = versao;
  if (versao != 0) {
    tipoGravado = versao;
    return ConectaEletro(versao, porta);
  }
  if (versaoAtual == 0) {
    const int erro = ProcuraEletro(achado, porta);
    tipoGravado = achado;
    return erro;
  }
  tipoGravado = versaoAtual;
  int erro = ConectaEletro(versaoAtual, porta);
  // Error 11 is returned without a search. Otherwise the module left by the last failed try is
  // released first.
  if (erro != 0 && erro != 11) {
    g_.Libera();
    erro = ProcuraEletro(achado, porta);
    tipoGravado = achado;
  }
  return erro;
}
