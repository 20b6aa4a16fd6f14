// libFuzzer target of the exam file's checking pass: any input ends in a
// verdict or a reading error, never a crash or a read past the data.
#include <cstddef>
#include <cstdint>

#include "ArquivoExame.h"

namespace {

EsquemaArquivoExame EsquemaFuzz() {
  EsquemaArquivoExame e;
  for (int n = 0; n < TabelasArquivoExame; ++n) {
    e[n].Nome = NomeTabelaArquivoExame(n);
    e[n].Campos = {{"NOME", false}, {"DATANASCIMENTO", false}, {"NUMERO", false}, {"NUMEROEXAME", false}};
  }
  e[2].Campos << CampoArquivoExame{"LAUDO", true} << CampoArquivoExame{"AMOSTRASFC", true};
  e[3].Campos << CampoArquivoExame{"AMOSTRAS", true} << CampoArquivoExame{"MEDIAS", true}
              << CampoArquivoExame{"CORES", true};
  e[6].Campos << CampoArquivoExame{"RITMO_1", true} << CampoArquivoExame{"MEDIA_1", true};
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  static const EsquemaArquivoExame esquema = EsquemaFuzz();
  TLeitorArquivoExame leitor(QByteArray(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(n)));
  try {
    const VerificacaoArquivoExame r = VerificaArquivoExame(leitor, esquema);
    if (leitor.Posicao() > leitor.Tamanho()) __builtin_trap();
    for (int c : r.Contagens)
      if (c < 0) __builtin_trap();
  } catch (const EErroArquivoExame&) {
  }
  return 0;
}
